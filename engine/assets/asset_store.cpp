/*
 * Keeps owned assets in a vector in registration order, with a map from id to position. Loading,
 * creating and adding all pass through Register, and Unload, Delete and the destructor through
 * Remove, so these two must keep both containers in step. Resolve binds an asset's references and
 * notes in its entry whether some stayed dangling; ResolveWaiting later retries only the noted
 * ones, with m_anyMayDangle as a quick way out when there are none.
 */
#include "engine/assets/asset_store.h"

#include <algorithm>
#include <system_error>

#include "engine/assets/asset_file.h"
#include "engine/assets/asset_registry.h"
#include "engine/core/log.h"

namespace engine {

AssetStore::AssetStore() = default;

// Each asset is disabled while the older ones are still registered, so its OnDisable can reach
// them.
AssetStore::~AssetStore() {
  while (!m_entries.empty()) Remove(m_entries.back().asset.get(), false);
}

Asset* AssetStore::Register(std::unique_ptr<Asset> asset, std::filesystem::path path, std::string_view label) {
  // The id must exist before the lookup: 0 means no id, and two new assets would otherwise collide
  // on it.
  if (asset->GetAssetId() == kNoAssetId) asset->SetAssetId(GenerateAssetId());
  if (const auto existing = m_indexById.find(asset->GetAssetId()); existing != m_indexById.end()) {
    const Asset& other = *m_entries[existing->second].asset;
    Log::Error(std::string(label) + ": id " + AssetIdToString(asset->GetAssetId()) + " is already in use by '" +
               other.GetName() + "'");
    return nullptr;
  }
  Asset* raw = asset.get();
  // The new position equals the size before push_back, so this line has to come first.
  m_indexById[raw->GetAssetId()] = m_entries.size();
  m_entries.push_back({std::move(asset), std::move(path), true});
  // The new entry starts with mayDangle set, and this flag must follow or ResolveWaiting would
  // return early.
  m_anyMayDangle = true;
  raw->NotifyEnable();
  return raw;
}

Asset* AssetStore::LoadUnresolved(const std::filesystem::path& path, bool resolveNow, const char* expectedType,
                                  bool (*isExpected)(const Asset&)) {
  std::vector<uint8_t> bytes;
  std::string error;
  std::unique_ptr<Asset> asset;
  // If reading the file fails, `asset` stays null and `error` holds the reason, so read, decode
  // and type failures all meet in the one log line below.
  if (ReadFileBytes(path, bytes, error)) asset = ReadAssetBytes(bytes, DetectAssetFormat(path, bytes), error);
  // Checked before Register, so an asset of the wrong type never takes an id or gets a
  // notification.
  if (asset && isExpected && !isExpected(*asset)) {
    error = std::string("expected a ") + expectedType + " asset, got " + asset->GetTypeName();
    asset.reset();
  }
  if (!asset) {
    Log::Error(path.string() + ": " + error);
    return nullptr;
  }
  Asset* loaded = Register(std::move(asset), path, path.string());
  if (loaded && resolveNow) ResolveWaiting();
  return loaded;
}

Asset* AssetStore::Load(const std::filesystem::path& path) { return LoadUnresolved(path, true, nullptr, nullptr); }

int AssetStore::LoadFolder(const std::filesystem::path& dir) {
  std::error_code code;
  if (!std::filesystem::is_directory(dir, code)) {
    Log::Error(dir.string() + ": not a folder");
    return -1;
  }
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, code);
       !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code)) {
    if (!it->is_regular_file(code)) continue;
    std::string extension = it->path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".json" || extension == ".cbor") files.push_back(it->path());
  }
  // Directory order is unspecified; sorting fixes the registration order and which of two files
  // with the same id wins (the first).
  std::sort(files.begin(), files.end());
  int loaded = 0;
  for (const auto& file : files)
    if (LoadUnresolved(file, false, nullptr, nullptr)) ++loaded;
  ResolveWaiting();
  return loaded;
}

bool AssetStore::Save(const Asset& asset, const std::filesystem::path& path) const {
  if (!SaveAssetFile(asset, path)) return false;
  for (const auto& entry : m_entries)
    if (entry.asset.get() == &asset) const_cast<Entry&>(entry).path = path;
  return true;
}

