#pragma once
// An idle set: the primary, transition and secondary idle clips of one required-tag set.
// Value record (arrays are copied); unlike the other kinds it carries no curve data.

#include <memory>
#include <utility>
#include <vector>

#include "database/records/i_complex_anim_data.h"
#include "database/records/motion_curve_data.h"
#include "database/records/tags.h"

namespace Zuv {

class IdleSetData final : public IComplexAnimData {
 public:
  ETags Tags = ETags::None;  // the required-tag set the idle set serves
  int PrimaryClipId = 0;
  std::vector<int> TransitionClipIds;
  std::vector<int> SecondaryClipIds;
  std::vector<int> PrimaryPoseIds;
  std::vector<int> TransitionPoseIds;
  std::vector<int> SecondaryPoseIds;
  int MinLoops = 0;
  int MaxLoops = 0;
  ETags Traits = ETags::None;  // idle-trait bits (ZuvAnimData::IdleTraits)
  float PlaybackSpeed = 1.0f;

  IdleSetData() = default;
  // Sized form: zero-filled id arrays for the caller to fill (negative counts give empty arrays).
  IdleSetData(ETags a_tags, int a_primaryClipId, int a_primaryPoseCount, int a_transitionClipCount,
              int a_secondaryClipCount, int a_minLoops, int a_maxLoops, float a_playbackSpeed, ETags a_traits);
  // Copying form.
  IdleSetData(ETags a_tags, int a_primaryClipId, std::vector<int> a_primaryPoseIds,
              std::vector<int> a_transitionClipsIds, std::vector<int> a_transitionPoseIds,
              std::vector<int> a_secondaryClipIds, std::vector<int> a_secondaryPoseIds, int a_minLoops, int a_maxLoops,
              float a_playbackSpeed, ETags a_traits);

  EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::IdleSet; }
  const MotionCurveData* GetMotionCurveData() const override { return nullptr; }

  template <class V> void Fields(V& v) {
    v("Tags", Tags);
    v("PrimaryClipId", PrimaryClipId);
    v("TransitionClipIds", TransitionClipIds);
    v("SecondaryClipIds", SecondaryClipIds);
    v("PrimaryPoseIds", PrimaryPoseIds);
    v("TransitionPoseIds", TransitionPoseIds);
    v("SecondaryPoseIds", SecondaryPoseIds);
    v("MinLoops", MinLoops);
    v("MaxLoops", MaxLoops);
    v("Traits", Traits);
    v("PlaybackSpeed", PlaybackSpeed);
  }
};

}  // namespace Zuv
