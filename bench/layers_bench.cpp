// Extra layers and inertialization benchmarks:
//  - Layers/Update3, Layers/Update16: one phase-2 layer step of 3 and of 16 layers (4 clips each)
//    cross-fading, as UpdateLayers runs it; the "allocs" counter is heap allocations per step
//    (target 0);
//  - Inertializer/Bones55: the inertializer job's arithmetic for one character of 55 humanoid bones
//    (a position and a rotation blend per bone);
//  - Hero/Frame/Layers16: a whole frame of a walking hero with 16 extra layers of 4 clips each;
//  - Hero/Frame/{Blend,Inertialization}: one whole world frame of a walking hero under each transition
//    method (search, graph evaluation with the job, root motion); "allocs" per frame in steady state.
// With ZUV_BENCH_SMOKE=1 in the environment the runs are short.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "animator/inertialization/inertializer_job.h"
#include "animator/layers/zuv_layer.h"
#include "animator/zuv_animator.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/graph/playable_graph_internal.h"
#include "engine/animation/humanoid.h"
#include "engine/animation/pose.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"
#include "samples/synthetic/synthetic_clips.h"
#include "tests/support/counting_allocator.h"

namespace {

// Setup, transitions and graph creation all happen before the timed loop. One iteration steps
// every layer once, so the 16-layer figure is the cost of all 16 together, not of one.
void BM_LayersUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::PlayableGraph graph = engine::PlayableGraph::Create("Layers");
  // Layer ids start at 1, so the mixer gets one input more than there are layers: with count 3 it
  // has inputs 0 to 3, and ids 1 to 3 stay in range.
  engine::PlayableHandle mixer = graph.CreateLayerMixer(count + 1);
  engine::SyntheticClipSet clips = engine::CreateSyntheticClips();
  std::vector<std::unique_ptr<Zuv::ZuvLayer>> layers;
  for (int id = 1; id <= count; ++id) {
    // The modulo makes any k valid: with 10 clips, k = 19 picks clip 9. The pointer is borrowed
    // from `clips`, which has to outlive the layers' use of it.
    auto clipAt = [&](int k) {
      return const_cast<engine::AnimationClip*>(clips.clips[static_cast<size_t>(k) % clips.clips.size()].get());
    };
    layers.push_back(std::make_unique<Zuv::ZuvLayer>(id, 4, mixer, clipAt(id), nullptr, 1.0f, false, false, 1.0f));
    // Four live inputs, each another clip; a rate this slow keeps them all fading for the whole run.
    for (int k = 1; k <= 3; ++k) {
      layers.back()->TransitionToClip(clipAt(id + k), 1e-6f, 0.0f);
      // An update after each transition means the next one starts from a layer that has already
      // advanced, not from several requests in a row.
      layers.back()->UpdateTransition(1.0f);
    }
  }
  // Read after setup, so only allocations made by the loop count. kAvgIterations divides the
  // difference by the iterations: 500 allocations over 1000 iterations report 0.5, and a single
  // one still shows as a small non-zero value.
  const long long before = zuv_alloc::Count();
  for (auto _ : state)
    for (auto& layer : layers) benchmark::DoNotOptimize(layer->UpdateTransition(1.0f / 60.0f));
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(zuv_alloc::Count() - before), benchmark::Counter::kAvgIterations);
  graph.Destroy();
}
// The Arg value reaches the function as range(0), and the library also appends it to the name, so
// a filter has to match Layers/Update3/3.
BENCHMARK(BM_LayersUpdate)->Arg(3)->Name("Layers/Update3")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_LayersUpdate)->Arg(16)->Name("Layers/Update16")->Unit(benchmark::kNanosecond);

// Inputs stay constant and results are thrown away, so every iteration does the same arithmetic.
// No stream or skeleton is involved; BM_InertializerJob measures those as well.
void BM_InertializerBones55(benchmark::State& state) {
  struct Bone {
    glm::vec3 previous, current, target;
    glm::quat qPrevious, qCurrent, qTarget;
  };
  std::vector<Bone> bones(55);
  for (size_t i = 0; i < bones.size(); ++i) {
    // Spreads the bones over different values. Bone 10 has f = 1.0: x goes 1.0, 1.02, 1.05 and the
    // angle 1.0, 1.05, 1.2, the target turning about a tilted axis so that the rotations differ by
    // more than a yaw.
    const float f = static_cast<float>(i) * 0.1f;
    bones[i] = {glm::vec3(f, 1.0f, 0.0f),
                glm::vec3(f + 0.02f, 1.0f, 0.01f),
                glm::vec3(f + 0.05f, 0.98f, 0.0f),
                glm::angleAxis(f, glm::vec3(0, 1, 0)),
                glm::angleAxis(f + 0.05f, glm::vec3(0, 1, 0)),
                glm::angleAxis(f + 0.2f, glm::normalize(glm::vec3(1, 1, 0)))};
  }
  for (auto _ : state) {
    for (const Bone& b : bones)
      benchmark::DoNotOptimize(Zuv::InertializerJob::InertializeBone(
          Zuv::TransformData(b.previous, b.qPrevious), Zuv::TransformData(b.current, b.qCurrent),
          Zuv::TransformData(b.target, b.qTarget), 1.0f / 60.0f, 0.25f, 1.0f / 60.0f));
  }
}
BENCHMARK(BM_InertializerBones55)->Name("Inertializer/Bones55")->Unit(benchmark::kNanosecond);

