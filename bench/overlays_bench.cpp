// Overlay extensions (layered events, blend-space layers):
//  - Overlays/BlendSpaceWeights/{4,9,25}: one run of the blend-space weighting job over a square grid
//    of that many clips (ns per call, the position moving every call);
//  - Overlays/EventLayersPhase2: the layered-events phase-2 update with four active slots;
//  - Overlays/Frame/{With,Without}: one whole world frame of a walking hero with four layered events
//    playing and an aim blend space whose position moves every frame, and of the same hero without
//    them (the difference is the overlays' share).
// The "allocs" counter is heap allocations per call or frame (target 0 in steady state).
// With ZUV_BENCH_SMOKE=1 in the environment the runs are short.

#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "animator/zuv_animator.h"
#include "authoring/blendspaces/zuv_blend_space.h"
#include "database/zuv_anim_data.h"
#include "engine/core/world.h"
#include "engine/jobs/native_array.h"
#include "locomotion/overlays/zuv_blend_space_layers.h"
#include "locomotion/overlays/zuv_event_layers.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"
#include "samples/demo/synthetic_wave_event.h"
#include "samples/synthetic/synthetic_aim_clips.h"
#include "tests/support/counting_allocator.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

benchmark::Counter PerIteration(long long allocations) {
  return benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_BlendSpaceWeights(benchmark::State& state) {
  const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
  const int n = side * side;
  engine::NativeArray<glm::vec2> positions(n);
  for (int i = 0; i < n; ++i)
    positions[i] = glm::vec2(-1.0f + 2.0f * static_cast<float>(i % side) / static_cast<float>(side - 1),
                             -1.0f + 2.0f * static_cast<float>(i / side) / static_cast<float>(side - 1));
  engine::NativeArray<float> weights(n);
  Zuv::CalculateBlendSpaceWeightingsJob job{glm::vec2(0.0f), &positions, &weights};
  float angle = 0.0f;
  const long long before = zuv_alloc::Count();
  for (auto _ : state) {
    angle += 0.01f;
    job.Position = glm::vec2(0.8f * std::cos(angle), 0.6f * std::sin(1.3f * angle));
    job.Execute();
    benchmark::DoNotOptimize(weights.data());
  }
  state.counters["allocs"] = PerIteration(zuv_alloc::Count() - before);
}
BENCHMARK(BM_BlendSpaceWeights)
    ->Name("Overlays/BlendSpaceWeights")
    ->Arg(4)
    ->Arg(9)
    ->Arg(25)
    ->Unit(benchmark::kNanosecond);

// A walking hero on the synthetic clips with the layered-events extension, whose wave record is made
// long enough to stay live for the whole run.
struct LayeredHero {
  ZuvSamples::SyntheticClipDatabase db =
      ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {}, .idleSet = true, .events = true, .waveEvent = true});
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter hero;
  Zuv::ZuvEventLayers* layers = nullptr;

  explicit LayeredHero(bool startEvents = true) {
    db.data->Events.back().Length = 1e6f;
    hero = factory.Build(world, db.data.get());
    hero.goal->SetStraightGoal(1.2f);
    layers = hero.object->AddComponent<Zuv::ZuvEventLayers>();
    world.Tick(kDt);
    if (!startEvents) return;
    for (int i = 0; i < 4; ++i)
      layers->BeginEvent(ZuvSamples::kSyntheticWaveEventName, nullptr, 0.3f, true, true, 1.0f);
  }
};

void BM_EventLayersPhase2(benchmark::State& state) {
  LayeredHero h;
  // Staggered clip times so that the four slots weigh differently.
  for (int s = 0; s < 4; ++s) {
    const engine::PlayableHandle clip = h.layers->EventLayers()[static_cast<size_t>(s)].ClipPlayable;
    clip.SetTime(0.1 * (s + 1));
    clip.SetTime(0.1 * (s + 1));
  }
  const long long before = zuv_alloc::Count();
  for (auto _ : state) h.layers->UpdatePhase2();
  state.counters["allocs"] = PerIteration(zuv_alloc::Count() - before);
  int active = 0;
  for (const Zuv::EventLayerData& slot : h.layers->EventLayers())
    active += slot.LayerStatus == Zuv::EEventLayerStatus::Active ? 1 : 0;
  state.counters["active_slots"] = active;
}
BENCHMARK(BM_EventLayersPhase2)->Name("Overlays/EventLayersPhase2")->Unit(benchmark::kNanosecond);

// With `overlays` off the same hero plays no event and has no blend-space layer: the frame's cost
// and allocations without the overlays, to compare with.
void BM_OverlaysFrame(benchmark::State& state, bool overlays) {
  LayeredHero h(overlays);
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
  Zuv::ZuvBlendSpace aim("Aim");
  aim.SetBlendSpaceName("aim");
  aim.SetMagnitude(glm::vec2(engine::kSyntheticAimYaw, engine::kSyntheticAimPitch));
  for (const engine::SyntheticAimClip& entry : engine::SyntheticAimClips()) {
    clips.push_back(engine::CreateSyntheticAimClip(entry.name));
    aim.Clips().emplace_back(clips.back().get());
    aim.Positions().push_back(entry.position);
  }
  Zuv::ZuvBlendSpaceLayers* blendSpaces = nullptr;
  if (overlays) {
    // Added after the animator's initialisation: the animator does not run it, so it is set up here
    // and its phase-1 step is called with the frame.
    blendSpaces = h.hero.object->AddComponent<Zuv::ZuvBlendSpaceLayers>();
    blendSpaces->Initialize();
    blendSpaces->SetBlendSpace(&aim, 0.0f);
  }
  float t = 0.0f;
  for (int i = 0; i < 120; ++i) h.world.Tick(kDt);
  const long long before = zuv_alloc::Count();
  for (auto _ : state) {
    t += kDt;
    if (blendSpaces) {
      blendSpaces->SetBlendSpacePosition(glm::vec2(50.0f * std::sin(t), 30.0f * std::cos(0.7f * t)));
      blendSpaces->UpdatePhase1();
    }
    h.world.Tick(kDt);
  }
  state.counters["allocs"] = PerIteration(zuv_alloc::Count() - before);
}
BENCHMARK_CAPTURE(BM_OverlaysFrame, With, true)->Name("Overlays/Frame/With")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OverlaysFrame, Without, false)->Name("Overlays/Frame/Without")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
