#pragma once
// Type-erased operations on a job record, used by the scheduler to copy, run and destroy the records
// it stores. Internal to the job system; include "engine/jobs/jobs.h" instead.

#include <cstddef>
#include <new>

namespace engine::detail {

struct JobOps {
  std::size_t size;
  std::size_t align;
  void (*copyTo)(void* destination, const void* source);
  void (*destroy)(void* job) noexcept;
  // Single job: runs Execute(). Parallel-for job: runs batches [firstBatch, endBatch) on a private
  // copy of the record.
  void (*run)(void* job, int firstBatch, int endBatch, int length, int batchSize);
};

template <class J> void CopyJob(void* destination, const void* source) {
  ::new (destination) J(*static_cast<const J*>(source));
}

template <class J> void DestroyJob(void* job) noexcept { static_cast<J*>(job)->~J(); }

template <class J> void RunSingle(void* job, int, int, int, int) { static_cast<J*>(job)->Execute(); }

// Batch k covers [k * batchSize, min((k + 1) * batchSize, length)).
template <class J> void RunBatches(J& job, int firstBatch, int endBatch, int length, int batchSize) {
  for (int batch = firstBatch; batch < endBatch; ++batch) {
    const int start = batch * batchSize;
    const int count = length - start < batchSize ? length - start : batchSize;
    job.Execute(start, count);
  }
}

// Scheduled batches run on a private copy of the record per worker range.
template <class J> void RunBatchesOnCopy(void* job, int firstBatch, int endBatch, int length, int batchSize) {
  J local(*static_cast<const J*>(job));
  RunBatches(local, firstBatch, endBatch, length, batchSize);
}

template <class J>
inline constexpr JobOps kSingleJobOps{sizeof(J), alignof(J), &CopyJob<J>, &DestroyJob<J>, &RunSingle<J>};
template <class J>
inline constexpr JobOps kBatchJobOps{sizeof(J), alignof(J), &CopyJob<J>, &DestroyJob<J>, &RunBatchesOnCopy<J>};
}  // namespace engine::detail