// A blending job over the synthetic humanoid, with its stream: the bind pose, the last two outputs a
// little off it.
struct JobBench {
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {"idle"}});
  engine::Pose pose, target;
  std::vector<engine::TransformStreamHandle> handles;
  std::vector<Zuv::TransformData> current, previous;
  // Maps a skeleton bone index to its place in `handles`, or -1 for a bone that has no handle.
  std::vector<int> boundIndexOfBone;
  std::vector<engine::BoneTransform> targetModel, outputModel;
  Zuv::InertializerJob job;
  engine::AnimationStream stream;

  JobBench() {
    const engine::Skeleton& skeleton = db.avatar.GetSkeleton();
    // `target` keeps the untouched bind pose; `pose` is the working copy that the stream is bound
    // to and that the benchmarks restore from `target`.
    target = engine::Pose::FromBind(skeleton);
    pose = target;
    boundIndexOfBone.assign(static_cast<size_t>(skeleton.BoneCount()), -1);
    for (int id = 0; id < engine::kHumanBoneCount; ++id) {
      const int bone = db.avatar.GetBoneIndex(static_cast<engine::HumanBodyBones>(id));
      // Skips human bones the avatar lacks and skeleton bones an earlier human bone already took,
      // so no bone is blended twice. Human bones mapping to 0, 7, -1, 7, 3 give handles 0, 7, 3
      // and map entries [0]=0, [7]=1, [3]=2.
      if (bone < 0 || boundIndexOfBone[static_cast<size_t>(bone)] >= 0) continue;
      // The size has to be read before the push, when it equals the index the new handle is about
      // to get.
      boundIndexOfBone[static_cast<size_t>(bone)] = static_cast<int>(handles.size());
      handles.push_back({bone});
    }
    std::vector<engine::BoneTransform> model;
    engine::ComputeModelSpace(skeleton, target, model);
    for (const engine::TransformStreamHandle& h : handles) {
      const engine::BoneTransform& m = model[static_cast<size_t>(h.bone)];
      // The two histories differ, so the bones have a velocity: yaw falls from 0.08 to 0.05 rad in
      // 1/60 s, or 1.8 rad/s towards the target. Multiplying on the left turns each bone about the
      // model's Y axis, not its own.
      current.emplace_back(m.position + glm::vec3(0.02f, 0.0f, 0.01f),
                           glm::angleAxis(0.05f, glm::vec3(0, 1, 0)) * m.rotation);
      previous.emplace_back(m.position + glm::vec3(0.03f, 0.0f, 0.0f),
                            glm::angleAxis(0.08f, glm::vec3(0, 1, 0)) * m.rotation);
    }
    // Sized by the whole skeleton, not by the handles, and allocated here so that the timed loops
    // need not do it.
    targetModel.resize(static_cast<size_t>(skeleton.BoneCount()));
    outputModel.resize(static_cast<size_t>(skeleton.BoneCount()));
    job.BlendActive = true;
    job.DeltaTime = 1.0f / 60.0f;
    job.RemainingTime = 0.25f;
    job.TargetAnimationTransforms = handles;
    job.CurrentAnimationTransforms = current;
    job.PreviousAnimationTransforms = previous;
    job.BoundIndexOfBone = boundIndexOfBone;
    job.TargetModel = targetModel;
    job.OutputModel = outputModel;
    // The stream receives the addresses of this object's pose and skeleton, so a JobBench must
    // stay where it was built: a copy or move would leave its stream bound to the old object.
    engine::PlayableAccess::BindStream(stream, &skeleton, &pose, nullptr, job.DeltaTime, nullptr, nullptr, nullptr, 0);
  }
};

void BM_InertializerJob(benchmark::State& state) {
  JobBench b;
  // Pristine copies of the history, needed because a pass overwrites the working arrays.
  const std::vector<Zuv::TransformData> current = b.current, previous = b.previous;
  for (auto _ : state) {
    // Restores pose and history so that each iteration blends from the same state instead of from
    // its own last result. The restore is timed, but BM_InertializerJobPerBoneHandles does the
    // same, so the two stay comparable. std::copy writes into the existing elements and leaves the
    // vectors' storage in place.
    b.pose.local = b.target.local;
    std::copy(current.begin(), current.end(), b.current.begin());
    std::copy(previous.begin(), previous.end(), b.previous.begin());
    b.job.ProcessAnimation(b.stream);
    benchmark::DoNotOptimize(b.pose.local.data());
  }
  state.counters["bones"] = static_cast<double>(b.handles.size());
}
BENCHMARK(BM_InertializerJob)->Name("Inertializer/Job")->Unit(benchmark::kNanosecond);