Asset* AssetStore::Add(std::unique_ptr<Asset> asset) {
  if (!asset) return nullptr;
  const std::string label = "asset '" + asset->GetName() + "'";
  Asset* added = Register(std::move(asset), {}, label);
  if (added) ResolveWaiting();
  return added;
}

Asset* AssetStore::Find(AssetId id) const {
  const auto it = m_indexById.find(id);
  return it == m_indexById.end() ? nullptr : m_entries[it->second].asset.get();
}

Asset* AssetStore::FindByName(std::string_view name) const {
  for (const auto& entry : m_entries)
    if (entry.asset->GetName() == name) return entry.asset.get();
  return nullptr;
}

std::filesystem::path AssetStore::GetPath(const Asset* asset) const {
  for (const auto& entry : m_entries)
    if (entry.asset.get() == asset) return entry.path;
  return {};
}

int AssetStore::Resolve(Asset& asset) const {
  const AssetTypeInfo* info = FindAssetType(asset.GetTypeName());
  // The name alone is not enough: `resolve` casts to the registered type unchecked, so the dynamic
  // type must match exactly. Otherwise 0 is returned and the entry's flag is left as it was.
  if (!info || info->type != std::type_index(typeid(asset))) return 0;
  const int dangling = info->resolve(asset, *this);
  for (const auto& entry : m_entries)
    if (entry.asset.get() == &asset) const_cast<Entry&>(entry).mayDangle = dangling > 0;
  return dangling;
}

int AssetStore::ResolveAll() const {
  int dangling = 0;
  for (const auto& entry : m_entries) dangling += Resolve(*entry.asset);
  m_anyMayDangle = false;
  for (const auto& entry : m_entries) m_anyMayDangle = m_anyMayDangle || entry.mayDangle;
  return dangling;
}

void AssetStore::ResolveWaiting() {
  if (!m_anyMayDangle) return;
  bool any = false;
  // An asset loaded before its target keeps its flag; registering the target leads here again,
  // where the reference is bound and the flag cleared.
  for (auto& entry : m_entries) {
    if (!entry.mayDangle) continue;
    Resolve(*entry.asset);
    any = any || entry.mayDangle;
  }
  m_anyMayDangle = any;
}

bool AssetStore::Remove(Asset* asset, bool destroy) {
  const auto it =
      std::find_if(m_entries.begin(), m_entries.end(), [asset](const Entry& e) { return e.asset.get() == asset; });
  if (!asset || it == m_entries.end()) return false;
  // Notified while still findable, so that OnDisable / OnDestroy may use the store.
  if (destroy)
    asset->NotifyDestroy();
  else
    asset->NotifyDisable();
  // Searched again because the notification may have added or removed assets, which invalidates
  // `it`.
  const auto found =
      std::find_if(m_entries.begin(), m_entries.end(), [asset](const Entry& e) { return e.asset.get() == asset; });
  if (found == m_entries.end()) return true;  // a notification removed it already
  std::unique_ptr<Asset> owned = std::move(found->asset);
  m_entries.erase(found);
  // Erasing shifts later entries down, so stored positions are stale: after removing entry 1 of 4,
  // entries 2 and 3 become 1 and 2.
  m_indexById.clear();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    m_indexById[m_entries[i].asset->GetAssetId()] = i;
    // References to the removed asset now read null; a later load with its id rebinds them.
    m_entries[i].mayDangle = true;
  }
  m_anyMayDangle = !m_entries.empty();
  // Freed last, when the containers agree again, so a destructor that calls into the store no
  // longer finds this asset.
  owned.reset();
  return true;
}

bool AssetStore::Unload(Asset* asset) { return Remove(asset, false); }

bool AssetStore::Delete(Asset* asset) { return Remove(asset, true); }

std::vector<Asset*> AssetStore::Assets() const {
  std::vector<Asset*> assets;
  assets.reserve(m_entries.size());
  for (const auto& entry : m_entries) assets.push_back(entry.asset.get());
  return assets;
}

}  // namespace engine
