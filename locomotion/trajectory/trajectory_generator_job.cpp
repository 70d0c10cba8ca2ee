/*
 * Blends the previous prediction toward a constant step per sample and a single target yaw, using
 * exponential weights that grow with the sample index. New positions collect in the scratch span
 * and are copied back last, because each step is measured between two old positions.
 */
#include "locomotion/trajectory/trajectory_generator_job.h"

#include <cmath>

namespace Zuv {

namespace {
constexpr float kDeg2Rad = 0.017453292f;
constexpr float kRad2Deg = 57.29578f;
constexpr float kTwoPi = 6.28318548f;
}  // namespace

bool TrajectoryGeneratorJob::Validate() const {
  const size_t n = TrajectoryPositions.size();
  return n > 0 && TrajectoryRotations.size() >= n && NewTrajectoryPositions.size() >= n;
}

void TrajectoryGeneratorJob::Execute() {
  if (!Validate()) return;
  const size_t n = TrajectoryPositions.size();
  glm::vec3* P = TrajectoryPositions.data();
  float* R = TrajectoryRotations.data();
  glm::vec3* Q = NewTrajectoryPositions.data();
  const glm::vec3 D = DesiredLinearDisplacement;
  const float y = DesiredOrientation * kDeg2Rad;
  Q[0] = glm::vec3(0.0f);
  R[0] = 0.0f;
  // With one sample this is 0, but the loop that divides by it does not run.
  const float last = static_cast<float>(n - 1);
  for (size_t i = 1; i < n; ++i) {
    const float w = static_cast<float>(i) / last;
    const float a = static_cast<float>(1.0 - std::exp(-static_cast<double>(w * MoveRate)));
    const glm::vec3 step = P[i] - P[i - 1];
    Q[i] = Q[i - 1] + step + (D - step) * a;

    const float b = static_cast<float>(1.0 - std::exp(-static_cast<double>(w * TurnRate)));
    const float x = R[i] * kDeg2Rad;
    const float d = std::fmod(y - x, kTwoPi);
    // The fmod pair yields the short way round: from 10 to 350 degrees d is 340, and 680 mod 360 -
    // 340 = -20. The result is not wrapped, so a facing may leave the 0 to 360 range.
    R[i] = (x + (std::fmod(2.0f * d, kTwoPi) - d) * b) * kRad2Deg;
  }
  for (size_t j = 0; j < n; ++j) P[j] = Q[j];
}

}  // namespace Zuv
