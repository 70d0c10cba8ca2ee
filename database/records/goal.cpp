/*
 * Re-expresses trajectory points relative to a transform, turns a vector in the horizontal plane
 * and blends two trajectories point by point. The three operations are independent and keep no
 * state between calls.
 */
#include "database/records/goal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"

namespace Zuv {

void Goal::SetRelativeTo(std::vector<TrajectoryPoint>& a_trajectory, const engine::Transform& a_transform,
                         int a_startIndex) {
  const float yaw = engine::math::Yaw(a_transform.GetRotation());
  // Clamped before the cast, since a negative int would become a huge size_t and no point would be
  // converted.
  for (size_t i = static_cast<size_t>(std::max(a_startIndex, 0)); i < a_trajectory.size(); ++i) {
    a_trajectory[i].Position = a_transform.InverseTransformVector(a_trajectory[i].Position);
    // Wrapped only when outside the range, so that facings already relative keep their exact value.
    float facing = a_trajectory[i].FacingAngle - yaw;
    // A facing of 10 with a yaw of 350 gives -340, which wraps to 20.
    if (!(facing > -180.0f && facing <= 180.0f)) facing = engine::math::DeltaAngle(0.0f, facing);
    a_trajectory[i].FacingAngle = facing;
  }
}

glm::vec3 Goal::RotateVector(const glm::vec3& _vec, float _rot) {
  const float r = _rot * 0.017453292f;
  const float c = std::cos(r);
  const float s = std::sin(r);
  // (1, 0, 0) turned by 90 degrees gives about (0, 0, 1).
  return {c * _vec.x - s * _vec.z, 0.0f, c * _vec.z + s * _vec.x};
}

void Goal::LerpGoal(std::vector<TrajectoryPoint>& _target, const std::vector<TrajectoryPoint>& _startGoal,
                    const std::vector<TrajectoryPoint>& _endGoal, float _lerpVal) {
  // The shortest list sets the count; _target is not resized, so the caller must size it first.
  const size_t n = std::min({_target.size(), _startGoal.size(), _endGoal.size()});
  for (size_t i = 0; i < n; ++i) TrajectoryPoint::Lerp(_startGoal[i], _endGoal[i], _lerpVal, _target[i]);
}

}  // namespace Zuv
