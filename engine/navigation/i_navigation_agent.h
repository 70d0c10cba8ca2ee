#pragma once
// The queries a navigation-driven character reads from its agent. NavMeshAgent implements them;
// code that steers by an agent asks only for these, so a scripted agent can stand in for tests or
// for gameplay that plans its own paths.

#include <span>

#include <glm/vec3.hpp>

namespace engine {

class INavigationAgent {
 public:
  virtual ~INavigationAgent() = default;
  // World space, metres (velocity in metres per second).
  virtual glm::vec3 GetDestination() const = 0;
  virtual glm::vec3 GetSteeringTarget() const = 0;
  virtual float GetRemainingDistance() const = 0;
  virtual glm::vec3 GetVelocity() const = 0;
  // The path's corners from the agent's position to the destination, both included, written into
  // out; returns how many (at most out.size()).
  virtual int GetPathCorners(std::span<glm::vec3> out) const = 0;
  virtual float GetSpeed() const = 0;
  virtual void SetSpeed(float speed) = 0;
  virtual float GetStoppingDistance() const = 0;
};

}  // namespace engine
