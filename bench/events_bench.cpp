// Event benchmarks, on the synthetic clips' database with its "touch" event (five wind-up poses):
//  - Events/Begin: one BeginEvent by name toward a contact (start-pose costs over the wind-up poses,
//    the contact set-up and the cross-fade), the hero walking in between;
//  - Events/WarpFrame: one frame's warping work of the root-motion pass (row interpolation, the
//    Linear position and rotation steps); target: under a microsecond (no allocation: tested).
// With ZUV_BENCH_SMOKE=1 in the environment the runs are short.

#include <string>

#include <benchmark/benchmark.h>

#include "animator/zuv_animator.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"

namespace {

struct Scene {
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {}, .events = true});
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter hero;
  Scene() {
    hero = factory.Build(world, db.data.get());
    hero.goal->SetStraightGoal(1.2f);
    for (int i = 0; i < 60; ++i) world.Tick(1.0f / 60.0f);
  }
  Zuv::EventContact Mark() const {
    const engine::Transform& root = hero.object->GetTransform();
    return Zuv::EventContact(root.TransformPoint(glm::vec3(0.25f, 0.0f, 0.85f)), 10.0f);
  }
};

void BM_EventBegin(benchmark::State& state) {
  Scene scene;
  const std::string name = "touch";
  for (auto _ : state) {
    const bool started = scene.hero.zuv->BeginEvent(name, scene.Mark(), 1.0f, -1, Zuv::EEventWarpType::Linear,
                                                    Zuv::EEventWarpType::Linear);
    benchmark::DoNotOptimize(started);
    state.PauseTiming();
    scene.hero.zuv->ForceExitEvent();
    scene.world.Tick(1.0f / 60.0f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EventBegin)->Name("Events/Begin")->Unit(benchmark::kMicrosecond);

void BM_EventWarpFrame(benchmark::State& state) {
  Scene scene;
  scene.hero.zuv->BeginEvent(std::string("touch"), scene.Mark(), 1.0f, -1, Zuv::EEventWarpType::Linear,
                             Zuv::EEventWarpType::Linear);
  scene.world.Tick(1.0f / 60.0f);
  Zuv::ZuvAnimator& zuv = *scene.hero.zuv;
  for (auto _ : state) {
    const Zuv::EventFrameData row = zuv.FetchEventLookupData();
    benchmark::DoNotOptimize(zuv.UpdateEventWarping(row));
    benchmark::DoNotOptimize(zuv.UpdateEventRotWarping(row));
  }
}
BENCHMARK(BM_EventWarpFrame)->Name("Events/WarpFrame")->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
