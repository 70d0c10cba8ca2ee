#pragma once
// The job system's use of oneTBB, in one file of its own: the process's task arena, one task group
// per job slot, tasks and parallel batches. Internal to the job system; include "engine/jobs/jobs.h".
//
// oneTBB's synchronisation is invisible to ThreadSanitizer: the library is not instrumented, and its
// inline code moves task objects between threads through it. In a ThreadSanitizer build
// task_dispatch.cpp is therefore compiled without instrumentation too, so that all of oneTBB sits on
// one side of the line, and every hand-off of the job system's own memory across that line is
// announced to the sanitizer: a release where work is handed to oneTBB and an acquire where it
// starts; a release where it ends and an acquire where a wait observes that.

#include <cstdint>
#include <span>

namespace engine::detail {

struct TaskGroup;  // one per job slot, reused by every job the slot holds

// Runs the job (slot, generation); called on whichever thread oneTBB picks.
using TaskEntry = void (*)(std::int32_t slot, std::uint64_t generation);
// Runs batches [firstBatch, endBatch) of the parallel-for job described by `context`.
using BatchEntry = void (*)(void* context, int firstBatch, int endBatch);

TaskGroup* NewTaskGroup();

// Replaces the arena with one of `workers` worker threads plus a slot for the main thread (0: nothing
// may be submitted until the next call with workers). Every submitted task must have ended.
void ConfigureArena(int workers);

// True on a thread that is inside the arena (a worker, or the main thread while it takes part).
bool OnArenaThread();

// Hands `entry(slot, generation)` to the arena as a task of `group`.
void SubmitTask(TaskGroup& group, TaskEntry entry, std::int32_t slot, std::uint64_t generation);

// Runs every batch of [0, batchCount) exactly once through tbb::parallel_for over batch indices,
// joining the arena if the calling thread is not in it, and returns when all
// have ended. `group` names the job for the sanitizer.
void RunBatches(TaskGroup& group, int batchCount, BatchEntry entry, void* context);

// Takes part in the arena's work until every task of each group has ended.
void WaitForTasks(std::span<TaskGroup* const> groups);

}  // namespace engine::detail
