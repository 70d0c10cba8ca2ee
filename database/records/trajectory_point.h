#pragma once
// One trajectory sample of a pose or of a goal.

#include <algorithm>
#include <cmath>

#include <glm/vec3.hpp>

namespace Zuv {

// Interpolates two angles (degrees) the short way: the difference is wrapped into [0, 360) and
// taken as negative above 180. The result is not wrapped (350 -> 10 at 0.5 gives 360).
inline float LerpAngleShortest(float from, float to, float t) {
  float d = to - from;
  d -= 360.0f * std::floor(d / 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return from + d * t;
}

struct TrajectoryPoint {
  glm::vec3 Position{0.0f};  // metres; in a database pose relative to the pose's root
  float FacingAngle = 0.0f;  // degrees about up; in a database pose relative to the character's facing

  TrajectoryPoint() = default;
  TrajectoryPoint(const glm::vec3& _position, float _facingAngle) : Position(_position), FacingAngle(_facingAngle) {}

  bool operator==(const TrajectoryPoint&) const = default;

  // a_step is clamped to [0, 1]; the facing turns the short way and is not wrapped.
  static void Lerp(const TrajectoryPoint& a_from, const TrajectoryPoint& a_to, float a_step,
                   TrajectoryPoint& a_result) {
    const float t = std::clamp(a_step, 0.0f, 1.0f);
    a_result.Position = a_from.Position + (a_to.Position - a_from.Position) * t;
    a_result.FacingAngle = LerpAngleShortest(a_from.FacingAngle, a_to.FacingAngle, t);
  }

  template <class V> void Fields(V& v) {
    v("Position", Position);
    v("FacingAngle", FacingAngle);
  }
};

}  // namespace Zuv
