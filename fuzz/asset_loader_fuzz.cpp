// libFuzzer entry for the asset loader: the input is read both as a JSON and as a CBOR asset file
// (the sample types cover records, nested vectors, references and polymorphic lists). Whatever is
// accepted must save and load again; the summary path runs too. Any crash, sanitizer report or
// broken round trip aborts.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/asset_file.h"
#include "engine/assets/asset_summary.h"
#include "engine/core/log.h"
#include "tests/engine/assets/sample_assets.h"

namespace {

void Check(bool condition, const char* what, const std::string& detail) {
  if (condition) return;
  std::fprintf(stderr, "asset_loader_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

void Exercise(std::span<const uint8_t> bytes, engine::EAssetFormat format) {
  std::string error;
  std::unique_ptr<engine::Asset> asset = engine::ReadAssetBytes(bytes, format, error);
  engine::AssetSummary summary;
  std::string summaryError;
  engine::SummarizeAssetBytes(bytes, format == engine::EAssetFormat::Cbor, summary, summaryError);
  if (!asset) {
    Check(!error.empty(), "rejected without an error", "");
    return;
  }
  std::vector<uint8_t> again;
  Check(engine::WriteAssetBytes(*asset, format, again, error), "accepted asset does not save", error);
  std::unique_ptr<engine::Asset> reloaded = engine::ReadAssetBytes(again, format, error);
  Check(reloaded != nullptr, "saved asset does not load", error);
  std::vector<uint8_t> third;
  Check(engine::WriteAssetBytes(*reloaded, format, third, error), "reloaded asset does not save", error);
  Check(third == again, "round trip changed the asset", "");
  Check(asset->Clone() != nullptr, "accepted asset does not clone", "");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetDefaultSinkEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  Exercise(bytes, engine::EAssetFormat::Json);
  Exercise(bytes, engine::EAssetFormat::Cbor);
  return 0;
}
