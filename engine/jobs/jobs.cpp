#include "engine/jobs/jobs.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// A slot's state word is generation * 4 + phase. Generations only grow and phases only advance within
// one, so "handle (slot, g) is complete" is simply word >= g * 4 + kDone.
constexpr std::uint64_t kQueued = 0;    // scheduled, waiting for the hand-off
constexpr std::uint64_t kReleased = 1;  // handed over; runs once its dependencies are done
constexpr std::uint64_t kRunning = 2;   // claimed by one thread
constexpr std::uint64_t kDone = 3;

constexpr int kMaxDependencies = 4;
constexpr std::size_t kInlineBytes = 192;
constexpr int kSlotsPerChunk = 512;
constexpr int kMaxChunks = 2048;  // about one million jobs in flight at most
constexpr int kMaxWorkers = 256;
// How long an idle worker keeps looking for work before it sleeps: a frame hands work over in bursts.
constexpr std::chrono::microseconds kWorkerSpin{50};

struct Ref {
  std::int32_t slot;
  std::uint64_t generation;
};

struct Slot {
  std::atomic<std::uint64_t> word{kDone};
  // Written by the main thread while the slot is queued; read by whoever runs it afterwards.
  const detail::JobOps* ops = nullptr;  // null for a combination node (no work)
  void* job = nullptr;                  // the record: in `storage` or on the heap
  bool onHeap = false;
  bool parallel = false;
  int length = 0;
  int batchSize = 1;
  int dependencyCount = 0;
  std::array<Ref, kMaxDependencies> dependencies{};
  // Guarded by the scheduler mutex.
  int pending = 0;          // dependencies not yet finished
  int firstDependent = -1;  // encoded slot * kMaxDependencies + link index
  std::array<int, kMaxDependencies> nextDependent{};
  int nextFree = -1;
  // Parallel-for progress: batches are claimed in runs of `grabSize` from `nextBatch`.
  std::atomic<int> nextBatch{0};
  int batchCount = 0;
  int grabSize = 1;
  int participants = 0;  // guarded by the scheduler mutex
  alignas(std::max_align_t) unsigned char storage[kInlineBytes];
};

int DefaultWorkerCount() {
  const int hardware = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(0, hardware - 1);
}

// Workers marked for waking under the scheduler mutex, notified once it is released.
thread_local std::array<std::condition_variable*, kMaxWorkers> t_toNotify{};
thread_local int t_toNotifyCount = 0;

class Scheduler {
 public:
  static Scheduler& Get() {
    // Never destroyed: arrays disposed by static destructors elsewhere may still complete handles.
    static Scheduler* scheduler = new Scheduler();
    return *scheduler;
  }

  Ref Schedule(const detail::JobOps* ops, const void* record, int length, int batchSize,
               bool parallel, const Ref* dependencies, int dependencyCount);
  void Flush();
  void Complete(Ref ref);
  void CompleteAll();
  void SetWorkerCount(int count);
  int WorkerCount() const { return m_workerCount; }

  bool IsDone(Ref ref) const {
    if (ref.slot < 0) return true;
    return At(ref.slot).word.load(std::memory_order_acquire) >= ref.generation * 4 + kDone;
  }

 private:
  Scheduler() { ConfigureWorkers(DefaultWorkerCount()); }

  Slot& At(std::int32_t index) const {
    return m_chunks[static_cast<std::size_t>(index / kSlotsPerChunk)]
        .load(std::memory_order_acquire)[index % kSlotsPerChunk];
  }

  std::int32_t AllocateSlot(std::unique_lock<std::mutex>& lock);
  void Submit(std::int32_t slot, std::uint64_t generation);
  void WakeWorkers(int count);
  void NotifyWoken();
  bool TakeWork(Ref& ref, Ref& help);
  void WorkerLoop(int index);
  void TryRun(Ref ref);
  void Run(Ref ref);
  void RunParallel(Ref ref);
  bool JoinParallel(Ref ref);
  void Participate(Slot& slot);
  void LeaveParallel(Ref ref);
  void Finish(std::int32_t index, std::uint64_t generation);
  void WaitUntilDone(Ref ref);
  void ConfigureWorkers(int count);

