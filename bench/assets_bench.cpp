// Asset file speed for pose-database-sized assets: tens of thousands of records with nested float
// vectors, written and read as CBOR (the database's encoding) and JSON (authoring assets), plus a
// clone through the field declaration. Sizes shrink under ZUV_BENCH_SMOKE.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include "engine/assets/asset_file.h"
#include "engine/assets/asset_registration.h"
#include "engine/core/log.h"

namespace bench_assets {

// Times writing, reading and cloning one generated asset that holds a vector of pose records. Both
// types name their members in a Fields template, which hands each one to a visitor, so one list
// serves every format. A generator fills the records from their index alone, which makes runs
// comparable. Each benchmark prepares its database or its encoded bytes before the loop, so only
// the conversion, and the release of what it produced, is timed.
struct PoseRecordBench {
  int32_t m_poseId = 0;
  int32_t m_clipId = 0;
  float m_time = 0.f;
  uint32_t m_tags = 0;
  std::vector<glm::vec3> m_jointPositions;  // 3 joints
  std::vector<glm::vec3> m_jointVelocities;
  std::vector<glm::vec3> m_trajectory;  // 4 points
  std::vector<float> m_facing;
  // Members are passed by reference, so a visitor can read or fill them. A member missing from
  // this list is never shown to the visitor.
  template <class V> void Fields(V& v) {
    v("m_poseId", m_poseId);
    v("m_clipId", m_clipId);
    v("m_time", m_time);
    v("m_tags", m_tags);
    v("m_jointPositions", m_jointPositions);
    v("m_jointVelocities", m_jointVelocities);
    v("m_trajectory", m_trajectory);
    v("m_facing", m_facing);
  }
};

class PoseDatabaseBench : public engine::Asset {
  ENGINE_ASSET_TYPE(PoseDatabaseBench, "PoseDatabaseBench")
  float m_poseInterval = 0.05f;
  std::vector<PoseRecordBench> m_poses;
  // Passes the whole record vector as one field; the elements describe themselves through their
  // own Fields.
  template <class V> void Fields(V& v) {
    v("m_poseInterval", m_poseInterval);
    v("m_poses", m_poses);
  }
};

}  // namespace bench_assets

// The read calls below pass only bytes and a format, no C++ type, so the engine has to know this
// type by registration.
ENGINE_REGISTER_ASSET(bench_assets::PoseDatabaseBench);

namespace {

using bench_assets::PoseDatabaseBench;

// Only the variable's presence counts: an empty value or "0" also turns the short run on.
bool Smoke() { return std::getenv("ZUV_BENCH_SMOKE") != nullptr; }

std::unique_ptr<PoseDatabaseBench> MakeDatabase(int64_t poses) {
  auto db = std::make_unique<PoseDatabaseBench>();
  // Sizing once up front lets the loop fill records in place without regrowing the vector.
  db->m_poses.resize(static_cast<size_t>(poses));
  for (int64_t p = 0; p < poses; ++p) {
    auto& pose = db->m_poses[static_cast<size_t>(p)];
    const float f = static_cast<float>(p);
    pose.m_poseId = static_cast<int32_t>(p);
    // Integer division groups 500 poses to a clip: pose 1250 gets clip 2. Its time is 1250 * 0.05
    // = 62.5, as time runs on across clips and does not restart.
    pose.m_clipId = static_cast<int32_t>(p / 500);
    pose.m_time = f * 0.05f;
    // The index is mixed into the vectors so that records differ. Each record carries ten vec3 and
    // four facing values, 34 floats in four separately allocated vectors.
    pose.m_jointPositions = {{f, 1.f, 0.f}, {0.1f, f, 0.2f}, {0.3f, 0.4f, f}};
    pose.m_jointVelocities = pose.m_jointPositions;
    pose.m_trajectory = {{0.f, 0.f, 0.2f}, {0.f, 0.f, 0.4f}, {0.f, 0.f, 0.6f}, {0.f, 0.f, f}};
    pose.m_facing = {0.f, 1.f, 2.f, f};
  }
  return db;
}

// Apply calls this while the benchmarks are being registered, before main runs, so the environment
// variable must be set before the process starts.
void PoseCounts(benchmark::internal::Benchmark* b) {
  if (Smoke())
    b->Arg(200);
  else
    b->Arg(10'000)->Arg(50'000);
}

void BM_WriteCbor(benchmark::State& state) {
  const auto db = MakeDatabase(state.range(0));
  std::vector<uint8_t> bytes;
  std::string error;
  for (auto _ : state) {
    engine::WriteAssetBytes(*db, engine::EAssetFormat::Cbor, bytes, error);
    benchmark::DoNotOptimize(bytes.data());
  }
  // Counts poses, not calls: 10,000 poses written in 20 ms show as 500,000 items per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_ReadCbor(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  std::string error;
  // The temporary database lives only until this statement ends; the loop needs nothing but the
  // bytes.
  engine::WriteAssetBytes(*MakeDatabase(state.range(0)), engine::EAssetFormat::Cbor, bytes, error);
  for (auto _ : state) {
    // The asset is released at the end of each pass, so the timing covers freeing its records as
    // well as decoding them.
    auto asset = engine::ReadAssetBytes(bytes, engine::EAssetFormat::Cbor, error);
    benchmark::DoNotOptimize(asset.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_WriteJson(benchmark::State& state) {
  const auto db = MakeDatabase(state.range(0));
  std::vector<uint8_t> bytes;
  std::string error;
  for (auto _ : state) {
    engine::WriteAssetBytes(*db, engine::EAssetFormat::Json, bytes, error);
    benchmark::DoNotOptimize(bytes.data());
  }
  // Items per second is the rate to compare with CBOR, since both encode the same poses but in
  // different numbers of bytes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadJson(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  std::string error;
  engine::WriteAssetBytes(*MakeDatabase(state.range(0)), engine::EAssetFormat::Json, bytes, error);
  for (auto _ : state) {
    auto asset = engine::ReadAssetBytes(bytes, engine::EAssetFormat::Json, error);
    benchmark::DoNotOptimize(asset.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Clone(benchmark::State& state) {
  const auto db = MakeDatabase(state.range(0));
  for (auto _ : state) {
    // As in the read benchmarks, the copy is destroyed inside the timed pass.
    auto copy = db->Clone();
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// All five share PoseCounts, so rows of equal size can be compared across formats and with the
// clone.
BENCHMARK(BM_WriteCbor)->Apply(PoseCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCbor)->Apply(PoseCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJson)->Apply(PoseCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJson)->Apply(PoseCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clone)->Apply(PoseCounts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
