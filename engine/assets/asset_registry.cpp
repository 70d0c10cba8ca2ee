/*
 * Keeps the table of asset types, filled by AddAssetType and searched by exact name. Entries are
 * never removed and a deque's push_back leaves existing elements in place, so returned pointers
 * stay valid.
 */
#include "engine/assets/asset_registry.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
std::deque<AssetTypeInfo>& AssetTypeTable() {
  // Built on first use, so registrations run by static initialisers of other .cpp files find it
  // ready in whatever order they come.
  static std::deque<AssetTypeInfo> table;
  return table;
}
}  // namespace

bool AddAssetType(const AssetTypeInfo& info) {
  // Null is tested first, since a null name cannot become a string_view.
  if (!info.name || FindAssetType(info.name)) return false;
  AssetTypeTable().push_back(info);
  return true;
}

const AssetTypeInfo* FindAssetType(std::string_view name) {
  for (const auto& info : AssetTypeTable())
    if (name == info.name) return &info;
  return nullptr;
}

std::vector<const AssetTypeInfo*> RegisteredAssetTypes() {
  std::vector<const AssetTypeInfo*> types;
  for (const auto& info : AssetTypeTable()) types.push_back(&info);
  std::sort(types.begin(), types.end(), [](const auto* a, const auto* b) { return std::strcmp(a->name, b->name) < 0; });
  return types;
}

}  // namespace engine