  mutable std::mutex m_mutex;
  std::condition_variable m_doneSignal;
  int m_waiters = 0;  // threads blocked on m_doneSignal
  int m_freeHead = -1;
  int m_slotCount = 0;  // slots ever created
  std::array<std::atomic<Slot*>, kMaxChunks> m_chunks{};

  // Guarded by m_mutex: jobs ready for a worker (a ring; stale entries fail their claim) and the
  // parallel-for jobs that still take helpers.
  std::vector<Ref> m_ready;
  std::size_t m_readyHead = 0;
  std::size_t m_readyCount = 0;
  std::vector<Ref> m_active;

  // Main thread only.
  std::vector<std::int32_t> m_queued;
  std::vector<Ref> m_completeStack;

  // Worker loops run as long-lived tasks in oneTBB arenas, one loop per worker thread. Loops are
  // started when first needed and never stopped; those with an index >= m_workerCount stay parked.
  // Every hand-over between threads goes through m_mutex and the atomics here, never through the
  // arena, so it is all visible to the thread sanitizer (the TBB library is not instrumented).
  struct Worker {
    std::condition_variable wake;
    bool signalled = false;  // guarded by m_mutex
  };
  int m_workerCount = 0;      // guarded by m_mutex for readers off the main thread
  int m_loopsStarted = 0;     // main thread
  std::atomic<std::uint64_t> m_workSignal{0};  // bumped whenever work appears
  std::vector<int> m_sleepers;                 // active loops asleep; guarded by m_mutex
  std::array<Worker, kMaxWorkers> m_workers;
  std::unique_ptr<tbb::global_control> m_parallelism;
  std::vector<std::unique_ptr<tbb::task_arena>> m_arenas;
  std::vector<std::unique_ptr<tbb::task_group>> m_groups;
};

std::int32_t Scheduler::AllocateSlot(std::unique_lock<std::mutex>& lock) {
  if (m_freeHead < 0 && m_slotCount == kSlotsPerChunk * kMaxChunks) {
    lock.unlock();
    Log::Error("Jobs: more than " + std::to_string(kSlotsPerChunk * kMaxChunks) +
               " jobs in flight; completing every scheduled job first");
    CompleteAll();
    lock.lock();
  }
  if (m_freeHead >= 0) {
    const std::int32_t index = m_freeHead;
    m_freeHead = At(index).nextFree;
    return index;
  }
  const int chunk = m_slotCount / kSlotsPerChunk;
  if (m_slotCount % kSlotsPerChunk == 0) {
    m_chunks[static_cast<std::size_t>(chunk)].store(new Slot[kSlotsPerChunk],
                                                    std::memory_order_release);
  }
  return m_slotCount++;
}

Ref Scheduler::Schedule(const detail::JobOps* ops, const void* record, int length, int batchSize,
                        bool parallel, const Ref* dependencies, int dependencyCount) {
  std::unique_lock lock(m_mutex);
  const std::int32_t index = AllocateSlot(lock);
  Slot& slot = At(index);
  const std::uint64_t generation = slot.word.load(std::memory_order_relaxed) / 4 + 1;
  slot.word.store(generation * 4 + kQueued, std::memory_order_release);
  slot.ops = ops;
  slot.parallel = parallel;
  slot.length = length;
  slot.batchSize = batchSize;
  slot.job = nullptr;
  slot.onHeap = false;
  if (ops != nullptr) {
    if (ops->size <= kInlineBytes && ops->align <= alignof(std::max_align_t)) {
      slot.job = slot.storage;
    } else {
      slot.job = ::operator new(ops->size, std::align_val_t{ops->align});
      slot.onHeap = true;
    }
    ops->copyTo(slot.job, record);
  }
  slot.nextBatch.store(0, std::memory_order_relaxed);
  slot.batchCount =
      parallel ? static_cast<int>((static_cast<std::int64_t>(length) + batchSize - 1) / batchSize) : 1;
  // A few runs per thread balance uneven batches without contending on the counter.
  slot.grabSize = std::max(1, slot.batchCount / (4 * (m_workerCount + 1)));
  slot.participants = 0;
  slot.pending = 0;
  slot.dependencyCount = 0;
  for (int i = 0; i < dependencyCount; ++i) {
    const Ref dependency = dependencies[i];
    if (IsDone(dependency)) continue;
    const int link = slot.dependencyCount++;
    slot.dependencies[static_cast<std::size_t>(link)] = dependency;
    Slot& before = At(dependency.slot);
    slot.nextDependent[static_cast<std::size_t>(link)] = before.firstDependent;
    before.firstDependent = index * kMaxDependencies + link;
    ++slot.pending;
  }
  lock.unlock();
  m_queued.push_back(index);
  return {index, generation};
}

