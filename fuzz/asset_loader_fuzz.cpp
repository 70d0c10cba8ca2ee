// libFuzzer entry for the asset loader's generic field code: the sample types cover records, nested
// vectors, references and polymorphic lists (see asset_fuzz_check.h for what is checked).

#include <cstdint>
#include <span>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "fuzz/asset_fuzz_check.h"
#include "tests/engine/assets/sample_assets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetDefaultSinkEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  zuv_fuzz::ReadAndRoundTrip(bytes, engine::EAssetFormat::Json);
  zuv_fuzz::ReadAndRoundTrip(bytes, engine::EAssetFormat::Cbor);
  return 0;
}
