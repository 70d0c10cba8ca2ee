/*
 * Ties one character's settings and destination to its agent in the Detour crowd. OnEnable
 * registers the component with the world's NavigationWorld, which places it in the crowd and sets
 * its index; from then on the getters read the live crowd agent, and without one they fall back to
 * the object's position or to zero. Setters that matter to the crowd store the value and raise a
 * dirty flag, which NavigationWorld::Update passes on before the next crowd step. The destination
 * is kept here as well as in the crowd, so it survives a rebuild of the mesh or crowd.
 */
#include "engine/navigation/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <DetourCommon.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/vector.h"
#include "engine/navigation/navigation_internal.h"

namespace engine {

namespace {

using engine::math::IsFinite;

glm::vec3 Vec(const float* v) { return glm::vec3(v[0], v[1], v[2]); }

// Sizes the stack buffers below: 256 corners of three floats take 3 KB.
constexpr int kMaxCorners = 256;

}  // namespace

// Copies settings but no registration, crowd index or destination: a shared index would have two
// components driving one crowd agent. The copy gets its own in OnEnable.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : ClonableComponent(other),
      m_speed(other.m_speed),
      m_acceleration(other.m_acceleration),
      m_angularSpeed(other.m_angularSpeed),
      m_stoppingDistance(other.m_stoppingDistance),
      m_radius(other.m_radius),
      m_height(other.m_height),
      m_isStopped(other.m_isStopped),
      m_updatePosition(other.m_updatePosition),
      m_updateRotation(other.m_updateRotation) {}

// NavigationWorld keeps raw pointers to its agents, so a registered one must leave the list before
// it dies. After OnDisable, m_navigation is null and this does nothing.
NavMeshAgent::~NavMeshAgent() {
  if (m_navigation) m_navigation->RemoveAgent(*this);
}

void NavMeshAgent::OnEnable() {
  if (World* world = GetWorld()) NavigationWorld::Of(*world).AddAgent(*this);
}

// The destination stays set, so enabling the component again resumes the trip from wherever the
// object then is.
void NavMeshAgent::OnDisable() {
  if (m_navigation) m_navigation->RemoveAgent(*this);
}

bool NavMeshAgent::SetDestination(const glm::vec3& destination) {
  if (!IsFinite(destination)) {
    Log::Warning("NavMeshAgent.SetDestination: the destination is not finite; ignored");
    return false;
  }
  if (!m_navigation || m_crowdIndex < 0) return false;
  NavigationWorld::Impl& impl = *m_navigation->m_impl;
  dtPolyRef ref = 0;
  float nearest[3];
  // Search box around the destination: 5 m each way by default, wider once the radius exceeds 1.25
  // m or the height 2.5 m.
  const float halfExtents[3] = {std::max(5.0f, m_radius * 4.0f), std::max(5.0f, m_height * 2.0f),
                                std::max(5.0f, m_radius * 4.0f)};
  impl.query->findNearestPoly(&destination.x, halfExtents, impl.crowd->getFilter(0), &ref, nearest);
  if (!ref) {
    impl.crowd->resetMoveTarget(m_crowdIndex);
    m_hasDestination = false;
    return false;
  }
  // This queues the request; the path is planned in later crowd updates, so HasPath stays false
  // right after a successful call.
  if (!impl.crowd->requestMoveTarget(m_crowdIndex, ref, nearest)) return false;
  m_hasDestination = true;
  m_destination = Vec(nearest);
  return true;
}

glm::vec3 NavMeshAgent::GetDestination() const { return m_hasDestination ? m_destination : GetNextPosition(); }

void NavMeshAgent::ResetPath() {
  m_hasDestination = false;
  if (m_navigation && m_crowdIndex >= 0) m_navigation->m_impl->crowd->resetMoveTarget(m_crowdIndex);
}

namespace {
// Null when unregistered, off the mesh or without a crowd. A crowd rebuild frees what it points
// to, so fetch it anew in each call.
const dtCrowdAgent* AgentOf(const NavigationWorld* navigation, int index) {
  if (!navigation || index < 0) return nullptr;
  return navigation->GetImpl().crowd ? navigation->GetImpl().crowd->getAgent(index) : nullptr;
}
}  // namespace

bool NavMeshAgent::HasPath() const {
  const dtCrowdAgent* ag = AgentOf(m_navigation, m_crowdIndex);
  return ag && m_hasDestination && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

glm::vec3 NavMeshAgent::GetNextPosition() const {
  const dtCrowdAgent* ag = AgentOf(m_navigation, m_crowdIndex);
  if (ag) return Vec(ag->npos);
  const Transform* transform = GetTransform();
  return transform ? transform->GetPosition() : glm::vec3(0.0f);
}

glm::vec3 NavMeshAgent::GetSteeringTarget() const {
  const dtCrowdAgent* ag = AgentOf(m_navigation, m_crowdIndex);
  if (!ag) return GetNextPosition();
  if (ag->ncorners > 0) return Vec(ag->cornerVerts);
  // Until the crowd has corners, the destination itself serves as the target, unless planning
  // failed.
  return m_hasDestination && ag->targetState != DT_CROWDAGENT_TARGET_FAILED ? m_destination : Vec(ag->npos);
}

glm::vec3 NavMeshAgent::GetVelocity() const {
  const dtCrowdAgent* ag = AgentOf(m_navigation, m_crowdIndex);
  return ag ? Vec(ag->vel) : glm::vec3(0.0f);
}

glm::vec3 NavMeshAgent::GetDesiredVelocity() const {
  const dtCrowdAgent* ag = AgentOf(m_navigation, m_crowdIndex);
  return ag ? Vec(ag->dvel) : glm::vec3(0.0f);
}

int NavMeshAgent::GetPathCorners(std::span<glm::vec3> out) const {
  const dtCrowdAgent* ag = AgentOf(m_navigation, m_crowdIndex);
  if (!ag || out.empty()) return 0;
  if (!HasPath()) {
    out[0] = Vec(ag->npos);
    return 1;
  }
  const NavigationWorld::Impl& impl = *m_navigation->m_impl;
  float straight[kMaxCorners * 3];
  int count = 0;
  // The crowd keeps just the next few corners, so the whole list is worked out here from the
  // polygons of the agent's corridor.
  if (dtStatusFailed(impl.query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                                  ag->corridor.getPathCount(), straight, nullptr, nullptr, &count,
                                                  kMaxCorners)))
    return 0;
  const int written = std::min(count, static_cast<int>(out.size()));
  for (int i = 0; i < written; ++i) out[static_cast<size_t>(i)] = Vec(&straight[i * 3]);
  return written;
}

// Sums the legs between corners: (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7. While a path is still
// being planned there is one corner, hence 0.
float NavMeshAgent::GetRemainingDistance() const {
  glm::vec3 corners[kMaxCorners];
  const int count = GetPathCorners(corners);
  float distance = 0.0f;
  for (int i = 1; i < count; ++i) distance += glm::length(corners[i] - corners[i - 1]);
  return distance;
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
  if (!IsFinite(position)) {
    Log::Warning("NavMeshAgent.Warp: the position is not finite; ignored");
    return false;
  }
  if (!m_navigation || !m_navigation->m_impl->crowd) return false;
  NavigationWorld& navigation = *m_navigation;
  // Release the old slot first, as PlaceAgent overwrites the index. PlaceAgent also reads the
  // position from the transform, so that is moved before the call.
  if (m_crowdIndex >= 0) navigation.m_impl->crowd->removeAgent(m_crowdIndex);
  Transform& transform = *GetTransform();
  const glm::vec3 previous = transform.GetPosition();
  transform.SetPosition(position);
  const bool placed = navigation.PlaceAgent(*this);
  if (placed && m_updatePosition) {
    transform.SetPosition(GetNextPosition());
    m_written = transform.GetPosition();
  } else if (!placed) {
    // The object goes back, but the agent has given up its slot: IsOnNavMesh is false until it is
    // placed again.
    transform.SetPosition(previous);
  }
  return placed;
}

bool NavMeshAgent::CheckSetting(float value, const char* what) const {
  if (std::isfinite(value) && value >= 0.0f) return true;
  Log::Warning(std::string("NavMeshAgent ") + what + " " + std::to_string(value) + " is invalid; ignored");
  return false;
}

void NavMeshAgent::SetSpeed(float speed) {
  if (!CheckSetting(speed, "speed")) return;
  m_speed = speed;
  ParametersChanged();
}

void NavMeshAgent::SetAcceleration(float acceleration) {
  if (!CheckSetting(acceleration, "acceleration")) return;
  m_acceleration = acceleration;
  ParametersChanged();
}

// Not a crowd parameter: NavigationWorld::Update reads it when turning the object, so no dirty
// flag is needed.
void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
  if (!CheckSetting(degreesPerSecond, "angular speed")) return;
  m_angularSpeed = degreesPerSecond;
}

void NavMeshAgent::SetStoppingDistance(float distance) {
  if (!CheckSetting(distance, "stopping distance")) return;
  m_stoppingDistance = distance;
}

void NavMeshAgent::SetRadius(float radius) {
  if (!CheckSetting(radius, "radius")) return;
  m_radius = radius;
  ParametersChanged();
}

void NavMeshAgent::SetHeight(float height) {
  if (!CheckSetting(height, "height")) return;
  m_height = height;
  ParametersChanged();
}

// MakeParams turns this into a top speed of 0; the target stays, so clearing it resumes the same
// path.
void NavMeshAgent::SetIsStopped(bool stopped) {
  m_isStopped = stopped;
  ParametersChanged();
}

}  // namespace engine
