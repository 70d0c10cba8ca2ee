#pragma once
// The steering shared by the navigation-driven goal sources: the player generator in its AI control
// modes and the two AI generator components.
//
//  - SteerByAgent: a desired velocity toward the agent's steering target, its speed falling off
//    with the straight-line distance left to the destination.
//  - PredictAlongPath: the main-thread prediction that walks the agent's path corners.
//  - FeedRootSpeedToAgent: the root motion's speed along the agent's direction becomes the agent's
//    speed, so the agent does not run away from the animation.

#include <optional>
#include <span>

#include <glm/vec3.hpp>

#include "locomotion/trajectory/i_navigation_agent.h"

namespace Zuv {

struct AISteering {
  glm::vec3 input{0.0f};     // unit direction toward the steering target, zero when stopped
  glm::vec3 velocity{0.0f};  // metres per second, world
  bool hasInput = false;
};

// Stopped when the squared distance to the destination is below stoppingDistance (the setting is
// compared as it stands with the squared distance: an effective radius of its square root).
AISteering SteerByAgent(const INavigationAgent& agent, const glm::vec3& position, float stoppingDistance,
                        float maxSpeed);

struct PathPrediction {
  float stoppingDistance = 1.0f;  // metres of remaining path below which the prediction shrinks
  float pathSpeed = 4.0f;         // metres per second: full speed along the path
  float horizon = 1.0f;           // seconds of the last sample: the prediction covers pathSpeed x horizon metres
  float moveRate = 15.0f;         // per second, scaled by the frame time
  float turnRate = 10.0f;         // per update, no frame-time factor
  float deltaTime = 0.0f;         // seconds
  // The character's yaw (degrees). The "now" sample faces it, and every facing is kept within half a
  // turn of it, in its winding, so a goal made relative to the character never reads a full turn.
  float referenceYaw = 0.0f;
  std::optional<float> strafeFacing;  // degrees; set: every sample turns toward it
};

// Rewrites positions (relative to origin) and facings (degrees) from the agent's path; corners and
// scratch are caller buffers (scratch at least positions.size()). Returns whether the character
// has movement input: false while the remaining distance is below the stopping distance, when
// every sample shrinks toward the character and the facings stay.
bool PredictAlongPath(const INavigationAgent& agent, const glm::vec3& origin, const PathPrediction& settings,
                      std::span<glm::vec3> corners, std::span<glm::vec3> positions, std::span<float> facings,
                      std::span<glm::vec3> scratch);

// Squared length a prediction step must exceed before its facing follows the path. The steps of a
// 20-sample prediction at 4 m/s are 0.2 m long (0.04 m^2), so a larger threshold would keep every
// facing where it is whatever the path does.
inline constexpr float kPathFacingMinStepSq = 0.0001f;

// The speed (metres per second) of rootDelta projected onto the agent's velocity direction (0 when
// it points away from it); NaN when the agent stands still or the frame has no duration.
float RootSpeedAlongAgent(const glm::vec3& agentVelocity, const glm::vec3& rootDelta, float deltaTime);

// Sets the agent's speed to max(RootSpeedAlongAgent, 0.5); a speed that is not a number leaves it.
void FeedRootSpeedToAgent(INavigationAgent& agent, const glm::vec3& rootDelta, float deltaTime);

}  // namespace Zuv