// Called with m_mutex held.
void Scheduler::Submit(std::int32_t slot, std::uint64_t generation) {
  if (m_workerCount == 0) return;  // Complete() runs it on the main thread
  if (m_readyCount == m_ready.size()) {
    std::vector<Ref> grown(std::max<std::size_t>(64, m_ready.size() * 2));
    for (std::size_t i = 0; i < m_readyCount; ++i) {
      grown[i] = m_ready[(m_readyHead + i) % m_ready.size()];
    }
    m_ready = std::move(grown);
    m_readyHead = 0;
  }
  m_ready[(m_readyHead + m_readyCount) % m_ready.size()] = {slot, generation};
  ++m_readyCount;
  WakeWorkers(1);
}

// Called with m_mutex held.
void Scheduler::WakeWorkers(int count) {
  m_workSignal.fetch_add(1, std::memory_order_release);  // spinning workers see this at once
  for (; count > 0 && !m_sleepers.empty(); --count) {
    Worker& worker = m_workers[static_cast<std::size_t>(m_sleepers.back())];
    m_sleepers.pop_back();
    worker.signalled = true;
    t_toNotify[t_toNotifyCount++] = &worker.wake;
  }
}

// Called after m_mutex is released, so that a woken worker does not block at once on the mutex.
void Scheduler::NotifyWoken() {
  for (int i = 0; i < t_toNotifyCount; ++i) t_toNotify[i]->notify_one();
  t_toNotifyCount = 0;
}

// Called with m_mutex held: the next ready job, or else a parallel-for job that takes helpers.
bool Scheduler::TakeWork(Ref& ref, Ref& help) {
  ref = {-1, 0};
  help = {-1, 0};
  if (m_readyCount > 0) {
    ref = m_ready[m_readyHead];
    m_readyHead = (m_readyHead + 1) % m_ready.size();
    --m_readyCount;
    return true;
  }
  for (const Ref& active : m_active) {
    Slot& slot = At(active.slot);
    if (slot.nextBatch.load(std::memory_order_relaxed) < slot.batchCount) {
      ++slot.participants;
      help = active;
      return true;
    }
  }
  return false;
}

void Scheduler::WorkerLoop(int index) {
  Worker& self = m_workers[static_cast<std::size_t>(index)];
  std::unique_lock lock(m_mutex);
  for (;;) {
    if (index < m_workerCount) {
      Ref ref;
      Ref help;
      if (TakeWork(ref, help)) {
        lock.unlock();
        if (ref.slot >= 0) TryRun(ref);
        if (help.slot >= 0) {
          Participate(At(help.slot));
          LeaveParallel(help);
        }
        lock.lock();
        continue;
      }
      const std::uint64_t seen = m_workSignal.load(std::memory_order_acquire);
      lock.unlock();
      const auto until = std::chrono::steady_clock::now() + kWorkerSpin;
      bool signalled = false;
      while (!signalled && std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 64 && !signalled; ++i) {
          signalled = m_workSignal.load(std::memory_order_acquire) != seen;
        }
      }
      lock.lock();
      if (signalled || m_workSignal.load(std::memory_order_relaxed) != seen) continue;
      m_sleepers.push_back(index);
    }
    self.signalled = false;
    self.wake.wait(lock, [&] { return self.signalled; });
  }
}

