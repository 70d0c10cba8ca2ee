#pragma once
// A fixed-weight blend of clips sampled from a blend space.
// Value record; its curve data (a reference type) is shared between copies, arrays are copied.

#include <memory>
#include <utility>
#include <vector>

#include "database/records/i_complex_anim_data.h"
#include "database/records/motion_curve_data.h"

namespace Zuv {

class BlendClipData final : public IComplexAnimData {
 public:
  int StartPoseId = 0;
  int EndPoseId = 0;
  bool NormalizeTime = false;
  std::vector<int> ClipIds;       // kept clips (weight strictly positive)
  std::vector<float> Weightings;  // one weight per kept clip
  float Length = 0.0f;
  float PlaybackSpeed = 1.0f;
  std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

  BlendClipData() = default;
  // Keeps the clips whose weight is > 1.401298e-45 (drops zero, negative and NaN weights), in order.
  // Every weight dropped leaves both arrays empty; players must treat that as nothing to play.
  BlendClipData(int a_startPoseId, int a_endPoseId, bool a_normalizeTime, const std::vector<int>& a_clipIds,
                const std::vector<float>& a_weightings, float a_length, float a_playbackSpeed);

  EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::BlendClip; }
  const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

  template <class V> void Fields(V& v) {
    v("StartPoseId", StartPoseId);
    v("EndPoseId", EndPoseId);
    v("NormalizeTime", NormalizeTime);
    v("ClipIds", ClipIds);
    v("Weightings", Weightings);
    v("Length", Length);
    v("PlaybackSpeed", PlaybackSpeed);
    v("CurveData", CurveData);
  }
};

}  // namespace Zuv
