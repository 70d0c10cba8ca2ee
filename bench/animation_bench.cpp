// Animation graph evaluation cost: one character (the synthetic humanoid) with 1, 4 and 8 clips in a
// normalising mixer, and 100 characters with 4 clips each (graph only, and through Animators that
// also write the bones). Reports heap allocations per evaluation, which must be 0 in steady state.

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/animation/animator.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/skeleton_hierarchy.h"
#include "engine/core/world.h"
#include "samples/synthetic/synthetic_clips.h"
#include "samples/synthetic/synthetic_humanoid.h"
#include "tests/support/counting_allocator.h"

namespace {

// Measures what evaluating animation graphs costs, in time and, for three of the four benchmarks,
// in heap allocations. All graphs draw on one shared avatar and clip set through raw pointers, so
// that set has to outlive them. The allocation benchmarks build their graphs, run them at least
// once, read the allocation counter, run the timed loop and then divide the counter's growth by
// the iterations. Graphs are ended by an explicit Destroy after the counters are stored.
struct Rig {
  engine::Avatar avatar = engine::CreateSyntheticHumanoid();
  // The clips are moved out of the temporary result, as a vector of unique_ptr can't be copied.
  std::vector<std::unique_ptr<engine::AnimationClip>> clips = engine::CreateSyntheticClips().clips;
};

Rig& SharedRig() {
  // Built on the first call, which each benchmark makes before its timed loop, so the loading cost
  // stays out of the measurements.
  static Rig rig;
  return rig;
}

// One graph: output -> normalising mixer of clipCount clip nodes at different weights and speeds.
engine::PlayableHandle BuildMixer(engine::PlayableGraph& graph, int clipCount) {
  Rig& rig = SharedRig();
  engine::PlayableHandle mixer = graph.CreateMixer(clipCount, true);
  for (int i = 0; i < clipCount; ++i) {
    // Inputs beyond the number of clips wrap round and share a clip: with 3 clips, input 4 plays
    // clip 1. The clip list must not be empty, or the remainder divides by zero.
    engine::PlayableHandle clip = graph.CreateClip(rig.clips[static_cast<size_t>(i) % rig.clips.size()].get());
    clip.SetSpeed(1.0 + 0.1 * i);
    // Four inputs get weights 1, 2, 3 and 4, which normalise to 0.1, 0.2, 0.3 and 0.4, so no input
    // drops out with a zero weight.
    mixer.ConnectInput(i, clip, 1.0f + static_cast<float>(i));
  }
  return mixer;
}

void BM_GraphEvaluate_OneCharacter(benchmark::State& state) {
  Rig& rig = SharedRig();
  const int clipCount = static_cast<int>(state.range(0));
  engine::PlayableGraph graph = engine::PlayableGraph::Create("bench");
  graph.SetTimeUpdateMode(engine::EGraphUpdateMode::Manual);
  engine::PlayableOutput output = graph.CreateAnimationOutput("Animation", &rig.avatar);
  output.SetSourcePlayable(BuildMixer(graph, clipCount));
  graph.Evaluate(1.0f / 60.0f);  // warm-up: buffers sized
  const long long before = zuv_alloc::Count();
  for (auto _ : state) {
    graph.Evaluate(1.0f / 60.0f);
    benchmark::DoNotOptimize(output.GetPose());
  }
  // An average, so rare allocations still show: 3 in 1000 iterations reads 0.003, not 0.
  state.counters["allocs_per_eval"] =
      static_cast<double>(zuv_alloc::Count() - before) / static_cast<double>(state.iterations());
  state.counters["bones"] = rig.avatar.GetSkeleton().BoneCount();
  graph.Destroy();
}
BENCHMARK(BM_GraphEvaluate_OneCharacter)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_GraphEvaluate_100Characters(benchmark::State& state) {
  Rig& rig = SharedRig();
  const int characters = 100;
  std::vector<engine::PlayableGraph> graphs;
  for (int c = 0; c < characters; ++c) {
    engine::PlayableGraph graph = engine::PlayableGraph::Create("bench");
    graph.SetTimeUpdateMode(engine::EGraphUpdateMode::Manual);
    engine::PlayableOutput output = graph.CreateAnimationOutput("Animation", &rig.avatar);
    output.SetSourcePlayable(BuildMixer(graph, 4));
    graph.Evaluate(0.0f);
    // The vector keeps a copy of the handle; the loop and the final Destroy work through these
    // copies after the local one is gone.
    graphs.push_back(graph);
  }
  const long long before = zuv_alloc::Count();
  for (auto _ : state)
    for (const auto& graph : graphs) graph.Evaluate(1.0f / 60.0f);
  // One iteration evaluates all 100 graphs, so a single allocation per graph would read as 100
  // here.
  state.counters["allocs_per_frame"] =
      static_cast<double>(zuv_alloc::Count() - before) / static_cast<double>(state.iterations());
  for (auto& graph : graphs) graph.Destroy();
}
BENCHMARK(BM_GraphEvaluate_100Characters)->Unit(benchmark::kMicrosecond);

// The full per-frame path through the world stage: evaluation, root motion, IK pass, bone writes.
void BM_WorldTick_100Animators(benchmark::State& state) {
  Rig& rig = SharedRig();
  engine::World world;
  std::vector<engine::PlayableGraph> graphs;
  for (int c = 0; c < 100; ++c) {
    engine::GameObject& character = world.CreateGameObject("Character");
    engine::BuildSkeletonHierarchy(world, rig.avatar.GetSkeleton(), &character.GetTransform());
    auto* animator = character.AddComponent<engine::Animator>();
    animator->SetAvatar(&rig.avatar);
    animator->SetApplyRootMotion(true);
    engine::PlayableGraph graph = engine::PlayableGraph::Create("bench");
    engine::PlayableOutput output = graph.CreateAnimationOutput("Animation", animator);
    output.SetSourcePlayable(BuildMixer(graph, 4));
    // This graph is played and not set to Manual, because the loop only ticks the world and never
    // calls Evaluate itself.
    graph.Play();
    graphs.push_back(graph);
  }
  // Two ticks before the counter is read keep first-frame set-up out of the allocation figure.
  world.Tick(1.0f / 60.0f);
  world.Tick(1.0f / 60.0f);
  const long long before = zuv_alloc::Count();
  for (auto _ : state) world.Tick(1.0f / 60.0f);
  state.counters["allocs_per_frame"] =
      static_cast<double>(zuv_alloc::Count() - before) / static_cast<double>(state.iterations());
  // Runs while the world and its Animators, which the graph outputs were created on, still exist.
  for (auto& graph : graphs) graph.Destroy();
}
BENCHMARK(BM_WorldTick_100Animators)->Unit(benchmark::kMicrosecond);

// Slot churn as the motion-matching animator does it: destroy a slot's clip, create one, connect,
// set its time twice, every frame.
void BM_SlotChurn(benchmark::State& state) {
  Rig& rig = SharedRig();
  engine::PlayableGraph graph = engine::PlayableGraph::Create("bench");
  graph.SetTimeUpdateMode(engine::EGraphUpdateMode::Manual);
  engine::PlayableOutput output = graph.CreateAnimationOutput("Animation", &rig.avatar);
  engine::PlayableHandle mixer = BuildMixer(graph, 8);
  output.SetSourcePlayable(mixer);
  graph.Evaluate(0.0f);
  int slot = 0;
  for (auto _ : state) {
    // BuildMixer filled all eight inputs and each pass refills the one it empties, so there is a
    // clip to destroy here every time and the number of live clips stays at eight.
    mixer.GetInput(slot).Destroy();
    engine::PlayableHandle clip = graph.CreateClip(rig.clips[static_cast<size_t>(slot) % rig.clips.size()].get());
    clip.SetTime(0.25);
    clip.SetTime(0.25);
    mixer.ConnectInput(slot, clip, 0.5f);
    graph.Evaluate(1.0f / 60.0f);
    // Visits slots 0 to 7 in turn; the 8 must match the input count given to BuildMixer, or slots
    // would be missed or overrun.
    slot = (slot + 1) % 8;
  }
  graph.Destroy();
}
BENCHMARK(BM_SlotChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
