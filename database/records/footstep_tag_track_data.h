#pragma once
// A foot-step track: the ranges of a tag track plus one FootStepData per range.

#include <vector>

#include "database/records/foot_step_data.h"
#include "database/records/generic_tag_track_data.h"

namespace Zuv {

class FootstepTagTrackData : public GenericTagTrackData {
 public:
  std::vector<FootStepData> FootSteps;  // one per range of Tags

  FootstepTagTrackData() = default;
  FootstepTagTrackData(int a_id, int a_numSteps)
      : GenericTagTrackData(a_id, a_numSteps), FootSteps(static_cast<size_t>(a_numSteps > 0 ? a_numSteps : 0)) {}

  // An index outside Tags (or FootSteps) is ignored.
  void SetFootStep(int a_index, const glm::vec2& a_range, EFootstepPace a_pace, EFootstepType a_type) {
    if (a_index < 0 || a_index >= static_cast<int>(Tags.size()) || a_index >= static_cast<int>(FootSteps.size()))
      return;
    SetTag(a_index, a_range);
    FootSteps[static_cast<size_t>(a_index)] = FootStepData{a_pace, a_type};
  }

  // Index of the first step whose start s lies in [a_range.x, a_range.y), else -1.
  int GetStepStart(const glm::vec2& a_range) const {
    for (size_t i = 0; i < Tags.size(); ++i)
      if (a_range.x <= Tags[i].x && Tags[i].x < a_range.y) return static_cast<int>(i);
    return -1;
  }

  template <class V> void Fields(V& v) {
    GenericTagTrackData::Fields(v);
    v("FootSteps", FootSteps);
  }
};

}  // namespace Zuv
