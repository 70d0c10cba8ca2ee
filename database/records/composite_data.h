#pragma once
// A two-clip composite animation record (clip A, then clip B).
// Value record; its curve data (a reference type) is shared between copies, arrays are copied.

#include <memory>
#include <utility>
#include <vector>

#include "database/records/i_complex_anim_data.h"
#include "database/records/motion_curve_data.h"

namespace Zuv {

class CompositeData final : public IComplexAnimData {
 public:
  int StartPoseId = 0;
  int EndPoseId = 0;
  float Length = 0.0f;       // ClipALength + ClipBLength, seconds
  float ClipALength = 0.0f;  // seconds
  float ClipBLength = 0.0f;  // seconds
  float PlaybackSpeed = 1.0f;
  int ClipIdA = 0;
  int ClipIdB = 0;
  std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

  CompositeData() = default;
  CompositeData(int a_startPoseId, int a_endPoseId, int a_clipIdA, int a_clipIdB, float a_clipALength,
                float a_clipBLength, float a_playbackSpeed)
      : StartPoseId(a_startPoseId),
        EndPoseId(a_endPoseId),
        Length(a_clipALength + a_clipBLength),
        ClipALength(a_clipALength),
        ClipBLength(a_clipBLength),
        PlaybackSpeed(a_playbackSpeed),
        ClipIdA(a_clipIdA),
        ClipIdB(a_clipIdB) {}

  EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::Composite; }
  const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

  template <class V> void Fields(V& v) {
    v("StartPoseId", StartPoseId);
    v("EndPoseId", EndPoseId);
    v("Length", Length);
    v("ClipALength", ClipALength);
    v("ClipBLength", ClipBLength);
    v("PlaybackSpeed", PlaybackSpeed);
    v("ClipIdA", ClipIdA);
    v("ClipIdB", ClipIdB);
    v("CurveData", CurveData);
  }
};

}  // namespace Zuv
