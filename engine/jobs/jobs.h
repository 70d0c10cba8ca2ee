#pragma once
// The job system. A job is a plain value record copied when it is scheduled:
//
//   struct MyJob      { std::span<const float> in; std::span<float> out; void Execute(); };
//   struct MyBatchJob { ...;                      void Execute(int startIndex, int count); };
//
//   engine::JobHandle a = engine::Jobs::Schedule(MyJob{...});
//   engine::JobHandle b = engine::Jobs::ScheduleParallelFor(MyBatchJob{...}, n, 64, a);
//   engine::Jobs::ScheduleBatchedJobs();   // hand everything queued to the workers
//   b.Complete();                          // results may be read now
//
// Rules:
// - Scheduling only queues: nothing starts before ScheduleBatchedJobs() or a Complete() that needs it.
// - A parallel-for job over `length` items in batches of `batchSize` calls Execute(s, c) once per batch
//   k with s = k * batchSize and c = min(batchSize, length - s); length 0 gives no call. Batches run
//   concurrently, each on its own copy of the record, so a kernel must only write through its spans.
// - A job runs after the job named by its dependency (and everything that one depends on).
// - Schedule, ScheduleBatchedJobs, Complete and SetWorkerCount are for the main thread only; kernels
//   must not schedule. Kernels touch native arrays only, never engine objects or the log.
// - Run / RunParallelFor execute at once on the calling thread (batches in order).
// - Complete() does not wait idle: it runs the job itself when no worker has started it, and takes
//   batches of a parallel-for job that is already running.
// - Jobs run as oneTBB tasks in one task arena of WorkerCount() workers plus the main thread; a
//   parallel-for job's batches are spread with tbb::parallel_for over batch indices. Idle workers
//   sleep.

#include <concepts>
#include <cstdint>
#include <span>
#include <type_traits>

#include "engine/jobs/job_handle.h"
#include "engine/jobs/job_ops.h"
#include "engine/jobs/native_array.h"

namespace engine {

template <class J>
concept SingleJob = std::copy_constructible<J> && requires(J& job) {
  job.Execute();
};

template <class J>
concept BatchJob = std::copy_constructible<J> && requires(J& job, int start, int count) {
  job.Execute(start, count);
};

class Jobs {
 public:
  // Queues `job` (copied) to run Execute() once, after `dependsOn`.
  template <SingleJob J> static JobHandle Schedule(const J& job, JobHandle dependsOn = {}) {
    return ScheduleErased(detail::kSingleJobOps<J>, &job, 1, 1, dependsOn, false);
  }

  // Queues `job` (copied) to run Execute(start, count) over [0, length) in batches of `batchSize`
  // (>= 1), after `dependsOn`. A negative length or a batch size below 1 logs an error, schedules
  // nothing and returns `dependsOn`.
  template <BatchJob J>
  static JobHandle ScheduleParallelFor(const J& job, int length, int batchSize, JobHandle dependsOn = {}) {
    return ScheduleErased(detail::kBatchJobOps<J>, &job, length, batchSize, dependsOn, true);
  }

  // Runs Execute() at once on the calling thread, on `job` itself.
  template <class J>
  requires SingleJob<std::remove_cvref_t<J>>
  static void Run(J&& job) { job.Execute(); }

  // Runs every batch of `job` at once on the calling thread, in ascending order, on `job` itself.
  // Same batch boundaries and argument checks as ScheduleParallelFor.
  template <class J>
  requires BatchJob<std::remove_cvref_t<J>>
  static void RunParallelFor(J&& job, int length, int batchSize) {
    if (!CheckParallelForArguments(length, batchSize)) return;
    const int batchCount = static_cast<int>((static_cast<long long>(length) + batchSize - 1) / batchSize);
    detail::RunBatches(job, 0, batchCount, length, batchSize);
  }

  // Hands every queued job to the workers. Cheap when nothing is queued.
  static void ScheduleBatchedJobs();

  // Hands over and completes every job scheduled so far.
  static void CompleteAll();

  // Sets the number of worker threads (0 = every job runs on the main thread inside Complete()).
  // Completes all scheduled jobs first. The default is the hardware thread count - 1; a negative
  // count restores the default.
  static void SetWorkerCount(int count);
  static int WorkerCount();

 private:
  friend class JobHandle;
  static JobHandle ScheduleErased(const detail::JobOps& ops, const void* job, int length, int batchSize,
                                  JobHandle dependsOn, bool parallel);
  static bool CheckParallelForArguments(int length, int batchSize);
  static JobHandle Combine(std::span<const JobHandle> handles);
  static JobHandle MakeHandle(std::int32_t slot, std::uint64_t generation);
  static void Complete(JobHandle handle);
  static bool IsCompleted(JobHandle handle);
};

}  // namespace engine
