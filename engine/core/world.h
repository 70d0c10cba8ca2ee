#pragma once
// The world: owns every game object of a scene and runs the frame loop.
//
// World::Tick(dt), one frame, in this order:
//   1. time: frameCount + 1; unscaled time += dt; deltaTime = dt * timeScale; time += deltaTime
//   2. start stage (components that became ready since the last one, so that FixedUpdate never
//      precedes Start)
//   3. fixed steps, 0..n of fixedDeltaTime (scaled time accumulates; at most maximumDeltaTime of it
//      per frame), each: FixedUpdate, stages.fixedAnimators, stages.physicsStep (the physics layer
//      steps and delivers trigger/collision messages through GameObject::Send...)
//   4. input snapshot
//   5. start stage (Start of new components)
//   6. Update
//   7. routines
//   8. stages.navigation (navigation agents advance on this frame's destinations)
//   9. stages.animators (animators in normal mode: evaluation, root-motion pass, IK pass, bones)
//  10. LateUpdate
//  11. stages.endOfFrame
//  12. deferred destruction (Destroy), then memory of destroyed objects is freed
// Components run in the order they were added to the world. Components added during a stage do not
// run in that stage (except Start: added during the start stage, started in it).
// Main thread only.

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/object_remap.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

// Hooks for the layers above core (animation, physics). Each receives the step's delta time in
// seconds (the fixed step for the first two).
struct WorldStages {
  Event<float> fixedAnimators;  // animators in physics-step mode, after FixedUpdate
  Event<float> physicsStep;     // physics step and contact callbacks
  Event<float> navigation;      // navigation agents, after Update and routines, before animators
  Event<float> animators;       // animators in normal mode, after routines, before LateUpdate
  Event<float> endOfFrame;      // after LateUpdate, before deferred destruction
};

// Per-world state of a layer above core (the physics scene, the navigation mesh and its agents).
// Created on first use by its layer through World::GetExtension<T>(); destroyed with the world,
// after every object of the world is gone, so components may reach it until their OnDestroy.
class WorldExtension {
 public:
  virtual ~WorldExtension() = default;
};

class World {
 public:
  World();
  ~World();  // destroys every object (OnDisable / OnDestroy run)
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that is ticking, else the most recently created live world, else null.
  static World* Current();

