#pragma once
// Assets: named, persistent engine objects (settings, clips, databases) with a stable 64-bit id that
// is generated when the asset is created and kept in its file, so that references between assets
// survive saving and loading. The asset store owns loaded assets and delivers the lifecycle
// notifications:
//   OnEnable   when the asset is created through the store or loaded (after its fields are read),
//   OnDisable  when it is unloaded or deleted, and when the store shuts down,
//   OnDestroy  when it is deleted (after OnDisable).
// Each notification runs at most once per transition (no OnDisable without a prior OnEnable).
// Main thread only.
//
// A concrete asset type declares its fields and registers itself; see engine/assets/fields.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace engine {

// 0 means "no asset". Written as 16 lower-case hex digits in JSON, as an unsigned integer in CBOR.
using AssetId = uint64_t;
inline constexpr AssetId kNoAssetId = 0;

// A fresh, non-zero id, unique for all practical purposes (random seed per process plus a counter
// mixed through splitmix64).
AssetId GenerateAssetId();
std::string AssetIdToString(AssetId id);  // "00000000000000ff"
// Accepts 1 to 16 hex digits (either case); nullopt for anything else.
std::optional<AssetId> AssetIdFromString(std::string_view text);

class Asset : public Object {
 public:
  explicit Asset(std::string name = {});
  ~Asset() override;

  // The registered type name ("ZuvAnimData"); provided by ENGINE_ASSET_TYPE.
  virtual const char* GetTypeName() const = 0;

  AssetId GetAssetId() const { return m_assetId; }
  // For readers and tools; the store refuses two live assets with one id.
  void SetAssetId(AssetId id) { m_assetId = id; }

  // True between the store's OnEnable and OnDisable calls.
  bool IsEnabled() const { return m_enabled; }

  // Notifications; the store calls them (see the top of this file). Public so that tests and
  // owners outside a store can drive the lifecycle themselves.
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // A deep copy made through the field declaration (records and polymorphic lists are copied, asset
  // references keep their target id). The copy gets the same name, a fresh id, and is not in any
  // store and not enabled. Null (with an Error line) when the type is not registered or a
  // polymorphic element's type is not registered.
  std::unique_ptr<Asset> Clone() const;

 private:
  friend class AssetStore;
  void NotifyEnable();
  void NotifyDisable();
  void NotifyDestroy();

  AssetId m_assetId;
  bool m_enabled = false;
  bool m_destroyed = false;
};

}  // namespace engine