void Scheduler::Flush() {
  if (m_queued.empty()) return;
  std::unique_lock lock(m_mutex);
  for (const std::int32_t index : m_queued) {
    Slot& slot = At(index);
    const std::uint64_t generation = slot.word.load(std::memory_order_relaxed) / 4;
    slot.word.store(generation * 4 + kReleased, std::memory_order_release);
    if (slot.pending == 0) Submit(index, generation);
  }
  m_queued.clear();
  lock.unlock();
  NotifyWoken();
}

// Claims a released job whose dependencies are done and runs it on this thread.
void Scheduler::TryRun(Ref ref) {
  Slot& slot = At(ref.slot);
  std::uint64_t expected = ref.generation * 4 + kReleased;
  if (!slot.word.compare_exchange_strong(expected, ref.generation * 4 + kRunning,
                                         std::memory_order_acq_rel)) {
    return;  // run elsewhere already (a stale ready entry), or waiting for a dependency
  }
  Run(ref);
}

void Scheduler::Run(Ref ref) {
  Slot& slot = At(ref.slot);
  if (slot.ops != nullptr && slot.parallel && slot.batchCount > 1) {
    RunParallel(ref);
    return;
  }
  if (slot.ops != nullptr) {
    slot.ops->run(slot.job, 0, slot.batchCount, slot.length, slot.batchSize);
  }
  Finish(ref.slot, ref.generation);
}

void Scheduler::RunParallel(Ref ref) {
  Slot& slot = At(ref.slot);
  {
    std::lock_guard lock(m_mutex);
    slot.participants = 1;
    m_active.push_back(ref);
    if (m_workerCount > 0) WakeWorkers(std::min(m_workerCount, slot.batchCount - 1));
  }
  NotifyWoken();
  Participate(slot);
  LeaveParallel(ref);
}

bool Scheduler::JoinParallel(Ref ref) {
  std::lock_guard lock(m_mutex);
  for (const Ref& active : m_active) {
    if (active.slot == ref.slot && active.generation == ref.generation) {
      Slot& slot = At(ref.slot);
      if (slot.nextBatch.load(std::memory_order_relaxed) >= slot.batchCount) return false;
      ++slot.participants;
      return true;
    }
  }
  return false;
}

void Scheduler::Participate(Slot& slot) {
  const int grab = slot.grabSize;
  for (;;) {
    const int first = slot.nextBatch.fetch_add(grab, std::memory_order_relaxed);
    if (first >= slot.batchCount) return;
    slot.ops->run(slot.job, first, std::min(first + grab, slot.batchCount), slot.length,
                  slot.batchSize);
  }
}

// A participant leaves only once every batch has been claimed, so the last one out knows that all
// batches have finished and completes the job.
void Scheduler::LeaveParallel(Ref ref) {
  bool last = false;
  {
    std::lock_guard lock(m_mutex);
    Slot& slot = At(ref.slot);
    last = --slot.participants == 0;
    if (last) {
      for (std::size_t i = 0; i < m_active.size(); ++i) {
        if (m_active[i].slot == ref.slot) {
          m_active[i] = m_active.back();
          m_active.pop_back();
          break;
        }
      }
    }
  }
  if (last) Finish(ref.slot, ref.generation);
}

void Scheduler::Finish(std::int32_t index, std::uint64_t generation) {
  Slot& slot = At(index);
  if (slot.ops != nullptr) {
    slot.ops->destroy(slot.job);
    if (slot.onHeap) ::operator delete(slot.job, std::align_val_t{slot.ops->align});
  }
  bool wake = false;
  {
    std::lock_guard lock(m_mutex);
    slot.word.store(generation * 4 + kDone, std::memory_order_release);
    for (int link = slot.firstDependent; link >= 0;) {
      const std::int32_t dependentIndex = link / kMaxDependencies;
      Slot& dependent = At(dependentIndex);
      const int next = dependent.nextDependent[static_cast<std::size_t>(link % kMaxDependencies)];
      const std::uint64_t word = dependent.word.load(std::memory_order_relaxed);
      if (--dependent.pending == 0 && word % 4 == kReleased) Submit(dependentIndex, word / 4);
      link = next;
    }
    slot.firstDependent = -1;
    slot.nextFree = m_freeHead;
    m_freeHead = index;
    wake = m_waiters > 0;
  }
  NotifyWoken();
  if (wake) m_doneSignal.notify_all();
}

