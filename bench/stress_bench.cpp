// The crowd stress test of the demonstration scripts: one world frame of a grid of motion-matching
// characters (StressTestSpawner over the stress actors of samples/scripts/scripts_scene.h), by grid
// side and update interval, with the default job workers.
//
//   BM_StressGridFrame/side/interval_ms   one 1/60 s frame of side x side characters, each searching
//                                          every interval_ms milliseconds; counters: characters and
//                                          pose searches per second of frame time

#include <cstdlib>

#include <benchmark/benchmark.h>

#include "animator/zuv_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "samples/scripts/scripts_scene.h"
#include "samples/scripts/stress_test_spawner.h"

namespace {

bool Smoke() { return std::getenv("ZUV_BENCH_SMOKE") != nullptr; }

void BM_StressGridFrame(benchmark::State& state) {
  const int side = Smoke() ? 2 : static_cast<int>(state.range(0));
  const float interval = static_cast<float>(state.range(1)) / 1000.0f;
  engine::World world;
  ZuvSamples::ScriptsSceneAssets assets;
  auto* floor = world.CreateGameObject("Ground").AddComponent<engine::BoxCollider>();
  floor->SetCenter({12.0f, -0.5f, 17.0f});
  floor->SetSize({80.0f, 1.0f, 80.0f});
  auto* spawner = world.CreateGameObject("StressTest").AddComponent<StressTestSpawner>();
  spawner->Rows = side;
  spawner->Cols = side;
  spawner->SpawnPrefab = [&assets](engine::World& w) { return ZuvSamples::BuildStressActor(w, assets); };
  world.Tick(1.0f / 60.0f);
  spawner->Spawn();
  for (const auto& actor : spawner->m_actors) actor->SetUpdateInterval(interval);
  for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60.0f);  // started and past the first searches
  auto searches = [&] {
    long total = 0;
    for (const auto& actor : spawner->m_actors) total += actor->SearchCount();
    return total;
  };
  const long before = searches();
  for (auto _ : state) world.Tick(1.0f / 60.0f);
  state.counters["characters"] = static_cast<double>(side * side);
  state.counters["searches_per_s"] =
      benchmark::Counter(static_cast<double>(searches() - before), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StressGridFrame)
    ->ArgsProduct({{10, 20}, {12, 50, 100}})
    ->ArgNames({"side", "interval_ms"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
