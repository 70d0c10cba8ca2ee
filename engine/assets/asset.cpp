/*
 * Creates and converts asset ids, and implements cloning and the guarded lifecycle notifications
 * of Asset. Each new asset draws an id from one process-wide generator. Clone goes through the
 * asset registry, and the Notify methods use m_enabled and m_destroyed to keep the callbacks in
 * order.
 */
#include "engine/assets/asset.h"

#include <random>

#include "engine/assets/asset_registry.h"
#include "engine/core/log.h"

namespace engine {

namespace {
uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

AssetId GenerateAssetId() {
  // Seeded once, on the first call; each later id advances this state.
  static uint64_t state = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }();
  AssetId id = kNoAssetId;
  while (id == kNoAssetId) id = SplitMix64(state);
  return id;
}

std::string AssetIdToString(AssetId id) {
  static const char* digits = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, id >>= 4) text[static_cast<size_t>(i)] = digits[id & 0xF];
  return text;
}

// Each digit shifts the id by four bits: "ff" gives 15, then 15 * 16 + 15 = 255. Text of zeros
// parses to kNoAssetId, so callers that need a real id must check for it.
std::optional<AssetId> AssetIdFromString(std::string_view text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  AssetId id = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    id = (id << 4) | static_cast<AssetId>(digit);
  }
  return id;
}

Asset::Asset(std::string name) : Object(std::move(name)), m_assetId(GenerateAssetId()) {}

Asset::~Asset() = default;

std::unique_ptr<Asset> Asset::Clone() const {
  const AssetTypeInfo* info = FindAssetType(GetTypeName());
  // The exact type must match: an unregistered subclass reporting its parent's type name would
  // otherwise be copied as the parent.
  if (!info || info->type != std::type_index(typeid(*this))) {
    Log::Error(std::string("Cannot clone asset '") + GetName() + "': type " + GetTypeName() + " is not registered");
    return nullptr;
  }
  std::unique_ptr<Asset> copy = info->create();
  try {
    info->copy(*this, *copy);
  } catch (const std::exception& error) {
    Log::Error("Cannot clone asset '" + GetName() + "': " + error.what());
    return nullptr;
  }
  copy->SetName(GetName());
  return copy;
}

void Asset::NotifyEnable() {
  // A destroyed asset cannot be enabled again.
  if (m_enabled || m_destroyed) return;
  m_enabled = true;
  OnEnable();
}

void Asset::NotifyDisable() {
  if (!m_enabled) return;
  m_enabled = false;
  OnDisable();
}

void Asset::NotifyDestroy() {
  // Disables first, so OnDestroy runs after OnDisable; an asset that was not enabled gets
  // OnDestroy alone.
  NotifyDisable();
  if (m_destroyed) return;
  m_destroyed = true;
  OnDestroy();
}

}  // namespace engine
