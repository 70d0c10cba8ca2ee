// Job system latency: schedule + hand-off + complete of an empty job, and of a parallel-for over
// 64k items in batches of 64, for 1, 2, 4 and 8 workers. Target: an empty job under 20 us (median).
// ZUV_BENCH_SMOKE=1 (the ctest smoke run) keeps to a few iterations, fewer workers and 4k items.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/jobs/jobs.h"

namespace {

bool SmokeRun() {
  const char* smoke = std::getenv("ZUV_BENCH_SMOKE");
  return smoke != nullptr && std::string(smoke) == "1";
}

struct EmptyJob {
  void Execute() {}
};

struct ScaleJob {
  std::span<const float> in;
  std::span<float> out;
  void Execute(int start, int count) {
    for (int i = start; i < start + count; ++i) {
      out[static_cast<std::size_t>(i)] = in[static_cast<std::size_t>(i)] * 2.0f + 1.0f;
    }
  }
};

// The main thread schedules, hands over and completes at once (it usually runs the job itself).
void EmptyJobScheduleFlushComplete(benchmark::State& state) {
  engine::Jobs::SetWorkerCount(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const engine::JobHandle handle = engine::Jobs::Schedule(EmptyJob{});
    engine::Jobs::ScheduleBatchedJobs();
    handle.Complete();
  }
}

// Latency of the hand-over to a worker: the main thread only watches until a worker has run it.
void EmptyJobRunByWorker(benchmark::State& state) {
  engine::Jobs::SetWorkerCount(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const engine::JobHandle handle = engine::Jobs::Schedule(EmptyJob{});
    engine::Jobs::ScheduleBatchedJobs();
    while (!handle.IsCompleted()) {
    }
  }
}

void ParallelFor(benchmark::State& state) {
  engine::Jobs::SetWorkerCount(static_cast<int>(state.range(0)));
  const int items = static_cast<int>(state.range(1));
  engine::NativeArray<float> in(items);
  engine::NativeArray<float> out(items);
  for (int i = 0; i < items; ++i) in[i] = static_cast<float>(i);
  for (auto _ : state) {
    const engine::JobHandle handle = engine::Jobs::ScheduleParallelFor(
        ScaleJob{in.AsReadOnly(), out.AsSpan()}, items, 64);
    engine::Jobs::ScheduleBatchedJobs();
    handle.Complete();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * items);
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = SmokeRun();
  const std::vector<int> workers = smoke ? std::vector<int>{1, 2} : std::vector<int>{1, 2, 4, 8};
  const int items = smoke ? 4096 : 65536;
  const int repetitions = smoke ? 1 : 5;
  for (int w : workers) {
    for (auto* b : {benchmark::RegisterBenchmark("EmptyJob/ScheduleFlushComplete",
                                                 EmptyJobScheduleFlushComplete),
                    benchmark::RegisterBenchmark("EmptyJob/RunByWorker", EmptyJobRunByWorker)}) {
      b->ArgName("workers")->Arg(w)->Unit(benchmark::kMicrosecond)->Repetitions(repetitions);
      if (smoke) b->Iterations(20);
    }
    auto* b = benchmark::RegisterBenchmark("ParallelFor/Batch64", ParallelFor);
    b->ArgNames({"workers", "items"})->Args({w, items})->Unit(benchmark::kMicrosecond)
        ->Repetitions(repetitions)->UseRealTime();
    if (smoke) b->Iterations(5);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
