#pragma once
// A one-dimensional blend-space record.
// Value record; its curve data (a reference type) is shared between copies, arrays are copied.

#include <memory>
#include <utility>
#include <vector>

#include "database/records/i_complex_anim_data.h"
#include "database/records/motion_curve_data.h"

namespace Zuv {

// A type only: nothing builds one-dimensional blend spaces, and its mixer-slot operations do nothing.
class BlendSpace1DData final : public IComplexAnimData {
 public:
  int StartPoseId = 0;
  int EndPoseId = 0;
  float Magnitude = 0.0f;
  float Smoothing = 0.0f;
  std::vector<int> ClipIds;
  std::vector<float> Positions;  // one position per clip
  std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

  BlendSpace1DData() = default;
  BlendSpace1DData(int a_startPoseId, int a_endPoseId, float a_magnitude, float a_smoothing, std::vector<int> a_clipIds,
                   std::vector<float> a_positions)
      : StartPoseId(a_startPoseId),
        EndPoseId(a_endPoseId),
        Magnitude(a_magnitude),
        Smoothing(a_smoothing),
        ClipIds(std::move(a_clipIds)),
        Positions(std::move(a_positions)) {}

  EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::BlendSpace1D; }
  const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

  void Setup(ZuvPlayableState&, ZuvAnimator&) const {}
  void Update(ZuvPlayableState&, ZuvAnimator&) const {}
  void Destroy(ZuvPlayableState&, ZuvAnimator&) const {}
};

}  // namespace Zuv
