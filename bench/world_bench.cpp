// Cost of the frame loop itself: many objects with small components, routines waiting, no
// allocation expected per frame in steady state.

#include <cstdlib>

#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

struct Spinner : engine::Component {
  float m_angle = 0.0f;  // degrees
  void Update() override { m_angle += 90.0f * engine::Time::DeltaTime(); }
  void FixedUpdate() override { m_angle -= 0.001f; }
  void LateUpdate() override { benchmark::DoNotOptimize(m_angle); }
};

// The co_await is what ends each pass: it suspends the routine until the next frame, and without
// it this endless loop would never give control back. The counter is written through a pointer, so
// it must stay alive as long as the world ticks.
engine::Routine Ticker(int* counter) {
  for (;;) {
    ++*counter;
    co_await engine::NextFrame{};
  }
}

bool Smoke() { return std::getenv("ZUV_BENCH_SMOKE") != nullptr; }

void BM_WorldTick(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  engine::World world;
  int counter = 0;
  for (int i = 0; i < objects; ++i) {
    engine::GameObject& go = world.CreateGameObject("o");
    auto* spinner = go.AddComponent<Spinner>();
    // With 100 objects, i = 0, 8, ... 96 start a routine, which makes 13.
    if (i % 8 == 0) spinner->StartRoutine(Ticker(&counter));
  }
  // One untimed tick first, so that first-frame work stays out of the measured loop.
  world.Tick(1.0f / 60.0f);
  for (auto _ : state) world.Tick(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * objects);
  benchmark::DoNotOptimize(counter);
}

void BM_HierarchyTransform(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  engine::World world;
  engine::Transform* at = nullptr;
  for (int i = 0; i < depth; ++i) {
    // Each object is parented to the previous one, so after the loop `at` is the deepest; a depth
    // of 8 puts it at y = 0.8.
    engine::GameObject& go = world.CreateGameObject("bone", at);
    go.GetTransform().SetLocalPosition({0.0f, 0.1f, 0.0f});
    at = &go.GetTransform();
  }
  for (auto _ : state) benchmark::DoNotOptimize(at->GetPosition());
}

}  // namespace

BENCHMARK(BM_WorldTick)->Arg(100)->Arg(Smoke() ? 100 : 10000);
BENCHMARK(BM_HierarchyTransform)->Arg(8)->Arg(32);
BENCHMARK_MAIN();
