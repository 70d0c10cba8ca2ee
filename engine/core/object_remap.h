#pragma once
// The mapping from objects of an Instantiate template hierarchy to their copies, handed to
// Component::RemapReferences so that copied handles can follow the copy.

#include <type_traits>
#include <unordered_map>

#include "engine/core/object.h"

namespace engine {

class ObjectRemap {
 public:
  void Add(const Object& original, Object& copy) { m_map[&original] = &copy; }

  // The copy of original, or null when original is not part of the copied hierarchy.
  Object* Find(const Object* original) const {
    auto it = m_map.find(original);
    return it == m_map.end() ? nullptr : it->second;
  }

  // Re-points a pointer / handle at the copy when its target was copied; leaves it otherwise.
  template <class T> T* Apply(T* target) const {
    if (!target) return target;
    const Object* object = ObjectOf(target);
    Object* copy = object ? Find(object) : nullptr;
    if (!copy) return target;
    T* mapped = dynamic_cast<T*>(copy);
    return mapped ? mapped : target;
  }
  template <class T> void Apply(Handle<T>& handle) const {
    if (T* target = handle.Get()) handle.Reset(Apply(target));
  }

  size_t Size() const { return m_map.size(); }

 private:
  template <class T> static const Object* ObjectOf(T* target) {
    if constexpr (std::is_base_of_v<Object, T>)
      return static_cast<const Object*>(target);
    else
      return dynamic_cast<const Object*>(target);
  }

  std::unordered_map<const Object*, Object*> m_map;
};

}  // namespace engine
