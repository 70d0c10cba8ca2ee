#pragma once
// A footstep track (generic tracks 0 and 1): one range per foot contact and its pace and kind,
// (Step, Step) for a new range. The pre-processor turns them into the database's footstep tracks.

#include <string>
#include <utility>
#include <vector>

#include "authoring/tracks/foot_step_data.h"
#include "authoring/tracks/tag_track_base.h"

namespace ZuvEditor {

class FootStepTagTrack : public TagTrackBase {
 public:
  FootStepTagTrack() = default;
  FootStepTagTrack(int a_tagId, std::string a_name, float a_clipLength)
      : TagTrackBase(a_tagId, std::move(a_name), a_clipLength) {}
  FootStepTagTrack(const FootStepTagTrack& a_copy) = default;
  // A footstep track over another track's ranges, each a (Step, Step).
  explicit FootStepTagTrack(const TagTrackBase& a_ranges);

  std::unique_ptr<TagTrackBase> Clone() const override { return std::make_unique<FootStepTagTrack>(*this); }

  int StepCount() const { return static_cast<int>(m_footStepData.size()); }
  const std::vector<FootStepData>& FootSteps() const { return m_footStepData; }
  std::vector<FootStepData>& FootSteps() { return m_footStepData; }
  // (range, step) for 0 <= a_index < StepCount, else ((0, 0), (Step, Step)).
  std::pair<TagRange, FootStepData> GetFootStepData(int a_index) const;
  void SetStepDataToAll(EFootstepPace a_pace, EFootstepType a_type);
  // Only when 0 <= a_tagId < StepCount.
  void SetStepData(int a_tagId, EFootstepPace a_pace, EFootstepType a_type);
  bool Equals(const TagTrackBase& other) const override;

  template <class V> void Fields(V& v) {
    TagTrackBase::Fields(v);
    v("m_footStepData", m_footStepData);
  }

 protected:
  void OnRangeAdded() override { m_footStepData.emplace_back(); }
  void OnRangeRemoved(int index) override;
  void OnRangesCleared() override { m_footStepData.clear(); }
  void OnRangesVerified() override { m_footStepData.resize(m_tagPositions.size()); }

 private:
  std::vector<FootStepData> m_footStepData;  // parallel to the ranges
};

}  // namespace ZuvEditor
