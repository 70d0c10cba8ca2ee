/*
 * Keeps one process-wide map from type name to factory, which Register fills and Create looks up
 * to build components by name. Failures are logged and reported as false or null rather than
 * thrown.
 */
#include "engine/core/component_registry.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"

namespace engine {

namespace {
// A function-local static is built on first use, so registering from another file's static
// initialiser also works. std::less<> allows lookups by string_view without building a string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
  return factories;
}
}  // namespace

bool ComponentRegistry::Register(std::string typeName, Factory factory) {
  if (typeName.empty() || !factory) {
    Log::Error("Component registration needs a type name and a factory");
    return false;
  }
  Factories()[std::move(typeName)] = std::move(factory);
  return true;
}

bool ComponentRegistry::Unregister(std::string_view typeName) {
  auto& factories = Factories();
  auto it = factories.find(typeName);
  if (it == factories.end()) return false;
  factories.erase(it);
  return true;
}

bool ComponentRegistry::Has(std::string_view typeName) { return Factories().find(typeName) != Factories().end(); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
  auto& factories = Factories();
  auto it = factories.find(typeName);
  if (it == factories.end()) {
    Log::Error("Unknown component type '" + std::string(typeName) + "'");
    return nullptr;
  }
  // A registered factory may still return null; that is logged separately from an unknown name,
  // and the caller gets null either way.
  std::unique_ptr<Component> component = it->second();
  if (!component) Log::Error("Component factory for '" + std::string(typeName) + "' returned nothing");
  return component;
}

std::vector<std::string> ComponentRegistry::TypeNames() {
  std::vector<std::string> names;
  // Map iteration runs in key order, which is what makes the result sorted.
  for (const auto& entry : Factories()) names.push_back(entry.first);
  return names;
}

}  // namespace engine
