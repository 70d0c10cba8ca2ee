#include "engine/jobs/task_dispatch.h"

#include <cstddef>
#include <utility>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

// ZUV_JOBS_TSAN: set by the build for a ThreadSanitizer build, where this file itself is compiled
// without instrumentation (so the compiler's own sanitizer macros are off here).
#if !defined(ZUV_JOBS_TSAN)
#if defined(__SANITIZE_THREAD__)
#define ZUV_JOBS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZUV_JOBS_TSAN 1
#endif
#endif
#endif

#if defined(ZUV_JOBS_TSAN)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace engine::detail {
namespace {

// Everything the calling thread did happens before whatever a thread does after HappensAfter on the
// same address. No-ops outside a ThreadSanitizer build.
#if defined(ZUV_JOBS_TSAN)
inline void HappensBefore(void* address) { __tsan_release(address); }
inline void HappensAfter(void* address) { __tsan_acquire(address); }
#else
inline void HappensBefore(void*) {}
inline void HappensAfter(void*) {}
#endif

// Main thread only, and replaced only when no task is left. Never destroyed: jobs may still be
// completed from static destructors, and oneTBB's worker threads are left to end with the process.
tbb::task_arena* g_arena = nullptr;
tbb::global_control* g_parallelism = nullptr;
int g_parallelismLimit = 0;

thread_local bool t_onArenaThread = false;

// Marks the calling thread as inside the arena for the duration of a scope.
class OnArena {
 public:
  OnArena() : m_was(t_onArenaThread) { t_onArenaThread = true; }
  ~OnArena() { t_onArenaThread = m_was; }
  OnArena(const OnArena&) = delete;
  OnArena& operator=(const OnArena&) = delete;

 private:
  bool m_was;
};

}  // namespace

struct TaskGroup {
  // Isolated: a job's tasks need no cancellation link to whatever spawned them, and binding a
  // context costs more than creating an isolated one.
  tbb::task_group_context context{tbb::task_group_context::isolated};
  tbb::task_group group{context};
  // Addresses for the sanitizer: a task handed over / ended; batches handed out / ended.
  char handOff = 0;
  char ended = 0;
  char batchesStart = 0;
  char batchesEnd = 0;
};

TaskGroup* NewTaskGroup() { return new TaskGroup(); }

void ConfigureArena(int workers) {
  // The arena in use stays until its successor exists (and stays, idle, when there are no workers):
  // with no arena left oneTBB would end its worker threads and start new ones for the next arena.
  if (workers <= 0) return;
  // oneTBB's pool must hold enough threads for the arena. The limit only grows: lowering it makes
  // oneTBB end worker threads, and a smaller arena leaves the others asleep in the pool.
  if (workers + 1 > g_parallelismLimit) {
    auto* raised =
        new tbb::global_control(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(workers) + 1);
    delete g_parallelism;
    g_parallelism = raised;
    g_parallelismLimit = workers + 1;
  }
  // One slot is kept for the main thread, which joins when it waits or runs a parallel-for.
  auto* arena = new tbb::task_arena(workers + 1, 1);
  arena->initialize();
  delete g_arena;
  g_arena = arena;
}

bool OnArenaThread() { return t_onArenaThread; }

void SubmitTask(TaskGroup& group, TaskEntry entry, std::int32_t slot, std::uint64_t generation) {
  tbb::task_handle task = group.group.defer([&group, entry, slot, generation] {
    HappensAfter(&group.handOff);
    {
      const OnArena on;
      entry(slot, generation);
    }
    HappensBefore(&group.ended);
  });
  HappensBefore(&group.handOff);
  if (t_onArenaThread) {
    group.group.run(std::move(task));  // this thread's own deque: likely run next, right here
  } else {
    g_arena->enqueue(std::move(task));
  }
}

void RunBatches(TaskGroup& group, int batchCount, BatchEntry entry, void* context) {
  const auto body = [&group, entry, context](const tbb::blocked_range<int>& range) {
    HappensAfter(&group.batchesStart);
    entry(context, range.begin(), range.end());
    HappensBefore(&group.batchesEnd);
  };
  // The range is of batch indices, so however oneTBB splits it every call gets whole batches. The
  // auto partitioner starts with a few ranges per thread and splits further only where threads steal:
  // one leaf per batch would cost more in tasks than the batches themselves take.
  const auto run = [&] {
    const OnArena on;
    tbb::parallel_for(tbb::blocked_range<int>(0, batchCount, 1), body, tbb::auto_partitioner());
  };
  HappensBefore(&group.batchesStart);
  if (t_onArenaThread) {
    run();
  } else {
    g_arena->execute(run);
  }
  HappensAfter(&group.batchesEnd);
}

void WaitForTasks(std::span<TaskGroup* const> groups) {
  if (!g_arena || groups.empty()) return;
  const auto wait = [&] {
    const OnArena on;
    for (TaskGroup* group : groups) group->group.wait();
  };
  if (t_onArenaThread) {
    wait();
  } else {
    g_arena->execute(wait);
  }
  for (TaskGroup* group : groups) HappensAfter(&group->ended);
}

}  // namespace engine::detail
