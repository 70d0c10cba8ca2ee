#pragma once
// Patrols for navigation agents: every m_timeToChangeTarget seconds the agent on the object gets a
// new destination, a random point on the ground within m_patrolRadius of the world origin snapped to
// the navigation mesh (the origin when nothing is in reach), and the destination marker moves there.

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/random.h"

namespace engine {
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace ZuvGameplay {

class AIDestinationSetter : public engine::Component {
 public:
  engine::Handle<engine::Transform> m_destinationTransform;  // the marker of the destination
  float m_timeToChangeTarget = 5.0f;                         // seconds
  float m_patrolRadius = 30.0f;                              // metres
  glm::vec3 m_lastDestination{0.0f};                         // not used
  engine::Handle<engine::NavMeshAgent> m_navAgent;
  float m_moveTimer = 0.0f;       // seconds since the last destination
  engine::math::Random m_random;  // seedable, so that scripted runs repeat

  void Start() override;
  void Update() override;
  // A point within the radius on the ground plane, snapped to the mesh within the radius.
  glm::vec3 PickDestination();
};

}  // namespace ZuvGameplay
