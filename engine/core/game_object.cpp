/*
 * Implements activation, component ownership and message delivery for game objects. SetActive
 * first updates the cached hierarchy flags of the whole subtree and then has the world run the
 * lifecycle handlers, while AddComponent links a component to its owner before the world sees it.
 * The Send functions share one loop that tolerates handlers changing the component list.
 */
#include "engine/core/game_object.h"

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name)
    : Object(std::move(name)), m_world(&world), m_transform(new Transform(*this)) {}

GameObject::~GameObject() = default;

bool GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("Layer " + std::to_string(layer) + " of '" + GetName() + "' is outside [0, 31]");
    return false;
  }
  m_layer = layer;
  return true;
}

// Updates flags only and runs no handlers. Each child keeps its own m_activeSelf: under a parent
// switched off, a child with m_activeSelf true becomes inactive in the hierarchy, and it becomes
// active again when the parent does.
void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  m_activeInHierarchy = parentActive && m_activeSelf;
  for (Transform* child : m_transform->m_children) child->GetGameObject().RefreshActiveInHierarchy(m_activeInHierarchy);
}

// Appends this object before its descendants, inactive ones included.
void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
  out.push_back(this);
  for (Transform* child : m_transform->m_children) child->GetGameObject().CollectSubtree(out);
}

void GameObject::SetActive(bool active) {
  if (active == m_activeSelf || !IsAlive()) return;
  m_activeSelf = active;
  const bool wasActive = m_activeInHierarchy;
  const Transform* parent = m_transform->GetParent();
  // A root has no parent to hold it back, so it counts as having an active one.
  RefreshActiveInHierarchy(parent ? parent->GetGameObject().m_activeInHierarchy : true);
  // Under an inactive parent, SetActive(true) changes m_activeSelf but leaves the hierarchy flag
  // false, so the world has nothing to run.
  if (m_activeInHierarchy == wasActive) return;
  if (m_activeInHierarchy)
    m_world->Activate(*this);
  else
    m_world->Deactivate(*this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) {
    Log::Error("AddComponent on '" + GetName() + "': no component given");
    return nullptr;
  }
  if (!IsAlive() || m_destroyRequested) {
    Log::Error("AddComponent on '" + GetName() + "': the game object is being destroyed");
    return nullptr;
  }
  Component* raw = component.get();
  // The owner must be set before Register and AwakeAndEnable, because handlers reach the object
  // and its world through it.
  raw->m_gameObject = this;
  if (raw->GetName().empty()) raw->SetName(GetName());
  m_components.push_back(std::move(component));
  m_world->Register(*raw);
  // On an inactive object Awake waits until the object first becomes active in the hierarchy.
  if (m_activeInHierarchy) m_world->AwakeAndEnable(*raw);
  return raw->m_destroyed ? nullptr : raw;
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
  std::unique_ptr<Component> component = ComponentRegistry::Create(typeName);
  if (!component) return nullptr;
  return AddComponent(std::move(component));
}

Component* GameObject::GetComponentAt(int index) const {
  if (index < 0 || index >= ComponentCount()) return nullptr;
  return m_components[static_cast<size_t>(index)].get();
}

namespace {

// Handlers may add or remove components while this runs, so it indexes the list afresh each time
// instead of holding iterators. The count is fixed at the start: with three components, a fourth
// added by a handler waits for the next message. The second bound stops the loop if the list has
// shrunk.
template <class Eligible, class Call>
void SendToComponents(GameObject& object, World& world, const char* handlerName, Eligible eligible, Call call) {
  const size_t count = object.Components().size();
  for (size_t i = 0; i < count && i < object.Components().size(); ++i) {
    Component* component = object.Components()[i].get();
    if (!component->IsAlive() || component->IsBeingDestroyed() || !eligible(*component)) continue;
    world.Dispatch(*component, handlerName, call);
  }
}

}  // namespace

void GameObject::SendTriggerEnter(Collider& other) {
  if (!m_activeInHierarchy) return;
  SendToComponents(
      *this, *m_world, "OnTriggerEnter", [](Component&) { return true; },
      [&](Component& c) { c.OnTriggerEnter(other); });
}

void GameObject::SendTriggerStay(Collider& other) {
  if (!m_activeInHierarchy) return;
  SendToComponents(
      *this, *m_world, "OnTriggerStay", [](Component&) { return true; }, [&](Component& c) { c.OnTriggerStay(other); });
}

void GameObject::SendTriggerExit(Collider& other) {
  if (!m_activeInHierarchy) return;
  SendToComponents(
      *this, *m_world, "OnTriggerExit", [](Component&) { return true; }, [&](Component& c) { c.OnTriggerExit(other); });
}

void GameObject::SendCollisionEnter(const Collision& collision) {
  if (!m_activeInHierarchy) return;
  SendToComponents(
      *this, *m_world, "OnCollisionEnter", [](Component&) { return true; },
      [&](Component& c) { c.OnCollisionEnter(collision); });
}

bool GameObject::SendAnimatorMove() {
  bool handled = false;
  if (!m_activeInHierarchy) return handled;
  // Tests m_enabledState rather than m_enabled, so a component is reached only between its
  // OnEnable and OnDisable.
  SendToComponents(
      *this, *m_world, "OnAnimatorMove", [](Component& c) { return c.m_enabledState; },
      [&](Component& c) {
        // Only ever sets the result to true, so a later component without an override cannot undo
        // an earlier one's claim. The remaining components are still called after one has handled
        // the pass.
        if (InvokeAnimatorMove(c)) handled = true;
      });
  return handled;
}

bool GameObject::SendAnimatorIK(int layerIndex) {
  bool handled = false;
  if (!m_activeInHierarchy) return handled;
  SendToComponents(
      *this, *m_world, "OnAnimatorIK", [](Component& c) { return c.m_enabledState; },
      [&](Component& c) {
        if (InvokeAnimatorIK(c, layerIndex)) handled = true;
      });
  return handled;
}

}  // namespace engine
