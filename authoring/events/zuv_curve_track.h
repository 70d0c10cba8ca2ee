#pragma once
// A named float curve over a source's time line; the pre-processor stores it with the source's
// run-time record and the animator samples it by name.

#include <string>

#include "engine/animation/animation_curve.h"

namespace ZuvEditor {

struct ZuvCurveTrack {
  std::string CurveName;             // the name the curve is tracked by at run time
  engine::AnimationCurve AnimCurve;  // keyed values over seconds

  ZuvCurveTrack() = default;
  // Two keys: (0, 0) and (a_animLength, 0).
  ZuvCurveTrack(std::string a_curveName, float a_animLength);
  // The same keys as the given curve.
  ZuvCurveTrack(std::string a_curveName, const engine::AnimationCurve& a_copyCurve);

  bool operator==(const ZuvCurveTrack&) const = default;

  template <class V> void Fields(V& v) {
    v("CurveName", CurveName);
    v("AnimCurve", AnimCurve);
  }
};

}  // namespace ZuvEditor
