#pragma once
// Component types by name, for scene files and for layers that must create a component of a
// higher layer without including it (the registry breaks the include cycle).
//
// Registration is an explicit call: static libraries drop object files nobody references, so a
// static initialiser alone would silently never run. Each library that offers components has a
// RegisterXxxComponents() function that the application (or a test) calls once at start-up.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  // Registering a name again replaces the factory (re-registration at start-up is harmless).
  // An empty name or factory is refused (returns false, with an error line).
  static bool Register(std::string typeName, Factory factory);
  template <class T>
  requires std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>
  static bool Register(std::string typeName) {
    return Register(std::move(typeName), [] { return std::unique_ptr<Component>(new T()); });
  }
  static bool Unregister(std::string_view typeName);
  static bool Has(std::string_view typeName);
  // Null, with the error line "Unknown component type '<name>'", when not registered.
  static std::unique_ptr<Component> Create(std::string_view typeName);
  // Sorted.
  static std::vector<std::string> TypeNames();
};

}  // namespace engine
