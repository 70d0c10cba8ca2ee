/*
 * Stores one bool per range by overriding the base track's range hooks, which add, erase, clear or
 * resize the values to match the ranges.
 */
#pragma once
// A generic or user track with one bool per range (false for a new range).

#include <string>
#include <vector>

#include "authoring/tracks/tag_track_base.h"

namespace ZuvEditor {

class BoolTagTrack : public TagTrackBase {
 public:
  BoolTagTrack() = default;
  BoolTagTrack(int a_tagId, std::string a_name, float a_clipLength)
      : TagTrackBase(a_tagId, std::move(a_name), a_clipLength) {}
  BoolTagTrack(const BoolTagTrack& a_copy) = default;

  std::unique_ptr<TagTrackBase> Clone() const override { return std::make_unique<BoolTagTrack>(*this); }

  const std::vector<bool>& Values() const { return m_values; }
  // Callers may change values here but should keep the count, which has to match the ranges.
  std::vector<bool>& Values() { return m_values; }
  bool Equals(const TagTrackBase& other) const override;

  template <class V> void Fields(V& v) {
    TagTrackBase::Fields(v);
    v("m_values", m_values);
  }

 protected:
  // Appends, so the new value pairs with the last range.
  void OnRangeAdded() override { m_values.push_back(false); }
  void OnRangeRemoved(int index) override;
  void OnRangesCleared() override { m_values.clear(); }
  // Trims surplus values from the end or fills with false: three ranges and one value gain two
  // false entries.
  void OnRangesVerified() override { m_values.resize(m_tagPositions.size(), false); }

 private:
  std::vector<bool> m_values;  // parallel to the ranges
};

}  // namespace ZuvEditor
