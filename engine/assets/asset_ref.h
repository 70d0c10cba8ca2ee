#pragma once
// A reference from one asset (or record) to another, by stable id. The id is what is stored; the
// target is bound by the asset store (AssetStore::Resolve / ResolveAll, done for you by Load and
// LoadFolder) and read through Get(), which is null when the id is 0, when no asset with that id is
// loaded (a dangling reference), when the asset there is not a T, or once the target is unloaded.
// Copying a reference copies the id and the binding.

#include <type_traits>

#include "engine/assets/asset.h"
#include "engine/core/object.h"

namespace engine {

class AssetStore;

template <class T> class AssetRef {
 public:
  using Target = T;

  AssetRef() = default;
  AssetRef(std::nullptr_t) {}
  // Refers to the asset and binds it at once.
  AssetRef(T* asset) { Set(asset); }
  explicit AssetRef(AssetId id) : m_id(id) {}

  AssetId GetId() const { return m_id; }
  // The bound target or null (see above).
  T* Get() const { return m_target.Get(); }
  // Binds through the store first when not bound yet; the usual way to read a reference whose
  // target may have been loaded after the referring asset.
  T* Get(const AssetStore& store);
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return Get() == nullptr; }
  // Non-zero id without a live target.
  bool IsDangling() const { return m_id != kNoAssetId && Get() == nullptr; }

  void Set(T* asset) {
    m_id = asset ? static_cast<const Asset*>(asset)->GetAssetId() : kNoAssetId;
    m_target.Reset(asset);
  }
  void SetId(AssetId id) {
    if (id != m_id) m_target.Reset();
    m_id = id;
  }
  AssetRef& operator=(T* asset) {
    Set(asset);
    return *this;
  }
  // Binds to `found` when it is a T with this reference's id; clears the binding otherwise.
  void Bind(Asset* found) {
    T* typed = dynamic_cast<T*>(found);
    if (typed && found->GetAssetId() == m_id && m_id != kNoAssetId)
      m_target.Reset(typed);
    else
      m_target.Reset();
  }

  friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.m_id == b.m_id; }

 private:
  AssetId m_id = kNoAssetId;
  Handle<T> m_target;
};

}  // namespace engine

#include "engine/assets/asset_store.h"

template <class T> T* engine::AssetRef<T>::Get(const AssetStore& store) {
  if (!Get() && m_id != kNoAssetId) Bind(store.Find(m_id));
  return Get();
}
