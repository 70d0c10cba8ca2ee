/*
 * Builds a named curve in one of two ways: flat at zero between a key at each end, or from the
 * keys of an existing curve, which stays unchanged.
 */
#include "authoring/events/zuv_curve_track.h"

namespace ZuvEditor {

ZuvCurveTrack::ZuvCurveTrack(std::string a_curveName, float a_animLength)
    : CurveName(std::move(a_curveName)),
      AnimCurve(std::vector<engine::Keyframe>{engine::Keyframe{0.0f, 0.0f, 0.0f, 0.0f},
                                              engine::Keyframe{a_animLength, 0.0f, 0.0f, 0.0f}}) {}

ZuvCurveTrack::ZuvCurveTrack(std::string a_curveName, const engine::AnimationCurve& a_copyCurve)
    : CurveName(std::move(a_curveName)), AnimCurve(a_copyCurve.Keys()) {}

}  // namespace ZuvEditor
