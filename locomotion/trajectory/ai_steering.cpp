/*
 * Steers by a navigation agent in two ways: SteerByAgent yields one desired velocity, while
 * PredictAlongPath bends a whole prediction toward the path corners. In the other direction,
 * FeedRootSpeedToAgent hands the speed of the root motion back to the agent. The functions keep no
 * state between calls; the prediction lives in the caller's spans and is blended further on each
 * call.
 */
#include "locomotion/trajectory/ai_steering.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/scalar.h"
#include "engine/math/vector.h"

namespace Zuv {

namespace math = engine::math;

AISteering SteerByAgent(const INavigationAgent& agent, const glm::vec3& position, float stoppingDistance,
                        float maxSpeed) {
  AISteering result;
  const float s = math::SqrMagnitude(agent.GetDestination() - position);
  if (!(s >= stoppingDistance)) return result;  // also a non-finite destination
  const glm::vec3 toTarget = agent.GetSteeringTarget() - position;
  // A steering target within about 0.03 m gives no usable direction, and at zero distance the
  // division below would produce NaN.
  if (!(math::SqrMagnitude(toTarget) > 0.001f)) return result;
  result.input = toTarget / math::Magnitude(toTarget);
  result.hasInput = true;
  // The remaining distance in metres serves as the speed: with 2 m left and a maximum of 4.3 the
  // result is 2 m/s, and from 4.3 m outward it is the maximum.
  result.velocity = result.input * std::min(std::sqrt(s), maxSpeed);
  return result;
}

bool PredictAlongPath(const INavigationAgent& agent, const glm::vec3& origin, const PathPrediction& settings,
                      std::span<glm::vec3> corners, std::span<glm::vec3> positions, std::span<float> facings,
                      std::span<glm::vec3> scratch) {
  const size_t n = std::min(positions.size(), facings.size());
  if (n == 0 || scratch.size() < n) return false;
  std::span<glm::vec3> q = scratch.first(n);
  q[0] = glm::vec3(0.0f);
  const float yaw = settings.referenceYaw;
  facings[0] = yaw;
  const float last = n > 1 ? static_cast<float>(n - 1) : 1.0f;

  if (agent.GetRemainingDistance() < settings.stoppingDistance) {
    for (size_t i = 1; i < n; ++i) {
      const float w = static_cast<float>(i) / last;
      // With moveRate 15 and a frame of 0.02 s the last sample (w = 1) loses 1 - e^-0.3, about 26%
      // of its offset; nearer samples lose less.
      const float b = 1.0f - std::exp(-w * settings.moveRate * settings.deltaTime);
      q[i] = positions[i] + (glm::vec3(0.0f) - positions[i]) * b;
    }
    for (size_t i = 0; i < n; ++i) positions[i] = q[i];
    return false;
  }

  // The clamp keeps the reported corner count inside the buffer before it is used as an index.
  const int c = corners.empty() ? 0 : std::clamp(agent.GetPathCorners(corners), 0, static_cast<int>(corners.size()));
  for (int k = 0; k < c; ++k) corners[static_cast<size_t>(k)] -= origin;

  // Sample lengths grow with i, so j and t carry over and the path is walked once. t is the path
  // length up to corner j - 1. With corners at 0, 1 and 3 m, a length of 1.5 passes the first
  // segment (t = 1) and lands a quarter into the second. With fewer than two corners x stays at
  // the character.
  int j = 1;
  float t = 0.0f;
  for (size_t i = 1; i < n; ++i) {
    const float w = static_cast<float>(i) / last;
    const float length = w * settings.pathSpeed * settings.horizon;
    glm::vec3 x(0.0f);
    if (j < c) {
      glm::vec3 a = corners[static_cast<size_t>(j - 1)];
      for (;;) {
        const glm::vec3 b = corners[static_cast<size_t>(j)];
        const float d = math::Distance(a, b);
        if (t + d > length) {
          x = a + (b - a) * ((length - t) / d);  // d > 0 here: t <= length
          break;
        }
        // Samples that reach past the end of the path gather on its last corner.
        if (j == c - 1) {
          x = b;
          break;
        }
        t += d;
        a = b;
        ++j;
      }
    }
    // Reads the old positions throughout, which is why results go to q and are copied back only at
    // the end.
    const glm::vec3 step = positions[i] - positions[i - 1];
    const float f = 1.0f - std::exp(-w * settings.moveRate * settings.deltaTime);
    q[i] = q[i - 1] + step + ((x - positions[i - 1]) - step) * f;
  }

  // Facings need a second pass because each looks ahead to q[i + 1]; the last sample repeats its
  // own step instead.
  for (size_t i = 1; i < n; ++i) {
    const float w = static_cast<float>(i) / last;
    const glm::vec3 d = q[i] - q[i - 1];
    float theta = 0.0f;
    if (settings.strafeFacing) {
      theta = *settings.strafeFacing;
    } else {
      const glm::vec3 next = i + 1 < n ? q[i + 1] : q[i] + d;
      theta = math::SignedAngle(math::kForward, next - q[i], math::kUp);
    }
    // Expresses the target in the winding of yaw: for yaw 350 a target of 10 becomes 370.
    theta = yaw + math::DeltaAngle(yaw, theta);
    if (math::SqrMagnitude(d) > kPathFacingMinStepSq) {
      const float turned = math::LerpAngle(facings[i], theta, 1.0f - std::exp(-w * settings.turnRate));
      facings[i] = yaw + math::DeltaAngle(yaw, turned);
    }
  }
  for (size_t i = 0; i < n; ++i) positions[i] = q[i];
  return true;
}

float RootSpeedAlongAgent(const glm::vec3& agentVelocity, const glm::vec3& rootDelta, float deltaTime) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const glm::vec3 v = agentVelocity * deltaTime;
  const float vv = math::Dot(v, v);
  // NaN means there is no direction to measure along, which the caller must tell apart from a
  // speed of 0.
  if (!(vv > 0.0f) || !(deltaTime > 0.0f)) return nan;
  // Root motion against the agent's direction is no pace along it: only the forward part counts.
  const float along = math::Dot(v, rootDelta);
  if (!(along > 0.0f)) return 0.0f;
  return math::Magnitude(v * (along / vv)) / deltaTime;
}

void FeedRootSpeedToAgent(INavigationAgent& agent, const glm::vec3& rootDelta, float deltaTime) {
  const float speed = RootSpeedAlongAgent(agent.GetVelocity(), rootDelta, deltaTime);
  // The floor of 0.5 keeps standing or backward root motion from setting the agent's speed to 0.
  if (std::isfinite(speed)) agent.SetSpeed(std::max(speed, 0.5f));
}

}  // namespace Zuv
