/*
 * Forwards a component's enable changes and routine requests to the world of its game object,
 * after checking them against the component's own flags. The two Invoke functions at the end
 * detect whether an animator handler is overridden by watching a flag that the base handlers set.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Component::Component(const Component& other) : Object(other), m_enabled(other.m_enabled) {}

Component::~Component() {
  // Normally the world ends routines during destruction; this covers a component freed without it.
  if (m_routineCount > 0 && m_gameObject) m_gameObject->GetWorld().StopAllRoutines(*this);
}

Transform* Component::GetTransform() const { return m_gameObject ? &m_gameObject->GetTransform() : nullptr; }

World* Component::GetWorld() const { return m_gameObject ? &m_gameObject->GetWorld() : nullptr; }

bool Component::IsActiveAndEnabled() const {
  return m_enabled && m_gameObject && m_gameObject->ActiveInHierarchy() && !m_destroyed;
}

void Component::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  // The flag is already stored here, so a change made before Awake or on an inactive object is
  // kept but runs no handler now.
  if (!m_gameObject || m_destroyed || !m_awoken || !m_gameObject->ActiveInHierarchy()) return;
  World& world = m_gameObject->GetWorld();
  if (enabled)
    world.EnableComponent(*this);
  else
    world.DisableComponent(*this);
}

RoutineId Component::StartRoutine(Routine routine) { return StartRoutineImpl(std::move(routine), nullptr); }

// keepAlive is the callable that produced the routine, or null for a plain Routine. It travels
// with the routine because a coroutine lambda reads its captures through that object. A refused
// start returns 0, which StopRoutine rejects.
RoutineId Component::StartRoutineImpl(Routine routine, std::shared_ptr<void> keepAlive) {
  if (!routine.IsValid()) {
    Log::Warning("StartRoutine: empty routine on '" + GetName() + "'");
    return 0;
  }
  if (!m_gameObject || m_destroyed || m_destroyRequested || !m_gameObject->ActiveInHierarchy()) {
    Log::Warning("Routine could not be started: the component '" + GetName() + "' is not on an active game object");
    return 0;
  }
  return m_gameObject->GetWorld().StartRoutine(*this, std::move(routine), std::move(keepAlive));
}

bool Component::StopRoutine(RoutineId id) {
  if (!m_gameObject || id == 0) return false;
  return m_gameObject->GetWorld().StopRoutine(*this, id);
}

void Component::StopAllRoutines() {
  if (m_gameObject && m_routineCount > 0) m_gameObject->GetWorld().StopAllRoutines(*this);
}

void Component::OnAnimatorMove() { m_reachedBaseHandler = true; }
void Component::OnAnimatorIK(int /*layerIndex*/) { m_reachedBaseHandler = true; }

bool InvokeAnimatorMove(Component& component) {
  // Cleared first, since an earlier pass may have left it set. If it is still false after the
  // call, the base handler never ran and the component counts as handling the pass; an override
  // that calls the base counts as not handling it.
  component.m_reachedBaseHandler = false;
  component.OnAnimatorMove();
  return !component.m_reachedBaseHandler;
}

bool InvokeAnimatorIK(Component& component, int layerIndex) {
  component.m_reachedBaseHandler = false;
  component.OnAnimatorIK(layerIndex);
  return !component.m_reachedBaseHandler;
}

}  // namespace engine
