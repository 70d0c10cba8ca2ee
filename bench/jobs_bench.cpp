// Job system latency, quiet and beside a competing load of one busy thread per hardware thread:
//  - EmptyJob/ScheduleFlushComplete: schedule + hand-off + complete of an empty job (the main thread
//    usually runs it itself); target under 5 us at 1, 4 and 8 workers;
//  - EmptyJob/RunByWorker: the hand-off alone, the main thread only watching until a worker has run
//    it, next to EmptyTask/TbbRunByWorker, the same with a task enqueued to a plain oneTBB arena;
//  - ParallelFor/Batch64: a parallel-for over 64k items in batches of 64, next to
//    TbbParallelFor/Batch64, plain tbb::parallel_for over the same batches in an arena of the same
//    size (and .../OneLeafPerBatch, the same with one task per batch); target: ours within 1.2x.
// Every benchmark reports the median, 99th percentile and maximum time per call (p50_us, p99_us,
// max_us). ZUV_BENCH_SMOKE=1 (the ctest smoke run) keeps to a few iterations, fewer workers and 4k
// items.

#include <atomic>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include "bench/competing_load.h"
#include "engine/jobs/jobs.h"

namespace {

bool SmokeRun() {
  const char* smoke = std::getenv("ZUV_BENCH_SMOKE");
  return smoke != nullptr && std::string(smoke) == "1";
}

constexpr int kBatch = 64;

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

// range(0) = workers, range(1) = 1 to run beside a competing load.
std::unique_ptr<bench::CompetingLoad> LoadFor(const benchmark::State& state) {
  return state.range(1) != 0 ? std::make_unique<bench::CompetingLoad>() : nullptr;
}

// The main thread schedules, hands over and completes at once (it usually runs the job itself).
void EmptyJobScheduleFlushComplete(benchmark::State& state) {
  engine::Jobs::SetWorkerCount(static_cast<int>(state.range(0)));
  const auto load = LoadFor(state);
  bench::IterationTimes times;
  for (auto _ : state) {
    times.Start();
    const engine::JobHandle handle = engine::Jobs::Schedule(EmptyJob{});
    engine::Jobs::ScheduleBatchedJobs();
    handle.Complete();
    times.Stop();
  }
  times.Report(state);
}

// Latency of the hand-over to a worker: the main thread only watches until a worker has run it.
void EmptyJobRunByWorker(benchmark::State& state) {
  engine::Jobs::SetWorkerCount(static_cast<int>(state.range(0)));
  const auto load = LoadFor(state);
  bench::IterationTimes times;
  for (auto _ : state) {
    times.Start();
    const engine::JobHandle handle = engine::Jobs::Schedule(EmptyJob{});
    engine::Jobs::ScheduleBatchedJobs();
    while (!handle.IsCompleted()) {}
    times.Stop();
  }
  times.Report(state);
}

struct Items {
  engine::NativeArray<float> in;
  engine::NativeArray<float> out;
  explicit Items(int count) : in(count), out(count) {
    for (int i = 0; i < count; ++i) in[i] = static_cast<float>(i);
  }
};

// range(2) = items.
void ParallelFor(benchmark::State& state) {
  engine::Jobs::SetWorkerCount(static_cast<int>(state.range(0)));
  const int count = static_cast<int>(state.range(2));
  Items items(count);
  const auto load = LoadFor(state);
  bench::IterationTimes times;
  for (auto _ : state) {
    times.Start();
    const engine::JobHandle handle =
        engine::Jobs::ScheduleParallelFor(ScaleJob{items.in.AsReadOnly(), items.out.AsSpan()}, count, kBatch);
    engine::Jobs::ScheduleBatchedJobs();
    handle.Complete();
    times.Stop();
    benchmark::DoNotOptimize(items.out.data());
  }
  times.Report(state);
  state.SetItemsProcessed(state.iterations() * count);
}

// The reference: tbb::parallel_for over the same batches (a range of batch indices), called from the
// main thread in an arena of the same number of workers plus the main thread; with the default
// partitioner, as the job system uses, or one leaf per batch.
template <class Partitioner> void TbbParallelFor(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  engine::Jobs::SetWorkerCount(workers);  // also lets oneTBB keep that many worker threads
  const int count = static_cast<int>(state.range(2));
  const int batches = (count + kBatch - 1) / kBatch;
  Items items(count);
  tbb::task_arena arena(workers + 1, 1);
  arena.initialize();
  const ScaleJob job{items.in.AsReadOnly(), items.out.AsSpan()};
  const auto load = LoadFor(state);
  bench::IterationTimes times;
  for (auto _ : state) {
    times.Start();
    arena.execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<int>(0, batches, 1),
          [&](const tbb::blocked_range<int>& range) {
            ScaleJob local = job;
            for (int b = range.begin(); b < range.end(); ++b) {
              const int start = b * kBatch;
              local.Execute(start, std::min(kBatch, count - start));
            }
          },
          Partitioner());
    });
    times.Stop();
    benchmark::DoNotOptimize(items.out.data());
  }
  times.Report(state);
  state.SetItemsProcessed(state.iterations() * count);
}

// The reference for the hand-off: an empty task enqueued to an arena of the same size, the main
// thread watching until a worker has run it.
void TbbRunByWorker(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  engine::Jobs::SetWorkerCount(workers);
  tbb::task_arena arena(workers + 1, 1);
  arena.initialize();
  const auto load = LoadFor(state);
  bench::IterationTimes times;
  std::atomic<bool> ran{false};
  for (auto _ : state) {
    times.Start();
    ran.store(false);
    arena.enqueue([&ran] { ran.store(true, std::memory_order_release); });
    while (!ran.load(std::memory_order_acquire)) {}
    times.Stop();
  }
  times.Report(state);
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = SmokeRun();
  const std::vector<int> workers = smoke ? std::vector<int>{1, 2} : std::vector<int>{1, 2, 4, 8};
  const int items = smoke ? 4096 : 65536;
  const int repetitions = smoke ? 1 : 3;
  // Quiet first, then the same shapes beside the competing load.
  for (const int loaded : {0, 1}) {
    for (int w : workers) {
      if (loaded != 0 && w != workers.back() && w != 1) continue;
      const std::string suffix = loaded != 0 ? "/Loaded" : "";
      for (auto* b : {benchmark::RegisterBenchmark(("EmptyJob/ScheduleFlushComplete" + suffix).c_str(),
                                                   EmptyJobScheduleFlushComplete),
                      benchmark::RegisterBenchmark(("EmptyJob/RunByWorker" + suffix).c_str(), EmptyJobRunByWorker),
                      benchmark::RegisterBenchmark(("EmptyTask/TbbRunByWorker" + suffix).c_str(), TbbRunByWorker)}) {
        b->ArgNames({"workers", "loaded"})
            ->Args({w, loaded})
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(repetitions)
            ->UseRealTime();
        if (smoke) b->Iterations(20);
      }
      for (auto* b : {benchmark::RegisterBenchmark(("ParallelFor/Batch64" + suffix).c_str(), ParallelFor),
                      benchmark::RegisterBenchmark(("TbbParallelFor/Batch64" + suffix).c_str(),
                                                   TbbParallelFor<tbb::auto_partitioner>),
                      benchmark::RegisterBenchmark(("TbbParallelFor/Batch64/OneLeafPerBatch" + suffix).c_str(),
                                                   TbbParallelFor<tbb::simple_partitioner>)}) {
        b->ArgNames({"workers", "loaded", "items"})
            ->Args({w, loaded, items})
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(repetitions)
            ->UseRealTime();
        if (smoke) b->Iterations(5);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
