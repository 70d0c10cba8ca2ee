// Pose database: native-copy build time and memory, and CBOR save / load of the asset.
// ZUV_BENCH_SMOKE=1 shrinks the databases for the ctest smoke run.

#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "database/zuv_anim_data.h"
#include "engine/assets/asset_file.h"
#include "samples/demo/synthetic_database.h"

namespace {

// Times building a pose database's native copies and saving and loading it as CBOR. Every
// benchmark gets its data from one generator, which applies the smoke limit itself, so benchmark
// names keep their full size even when the data is smaller. The presence of the environment
// variable is enough, whatever its value.
bool Smoke() { return std::getenv("ZUV_BENCH_SMOKE") != nullptr; }

std::unique_ptr<Zuv::ZuvAnimData> MakeDatabase(int poses) {
  ZuvSamples::SyntheticDatabaseDesc layout;
  // In a smoke run 1000, 10000 and 50000 all come down to 1000 poses.
  layout.poseCount = Smoke() ? std::min(poses, 1000) : poses;
  // These 8 joints and 12 points go with Pose8 and Trajectory12 in the byte count below; change
  // them together.
  layout.jointCount = 8;
  layout.pointCount = 12;
  layout.clipCount = 100;
  layout.tagCycle = {Zuv::ETags::None, Zuv::ETags::Tag1, Zuv::ETags::Tag2};
  layout.doNotUseEvery = 50;
  return ZuvSamples::MakeSyntheticDatabase(layout);
}

// First use builds one copy per tag set (three here); release disposes them.
void BM_NativeCopyBuild(benchmark::State& state) {
  auto data = MakeDatabase(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    data->InitializeNativeData();
    state.PauseTiming();
    bytes = 0;
    // Computed from pose counts and element sizes, not measured, so allocator and container
    // overhead is left out. It has to run before the release.
    for (const auto& [tags, copy] : data->NativeAnimData())
      bytes += static_cast<size_t>(copy->PoseCount()) *
               (sizeof(Zuv::Pose8) + sizeof(Zuv::Trajectory12) + sizeof(float) + sizeof(int) + sizeof(Zuv::ETags));
    // Released with the clock stopped, so that each timed pass builds the copies afresh.
    data->ReleaseNativeData();
    state.ResumeTiming();
  }
  state.counters["packed_bytes"] = static_cast<double>(bytes);
  state.counters["poses"] = static_cast<double>(data->Poses.size());
}
BENCHMARK(BM_NativeCopyBuild)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_CborSave(benchmark::State& state) {
  auto data = MakeDatabase(static_cast<int>(state.range(0)));
  std::vector<uint8_t> bytes;
  std::string error;
  for (auto _ : state) {
    // Clearing keeps the vector's capacity, so later passes can reuse the buffer.
    bytes.clear();
    if (!engine::WriteAssetBytes(*data, engine::EAssetFormat::Cbor, bytes, error)) state.SkipWithError(error.c_str());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_CborSave)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_CborLoad(benchmark::State& state) {
  auto data = MakeDatabase(static_cast<int>(state.range(0)));
  std::vector<uint8_t> bytes;
  std::string error;
  // Encoded once, outside the timing.
  engine::WriteAssetBytes(*data, engine::EAssetFormat::Cbor, bytes, error);
  for (auto _ : state) {
    auto loaded = engine::ReadAssetBytes(bytes, engine::EAssetFormat::Cbor, error);
    if (!loaded) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_CborLoad)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
