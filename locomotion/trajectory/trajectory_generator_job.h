#pragma once
// TrajectoryGeneratorJob: integrates the player generator's predicted trajectory on a worker.
//
// The previous prediction P (positions relative to the character, world axes, sample i standing for
// i / sample rate seconds ahead) is pulled toward the desired displacement per sample, further-out
// steps more strongly, and the facings toward the desired one:
//   Q[0] = 0, R[0] = 0; for i = 1 .. n - 1, w = i / (n - 1):
//   Q[i] = Q[i-1] + s + (D - s) * (1 - e^(-w MoveRate)),  s = P[i] - P[i-1]
//   R[i] = R[i] turned the short way toward DesiredOrientation by 1 - e^(-w TurnRate)
//   then P = Q.
// The job owns nothing: the three spans belong to the generator, which completes the job before it
// touches them again.

#include <span>

#include <glm/vec3.hpp>

namespace Zuv {

struct TrajectoryGeneratorJob {
  std::span<glm::vec3> TrajectoryPositions;     // in: last prediction, out: new one (n samples)
  std::span<float> TrajectoryRotations;         // in and out: world yaw per sample, degrees (n)
  std::span<glm::vec3> NewTrajectoryPositions;  // scratch, at least n samples
  float CurrentRotation = 0.0f;                 // always 0; not read
  glm::vec3 DesiredLinearDisplacement{0.0f};    // metres per sample (desired velocity / sample rate)
  float DesiredOrientation = 0.0f;              // world yaw, degrees
  float MoveRate = 0.0f;                        // position bias x multipliers x frame time
  float TurnRate = 0.0f;                        // direction bias x multipliers x frame time

  // Rotations and scratch cover the positions; otherwise the job does nothing.
  bool Validate() const;
  void Execute();
};

}  // namespace Zuv
