#pragma once
// Every engine object (game object, component, asset) has a name and an instance id, and is held by
// others through a weak Handle that reads as null once the object is gone. Ownership stays with the
// world (scene objects) or the asset store (assets); handles never keep an object alive.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
// Shared by an object and every handle to it; cleared when the object dies.
struct ObjectSlot {
  Object* object = nullptr;
};
}  // namespace detail

class Object {
 public:
  explicit Object(std::string name = {});
  virtual ~Object();
  Object& operator=(const Object&) = delete;

  const std::string& GetName() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  // Unique for the process, positive, never reused.
  int32_t GetInstanceID() const { return m_instanceId; }
  // False once the object has been destroyed (handles then read null), even while its memory is
  // still held back until the end of the frame.
  bool IsAlive() const { return m_slot->object != nullptr; }

 protected:
  // A copy is a new object: same name, fresh instance id, no handles pointing at it. Only
  // Instantiate and clones use it (components copy their fields this way).
  Object(const Object& other);
  // Makes every handle read null now; the owner frees the memory later.
  void MarkDestroyed() { m_slot->object = nullptr; }

 private:
  template <class T> friend class Handle;

  std::string m_name;
  int32_t m_instanceId;
  std::shared_ptr<detail::ObjectSlot> m_slot;
};

// A weak reference to an engine object. T may be an interface implemented by an Object subclass
// (the handle then finds the object through dynamic_cast). Main thread only.
template <class T> class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) { Reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : m_target(other.m_target), m_slot(other.m_slot) {}

  // Null once the object has been destroyed.
  T* Get() const { return (m_slot && m_slot->object) ? m_target : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return Get() == nullptr; }
  // True when the handle was set to an object that has since been destroyed.
  bool WasDestroyed() const { return m_slot && !m_slot->object; }

  void Reset(T* target = nullptr) {
    m_target = target;
    m_slot.reset();
    if (target) {
      const Object* object = ObjectOf(target);
      if (object)
        m_slot = object->m_slot;
      else
        m_target = nullptr;
    }
  }

  friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  template <class U> friend class Handle;

  static const Object* ObjectOf(T* target) {
    if constexpr (std::is_base_of_v<Object, T>)
      return static_cast<const Object*>(target);
    else
      return dynamic_cast<const Object*>(target);
  }

  T* m_target = nullptr;
  std::shared_ptr<detail::ObjectSlot> m_slot;
};

}  // namespace engine
