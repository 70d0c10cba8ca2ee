#pragma once
// WarpModule: trajectory-error warping settings that replace an animator's own when it is given
// one (angular warp type, method, rate, distance threshold and angle range; longitudinal warp type
// and speed range). A locomotion settings module, kept beside the animator that reads it
// (ZuvAnimator::SetWarpOverride); the locomotion library registers the asset type.

#include <glm/vec2.hpp>

#include "animator/zuv_animator_enums.h"
#include "engine/assets/fields.h"

namespace Zuv {

class WarpModule : public engine::Asset {
  ENGINE_ASSET_TYPE(WarpModule, "WarpModule")

  EAngularErrorWarp AngularErrorWarpType = EAngularErrorWarp::On;
  EAngularErrorWarpMethod AngularErrorWarpMethod = EAngularErrorWarpMethod::CurrentHeading;
  float WarpRate = 60.0f;             // degrees per second
  float DistanceThreshold = 1.0f;     // metres
  glm::vec2 AngleRange{0.5f, 90.0f};  // (minimum, maximum) degrees
  ELongitudinalErrorWarp LongErrorWarpType = ELongitudinalErrorWarp::None;
  glm::vec2 LongWarpSpeedRange{0.9f, 1.2f};  // (minimum, maximum) playback-speed factor

  WarpModule() = default;

  template <class V> void Fields(V& v) {
    v("AngularErrorWarpType", AngularErrorWarpType);
    v("AngularErrorWarpMethod", AngularErrorWarpMethod);
    v("WarpRate", WarpRate);
    v("DistanceThreshold", DistanceThreshold);
    v("AngleRange", AngleRange);
    v("LongErrorWarpType", LongErrorWarpType);
    v("LongWarpSpeedRange", LongWarpSpeedRange);
  }
};

}  // namespace Zuv
