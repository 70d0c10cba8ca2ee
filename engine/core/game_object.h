#pragma once
// Game objects: a name, a tag, a physics layer, an active flag, a transform, an ordered list of
// components and, through the transform, children. Created and owned by a World
// (World::CreateGameObject); never constructed directly.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class World;

class GameObject final : public Object {
 public:
  ~GameObject() override;
  GameObject(const GameObject&) = delete;

  World& GetWorld() const { return *m_world; }
  Transform& GetTransform() { return *m_transform; }
  const Transform& GetTransform() const { return *m_transform; }

  const std::string& GetTag() const { return m_tag; }
  void SetTag(std::string tag) { m_tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_tag == tag; }
  int GetLayer() const { return m_layer; }
  // 0..31; other values are refused with an error line (returns false, layer unchanged).
  bool SetLayer(int layer);

  // Activation cascades to the children: components of every object that becomes active in the
  // hierarchy get Awake (first time) and OnEnable; of every object that stops being active,
  // OnDisable. Running routines of deactivated objects' components are stopped.
  void SetActive(bool active);
  bool ActiveSelf() const { return m_activeSelf; }
  bool ActiveInHierarchy() const { return m_activeInHierarchy; }
  // True from World::Destroy / DestroyImmediate on.
  bool IsBeingDestroyed() const { return m_destroyRequested; }

  // Adds a component: Awake then OnEnable (if enabled) at once when the object is active in the
  // hierarchy, Start deferred to the next start stage. Returns the component, or null when the
  // component destroyed itself immediately during Awake/OnEnable.
  template <class T, class... Args>
  requires std::is_base_of_v<Component, T> T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // Null (with an error line) for a null component or when the object is destroyed.
  Component* AddComponent(std::unique_ptr<Component> component);
  // Creates the component through the ComponentRegistry; null with an error line when the type
  // name is not registered.
  Component* AddComponentByName(std::string_view typeName);

  // Lookups. T may be any class or interface: the match is a dynamic_cast. Order: component order
  // on an object; children depth-first pre-order, self first. Components marked for destruction
  // are still found until they are really removed (end of frame).
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> void GetComponents(std::vector<T*>& out) const;  // appends
  // Objects inactive in the hierarchy (and so their subtrees) are skipped unless includeInactive;
  // disabled components are found.
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const;
  // Self, then parent, grandparent, ... .
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;

  int ComponentCount() const { return static_cast<int>(m_components.size()); }
  Component* GetComponentAt(int index) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

  // Delivery of physics and animator passes (called by those layers) to every live component, in
  // component order. Trigger and collision messages reach disabled components too, as long as the
  // object is active; animator passes only enabled ones.
  void SendTriggerEnter(Collider& other);
  void SendTriggerStay(Collider& other);
  void SendTriggerExit(Collider& other);
  void SendCollisionEnter(const Collision& collision);
  // True when any component handled OnAnimatorMove (then the animator must move nothing).
  bool SendAnimatorMove();
  // True when any component handled OnAnimatorIK.
  bool SendAnimatorIK(int layerIndex);

 private:
  friend class World;
  friend class Transform;
  friend class Component;

  GameObject(World& world, std::string name);

  // Lifecycle plumbing; see world.cpp.
  void RefreshActiveInHierarchy(bool parentActive);
  void CollectSubtree(std::vector<GameObject*>& out);

  World* m_world;
  std::unique_ptr<Transform> m_transform;
  std::vector<std::unique_ptr<Component>> m_components;
  std::string m_tag = "Untagged";
  int m_layer = 0;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = true;
  bool m_destroyRequested = false;
  int m_objectIndex = -1;  // slot in the world's object list
};

template <class T> T* GameObject::GetComponent() const {
  for (const auto& component : m_components)
    if (T* match = dynamic_cast<T*>(component.get())) return match;
  return nullptr;
}

template <class T> void GameObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& component : m_components)
    if (T* match = dynamic_cast<T*>(component.get())) out.push_back(match);
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  GetComponents<T>(out);
  return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !m_activeInHierarchy) return nullptr;
  if (T* match = GetComponent<T>()) return match;
  const Transform& transform = *m_transform;
  for (int i = 0; i < transform.ChildCount(); ++i)
    if (T* match = transform.GetChild(i)->GetGameObject().GetComponentInChildren<T>(includeInactive)) return match;
  return nullptr;
}

template <class T> void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !m_activeInHierarchy) return;
  GetComponents<T>(out);
  const Transform& transform = *m_transform;
  for (int i = 0; i < transform.ChildCount(); ++i)
    transform.GetChild(i)->GetGameObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  GetComponentsInChildren<T>(out, includeInactive);
  return out;
}

template <class T> T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* at = m_transform.get(); at; at = at->GetParent()) {
    const GameObject& object = at->GetGameObject();
    if (!includeInactive && !object.m_activeInHierarchy) continue;
    if (T* match = object.GetComponent<T>()) return match;
  }
  return nullptr;
}

// Component lookups forward to the owner.
template <class T> T* Component::GetComponent() const {
  return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}
template <class T> std::vector<T*> Component::GetComponents() const {
  return m_gameObject ? m_gameObject->GetComponents<T>() : std::vector<T*>{};
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
  return m_gameObject ? m_gameObject->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
  return m_gameObject ? m_gameObject->GetComponentInParent<T>(includeInactive) : nullptr;
}

}  // namespace engine
