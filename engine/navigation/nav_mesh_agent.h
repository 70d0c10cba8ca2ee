#pragma once
// An agent that finds its way over the world's navigation mesh (a DetourCrowd agent): it plans a
// path to its destination, steers along it avoiding other agents, and, with updatePosition on,
// moves its object there (updateRotation: turns it toward its velocity at angularSpeed). With
// updatePosition off the object is in charge: the agent follows the object's position each frame
// and only reports where it would go (velocity, steering target, corners), for code that moves the
// character itself. Moving the object directly is always honoured at the next update.

#include <span>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/navigation/i_navigation_agent.h"

namespace engine {

class NavigationWorld;

class NavMeshAgent final : public ClonableComponent<NavMeshAgent>, public INavigationAgent {
 public:
  NavMeshAgent() = default;
  NavMeshAgent(const NavMeshAgent& other);
  ~NavMeshAgent() override;

  // Plans a path to the point of the mesh nearest to destination (within a few metres); a
  // destination that cannot be reached leads to the nearest reachable point. False (and the agent
  // stops) when the agent is not on a mesh or nothing of the mesh is near destination. Non-finite
  // destinations are refused with a warning line and change nothing.
  bool SetDestination(const glm::vec3& destination);
  // The point the agent is heading for (on the mesh); its position when it has none.
  glm::vec3 GetDestination() const override;
  void ResetPath();
  bool HasPath() const;
  bool IsOnNavMesh() const { return m_crowdIndex >= 0; }

  // The next corner of the path (the destination on the last leg); its position without a path.
  glm::vec3 GetSteeringTarget() const override;
  // Metres along the path to the destination; 0 without a path.
  float GetRemainingDistance() const override;
  // Metres per second, world space: the agent's actual and wished-for velocities.
  glm::vec3 GetVelocity() const override;
  glm::vec3 GetDesiredVelocity() const;
  // The agent's simulated position (on the mesh).
  glm::vec3 GetNextPosition() const;
  // The path's corners from the agent's position to the destination, both included, copied into
  // out; returns how many were written (at most out.size()).
  int GetPathCorners(std::span<glm::vec3> out) const override;
  // Moves the agent to the mesh point nearest to position (and its object, with updatePosition);
  // keeps its destination. False when nothing of the mesh is near.
  bool Warp(const glm::vec3& position);

  // Settings; setters refuse non-finite or negative values with a warning line.
  float GetSpeed() const override { return m_speed; }
  void SetSpeed(float speed) override;  // metres per second (default 3.5)
  float GetAcceleration() const { return m_acceleration; }
  void SetAcceleration(float acceleration);  // metres per second squared (default 8)
  float GetAngularSpeed() const { return m_angularSpeed; }
  void SetAngularSpeed(float degreesPerSecond);  // default 120
  float GetStoppingDistance() const override { return m_stoppingDistance; }
  void SetStoppingDistance(float distance);  // metres; it brakes this far from the end (default 0)
  float GetRadius() const { return m_radius; }
  void SetRadius(float radius);  // metres (default 0.5), for avoidance
  float GetHeight() const { return m_height; }
  void SetHeight(float height);  // metres (default 2)
  bool GetIsStopped() const { return m_isStopped; }
  void SetIsStopped(bool stopped);  // keeps the path, brakes to a halt
  bool GetUpdatePosition() const { return m_updatePosition; }
  void SetUpdatePosition(bool update) { m_updatePosition = update; }
  bool GetUpdateRotation() const { return m_updateRotation; }
  void SetUpdateRotation(bool update) { m_updateRotation = update; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationWorld;
  bool CheckSetting(float value, const char* what) const;
  void ParametersChanged() { m_parametersDirty = true; }

  float m_speed = 3.5f;
  float m_acceleration = 8.0f;
  float m_angularSpeed = 120.0f;
  float m_stoppingDistance = 0.0f;
  float m_radius = 0.5f;
  float m_height = 2.0f;
  bool m_isStopped = false;
  bool m_updatePosition = true;
  bool m_updateRotation = true;

  NavigationWorld* m_navigation = nullptr;  // set while registered
  int m_crowdIndex = -1;                    // -1: not on a mesh
  bool m_hasDestination = false;
  glm::vec3 m_destination{0.0f};
  glm::vec3 m_written{0.0f};  // the position the agent last gave its object (or took from it)
  bool m_parametersDirty = true;
  bool m_braking = false;  // inside the stopping distance
};

}  // namespace engine
