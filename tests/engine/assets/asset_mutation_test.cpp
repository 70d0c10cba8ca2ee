// Seeded random mutations of valid asset files: the loader must reject or accept each one without
// crashing, and whatever it accepts must save and load again unchanged. (The libFuzzer target in
// fuzz/ explores further; this keeps the normal test run covering the same ground.)

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/asset_file.h"
#include "engine/assets/asset_summary.h"
#include "tests/engine/assets/sample_assets.h"

namespace {

using engine::EAssetFormat;

std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes, std::mt19937& random) {
  // Bytes that matter to the decoders: CBOR heads with large or indefinite lengths, JSON syntax.
  static const uint8_t kInteresting[] = {0x00, 0x18, 0x1B, 0x5B, 0x7F, 0x9F, 0x9B, 0xBF, 0xBB, 0xD8, 0xF6,
                                         0xFA, 0xFF, '{',  '}',  '[',  ']',  '"',  ':',  ',',  '-',  'e'};
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits && !bytes.empty(); ++e) {
    const size_t at = random() % bytes.size();
    switch (random() % 6) {
      case 0:
        bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        break;
      case 1:
        bytes[at] = kInteresting[random() % sizeof kInteresting];
        break;
      case 2:
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 3:
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), kInteresting[random() % sizeof kInteresting]);
        break;
      case 4:
        bytes.resize(at);
        break;
      default: {  // copy a run of the file elsewhere (repeats structures)
        const size_t from = random() % bytes.size();
        const size_t length = std::min<size_t>(random() % 32, bytes.size() - from);
        std::vector<uint8_t> run(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
      }
    }
  }
  return bytes;
}

class AssetMutation : public ::testing::TestWithParam<EAssetFormat> {};

TEST_P(AssetMutation, MutatedFilesNeverCrashAndAcceptedOnesRoundTrip) {
  const EAssetFormat format = GetParam();
  std::vector<uint8_t> seed;
  std::string error;
  ASSERT_TRUE(engine::WriteAssetBytes(*sample::MakeSampleDatabase(3), format, seed, error)) << error;

  std::mt19937 random(20261230u + static_cast<unsigned>(format));
  int accepted = 0, rejected = 0;
  for (int i = 0; i < 3000; ++i) {
    const auto bytes = Mutate(seed, random);
    std::string readError;
    auto asset = engine::ReadAssetBytes(bytes, format, readError);
    engine::AssetSummary summary;
    std::string summaryError;
    const bool summarized = engine::SummarizeAssetBytes(bytes, format == EAssetFormat::Cbor, summary, summaryError);
    if (!asset) {
      ++rejected;
      EXPECT_FALSE(readError.empty());
      continue;
    }
    ++accepted;
    EXPECT_TRUE(summarized) << summaryError;
    std::vector<uint8_t> again;
    ASSERT_TRUE(engine::WriteAssetBytes(*asset, format, again, error)) << error;
    auto reloaded = engine::ReadAssetBytes(again, format, error);
    ASSERT_NE(reloaded, nullptr) << "iteration " << i << ": " << error;
    std::vector<uint8_t> third;
    ASSERT_TRUE(engine::WriteAssetBytes(*reloaded, format, third, error));
    EXPECT_EQ(third, again) << "iteration " << i;
  }
  // Both outcomes must actually occur, or the mutations test nothing.
  EXPECT_GT(accepted, 50);
  EXPECT_GT(rejected, 500);
}

INSTANTIATE_TEST_SUITE_P(Formats, AssetMutation, ::testing::Values(EAssetFormat::Json, EAssetFormat::Cbor),
                         [](const auto& param) { return param.param == EAssetFormat::Json ? "Json" : "Cbor"; });

}  // namespace
