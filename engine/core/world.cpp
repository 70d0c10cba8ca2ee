/*
 * Owns the game objects and drives their components through each frame, from start handlers and
 * fixed steps to Update, routines, LateUpdate and due destruction. Handlers may create or destroy
 * things at almost any point, so loops go by index, removed components leave null entries, and
 * dead objects wait in m_graveyard. m_dispatchDepth marks that such loops may be running; Tick and
 * DestroyImmediate free the graveyard and compact the lists only when it is zero. Instantiate
 * builds a copy while it is inactive, remaps its references and activates it last. Routines are
 * coroutines tied to an owning component and are stopped when it is deactivated or destroyed.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/log.h"

namespace engine {

namespace {

// Held in a function so that the list is constructed on first use, even if a World is created
// during static initialization. Creation order is kept, which Current() relies on for the newest
// world.
std::vector<World*>& LiveWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}
World* g_tickingWorld = nullptr;
RoutineId g_lastRoutineId = 0;

// Float frame times summed in double drift by far less than this; it keeps a wait of exactly n
// frames from slipping to n + 1.
constexpr double kTimeTolerance = 1e-5;

}  // namespace

World::World() { LiveWorlds().push_back(this); }

World::~World() {
  // Raised so that a DestroyImmediate called from an OnDestroy handler neither frees objects nor
  // compacts lists while the teardown is still using them.
  ++m_dispatchDepth;
  // Roots are destroyed newest first so that the list shrinks from the back.
  while (!m_roots.empty()) DestroyNow(*m_roots.back());
  for (RoutineEntry& entry : m_routines) EndRoutine(entry);
  m_routines.clear();
  --m_dispatchDepth;
  FreeGraveyard();
  m_objects.clear();
  // Extensions last: components may use them up to their OnDestroy. Moved out first so that an
  // extension's destructor finds none of them (FindExtension reads null).
  auto extensions = std::move(m_extensions);
  m_extensions.clear();
  extensions.clear();
  // The world stays listed until its handlers and extensions are done, so during teardown
  // Current() can still return it.
  auto& worlds = LiveWorlds();
  worlds.erase(std::remove(worlds.begin(), worlds.end(), this), worlds.end());
  if (g_tickingWorld == this) g_tickingWorld = nullptr;
}

World* World::Current() {
  // The ticking world wins over the newest one, so handlers of an older world read their own time.
  if (g_tickingWorld) return g_tickingWorld;
  auto& worlds = LiveWorlds();
  return worlds.empty() ? nullptr : worlds.back();
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
  std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name)));
  GameObject& created = *object;
  // Reuses a slot emptied by ReleaseGameObject before growing the list. The object itself stays
  // where it was allocated, so the reference survives the move of its unique_ptr.
  if (!m_freeObjectSlots.empty()) {
    created.m_objectIndex = m_freeObjectSlots.back();
    m_freeObjectSlots.pop_back();
    m_objects[static_cast<size_t>(created.m_objectIndex)] = std::move(object);
  } else {
    created.m_objectIndex = static_cast<int>(m_objects.size());
    m_objects.push_back(std::move(object));
  }
  ++m_liveObjects;
  // Each object begins as a root; SetParent then takes it off this list through UpdateRoot. Its
  // local values are kept because worldPositionStays is false.
  m_roots.push_back(&created);
  if (parent) created.GetTransform().SetParent(parent, false);
  return created;
}

void World::UpdateRoot(GameObject& object, bool isRoot) {
  // Looks the object up first, so repeated calls neither list a root twice nor fail on a missing
  // one. A new root goes to the end.
  auto it = std::find(m_roots.begin(), m_roots.end(), &object);
  if (isRoot && it == m_roots.end()) m_roots.push_back(&object);
  if (!isRoot && it != m_roots.end()) m_roots.erase(it);
}

GameObject* World::Find(std::string_view name, bool includeInactive) const {
  if (name.find('/') != std::string_view::npos) {
    // A leading slash only marks a path from the root: "/Player" leaves the root name "Player" and
    // an empty rest, for which Transform::Find returns the root itself.
    if (name.front() == '/') name.remove_prefix(1);
    const size_t slash = name.find('/');
    const std::string_view rootName = name.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    for (GameObject* root : m_roots) {
      // Several roots may share a name, so a failed search under one goes on to the next.
      if (root->GetName() != rootName) continue;
      Transform* found = root->GetTransform().Find(rest);
      if (found && (includeInactive || found->GetGameObject().ActiveInHierarchy())) return &found->GetGameObject();
    }
    return nullptr;
  }
  std::vector<GameObject*> stack;
  // Depth-first search with an explicit stack. Roots and children are pushed in reverse so that
  // they are popped in their listed order, parents before their children.
  for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    GameObject* object = stack.back();
    stack.pop_back();
    // Skipping an inactive object also skips its subtree, since nothing below it can be active in
    // the hierarchy.
    if (!includeInactive && !object->ActiveInHierarchy()) continue;
    if (object->GetName() == name) return object;
    const Transform& transform = object->GetTransform();
    for (int i = transform.ChildCount() - 1; i >= 0; --i) stack.push_back(&transform.GetChild(i)->GetGameObject());
  }
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  std::vector<GameObject*> subtree;
  for (GameObject* root : m_roots) {
    subtree.clear();
    root->CollectSubtree(subtree);
    for (GameObject* object : subtree)
      if (object->ActiveInHierarchy() && object->CompareTag(tag)) out.push_back(object);
  }
  return out;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  // Collects every match before taking the first, so it costs a full scan of all roots.
  std::vector<GameObject*> all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void World::Register(Component& component) {
  // The index lets removal clear this entry without a search; CompactLists must rewrite it
  // whenever it moves the component.
  component.m_worldIndex = m_components.size();
  m_components.push_back(&component);
}

void World::AwakeAndEnable(Component& component) {
  // Awake comes once, and even when the component's own enabled flag is off. The flag is set
  // before the call so that a nested activation does not repeat it.
  if (!component.m_awoken) {
    component.m_awoken = true;
    m_pendingStart.push_back(&component);
    Dispatch(component, "Awake", [](Component& c) { c.Awake(); });
  }
  // Checked after Awake because that handler may have disabled or destroyed the component, or
  // deactivated its object.
  if (!component.m_destroyed && !component.m_destroyRequested && component.m_enabled && !component.m_enabledState &&
      component.m_gameObject->m_activeInHierarchy)
    EnableComponent(component);
}

void World::EnableComponent(Component& component) {
  if (component.m_enabledState || component.m_destroyed) return;
  // Set before the handler runs, so a nested enable returns early and a disable from inside
  // OnEnable gets its matching OnDisable.
  component.m_enabledState = true;
  Dispatch(component, "OnEnable", [](Component& c) { c.OnEnable(); });
}

void World::DisableComponent(Component& component) {
  if (!component.m_enabledState) return;
  component.m_enabledState = false;
  Dispatch(component, "OnDisable", [](Component& c) { c.OnDisable(); });
}

void World::Activate(GameObject& object) {
  if (!object.m_activeInHierarchy || !object.IsAlive()) return;
  // Goes by index and reads the size each time, because handlers may add components to this
  // object.
  for (size_t i = 0; i < object.m_components.size(); ++i) {
    if (!object.m_activeInHierarchy) return;  // a handler deactivated it again
    Component& component = *object.m_components[i];
    if (component.m_destroyed) continue;
    AwakeAndEnable(component);
  }
  // Copy: handlers may re-parent or destroy children.
  std::vector<Transform*> children = object.GetTransform().m_children;
  for (Transform* child : children) {
    GameObject& childObject = child->GetGameObject();
    if (childObject.IsAlive() && child->GetParent() == &object.GetTransform()) Activate(childObject);
  }
}

void World::Deactivate(GameObject& object) {
  if (object.m_activeInHierarchy || !object.IsAlive()) return;
  for (size_t i = 0; i < object.m_components.size(); ++i) {
    Component& component = *object.m_components[i];
    // Deactivation ends the routines for good; activating the object again does not resume them.
    // The count avoids scanning all routines for components that have none.
    if (component.m_routineCount > 0) StopAllRoutines(component);
    DisableComponent(component);
  }
  std::vector<Transform*> children = object.GetTransform().m_children;
  for (Transform* child : children) {
    GameObject& childObject = child->GetGameObject();
    // A child whose own flag is off was already inactive, so its components have nothing to be
    // told.
    if (childObject.IsAlive() && childObject.m_activeSelf && child->GetParent() == &object.GetTransform())
      Deactivate(childObject);
  }
}

void World::RunStartStage() {
  // The size is read on each pass, so components that Start handlers add to the list can start in
  // this same stage. Entries are nulled rather than erased to keep the index valid.
  for (size_t i = 0; i < m_pendingStart.size(); ++i) {
    Component* component = m_pendingStart[i];
    if (!component) continue;
    if (component->m_destroyed || component->m_destroyRequested || component->m_started) {
      m_pendingStart[i] = nullptr;
      continue;
    }
    if (!component->m_enabledState) continue;  // waits until enabled and active
    // Marked and removed from the list before the call, so Start cannot run twice.
    component->m_started = true;
    m_pendingStart[i] = nullptr;
    Dispatch(*component, "Start", [](Component& c) { c.Start(); });
  }
  std::erase(m_pendingStart, nullptr);
}

template <class F> void World::ForEachRunnable(F&& fn) {
  // The count is fixed up front: components registered during the pass wait for the next one. The
  // list cannot shrink meanwhile, because Tick holds m_dispatchDepth above zero.
  const size_t count = m_components.size();
  for (size_t i = 0; i < count; ++i) {
    Component* component = m_components[i];
    // Checked at each component's turn, so one that an earlier handler disabled or marked for
    // destruction is skipped at once.
    if (!component || !component->m_started || !component->m_enabledState || component->m_destroyRequested) continue;
    fn(*component);
  }
}

void World::RunFixedSteps() {
  // Read once, so a handler that changes the step length does not alter this frame's stepping.
  const double fixedStep = m_time.fixedDeltaTime;
  m_fixedAccumulator += std::min(m_time.deltaTime, m_time.maximumDeltaTime);
  // Runs as many whole steps as fit and carries the rest over. A frame of 0.05 with a step of 0.02
  // runs two steps and leaves 0.01 for the next frame.
  while (m_fixedAccumulator + kTimeTolerance >= fixedStep) {
    m_fixedAccumulator -= fixedStep;
    m_time.fixedTime += fixedStep;
    m_time.inFixedStep = true;
    ForEachRunnable(
        [this](Component& component) { Dispatch(component, "FixedUpdate", [](Component& c) { c.FixedUpdate(); }); });
    m_stages.fixedAnimators.Invoke(m_time.fixedDeltaTime);
    m_stages.physicsStep.Invoke(m_time.fixedDeltaTime);
    m_time.inFixedStep = false;
  }
  // The tolerance can let a step run slightly early: 0.019995 passes for 0.02 and leaves
  // -0.000005, which is set to zero here.
  if (m_fixedAccumulator < 0.0) m_fixedAccumulator = 0.0;
}

void World::Tick(float deltaTime) {
  if (!std::isfinite(deltaTime) || deltaTime < 0.0f) {
    Log::Warning("World.Tick: frame time " + std::to_string(deltaTime) + " is invalid; using 0");
    deltaTime = 0.0f;
  }
  // Saved and restored so that ticking one world from a handler of another leaves Current() right
  // for the outer one.
  World* previousTicking = g_tickingWorld;
  g_tickingWorld = this;
  m_ticking = true;
  ++m_dispatchDepth;

  m_time.frameCount += 1;
  m_time.unscaledDeltaTime = deltaTime;
  m_time.unscaledTime += deltaTime;
  // The scale is applied once per frame, so a SetTimeScale call from a handler changes deltaTime
  // only from the next Tick.
  m_time.deltaTime = deltaTime * m_time.timeScale;
  m_time.time += m_time.deltaTime;

  RunStartStage();
  RunFixedSteps();
  m_input.Snapshot(m_inputSource, m_time.frameCount);
  // Runs a second time so that components created or enabled during the fixed steps get Start
  // before this frame's Update.
  RunStartStage();
  ForEachRunnable([this](Component& component) { Dispatch(component, "Update", [](Component& c) { c.Update(); }); });
  RunRoutines();
  m_stages.navigation.Invoke(m_time.deltaTime);
  m_stages.animators.Invoke(m_time.deltaTime);
  ForEachRunnable(
      [this](Component& component) { Dispatch(component, "LateUpdate", [](Component& c) { c.LateUpdate(); }); });
  m_stages.endOfFrame.Invoke(m_time.deltaTime);

  // Deferred destruction; OnDestroy handlers may ask for more, which go in the same pass.
  for (size_t i = 0; i < m_pendingDestroy.size(); ++i) {
    PendingDestroy& pending = m_pendingDestroy[i];
    if (pending.dueTime > m_time.time + kTimeTolerance) continue;
    Object* object = pending.object.Get();
    // The entry is cleared before DestroyNow, because an OnDestroy handler may call Destroy and
    // grow the list, which would leave this reference dangling. Cleared entries are erased after
    // the loop.
    pending.object.Reset();
    if (!object) continue;
    if (auto* gameObject = dynamic_cast<GameObject*>(object))
      DestroyNow(*gameObject);
    else if (auto* component = dynamic_cast<Component*>(object))
      DestroyNow(*component);
  }
  std::erase_if(m_pendingDestroy, [](const PendingDestroy& p) { return p.object.IsNull(); });

  --m_dispatchDepth;
  m_ticking = false;
  g_tickingWorld = previousTicking;
  // Still above zero when this Tick was called from a handler of the same world; the outermost
  // Tick then does the cleanup.
  if (m_dispatchDepth == 0) {
    FreeGraveyard();
    CompactLists();
  }
}

void World::SetTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0.0f) {
    Log::Warning("Time scale " + std::to_string(scale) + " is invalid; it must be finite and >= 0");
    return;
  }
  m_time.timeScale = scale;
}

void World::SetFixedDeltaTime(float seconds) {
  // Zero must be refused because the loop in RunFixedSteps subtracts the step until too little
  // time is left, and would never end.
  if (!std::isfinite(seconds) || seconds <= 0.0f) {
    Log::Warning("Fixed time step " + std::to_string(seconds) + " is invalid; it must be > 0");
    return;
  }
  m_time.fixedDeltaTime = seconds;
}

void World::LogHandlerException(Component& component, const char* handlerName, const char* what) {
  const std::string owner = component.m_gameObject ? component.m_gameObject->GetName() : "";
  Log::Error(std::string("Exception in ") + handlerName + " of a component on '" + owner + "': " + what);
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::Destroy(Object* object, float delaySeconds) {
  if (!object || !object->IsAlive()) return;
  if (dynamic_cast<Transform*>(object)) {
    Log::Error("Destroying the transform of '" + object->GetName() +
               "' is not allowed; destroy its game object instead");
    return;
  }
  auto* gameObject = dynamic_cast<GameObject*>(object);
  auto* component = gameObject ? nullptr : dynamic_cast<Component*>(object);
  if (!gameObject && !component) {
    Log::Warning("Destroy: '" + object->GetName() + "' is not a scene object");
    return;
  }
  World* owner =
      gameObject ? &gameObject->GetWorld() : (component->m_gameObject ? &component->m_gameObject->GetWorld() : nullptr);
  if (owner != this) {
    Log::Warning("Destroy: '" + object->GetName() + "' does not belong to this world");
    return;
  }
  // A negative, infinite or NaN delay counts as none.
  const bool delayed = std::isfinite(delaySeconds) && delaySeconds > 0.0f;
  if (!delayed) {
    // Marking at once stops further updates, Start and routine resumes for the object, although it
    // stays alive until the end of the tick. With a delay it keeps running normally until it is
    // due.
    if (gameObject)
      MarkDestroyRequested(*gameObject);
    else
      component->m_destroyRequested = true;
  }
  // Due in scaled time: a delay of 0.5 requested at time 2.0 comes due at 2.5, and not at all
  // while the time scale is 0. A request made between ticks is carried out by the next Tick.
  m_pendingDestroy.push_back({Handle<Object>(object), m_time.time + (delayed ? delaySeconds : 0.0)});
}

void World::DestroyImmediate(Object* object) {
  if (!object || !object->IsAlive()) return;
  if (dynamic_cast<Transform*>(object)) {
    Log::Error("Destroying the transform of '" + object->GetName() +
               "' is not allowed; destroy its game object instead");
    return;
  }
  if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
    if (&gameObject->GetWorld() != this) {
      Log::Warning("DestroyImmediate: '" + object->GetName() + "' does not belong to this world");
      return;
    }
    DestroyNow(*gameObject);
  } else if (auto* component = dynamic_cast<Component*>(object)) {
    if (!component->m_gameObject || &component->m_gameObject->GetWorld() != this) {
      Log::Warning("DestroyImmediate: '" + object->GetName() + "' does not belong to this world");
      return;
    }
    DestroyNow(*component);
  } else {
    Log::Warning("DestroyImmediate: '" + object->GetName() + "' is not a scene object");
    return;
  }
  // Called from inside a tick, the object is dead at once but its memory stays until the tick
  // ends, because the callers up the stack may still be using it.
  if (m_dispatchDepth == 0) {
    FreeGraveyard();
    CompactLists();
  }
}

void World::MarkDestroyRequested(GameObject& object) {
  object.m_destroyRequested = true;
  for (auto& component : object.m_components) component->m_destroyRequested = true;
  for (Transform* child : object.GetTransform().m_children) MarkDestroyRequested(child->GetGameObject());
}

void World::DestroyNow(GameObject& object) {
  if (!object.IsAlive()) return;
  std::vector<GameObject*> subtree;
  object.CollectSubtree(subtree);
  // Needed here as well, since delayed and immediate destruction arrive without the marks that
  // Destroy sets.
  MarkDestroyRequested(object);
  // Every OnDisable of the hierarchy before any OnDestroy.
  for (GameObject* member : subtree)
    for (size_t i = 0; i < member->m_components.size(); ++i) {
      Component& component = *member->m_components[i];
      if (component.m_routineCount > 0) StopAllRoutines(component);
      DisableComponent(component);
    }
  for (GameObject* member : subtree)
    for (size_t i = 0; i < member->m_components.size(); ++i) {
      Component& component = *member->m_components[i];
      if (component.m_destroyed) continue;
      // Set before the handler, so a nested destroy of the same object does not call OnDestroy
      // again. Components that never had Awake get no OnDestroy.
      component.m_destroyed = true;
      if (component.m_awoken) Dispatch(component, "OnDestroy", [](Component& c) { c.OnDestroy(); });
    }
  if (!object.IsAlive()) return;  // an OnDestroy destroyed it again, immediately
  // Handlers may have added children meanwhile; they go with the hierarchy.
  subtree.clear();
  object.CollectSubtree(subtree);
  Transform& transform = object.GetTransform();
  // Only the top of the hierarchy is unlinked from the outside; the links within the subtree go
  // down with it.
  if (Transform* parent = transform.m_parent) {
    auto& siblings = parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &transform), siblings.end());
    transform.m_parent = nullptr;
  } else {
    UpdateRoot(object, false);
  }
  for (GameObject* member : subtree) ReleaseGameObject(*member);
}

// Calls no component handlers; it ends leftover routines, removes the components from the world's
// lists and passes ownership to the graveyard.
void World::ReleaseGameObject(GameObject& object) {
  for (auto& component : object.m_components) {
    Component& c = *component;
    if (c.m_routineCount > 0) StopAllRoutines(c);
    c.m_destroyed = true;
    c.m_destroyRequested = true;
    c.m_enabledState = false;
    // Nulled rather than erased, so the indexes held by a running ForEachRunnable stay right until
    // CompactLists.
    if (c.m_worldIndex < m_components.size() && m_components[c.m_worldIndex] == &c)
      m_components[c.m_worldIndex] = nullptr;
    std::replace(m_pendingStart.begin(), m_pendingStart.end(), &c, static_cast<Component*>(nullptr));
    c.MarkDestroyed();
  }
  object.GetTransform().MarkDestroyed();
  object.MarkDestroyed();
  auto& slot = m_objects[static_cast<size_t>(object.m_objectIndex)];
  // Moving the pointer out empties the slot, which makes its index free for CreateGameObject to
  // hand out again.
  m_graveyard.push_back(std::move(slot));
  m_freeObjectSlots.push_back(object.m_objectIndex);
  --m_liveObjects;
}

void World::DestroyNow(Component& component) {
  if (!component.IsAlive() || component.m_destroyed) return;
  component.m_destroyRequested = true;
  if (component.m_routineCount > 0) StopAllRoutines(component);
  DisableComponent(component);
  // OnDisable may itself have destroyed the component, in which case the nested call has done the
  // work.
  if (component.m_destroyed) return;
  component.m_destroyed = true;
  if (component.m_awoken) Dispatch(component, "OnDestroy", [](Component& c) { c.OnDestroy(); });
  // Again, because OnDisable or OnDestroy may have started new routines.
  if (component.m_routineCount > 0) StopAllRoutines(component);
  if (component.m_worldIndex < m_components.size() && m_components[component.m_worldIndex] == &component)
    m_components[component.m_worldIndex] = nullptr;
  std::replace(m_pendingStart.begin(), m_pendingStart.end(), &component, static_cast<Component*>(nullptr));
  component.MarkDestroyed();
  GameObject& owner = *component.m_gameObject;
  auto& list = owner.m_components;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
  if (it != list.end()) {
    // Ownership moves to the graveyard before the list entry goes, since the component may be the
    // one whose handler is running now.
    m_graveyard.push_back(std::move(*it));
    list.erase(it);
  }
}

void World::FreeGraveyard() {
  // Freed objects may release more (a component's destructor); loop until empty.
  while (!m_graveyard.empty()) {
    std::vector<std::unique_ptr<Object>> dead;
    // Swapped into a local list so that destructors adding to m_graveyard do not change the list
    // being cleared.
    dead.swap(m_graveyard);
    dead.clear();
  }
}

void World::CompactLists() {
  // Closes the gaps in place and keeps the order: A, null, B becomes A, B, and the index of B goes
  // from 2 to 1. Must not run while a loop is holding indexes into these lists.
  size_t write = 0;
  for (size_t read = 0; read < m_components.size(); ++read) {
    Component* component = m_components[read];
    if (!component) continue;
    component->m_worldIndex = write;
    m_components[write++] = component;
  }
  m_components.resize(write);
  std::erase(m_pendingStart, nullptr);
  std::erase_if(m_routines, [](const RoutineEntry& entry) { return !entry.handle && !entry.running; });
}

// ---------------------------------------------------------------------------------------------
// Instantiate

GameObject& World::CloneHierarchy(const GameObject& original, Transform* parent, ObjectRemap& remap,
                                  std::vector<GameObject*>& copies) {
  // Instantiate passes a null parent for the top object, so only the recursion below gets a
  // parent. Children take their own active flag but remain inactive in the hierarchy under the
  // inactive root.
  GameObject& copy = CreateGameObject(original.GetName(), parent);
  if (!parent)
    copy.SetActive(false);  // the root stays inactive until the copy is complete
  else
    copy.SetActive(original.ActiveSelf());
  copy.SetTag(original.GetTag());
  copy.m_layer = original.m_layer;
  const Transform& from = original.GetTransform();
  Transform& to = copy.GetTransform();
  to.m_localPosition = from.m_localPosition;
  to.m_localRotation = from.m_localRotation;
  to.m_localScale = from.m_localScale;
  // Records original and copy as pairs, for objects, transforms and components alike, so that
  // RemapReferences can later be given the complete map.
  remap.Add(original, copy);
  remap.Add(from, to);
  copies.push_back(&copy);
  for (const auto& component : original.m_components) {
    if (!component->IsAlive() || component->m_destroyed) continue;
    std::unique_ptr<Component> clone = component->Clone();
    if (!clone) {
      const Component& uncloned = *component;
      Log::Warning(std::string("Instantiate: a component of type ") + typeid(uncloned).name() + " on '" +
                   original.GetName() + "' cannot be cloned; the copy goes without it");
      continue;
    }
    Component* added = copy.AddComponent(std::move(clone));
    if (added) remap.Add(*component, *added);
  }
  // Copy the child list first: the template may be inside the destination.
  std::vector<Transform*> children = from.m_children;
  for (Transform* child : children) CloneHierarchy(child->GetGameObject(), &to, remap, copies);
  return copy;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
  ObjectRemap remap;
  std::vector<GameObject*> copies;
  GameObject& root = CloneHierarchy(original, nullptr, remap, copies);
  if (parent) {
    // Keeps the local values: an original at local (1,0,0) placed under an unrotated, unscaled
    // parent at (5,0,0) appears at (6,0,0).
    root.GetTransform().SetParent(parent, false);
  } else {
    // Without a parent the copy appears where the original is, also when the original is nested.
    const Transform& from = original.GetTransform();
    Transform& to = root.GetTransform();
    to.m_localPosition = from.GetPosition();
    to.m_localRotation = from.GetRotation();
    to.m_localScale = from.GetLossyScale();
  }
  // Runs only after the whole hierarchy is cloned, because a component may refer to an object that
  // is copied after it.
  for (GameObject* copy : copies)
    for (size_t i = 0; i < copy->m_components.size(); ++i)
      Dispatch(*copy->m_components[i], "RemapReferences", [&](Component& c) { c.RemapReferences(remap); });
  // Activation comes last, so handlers it triggers see the final pose and the remapped references.
  root.SetActive(original.ActiveSelf());
  return root;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent, const glm::vec3& position,
                               const glm::quat& rotation) {
  ObjectRemap remap;
  std::vector<GameObject*> copies;
  GameObject& root = CloneHierarchy(original, nullptr, remap, copies);
  if (parent) root.GetTransform().SetParent(parent, false);
  // Position and rotation are world values even under a parent; the scale stays the original's
  // local scale.
  root.GetTransform().SetPositionAndRotation(position, rotation);
  for (GameObject* copy : copies)
    for (size_t i = 0; i < copy->m_components.size(); ++i)
      Dispatch(*copy->m_components[i], "RemapReferences", [&](Component& c) { c.RemapReferences(remap); });
  root.SetActive(original.ActiveSelf());
  return root;
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineId World::StartRoutine(Component& owner, Routine routine, std::shared_ptr<void> keepAlive) {
  RoutineEntry entry;
  // The counter is shared by all worlds, so an id is not repeated in another one.
  entry.id = ++g_lastRoutineId;
  entry.owner = &owner;
  entry.handle = routine.Release();
  entry.keepAlive = std::move(keepAlive);
  const RoutineId id = entry.id;
  ++owner.m_routineCount;
  m_routines.push_back(std::move(entry));
  // The routine runs up to its first suspension before this returns. If it finishes there, the
  // returned id is already ended and StopRoutine gives false for it.
  ResumeRoutine(m_routines.size() - 1);
  return id;
}

void World::ResumeRoutine(size_t index) {
  Routine::Handle handle = m_routines[index].handle;
  // While this flag is set EndRoutine does not destroy the coroutine frame, which would be fatal
  // for code executing in it. The raised depth keeps the lists uncompacted, so the index still
  // names this entry afterwards.
  m_routines[index].running = true;
  ++m_dispatchDepth;
  handle.resume();  // exceptions end the routine inside (promise_type::unhandled_exception)
  --m_dispatchDepth;
  // Re-read: the routine may have started others (growing the list).
  RoutineEntry& entry = m_routines[index];
  entry.running = false;
  // A cleared owner means the routine was stopped while it ran, so its frame is freed now.
  if (handle.done() || !entry.owner) {
    EndRoutine(entry);
    return;
  }
  const Routine::promise_type& promise = handle.promise();
  // Remembered so that RunRoutines does not resume it in the same frame.
  entry.suspendedFrame = m_time.frameCount;
  switch (promise.wait) {
    case ERoutineWait::Seconds:
      // Measured from the time of suspension. A wait of 0.05 begun at time 1.0 with frames of 0.02
      // is due at 1.05 and resumes in the frame at 1.06.
      entry.dueTime = m_time.time + promise.waitSeconds;
      break;
    case ERoutineWait::SecondsRealtime:
      entry.dueTime = m_time.unscaledTime + promise.waitSeconds;
      break;
    case ERoutineWait::None:
    case ERoutineWait::NextFrame:
    case ERoutineWait::Until:
      entry.dueTime = 0.0;
      break;
  }
}

void World::EndRoutine(RoutineEntry& entry) {
  if (entry.running) {
    // Stopped from inside itself: the frame is freed once it suspends (ResumeRoutine).
    if (entry.owner) --entry.owner->m_routineCount;
    entry.owner = nullptr;
    return;
  }
  // The frame goes before keepAlive is reset, so destructors of its locals can still use what
  // keepAlive holds. Clearing the owner makes a repeated call harmless to the count.
  if (entry.handle) entry.handle.destroy();
  entry.handle = nullptr;
  if (entry.owner) --entry.owner->m_routineCount;
  entry.owner = nullptr;
  entry.keepAlive.reset();
}

bool World::StopRoutine(Component& owner, RoutineId id) {
  for (RoutineEntry& entry : m_routines) {
    if (entry.id != id) continue;
    // An ended routine has a null owner, so stopping it twice returns false, as does stopping one
    // that belongs to another component.
    if (entry.owner != &owner) return false;
    EndRoutine(entry);
    return true;
  }
  return false;
}

void World::StopAllRoutines(Component& owner) {
  for (RoutineEntry& entry : m_routines)
    if (entry.owner == &owner) EndRoutine(entry);
}

bool World::RoutineConditionHolds(size_t index) {
  // Marked running so that a condition stopping its own routine does not free the frame (and the
  // condition with it) under its feet.
  Routine::Handle handle = m_routines[index].handle;
  if (!handle.promise().until) return true;
  m_routines[index].running = true;
  bool holds = false;
  bool failed = false;
  ++m_dispatchDepth;
  try {
    holds = handle.promise().until();
  } catch (const std::exception& error) {
    Log::Error(std::string("Routine ended by an exception: ") + error.what());
    failed = true;
  } catch (...) {
    Log::Error("Routine ended by an exception: unknown exception");
    failed = true;
  }
  --m_dispatchDepth;
  // Fetched again by index, because the condition may have started routines and moved the list. An
  // exception or a stop from inside the condition ends the routine here; a plain false leaves it
  // waiting for the next frame.
  RoutineEntry& entry = m_routines[index];
  entry.running = false;
  if (failed || !entry.owner) {
    EndRoutine(entry);
    return false;
  }
  return holds;
}

void World::RunRoutines() {
  // Routines started during this pass are left out; they already ran up to their first suspension
  // in StartRoutine.
  const size_t count = m_routines.size();
  for (size_t i = 0; i < count; ++i) {
    const RoutineEntry& entry = m_routines[i];
    if (!entry.owner || entry.running || !entry.handle) continue;
    // A routine that suspended in frame 7 is passed over for the rest of frame 7 and first
    // considered in frame 8, even when its wait is already over.
    if (entry.suspendedFrame >= m_time.frameCount || entry.owner->m_destroyRequested) continue;
    bool ready = true;
    switch (entry.handle.promise().wait) {
      case ERoutineWait::Seconds:
        ready = m_time.time + kTimeTolerance >= entry.dueTime;
        break;
      case ERoutineWait::SecondsRealtime:
        ready = m_time.unscaledTime + kTimeTolerance >= entry.dueTime;
        break;
      case ERoutineWait::Until:
        ready = RoutineConditionHolds(i);
        break;
      case ERoutineWait::None:
      case ERoutineWait::NextFrame:
        break;
    }
    // Indexed anew instead of using entry, which may dangle after the condition has run.
    if (!m_routines[i].owner) continue;  // the condition stopped it
    if (ready) ResumeRoutine(i);
  }
}

}  // namespace engine
