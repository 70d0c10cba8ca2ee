#pragma once
// Shared check of the asset fuzz targets: the input is read as a JSON and as a CBOR asset file.
// Whatever is accepted must save, load again to the same bytes, clone and summarise; whatever is
// refused must say why. Any crash, sanitizer report or broken round trip aborts.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_file.h"
#include "engine/assets/asset_summary.h"

namespace zuv_fuzz {

inline void Check(bool condition, const char* what, const std::string& detail) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s: %s\n", what, detail.c_str());
  std::abort();
}

// The accepted asset (null when refused), after the round trip and the summary.
inline std::unique_ptr<engine::Asset> ReadAndRoundTrip(std::span<const uint8_t> bytes, engine::EAssetFormat format) {
  std::string error;
  std::unique_ptr<engine::Asset> asset = engine::ReadAssetBytes(bytes, format, error);
  engine::AssetSummary summary;
  std::string summaryError;
  const bool summarized =
      engine::SummarizeAssetBytes(bytes, format == engine::EAssetFormat::Cbor, summary, summaryError);
  if (!asset) {
    Check(!error.empty(), "rejected without an error", "");
    return nullptr;
  }
  Check(summarized, "an accepted asset does not summarise", summaryError);
  (void)engine::SummaryToText(summary);
  (void)engine::SummaryToJson(summary).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::vector<uint8_t> again;
  Check(engine::WriteAssetBytes(*asset, format, again, error), "accepted asset does not save", error);
  std::unique_ptr<engine::Asset> reloaded = engine::ReadAssetBytes(again, format, error);
  Check(reloaded != nullptr, "saved asset does not load", error);
  std::vector<uint8_t> third;
  Check(engine::WriteAssetBytes(*reloaded, format, third, error), "reloaded asset does not save", error);
  Check(third == again, "round trip changed the asset", "");
  Check(asset->Clone() != nullptr, "accepted asset does not clone", "");
  return asset;
}

// Reads the input as a JSON and as a CBOR asset file (ReadAndRoundTrip) and hands each accepted
// asset to a_use.
template <class F> void ForEachAcceptedAsset(const uint8_t* data, size_t size, F&& a_use) {
  const std::span<const uint8_t> bytes(data, size);
  for (const auto format : {engine::EAssetFormat::Json, engine::EAssetFormat::Cbor})
    if (const std::unique_ptr<engine::Asset> asset = ReadAndRoundTrip(bytes, format)) a_use(*asset);
}

}  // namespace zuv_fuzz
