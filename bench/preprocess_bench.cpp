// Pre-processing benchmarks (one core, the main thread), on authoring assets made in code over the
// synthetic humanoid and its locomotion clips (samples/demo/preprocessed_synthetic_database.h):
//  - PreProcess/SyntheticSet: the demo's built-in set (every synthetic clip as a composite, the idle
//    set, two events), as the demo pre-processes it at start-up;
//  - PreProcess/TenMinutes: ten minutes of 30 fps motion (the synthetic clips' composites repeated
//    until their clips add up to 600 s), with the idle set; target: under 1 s, and the memory the run
//    takes at its peak no more than twice the output asset plus the clips.
// Counters: sampled poses per second (the throughput), poses, clip seconds, graph evaluations; for
// the ten minutes also the output and clip sizes in bytes and the run's peak heap growth over them
// (peak_over_target below 1 meets the memory target).
// With ZUV_BENCH_SMOKE=1 in the environment the ten-minute workload is cut to one minute.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "authoring/preprocess/zuv_pre_processor.h"
#include "database/zuv_anim_data.h"
#include "samples/demo/preprocessed_synthetic_database.h"

// Live and peak heap bytes, from the allocator's own block sizes (this program only; sanitizer builds
// keep their own allocator, and the memory counters read 0 there).
namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
void Grew(void* p) {
  const long long now =
      g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) + static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {}
}
void Shrank(void* p) {
  if (p) g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
}  // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// GCC cannot see that the replaced operator new is malloc-based and warns about free() on its result.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  Grew(p);
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
  Shrank(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
#endif

namespace {

bool Smoke() { return std::getenv("ZUV_BENCH_SMOKE") != nullptr; }

double ClipSeconds(const ZuvSamples::PreprocessedSyntheticDatabase& set) {
  double seconds = 0.0;
  for (const auto& composite : set.composites)
    if (const engine::AnimationClip* clip = composite->PrimaryClip.Get()) seconds += clip->GetLength();
  return seconds;
}

// Bytes of the asset's pose, event and record arrays in memory.
long long OutputBytes(const Zuv::ZuvAnimData& data) {
  long long bytes = 0;
  for (const Zuv::PoseData& pose : data.Poses)
    bytes += static_cast<long long>(sizeof(Zuv::PoseData) + pose.JointsData.capacity() * sizeof(Zuv::JointData) +
                                    pose.Trajectory.capacity() * sizeof(Zuv::TrajectoryPoint));
  for (const Zuv::EventData& event : data.Events)
    bytes += static_cast<long long>(sizeof(Zuv::EventData) +
                                    event.WarpingLookupTable.capacity() * sizeof(Zuv::EventFrameData));
  bytes += static_cast<long long>(data.ClipsData.size() * sizeof(Zuv::ClipData) +
                                  data.IdleSets.size() * sizeof(Zuv::IdleSetData));
  return bytes;
}

long long ClipBytes(const ZuvSamples::PreprocessedSyntheticDatabase& set) {
  long long bytes = 0;
  for (const auto& clip : set.clips) {
    for (const engine::BoneTrack& track : clip->Tracks())
      bytes +=
          static_cast<long long>(track.positions.size() * sizeof(glm::vec3) +
                                 track.rotations.size() * sizeof(glm::quat) + track.scales.size() * sizeof(glm::vec3));
    bytes += static_cast<long long>(clip->RootMotionTrack().size() * sizeof(engine::RootSample));
  }
  return bytes;
}

void Run(benchmark::State& state, const ZuvSamples::PreprocessedSyntheticDatabaseDesc& desc, bool memory) {
  ZuvSamples::PreprocessedSyntheticDatabase set = ZuvSamples::AuthorSyntheticSetup(desc);
  size_t poses = 0;
  long long evaluations = 0;
  long long output = 0, peakOver = 0;
  for (auto _ : state) {
    // Each run starts from the sources' pose lists of the previous one (as a re-run in an editor).
    const long long before = g_live.load();
    g_peak.store(before);
    auto data = std::make_unique<Zuv::ZuvAnimData>();
    ZuvEditor::ZuvPreProcessor processor;
    if (!processor.SetupSceneForProcessing(set.setup.get()) || !processor.PreProcessData(data.get())) {
      state.SkipWithError("the synthetic set-up was refused");
      return;
    }
    poses = data->Poses.size();
    evaluations = processor.GraphEvaluations();
    if (memory) {
      output = OutputBytes(*data);
      peakOver = g_peak.load() - before;
    }
    benchmark::DoNotOptimize(data.get());
  }
  state.counters["poses"] = static_cast<double>(poses);
  state.counters["clip_s"] = ClipSeconds(set);
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["poses_per_s"] = benchmark::Counter(
      static_cast<double>(poses) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (memory) {
    const long long clips = ClipBytes(set);
    state.counters["output_bytes"] = static_cast<double>(output);
    state.counters["clip_bytes"] = static_cast<double>(clips);
    state.counters["peak_bytes"] = static_cast<double>(peakOver);
    state.counters["peak_over_target"] = static_cast<double>(peakOver) / static_cast<double>(2 * output + clips);
  }
}

void BM_PreProcessSyntheticSet(benchmark::State& state) { Run(state, {}, false); }
BENCHMARK(BM_PreProcessSyntheticSet)->Name("PreProcess/SyntheticSet")->Unit(benchmark::kMillisecond);

void BM_PreProcessTenMinutes(benchmark::State& state) {
  const double target = Smoke() ? 60.0 : 600.0;  // seconds of motion
  const double once = ClipSeconds(ZuvSamples::AuthorSyntheticSetup({.events = false}));
  const int copies = std::max(1, static_cast<int>(std::ceil(target / once)));
  Run(state, {.events = false, .copies = copies}, true);
}
BENCHMARK(BM_PreProcessTenMinutes)->Name("PreProcess/TenMinutes")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
