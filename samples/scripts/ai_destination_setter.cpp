#include "samples/scripts/ai_destination_setter.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"

namespace ZuvGameplay {

void AIDestinationSetter::Start() {
  if (engine::GameObject* object = GetGameObject()) m_navAgent.Reset(object->GetComponent<engine::NavMeshAgent>());
  // The marker's world position is the destination (its local position would only be right for a
  // marker without a parent).
  if (engine::NavMeshAgent* agent = m_navAgent.Get(); agent && m_destinationTransform)
    agent->SetDestination(m_destinationTransform->GetPosition());
}

void AIDestinationSetter::Update() {
  m_moveTimer += engine::Time::DeltaTime();
  engine::NavMeshAgent* agent = m_navAgent.Get();
  engine::Transform* marker = m_destinationTransform.Get();
  if (!agent || !marker || m_moveTimer <= m_timeToChangeTarget) return;
  const glm::vec3 destination = PickDestination();
  marker->SetPosition(destination);
  agent->SetDestination(destination);
  m_moveTimer = 0.0f;
}

glm::vec3 AIDestinationSetter::PickDestination() {
  // Uniform over the disc: a point in the sphere flattened would crowd the centre.
  glm::vec3 point(0.0f);
  do {
    point = glm::vec3(m_random.Range(-1.0f, 1.0f), 0.0f, m_random.Range(-1.0f, 1.0f));
  } while (point.x * point.x + point.z * point.z > 1.0f);
  point *= m_patrolRadius;
  engine::NavMeshHit hit;
  if (engine::NavMesh::SamplePosition(point, hit, m_patrolRadius, 1)) return hit.position;
  return glm::vec3(0.0f);
}

}  // namespace ZuvGameplay