void Scheduler::WaitUntilDone(Ref ref) {
  for (int spin = 0; spin < 2000; ++spin) {
    if (IsDone(ref)) return;
    std::this_thread::yield();
  }
  std::unique_lock lock(m_mutex);
  ++m_waiters;
  m_doneSignal.wait(lock, [&] { return IsDone(ref); });
  --m_waiters;
}

void Scheduler::Complete(Ref ref) {
  if (IsDone(ref)) return;
  if (At(ref.slot).word.load(std::memory_order_acquire) % 4 == kQueued) Flush();
  // Depth first over unfinished dependencies, with an explicit stack: chains can be long.
  m_completeStack.clear();
  m_completeStack.push_back(ref);
  while (!m_completeStack.empty()) {
    const Ref top = m_completeStack.back();
    if (IsDone(top)) {
      m_completeStack.pop_back();
      continue;
    }
    Slot& slot = At(top.slot);
    bool waitingOnDependency = false;
    for (int i = 0; i < slot.dependencyCount; ++i) {
      const Ref dependency = slot.dependencies[static_cast<std::size_t>(i)];
      if (!IsDone(dependency)) {
        m_completeStack.push_back(dependency);
        waitingOnDependency = true;
        break;
      }
    }
    if (waitingOnDependency) continue;
    if (slot.word.load(std::memory_order_acquire) % 4 == kQueued) {
      Flush();  // not reachable through the public API today (a flush releases all); kept safe
      continue;
    }
    std::uint64_t expected = top.generation * 4 + kReleased;
    if (slot.word.compare_exchange_strong(expected, top.generation * 4 + kRunning,
                                          std::memory_order_acq_rel)) {
      Run(top);
      WaitUntilDone(top);  // a helper may still be finishing the last parallel batches
    } else {
      // Running elsewhere: help with its remaining batches rather than wait idle.
      if (slot.parallel && JoinParallel(top)) {
        Participate(slot);
        LeaveParallel(top);
      }
      WaitUntilDone(top);
    }
    m_completeStack.pop_back();
  }
}

void Scheduler::CompleteAll() {
  Flush();
  std::vector<Ref> live;
  {
    std::lock_guard lock(m_mutex);
    for (std::int32_t index = 0; index < m_slotCount; ++index) {
      const std::uint64_t word = At(index).word.load(std::memory_order_acquire);
      if (word % 4 != kDone) live.push_back({index, word / 4});
    }
  }
  for (const Ref ref : live) Complete(ref);
}

void Scheduler::ConfigureWorkers(int count) {
  count = std::min(count, kMaxWorkers);
  std::lock_guard lock(m_mutex);
  m_workerCount = count;
  // Parked and sleeping loops re-read the count; active ones go back to sleep when idle.
  m_sleepers.clear();
  for (int i = 0; i < m_loopsStarted; ++i) {
    m_workers[static_cast<std::size_t>(i)].signalled = true;
    m_workers[static_cast<std::size_t>(i)].wake.notify_one();
  }
  if (count <= m_loopsStarted) return;
  const int first = m_loopsStarted;
  m_loopsStarted = count;
  m_parallelism = std::make_unique<tbb::global_control>(
      tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(count) + 1);
  // One slot is kept for the calling thread, so the arena's workers each take one loop.
  auto& arena = m_arenas.emplace_back(std::make_unique<tbb::task_arena>(count - first + 1, 1));
  auto& group = m_groups.emplace_back(std::make_unique<tbb::task_group>());
  arena->execute([&] {
    for (int index = first; index < count; ++index) {
      group->run([index] { Get().WorkerLoop(index); });
    }
  });
}

void Scheduler::SetWorkerCount(int count) {
  if (count < 0) count = DefaultWorkerCount();
  CompleteAll();
  if (count == m_workerCount) return;
  ConfigureWorkers(count);
}

}  // namespace

JobHandle Jobs::MakeHandle(std::int32_t slot, std::uint64_t generation) {
  return JobHandle(slot, generation);
}

