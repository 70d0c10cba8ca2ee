#pragma once
// A single-clip animation record.
// Value record; its curve data (a reference type) is shared between copies, arrays are copied.

#include <memory>
#include <utility>
#include <vector>

#include "database/records/i_complex_anim_data.h"
#include "database/records/motion_curve_data.h"

namespace Zuv {

class ClipData final : public IComplexAnimData {
 public:
  int StartPoseId = 0;  // first pose sampled from the animation
  int EndPoseId = 0;    // last pose sampled from the animation
  int ClipId = 0;       // index in ZuvAnimData::Clips
  bool IsLooping = false;
  float Length = 0.0f;  // seconds
  float PlaybackSpeed = 1.0f;
  std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

  ClipData() = default;
  ClipData(int a_startPoseId, int a_endPoseId, int a_clipId, bool a_isLooping, float a_length, float a_playbackSpeed)
      : StartPoseId(a_startPoseId),
        EndPoseId(a_endPoseId),
        ClipId(a_clipId),
        IsLooping(a_isLooping),
        Length(a_length),
        PlaybackSpeed(a_playbackSpeed) {}

  EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::Clip; }
  const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

  template <class V> void Fields(V& v) {
    v("StartPoseId", StartPoseId);
    v("EndPoseId", EndPoseId);
    v("ClipId", ClipId);
    v("IsLooping", IsLooping);
    v("Length", Length);
    v("PlaybackSpeed", PlaybackSpeed);
    v("CurveData", CurveData);
  }
};

}  // namespace Zuv
