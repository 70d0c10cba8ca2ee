#pragma once
// The asset store owns loaded and created assets, finds them by stable id, binds the references
// between them and delivers their lifecycle notifications (see asset.h).
//
// Failure: a load that fails logs exactly one Error line "<path>: <what is wrong>" (for example
// "poses.json: field m_poses[3].m_time: expected number, got string") and returns null; the file is
// read into a fresh object that is registered only when reading succeeded, so nothing half-filled
// is ever visible. A failed save logs one Error line "<path>: <what is wrong>" and returns false;
// the previous file stays intact (the new one is written beside it and renamed over it).
//
// Formats: ".json" is JSON, ".cbor" is CBOR; any other extension is detected from the content.
// Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/asset.h"

namespace engine {

class AssetStore {
 public:
  AssetStore();
  // Unloads every asset, newest first (OnDisable on each).
  ~AssetStore();
  AssetStore(const AssetStore&) = delete;
  AssetStore& operator=(const AssetStore&) = delete;

  // Reads one asset file, registers it, enables it and binds its references (and those of other
  // assets that were waiting for it). Null on failure, including an id that is already loaded.
  Asset* Load(const std::filesystem::path& path);
  // As Load, and the asset must be a T (else "<path>: expected a <T> asset, got <type>").
  template <class T> T* Load(const std::filesystem::path& path);
  // Every .json and .cbor file below `dir` (recursively, in path order); each failing file logs its
  // own line and is skipped. References are bound once all are loaded. Returns the number loaded;
  // -1 (and one Error line "<dir>: not a folder") when `dir` is not a folder.
  int LoadFolder(const std::filesystem::path& dir);

  // Writes the asset (it need not be in this store). False on failure (one Error line).
  bool Save(const Asset& asset, const std::filesystem::path& path) const;

  // A new asset with a fresh id, registered and enabled.
  template <class T> T* Create(std::string name);
  // Takes ownership of an asset made elsewhere (for example a Clone()), registers and enables it.
  // Null, with an Error line "asset '<name>': id <id> is already in use by '<other>'", when its id
  // is taken (the asset is then destroyed without notifications).
  Asset* Add(std::unique_ptr<Asset> asset);

  Asset* Find(AssetId id) const;
  template <class T> T* Find(AssetId id) const { return dynamic_cast<T*>(Find(id)); }
  // First match in registration order.
  Asset* FindByName(std::string_view name) const;
  template <class T> std::vector<T*> FindAll() const;
  // The file the asset was loaded from or last saved to by this store; empty otherwise.
  std::filesystem::path GetPath(const Asset* asset) const;

  // Binds every AssetRef inside the asset's fields (nested records and polymorphic lists too).
  // Returns the number of references left dangling (non-zero id, no live target of the right type).
  int Resolve(Asset& asset) const;
  // Resolve on every asset; returns the total of dangling references.
  int ResolveAll() const;

  // OnDisable, then the asset is freed (its file is untouched). False when it is not in this store.
  bool Unload(Asset* asset);
  // OnDisable, OnDestroy, then the asset is freed (its file is untouched). False when not in store.
  bool Delete(Asset* asset);

  size_t Count() const { return m_entries.size(); }
  // In registration order.
  std::vector<Asset*> Assets() const;

 private:
  struct Entry {
    std::unique_ptr<Asset> asset;
    std::filesystem::path path;
    bool mayDangle = true;  // has (or may have) references that were not bound
  };
  Asset* Register(std::unique_ptr<Asset> asset, std::filesystem::path path, std::string_view label);
  Asset* LoadUnresolved(const std::filesystem::path& path, bool resolveNow, const char* expectedType,
                        bool (*isExpected)(const Asset&));
  bool Remove(Asset* asset, bool destroy);
  void ResolveWaiting();

  std::vector<Entry> m_entries;
  std::unordered_map<AssetId, size_t> m_indexById;  // into m_entries
  mutable bool m_anyMayDangle = false;
};

template <class T> T* AssetStore::Load(const std::filesystem::path& path) {
  return static_cast<T*>(
      LoadUnresolved(path, true, T::kTypeName, [](const Asset& a) { return dynamic_cast<const T*>(&a) != nullptr; }));
}

template <class T> T* AssetStore::Create(std::string name) {
  auto asset = std::make_unique<T>();
  asset->SetName(std::move(name));
  return static_cast<T*>(Add(std::move(asset)));
}

template <class T> std::vector<T*> AssetStore::FindAll() const {
  std::vector<T*> found;
  for (const auto& entry : m_entries)
    if (auto* typed = dynamic_cast<T*>(entry.asset.get())) found.push_back(typed);
  return found;
}

}  // namespace engine