bool Jobs::CheckParallelForArguments(int length, int batchSize) {
  if (length < 0) {
    Log::Error("Jobs: parallel-for length " + std::to_string(length) +
               " is negative; nothing scheduled");
    return false;
  }
  if (batchSize < 1) {
    Log::Error("Jobs: parallel-for batch size " + std::to_string(batchSize) +
               " is below 1; nothing scheduled");
    return false;
  }
  return true;
}

JobHandle Jobs::ScheduleErased(const detail::JobOps& ops, const void* job, int length,
                               int batchSize, JobHandle dependsOn, bool parallel) {
  if (parallel && !CheckParallelForArguments(length, batchSize)) return dependsOn;
  const Ref dependency{dependsOn.m_slot, dependsOn.m_generation};
  const Ref ref = Scheduler::Get().Schedule(&ops, job, length, batchSize, parallel, &dependency, 1);
  return MakeHandle(ref.slot, ref.generation);
}

JobHandle Jobs::Combine(std::span<const JobHandle> handles) {
  Scheduler& scheduler = Scheduler::Get();
  // The common case (two or three handles) needs no allocation.
  if (handles.size() <= static_cast<std::size_t>(kMaxDependencies)) {
    std::array<Ref, kMaxDependencies> pending{};
    int count = 0;
    for (const JobHandle& handle : handles) {
      const Ref ref{handle.m_slot, handle.m_generation};
      if (!scheduler.IsDone(ref)) pending[static_cast<std::size_t>(count++)] = ref;
    }
    if (count == 0) return {};
    const Ref only = count == 1 ? pending[0]
                                : scheduler.Schedule(nullptr, nullptr, 0, 1, false, pending.data(), count);
    return MakeHandle(only.slot, only.generation);
  }
  std::vector<Ref> pending;
  for (const JobHandle& handle : handles) {
    const Ref ref{handle.m_slot, handle.m_generation};
    if (!scheduler.IsDone(ref)) pending.push_back(ref);
  }
  // Folded into nodes of at most kMaxDependencies until one handle is left.
  while (pending.size() > 1) {
    std::vector<Ref> next;
    for (std::size_t first = 0; first < pending.size(); first += kMaxDependencies) {
      const int count = static_cast<int>(
          std::min<std::size_t>(kMaxDependencies, pending.size() - first));
      if (count == 1) {
        next.push_back(pending[first]);
        continue;
      }
      next.push_back(
          scheduler.Schedule(nullptr, nullptr, 0, 1, false, pending.data() + first, count));
    }
    pending = std::move(next);
  }
  if (pending.empty()) return {};
  return MakeHandle(pending[0].slot, pending[0].generation);
}

void Jobs::Complete(JobHandle handle) {
  Scheduler::Get().Complete({handle.m_slot, handle.m_generation});
}

bool Jobs::IsCompleted(JobHandle handle) {
  if (handle.m_slot < 0) return true;
  return Scheduler::Get().IsDone({handle.m_slot, handle.m_generation});
}

void Jobs::ScheduleBatchedJobs() { Scheduler::Get().Flush(); }
void Jobs::CompleteAll() { Scheduler::Get().CompleteAll(); }
void Jobs::SetWorkerCount(int count) { Scheduler::Get().SetWorkerCount(count); }
int Jobs::WorkerCount() { return Scheduler::Get().WorkerCount(); }

void JobHandle::Complete() const { Jobs::Complete(*this); }
bool JobHandle::IsCompleted() const { return Jobs::IsCompleted(*this); }

JobHandle JobHandle::CombineDependencies(JobHandle a, JobHandle b) {
  const JobHandle handles[] = {a, b};
  return Jobs::Combine(handles);
}

JobHandle JobHandle::CombineDependencies(JobHandle a, JobHandle b, JobHandle c) {
  const JobHandle handles[] = {a, b, c};
  return Jobs::Combine(handles);
}

JobHandle JobHandle::CombineDependencies(std::span<const JobHandle> handles) {
  return Jobs::Combine(handles);
}

}  // namespace engine
