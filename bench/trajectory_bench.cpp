// Trajectory prediction: the prediction job per generator, and a frame of many player generators
// batched over the workers; heap allocations per frame in steady state are counted.
//
//   BM_PredictionJobKernel/n        the job's Execute on the calling thread, n samples
//   BM_PredictionJobScheduled/n     schedule + hand-over + complete on one worker
//   BM_GeneratorsFrame/g/w          g generators' updates (record, schedule, flush) and goal reads
//                                   (completion) of one frame, on w workers; allocs_per_frame counts
//                                   the heap allocations of those calls

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/jobs/jobs.h"
#include "locomotion/trajectory/trajectory_generator_job.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "tests/support/counting_allocator.h"

namespace {

bool Smoke() { return std::getenv("ZUV_BENCH_SMOKE") != nullptr; }

struct JobBuffers {
  explicit JobBuffers(int n) : positions(size_t(n)), newPositions(size_t(n)), facings(size_t(n)) {
    for (int i = 0; i < n; ++i) positions[size_t(i)] = glm::vec3(0.01f * float(i), 0.0f, 0.2f * float(i));
  }
  Zuv::TrajectoryGeneratorJob Job() {
    Zuv::TrajectoryGeneratorJob job;
    job.TrajectoryPositions = positions;
    job.TrajectoryRotations = facings;
    job.NewTrajectoryPositions = newPositions;
    job.DesiredLinearDisplacement = glm::vec3(0.05f, 0.0f, 0.18f);
    job.DesiredOrientation = 35.0f;
    job.MoveRate = 15.0f / 60.0f;
    job.TurnRate = 10.0f / 60.0f;
    return job;
  }
  std::vector<glm::vec3> positions, newPositions;
  std::vector<float> facings;
};

void BM_PredictionJobKernel(benchmark::State& state) {
  JobBuffers buffers(static_cast<int>(state.range(0)));
  Zuv::TrajectoryGeneratorJob job = buffers.Job();
  for (auto _ : state) {
    job.Execute();
    benchmark::DoNotOptimize(buffers.positions.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PredictionJobKernel)->Arg(20)->Arg(30)->Arg(60);

void BM_PredictionJobScheduled(benchmark::State& state) {
  engine::Jobs::SetWorkerCount(1);
  JobBuffers buffers(static_cast<int>(state.range(0)));
  const Zuv::TrajectoryGeneratorJob job = buffers.Job();
  for (auto _ : state) {
    engine::JobHandle handle = engine::Jobs::Schedule(job);
    engine::Jobs::ScheduleBatchedJobs();
    handle.Complete();
  }
  state.SetItemsProcessed(state.iterations());
  engine::Jobs::SetWorkerCount(-1);
}
BENCHMARK(BM_PredictionJobScheduled)->Arg(20)->Arg(30);

// `count` characters, each with a player generator walking forward (prediction times with a 1 s
// horizon at 30 samples a second: 30 samples).
struct GeneratorCrowd {
  explicit GeneratorCrowd(int count) {
    world.SetInputSource(&input);
    input.SetAxis("Vertical", 1.0f);
    const std::vector<float> times = {-0.3f, -0.15f, 0.2f, 0.4f, 0.6f, 1.0f};
    for (int i = 0; i < count; ++i) {
      engine::GameObject& object = world.CreateGameObject("Character");
      object.GetTransform().SetPosition(glm::vec3(float(i), 0.0f, 0.0f));
      Zuv::ZuvTrajectoryGenerator* generator = object.AddComponent<Zuv::ZuvTrajectoryGenerator>();
      generator->p_sampleRate = 30.0f;
      generator->SetGoalRequirements(times);
      generators.push_back(generator);
    }
    for (int frame = 0; frame < 90; ++frame) world.Tick(1.0f / 60.0f);  // started, record full
  }
  // One frame's generator work outside the rest of the frame loop: every update, then every goal
  // read (which completes that generator's job).
  void Frame() {
    for (Zuv::ZuvTrajectoryGenerator* generator : generators) generator->UpdatePastTrajectory();
    for (Zuv::ZuvTrajectoryGenerator* generator : generators)
      benchmark::DoNotOptimize(generator->GetCurrentGoal().data());
  }
  engine::World world;
  engine::ScriptedInput input;
  std::vector<Zuv::ZuvTrajectoryGenerator*> generators;
};

void BM_GeneratorsFrame(benchmark::State& state) {
  const int count = Smoke() ? 4 : static_cast<int>(state.range(0));
  const int workers = Smoke() ? 1 : static_cast<int>(state.range(1));
  engine::Jobs::SetWorkerCount(workers);
  GeneratorCrowd crowd(count);
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    crowd.world.Tick(1.0f / 60.0f);  // game time moves on (the generators' own update runs in it too)
    const long long before = zuv_alloc::Count();
    state.ResumeTiming();
    crowd.Frame();
    state.PauseTiming();
    allocations += zuv_alloc::Count() - before;
    ++frames;
    state.ResumeTiming();
  }
  state.counters["generators"] = count;
  // Seconds per generator (printed with its unit, e.g. 2.7us).
  state.counters["per_generator"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = frames > 0 ? double(allocations) / double(frames) : 0.0;
  engine::Jobs::SetWorkerCount(-1);
}
BENCHMARK(BM_GeneratorsFrame)->Args({1, 1})->Args({100, 1})->Args({100, 4})->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
