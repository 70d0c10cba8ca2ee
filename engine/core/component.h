#pragma once
// Components: behaviour attached to a GameObject, driven by the world through virtual handlers.
//
// Handler order (see World::Tick for the frame):
//  - Awake: once, when the component is added to an object that is active in the hierarchy, or
//    (for an object that is inactive) when the object first becomes active in the hierarchy.
//  - OnEnable: right after Awake when the component is enabled, and again each time it becomes
//    enabled while its object is active in the hierarchy (SetEnabled(true), SetActive(true) of the
//    object or an ancestor).
//  - Start: once, before the component's first FixedUpdate/Update, at the next start stage of the
//    frame loop (a component added during Update gets Start in the next frame), and only while it
//    is enabled and active.
//  - FixedUpdate (each fixed step), Update, LateUpdate: only while enabled, active and started.
//  - OnDisable: when it stops being enabled-and-active (SetEnabled(false), deactivation, and before
//    OnDestroy when destroyed while enabled). Inside OnDisable, GetEnabled() reads false after
//    SetEnabled(false) and true when the object was deactivated or destroyed.
//  - OnDestroy: once, when destroyed (end of frame for World::Destroy, at once for
//    DestroyImmediate), only if Awake ran. No handler runs after it, and the frame loop skips a
//    component from the moment it is marked for destruction.
// Handler exceptions are caught at the call site and logged as one error line.

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class ObjectRemap;
// Physics types (defined by the physics layer); core only passes them through.
class Collider;
class Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;
  Component& operator=(const Component&) = delete;

  // The owner; null only before the component has been added to an object.
  GameObject* GetGameObject() const { return m_gameObject; }
  Transform* GetTransform() const;
  World* GetWorld() const;

  bool GetEnabled() const { return m_enabled; }
  // Runs OnEnable/OnDisable on a change while the object is active in the hierarchy (and Awake has
  // run); a component that becomes enabled before its Start gets Start at the next start stage.
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not destroyed.
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return m_started; }
  // True from Destroy/DestroyImmediate on (handles to it read null once it is really gone).
  bool IsBeingDestroyed() const { return m_destroyRequested; }

  // Lookups forwarding to the owner (null / empty before it has one).
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;

  // Routines owned by this component (see routine.h). Returns 0, with a warning line, when the
  // component has no object or its object is inactive in the hierarchy, or the routine is empty.
  RoutineId StartRoutine(Routine routine);
  // A callable returning Routine (typically a lambda with captures): the callable is kept alive
  // for as long as the routine runs, so its captures stay valid.
  template <class F>
  requires std::is_invocable_r_v < Routine, std::decay_t<F>
  & > RoutineId StartRoutine(F&& factory);
  // False when the id is not a running routine of this component. Safe from inside that routine.
  bool StopRoutine(RoutineId id);
  void StopAllRoutines();

  // A copy of this component with its field values (no owner, not awoken, same enabled flag), or
  // null when the type cannot be cloned. Derive through ClonableComponent<T> to get it by copy.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // After Instantiate has cloned a hierarchy: re-point handles that referred to objects inside the
  // template hierarchy at their copies (remap.Apply(m_someHandle)). Runs before Awake of the copy.
  virtual void RemapReferences(const ObjectRemap& /*remap*/) {}

  // Handlers.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  // Root-motion pass of an animator on this object. Overriding it means "I move the object": the
  // animator then moves nothing (see InvokeAnimatorMove). An override should not call this base.
  virtual void OnAnimatorMove();
  // IK pass of an animator on this object, once per IK layer, before the IK solve.
  virtual void OnAnimatorIK(int layerIndex);
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

 protected:
  // For clones: copies the enabled flag only; owner, lifecycle state and routines are not copied.
  Component(const Component& other);

 private:
  friend class GameObject;
  friend class World;
  friend bool InvokeAnimatorMove(Component& component);
  friend bool InvokeAnimatorIK(Component& component, int layerIndex);

  RoutineId StartRoutineImpl(Routine routine, std::shared_ptr<void> keepAlive);

  GameObject* m_gameObject = nullptr;
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_enabledState = false;  // OnEnable ran and OnDisable has not run since
  bool m_started = false;
  bool m_destroyRequested = false;
  bool m_destroyed = false;  // OnDestroy ran (or the component is gone for the frame loop)
  bool m_reachedBaseHandler = false;
  int m_routineCount = 0;   // running routines owned by this component
  size_t m_worldIndex = 0;  // slot in the world's frame-loop list
};

// Calls OnAnimatorMove and returns whether the component handles it (overrides the handler).
bool InvokeAnimatorMove(Component& component);
// Calls OnAnimatorIK(layerIndex) and returns whether the component handles it.
bool InvokeAnimatorIK(Component& component, int layerIndex);

// Base for components whose fields copy by value: Clone() returns a copy of the derived type.
//   class Spinner : public engine::ClonableComponent<Spinner> { float m_speed = 90; ... };
// Base may be another component class (which must itself be copy-constructible).
template <class Derived, class Base = Component> class ClonableComponent : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    static_assert(std::is_copy_constructible_v<Derived>, "ClonableComponent needs a copy-constructible component");
    return std::unique_ptr<Component>(new Derived(static_cast<const Derived&>(*this)));
  }

 protected:
  ClonableComponent() = default;
  ClonableComponent(const ClonableComponent&) = default;
};

template <class F>
requires std::is_invocable_r_v < Routine, std::decay_t<F>
& > RoutineId Component::StartRoutine(F&& factory) {
  auto holder = std::make_shared<std::decay_t<F>>(std::forward<F>(factory));
  Routine routine = (*holder)();
  return StartRoutineImpl(std::move(routine), std::move(holder));
}

}  // namespace engine

// The lookup templates above are defined with GameObject.
#include "engine/core/game_object.h"
