#pragma once
// A generic or user track with one float per range, and a default for times outside every range
// (the pose-favour track, generic track 5, with default 1).

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "authoring/tracks/tag_track_base.h"

namespace ZuvEditor {

class FloatTagTrack : public TagTrackBase {
 public:
  FloatTagTrack() = default;
  FloatTagTrack(int a_tagId, std::string a_name, float a_clipLength, float a_defaultValue);
  FloatTagTrack(const FloatTagTrack& a_copy) = default;
  // A float track over another track's ranges, each with the default value (used when a copy
  // must become a float track).
  FloatTagTrack(const TagTrackBase& a_ranges, float a_defaultValue);

  std::unique_ptr<TagTrackBase> Clone() const override { return std::make_unique<FloatTagTrack>(*this); }

  const std::vector<float>& Values() const { return m_values; }
  std::vector<float>& Values() { return m_values; }
  float DefaultValue() const { return m_defaultValue; }
  void SetDefaultValue(float a_value) { m_defaultValue = a_value; }
  void SetDefaultTagValue(float a_value) { m_defaultValue = a_value; }
  // Only when 0 <= a_tagId < value count.
  void SetTagValue(int a_tagId, float a_value);
  // The value, or the default outside 0 <= a_tagId < value count.
  float GetTagValue(int a_tagId) const;
  // The default unless 0 < t <= clip length; else the value of the first range with
  // start <= t <= end, or the default.
  float GetTagValue(float a_time) const;
  // The text the editor shows over range a_tagId ("0.5").
  std::string ValueLabel(int a_tagId) const;
  // A width x height texture of one colour (RGBA in [0, 1]) for the GUI layer to upload.
  static TexturePixels MakeTex(int width, int height, const glm::vec4& col);

  // With a GUI installed (SetTagTrackGui): the box behind the value label (FloatTagLabelBox).
  void DrawOnTagData(int a_tagId, const TagRect& a_rect) override;
  bool Equals(const TagTrackBase& other) const override;

  template <class V> void Fields(V& v) {
    TagTrackBase::Fields(v);
    v("m_values", m_values);
    v("m_defaultValue", m_defaultValue);
  }

 protected:
  void OnRangeAdded() override { m_values.push_back(m_defaultValue); }
  void OnRangeRemoved(int index) override;
  void OnRangesCleared() override { m_values.clear(); }
  // Surplus values go from the end; missing ones are the default value (a 0 would make a pose
  // favour of 0, which wins every search).
  void OnRangesVerified() override;

 private:
  std::vector<float> m_values;  // parallel to the ranges
  float m_defaultValue = 0.0f;
};

}  // namespace ZuvEditor
