#pragma once
// A clip-sequence record.
// Value record; its curve data (a reference type) is shared between copies, arrays are copied.

#include <memory>
#include <utility>
#include <vector>

#include "database/records/i_complex_anim_data.h"
#include "database/records/motion_curve_data.h"
#include "engine/animation/animation_curve.h"

namespace Zuv {

// A type only: nothing builds sequences, and its mixer-slot operations do nothing.
class SequenceData final : public IComplexAnimData {
 public:
  int StartPoseId = 0;
  int EndPoseId = 0;
  std::vector<int> ClipIds;
  std::vector<engine::AnimationCurve> ClipWeights;  // one weight curve per clip
  std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

  SequenceData() = default;
  SequenceData(int a_startPoseId, int a_endPoseId, std::vector<int> a_clipIds,
               std::vector<engine::AnimationCurve> a_clipWeights)
      : StartPoseId(a_startPoseId),
        EndPoseId(a_endPoseId),
        ClipIds(std::move(a_clipIds)),
        ClipWeights(std::move(a_clipWeights)) {}

  EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::Sequence; }
  const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

  void Setup(ZuvPlayableState&, ZuvAnimator&) const {}
  void Update(ZuvPlayableState&, ZuvAnimator&) const {}
  void Destroy(ZuvPlayableState&, ZuvAnimator&) const {}
};

}  // namespace Zuv
