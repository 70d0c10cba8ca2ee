/*
 * Keeps one pace and kind per tagged range, using the base class's hooks to add, erase or resize
 * steps as ranges change. Readers and setters go by step index and check it against the number of
 * steps, not of ranges.
 */
#include "authoring/tracks/foot_step_tag_track.h"

namespace ZuvEditor {

FootStepTagTrack::FootStepTagTrack(const TagTrackBase& a_ranges)
    : TagTrackBase(a_ranges), m_footStepData(a_ranges.TagPositions().size()) {}

std::pair<TagRange, FootStepData> FootStepTagTrack::GetFootStepData(int a_index) const {
  // The step count is the bound here, so an index with a step but no range still returns its step,
  // paired with (0, 0).
  if (a_index < 0 || a_index >= StepCount()) return {TagRange(0.0f), FootStepData{}};
  // A hand-edited file may hold more steps than ranges; such a step has no range.
  const TagRange range = a_index < TagCount() ? m_tagPositions[static_cast<size_t>(a_index)] : TagRange(0.0f);
  return {range, m_footStepData[static_cast<size_t>(a_index)]};
}

void FootStepTagTrack::SetStepDataToAll(EFootstepPace a_pace, EFootstepType a_type) {
  for (FootStepData& step : m_footStepData) step = FootStepData(a_pace, a_type);
}

void FootStepTagTrack::SetStepData(int a_tagId, EFootstepPace a_pace, EFootstepType a_type) {
  if (a_tagId >= 0 && a_tagId < StepCount())
    m_footStepData[static_cast<size_t>(a_tagId)] = FootStepData(a_pace, a_type);
}

bool FootStepTagTrack::Equals(const TagTrackBase& other) const {
  // The base comparison must stay on the left: it checks the concrete type that the cast relies
  // on.
  return TagTrackBase::Equals(other) && m_footStepData == static_cast<const FootStepTagTrack&>(other).m_footStepData;
}

void FootStepTagTrack::OnRangeRemoved(int index) {
  if (index >= 0 && index < StepCount()) m_footStepData.erase(m_footStepData.begin() + index);
}

}  // namespace ZuvEditor
