#pragma once
// The type-erased tables behind the field declarations: one AssetTypeInfo per registered asset type
// (keyed by its type name) and, per polymorphic base, one RecordTypeInfo per concrete record type
// (keyed by its stored name and by its C++ type). Filled by ENGINE_REGISTER_ASSET /
// ENGINE_REGISTER_RECORD (see fields.h) during static initialisation; read-only afterwards.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/asset.h"

namespace engine {

class AssetStore;
class CborReader;
class CborWriter;
class FieldContext;
struct AssetSummary;

struct AssetTypeInfo {
  const char* name = nullptr;
  std::type_index type = typeid(void);
  std::unique_ptr<Asset> (*create)() = nullptr;
  // `fields` is the JSON object of the asset's fields.
  void (*writeJson)(const Asset& asset, nlohmann::json& fields) = nullptr;
  void (*readJson)(Asset& asset, const nlohmann::json& fields, FieldContext& context) = nullptr;
  // Writes / reads the map of the asset's fields.
  void (*writeCbor)(const Asset& asset, CborWriter& writer) = nullptr;
  void (*readCbor)(Asset& asset, CborReader& reader) = nullptr;
  // Deep copy of the declared fields from one asset of this type to another.
  void (*copy)(const Asset& from, Asset& to) = nullptr;
  // Binds every reference; returns the number left dangling.
  int (*resolve)(Asset& asset, const AssetStore& store) = nullptr;
  // Fills AssetSummary::fields, then the type's own InspectDetails when it has one.
  void (*summarize)(const Asset& asset, AssetSummary& summary) = nullptr;
  // The type's own invariants (its Validate): false with the first fault in `error`. Null when the
  // type states none beyond what reading its fields checks.
  bool (*validate)(const Asset& asset, std::string& error) = nullptr;
};

// False when the name is already registered (the first registration stays).
bool AddAssetType(const AssetTypeInfo& info);
const AssetTypeInfo* FindAssetType(std::string_view name);
// Sorted by name.
std::vector<const AssetTypeInfo*> RegisteredAssetTypes();

template <class Base> struct RecordTypeInfo {
  const char* name = nullptr;
  std::type_index type = typeid(void);
  std::unique_ptr<Base> (*create)() = nullptr;
  void (*writeJson)(const Base& record, nlohmann::json& fields) = nullptr;
  void (*readJson)(Base& record, const nlohmann::json& fields, FieldContext& context) = nullptr;
  void (*writeCbor)(const Base& record, CborWriter& writer) = nullptr;
  void (*readCbor)(Base& record, CborReader& reader) = nullptr;
  void (*copy)(const Base& from, Base& to) = nullptr;
  int (*resolve)(Base& record, const AssetStore& store) = nullptr;
};

// The concrete record types of one polymorphic base.
template <class Base> class RecordRegistry {
 public:
  static bool Add(const RecordTypeInfo<Base>& info) {
    if (FindByName(info.name) || FindByType(info.type)) return false;
    Entries().push_back(info);
    return true;
  }
  static const RecordTypeInfo<Base>* FindByName(std::string_view name) {
    for (const auto& entry : Entries())
      if (name == entry.name) return &entry;
    return nullptr;
  }
  static const RecordTypeInfo<Base>* FindByType(std::type_index type) {
    for (const auto& entry : Entries())
      if (entry.type == type) return &entry;
    return nullptr;
  }
  // The registered concrete type of a live element; null when its type is not registered.
  static const RecordTypeInfo<Base>* FindFor(const Base& record) { return FindByType(typeid(record)); }

 private:
  // A deque keeps the returned pointers valid while later registrations arrive.
  static std::deque<RecordTypeInfo<Base>>& Entries() {
    static std::deque<RecordTypeInfo<Base>> entries;
    return entries;
  }
};

}  // namespace engine
