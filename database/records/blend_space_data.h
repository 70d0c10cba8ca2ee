#pragma once
// A two-dimensional blend-space record.
// Value record; its curve data (a reference type) is shared between copies, arrays are copied.

#include <memory>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "database/records/i_complex_anim_data.h"
#include "database/records/motion_curve_data.h"

namespace Zuv {

class BlendSpaceData final : public IComplexAnimData {
 public:
  int StartPoseId = 0;
  int EndPoseId = 0;
  glm::vec2 Magnitude{0.0f};
  glm::vec2 Smoothing{0.0f};  // per-axis smoothing rates of the blend-space position
  bool NormalizeTime = false;
  std::vector<int> ClipIds;          // entry 0 is the clip nearest the origin
  std::vector<glm::vec2> Positions;  // one per clip
  float Length = 0.0f;
  float PlaybackSpeed = 1.0f;
  std::shared_ptr<MotionCurveData> CurveData = std::make_shared<MotionCurveData>();

  BlendSpaceData() = default;
  // Moves the clip with the shortest position to index 0 (first on ties); the rest keep their
  // order. Arrays of unequal length are cut to the shorter one.
  BlendSpaceData(int a_startPoseId, int a_endPoseId, bool a_normalizeTime, const glm::vec2& a_magnitude,
                 const glm::vec2& a_smoothing, const std::vector<int>& a_clipIds,
                 const std::vector<glm::vec2>& a_positions, float a_length, float a_playbackSpeed);

  EComplexAnimType ComplexAnimType() const override { return EComplexAnimType::BlendSpace2D; }
  const MotionCurveData* GetMotionCurveData() const override { return CurveData.get(); }

  template <class V> void Fields(V& v) {
    v("StartPoseId", StartPoseId);
    v("EndPoseId", EndPoseId);
    v("Magnitude", Magnitude);
    v("Smoothing", Smoothing);
    v("NormalizeTime", NormalizeTime);
    v("ClipIds", ClipIds);
    v("Positions", Positions);
    v("Length", Length);
    v("PlaybackSpeed", PlaybackSpeed);
    v("CurveData", CurveData);
  }
};

}  // namespace Zuv
