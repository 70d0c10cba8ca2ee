#pragma once
// Static operations on goal trajectories.

#include <vector>

#include <glm/vec3.hpp>

#include "database/records/trajectory_point.h"

namespace engine {
class Transform;
}

namespace Zuv {

struct Goal {
  // Makes points a_startIndex.. relative to the transform: positions by the inverse transformation
  // of a vector (rotation and scale undone, no translation), facings less the transform's yaw (in
  // [0, 360)) the shortest way round, in (-180, 180]. A negative start index is taken as 0.
  static void SetRelativeTo(std::vector<TrajectoryPoint>& a_trajectory, const engine::Transform& a_transform,
                            int a_startIndex);

  // (cos r x - sin r z, 0, cos r z + sin r x) with r = _rot degrees; y is dropped.
  static glm::vec3 RotateVector(const glm::vec3& _vec, float _rot);

  // Point i of _target = Lerp(_startGoal[i], _endGoal[i], _lerpVal). Points beyond either source
  // are left unchanged rather than read past the source.
  static void LerpGoal(std::vector<TrajectoryPoint>& _target, const std::vector<TrajectoryPoint>& _startGoal,
                       const std::vector<TrajectoryPoint>& _endGoal, float _lerpVal);
};

}  // namespace Zuv