  // A new active object at the origin; under parent (local pose identity) when given.
  GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);

  // Deep copy of a hierarchy (names, tags, layers, active flags, local transforms, children,
  // components through Clone; components that cannot clone are skipped with a warning line). Handles
  // between copied objects are re-pointed through Component::RemapReferences. The copy's root keeps
  // the template root's local pose under parent, or takes its world pose (position, rotation, lossy
  // scale) when parent is null; Awake/OnEnable run for the copies that are active in
  // the hierarchy, after the whole copy is built. The template may belong to another world.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  // Same, with the copy's root placed at a world position and rotation.
  GameObject& Instantiate(const GameObject& original, Transform* parent, const glm::vec3& position,
                          const glm::quat& rotation);

  // Deferred: at the end of the frame (or of the next Tick when called outside one), after
  // delaySeconds of scaled time when given. The frame loop skips the object's components from now
  // on. A GameObject takes its children and components with it. Destroying a Transform is refused
  // (error line); null is ignored.
  void Destroy(Object* object, float delaySeconds = 0.0f);
  // At once: OnDisable (where enabled), then OnDestroy, handles read null on return.
  void DestroyImmediate(Object* object);

  // First object with that name, active ones only unless includeInactive, roots first then
  // depth-first. A name with "/" is a path from a root ("Player/Model/Hips"; a leading "/" is
  // allowed).
  GameObject* Find(std::string_view name, bool includeInactive = false) const;
  GameObject* FindWithTag(std::string_view tag) const;  // active objects only
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // First component of type T on an active object (hierarchy order).
  template <class T> T* FindObjectOfType(bool includeInactive = false) const;
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

  // Root objects in order (creation / re-parenting order).
  const std::vector<GameObject*>& Roots() const { return m_roots; }
  int ObjectCount() const { return m_liveObjects; }

  void Tick(float deltaTime);

  WorldTime& GetTime() { return m_time; }
  const WorldTime& GetTime() const { return m_time; }
  // Refused with a warning line for negative or non-finite values.
  void SetTimeScale(float scale);
  // Refused with a warning line for values <= 0 or non-finite.
  void SetFixedDeltaTime(float seconds);

  const InputState& GetInput() const { return m_input; }
  // Not owned; must outlive the world or be replaced. Null reads no input.
  void SetInputSource(IInputSource* source) { m_inputSource = source; }
  IInputSource* GetInputSource() const { return m_inputSource; }

  WorldStages& Stages() { return m_stages; }

  // The world's extension of type T, created as T(*this) on first use. T derives from
  // WorldExtension. Null from FindExtension when it does not exist (yet), and from both once the
  // world's destructor has released them.
  template <class T> T& GetExtension();
  template <class T> T* FindExtension() const;

  // Calls handler on component with the exception guard and dispatch bookkeeping used by the frame
  // loop; for layers that deliver their own messages (e.g. animator passes).
  template <class F> void Dispatch(Component& component, const char* handlerName, F&& handler);

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  struct RoutineEntry {
    RoutineId id = 0;
    Component* owner = nullptr;  // null once stopped
    Routine::Handle handle;
    std::shared_ptr<void> keepAlive;  // the callable that made the routine, if any
    int64_t suspendedFrame = 0;
    double dueTime = 0.0;
    bool running = false;
  };
  struct PendingDestroy {
    Handle<Object> object;
    double dueTime;
  };

  // Lifecycle (world.cpp).
  void Register(Component& component);
  void Activate(GameObject& object);    // object just became active in the hierarchy
  void Deactivate(GameObject& object);  // object just stopped being active in the hierarchy
  void AwakeAndEnable(Component& component);
  void EnableComponent(Component& component);
  void DisableComponent(Component& component);
  void RunStartStage();
  void RunFixedSteps();
  template <class F> void ForEachRunnable(F&& fn);
  void MarkDestroyRequested(GameObject& object);
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  void ReleaseGameObject(GameObject& object);
  void FreeGraveyard();
  void CompactLists();
  void UpdateRoot(GameObject& object, bool isRoot);
  GameObject& CloneHierarchy(const GameObject& original, Transform* parent, ObjectRemap& remap,
                             std::vector<GameObject*>& copies);
  GameObject& FinishInstantiate(std::vector<GameObject*>& copies, ObjectRemap& remap);

  // Routines.
  RoutineId StartRoutine(Component& owner, Routine routine, std::shared_ptr<void> keepAlive);
  bool StopRoutine(Component& owner, RoutineId id);
  void StopAllRoutines(Component& owner);
  void ResumeRoutine(size_t index);
  void EndRoutine(RoutineEntry& entry);
  void RunRoutines();
  bool RoutineConditionHolds(size_t index);

  void LogHandlerException(Component& component, const char* handlerName, const char* what);

  std::vector<std::unique_ptr<GameObject>> m_objects;  // slots; null after release
  std::vector<int> m_freeObjectSlots;
  int m_liveObjects = 0;
  std::vector<GameObject*> m_roots;
  std::vector<Component*> m_components;    // frame-loop order; null after destruction
  std::vector<Component*> m_pendingStart;  // awoken, not started yet
  std::vector<RoutineEntry> m_routines;
  std::vector<PendingDestroy> m_pendingDestroy;
  std::vector<std::unique_ptr<Object>> m_graveyard;  // destroyed, freed when nothing runs
  int m_dispatchDepth = 0;
  bool m_ticking = false;
  double m_fixedAccumulator = 0.0;
  WorldTime m_time;
  InputState m_input;
  IInputSource* m_inputSource = nullptr;
  WorldStages m_stages;
  std::unordered_map<std::type_index, std::unique_ptr<WorldExtension>> m_extensions;
};

template <class T> T& World::GetExtension() {
  static_assert(std::is_base_of_v<WorldExtension, T>, "world extensions derive from WorldExtension");
  std::unique_ptr<WorldExtension>& slot = m_extensions[std::type_index(typeid(T))];
  if (!slot) slot = std::make_unique<T>(*this);
  return static_cast<T&>(*slot);
}

template <class T> T* World::FindExtension() const {
  auto it = m_extensions.find(std::type_index(typeid(T)));
  return it == m_extensions.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class F> void World::Dispatch(Component& component, const char* handlerName, F&& handler) {
  ++m_dispatchDepth;
  try {
    handler(component);
  } catch (const std::exception& error) {
    LogHandlerException(component, handlerName, error.what());
  } catch (...) {
    LogHandlerException(component, handlerName, "unknown exception");
  }
  --m_dispatchDepth;
}

template <class T> T* World::FindObjectOfType(bool includeInactive) const {
  for (GameObject* root : m_roots)
    if (T* match = root->GetComponentInChildren<T>(includeInactive)) return match;
  return nullptr;
}

template <class T> std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* root : m_roots) root->GetComponentsInChildren<T>(out, includeInactive);
  return out;
}

}  // namespace engine