// The same blend without ProcessAnimation: each bone is read and written through its own stream
// handle, to compare with the job's pass over the whole pose.
void BM_InertializerJobPerBoneHandles(benchmark::State& state) {
  JobBench b;
  const std::vector<Zuv::TransformData> current = b.current, previous = b.previous;
  std::vector<Zuv::TransformData> targets(b.handles.size());
  const float dt = b.job.DeltaTime, tf = b.job.RemainingTime;
  for (auto _ : state) {
    b.pose.local = b.target.local;
    std::copy(current.begin(), current.end(), b.current.begin());
    std::copy(previous.begin(), previous.end(), b.previous.begin());
    // All targets are read before any bone is written. The pose holds local transforms, so writing
    // a parent moves its children, and a child read afterwards would contain its parent's blend.
    for (size_t i = 0; i < b.handles.size(); ++i)
      targets[i] = Zuv::TransformData(b.handles[i].GetPosition(b.stream), b.handles[i].GetRotation(b.stream));
    for (size_t i = 0; i < b.handles.size(); ++i) {
      const Zuv::TransformData out =
          Zuv::InertializerJob::InertializeBone(b.previous[i], b.current[i], targets[i], dt, tf, dt);
      b.handles[i].SetPosition(b.stream, out.Position);
      b.handles[i].SetRotation(b.stream, out.Rotation);
      // Order matters: the old current has to move into previous before the new output replaces
      // it, or both would hold the same transform and the velocity would be lost.
      b.previous[i] = b.current[i];
      b.current[i] = out;
    }
    benchmark::DoNotOptimize(b.pose.local.data());
  }
  state.counters["bones"] = static_cast<double>(b.handles.size());
}
BENCHMARK(BM_InertializerJobPerBoneHandles)->Name("Inertializer/JobPerBoneHandles")->Unit(benchmark::kNanosecond);

void BM_HeroFrame(benchmark::State& state, Zuv::ETransitionMethod method) {
  // Declared before `world`, hence destroyed after it, as the hero is built on this data.
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {}});
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter hero = factory.Build(world, db.data.get());
  // Set before the first tick, so the warm-up already runs under the method being measured.
  hero.zuv->m_transitionMethod = method;
  hero.goal->SetStraightGoal(1.2f);
  // 120 ticks of 1/60 s are two seconds of walking, which keeps start-up work out of both the
  // timing and the allocation count.
  for (int i = 0; i < 120; ++i) world.Tick(1.0f / 60.0f);
  const long long before = zuv_alloc::Count();
  for (auto _ : state) world.Tick(1.0f / 60.0f);
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(zuv_alloc::Count() - before), benchmark::Counter::kAvgIterations);
}
// A walking hero with 16 extra layers, each cross-fading through 4 clips (weights 1/16 each, so
// every layer is evaluated): the whole frame, graph evaluation included.
void BM_HeroFrameLayers16(benchmark::State& state) {
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {}});
  engine::SyntheticClipSet clips = engine::CreateSyntheticClips();
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter hero = factory.Build(world, db.data.get());
  hero.goal->SetStraightGoal(1.2f);
  // The hero runs one frame before AddLayer is called on it.
  world.Tick(1.0f / 60.0f);
  auto clipAt = [&](int k) {
    return const_cast<engine::AnimationClip*>(clips.clips[static_cast<size_t>(k) % clips.clips.size()].get());
  };
  int added = 0;
  for (int i = 0; i < 16; ++i) {
    const int id = hero.zuv->AddLayer(clipAt(i), 1.0f / 16.0f, false, nullptr, false, false, 4);
    // An id of 0 or less means no layer was added, so it gets no transitions. The "layers" counter
    // reports how many were accepted; below 16, the frame time covers a lighter load than the name
    // says.
    if (id <= 0) continue;
    ++added;
    // Layer i fades through clips i to i + 3, wrapped by clipAt, so neighbouring layers share
    // clips but none has the same set in the same order unless the wrap repeats it.
    for (int k = 1; k <= 3; ++k) hero.zuv->TransitionLayerClip(id, clipAt(i + k), 1e-6f, 0.0f);
  }
  for (int i = 0; i < 120; ++i) world.Tick(1.0f / 60.0f);
  const long long before = zuv_alloc::Count();
  for (auto _ : state) world.Tick(1.0f / 60.0f);
  state.counters["layers"] = added;
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(zuv_alloc::Count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HeroFrameLayers16)->Name("Hero/Frame/Layers16")->Unit(benchmark::kMicrosecond);

// The captured method is passed as the function's second argument, so both variants run identical
// code and differ only in the transition method.
BENCHMARK_CAPTURE(BM_HeroFrame, Blend, Zuv::ETransitionMethod::Blend)
    ->Name("Hero/Frame/Blend")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HeroFrame, Inertialization, Zuv::ETransitionMethod::Inertialization)
    ->Name("Hero/Frame/Inertialization")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
