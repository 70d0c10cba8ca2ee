#include "engine/jobs/jobs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/jobs/task_dispatch.h"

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

// Dependent lists: -1 is an empty list, kClosed a list whose job has finished (no more links).
constexpr int kNoLink = -1;
constexpr int kClosed = -2;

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
  int batchCount = 1;
  int dependencyCount = 0;
  std::array<Ref, kMaxDependencies> dependencies{};
  // Dependencies not yet finished, plus one until the hand-off; whoever takes it to zero makes the
  // job ready.
  std::atomic<int> pending{0};
  // Jobs waiting for this one: a lock-free list of links (slot * kMaxDependencies + link index), the
  // next link stored in the dependent's `nextDependent`. Closed when this job finishes.
  std::atomic<int> firstDependent{kNoLink};
  std::array<int, kMaxDependencies> nextDependent{};
  std::atomic<int> nextFree{-1};
  // The oneTBB task that runs this job belongs to this group, so that Complete() can wait for this
  // job alone while taking part in the arena's work. Created with the slot, never destroyed.
  detail::TaskGroup* group = nullptr;
  alignas(std::max_align_t) unsigned char storage[kInlineBytes];
};

int DefaultWorkerCount() {
  const int hardware = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(0, hardware - 1);
}

class Scheduler {
 public:
  static Scheduler& Get() {
    // Never destroyed: arrays disposed by static destructors elsewhere may still complete handles.
    static Scheduler* scheduler = new Scheduler();
    return *scheduler;
  }

  Ref Schedule(const detail::JobOps* ops, const void* record, int length, int batchSize, bool parallel,
               const Ref* dependencies, int dependencyCount);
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
    return m_chunks[static_cast<std::size_t>(index / kSlotsPerChunk)].load(
        std::memory_order_acquire)[index % kSlotsPerChunk];
  }

  std::int32_t AllocateSlot();
  void ReleasePending(std::int32_t index, std::uint64_t generation);
  void Submit(std::int32_t index, std::uint64_t generation);
  static void RunTask(std::int32_t index, std::uint64_t generation);
  static void RunSlotBatches(void* slot, int firstBatch, int endBatch);
  bool Claim(Ref ref);
  void Execute(Ref ref);
  void Finish(std::int32_t index, std::uint64_t generation);
  void WaitRunning(Ref ref);
  void DrainTasks();
  void ConfigureWorkers(int count);

  // Slots freed by any thread (a lock-free stack), taken over whole by the main thread.
  std::atomic<int> m_freedHead{-1};
  // Main thread only.
  int m_freeHead = -1;
  int m_slotCount = 0;  // slots ever created
  std::array<std::atomic<Slot*>, kMaxChunks> m_chunks{};
  std::vector<std::int32_t> m_queued;
  std::vector<Ref> m_completeStack;

  // Workers of the process's one arena. Read off the main thread only while jobs run, and changed
  // only after every task has ended.
  int m_workerCount = 0;
};

std::int32_t Scheduler::AllocateSlot() {
  if (m_freeHead < 0) m_freeHead = m_freedHead.exchange(-1, std::memory_order_acquire);
  if (m_freeHead < 0 && m_slotCount == kSlotsPerChunk * kMaxChunks) {
    Log::Error("Jobs: more than " + std::to_string(kSlotsPerChunk * kMaxChunks) +
               " jobs in flight; completing every scheduled job first");
    CompleteAll();
    m_freeHead = m_freedHead.exchange(-1, std::memory_order_acquire);
  }
  if (m_freeHead >= 0) {
    const std::int32_t index = m_freeHead;
    m_freeHead = At(index).nextFree.load(std::memory_order_relaxed);
    return index;
  }
  const int chunk = m_slotCount / kSlotsPerChunk;
  if (m_slotCount % kSlotsPerChunk == 0) {
    Slot* slots = new Slot[kSlotsPerChunk];
    for (int i = 0; i < kSlotsPerChunk; ++i) slots[i].group = detail::NewTaskGroup();
    m_chunks[static_cast<std::size_t>(chunk)].store(slots, std::memory_order_release);
  }
  return m_slotCount++;
}

Ref Scheduler::Schedule(const detail::JobOps* ops, const void* record, int length, int batchSize, bool parallel,
                        const Ref* dependencies, int dependencyCount) {
  const std::int32_t index = AllocateSlot();
  Slot& slot = At(index);
  const std::uint64_t generation = slot.word.load(std::memory_order_relaxed) / 4 + 1;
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
      slot.job = ::operator new (ops->size, std::align_val_t{ops->align});
      slot.onHeap = true;
    }
    ops->copyTo(slot.job, record);
  }
  slot.batchCount = parallel ? static_cast<int>((static_cast<std::int64_t>(length) + batchSize - 1) / batchSize) : 1;
  slot.firstDependent.store(kNoLink, std::memory_order_relaxed);
  slot.dependencyCount = 0;
  // The extra one is dropped at the hand-off, so that nothing makes the job ready before it.
  slot.pending.store(dependencyCount + 1, std::memory_order_relaxed);
  slot.word.store(generation * 4 + kQueued, std::memory_order_release);
  int unlinked = 0;
  for (int i = 0; i < dependencyCount; ++i) {
    const Ref dependency = dependencies[i];
    if (IsDone(dependency)) {
      ++unlinked;
      continue;
    }
    // A dependency's slot is reused only by this thread, so until it closes its list it is still
    // the job named by `dependency`.
    const int link = slot.dependencyCount;
    Slot& before = At(dependency.slot);
    int head = before.firstDependent.load(std::memory_order_acquire);
    bool linked = false;
    while (head != kClosed) {
      slot.nextDependent[static_cast<std::size_t>(link)] = head;
      if (before.firstDependent.compare_exchange_weak(head, index * kMaxDependencies + link, std::memory_order_acq_rel,
                                                      std::memory_order_acquire)) {
        linked = true;
        break;
      }
    }
    if (!linked) {
      ++unlinked;
      continue;
    }
    slot.dependencies[static_cast<std::size_t>(link)] = dependency;
    ++slot.dependencyCount;
  }
  if (unlinked > 0) slot.pending.fetch_sub(unlinked, std::memory_order_acq_rel);
  m_queued.push_back(index);
  return {index, generation};
}

// Drops one from the job's pending count; the thread that takes it to zero makes the job ready.
void Scheduler::ReleasePending(std::int32_t index, std::uint64_t generation) {
  Slot& slot = At(index);
  if (slot.pending.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (slot.ops == nullptr) {
    // A combination node has no work: it finishes as soon as what it combines has.
    std::uint64_t expected = generation * 4 + kReleased;
    if (slot.word.compare_exchange_strong(expected, generation * 4 + kRunning, std::memory_order_acq_rel)) {
      Finish(index, generation);
    }
    return;
  }
  Submit(index, generation);
}

// Hands a ready job to oneTBB. Without workers the main thread runs it inside Complete().
void Scheduler::Submit(std::int32_t index, std::uint64_t generation) {
  if (m_workerCount == 0) return;
  detail::SubmitTask(*At(index).group, &Scheduler::RunTask, index, generation);
}

// A job's task. Complete() on the main thread may have claimed the job first; then it does nothing.
void Scheduler::RunTask(std::int32_t index, std::uint64_t generation) {
  Scheduler& scheduler = Get();
  const Ref ref{index, generation};
  if (scheduler.Claim(ref)) scheduler.Execute(ref);
}

void Scheduler::RunSlotBatches(void* context, int firstBatch, int endBatch) {
  const Slot& slot = *static_cast<const Slot*>(context);
  slot.ops->run(slot.job, firstBatch, endBatch, slot.length, slot.batchSize);
}

bool Scheduler::Claim(Ref ref) {
  std::uint64_t expected = ref.generation * 4 + kReleased;
  return At(ref.slot).word.compare_exchange_strong(expected, ref.generation * 4 + kRunning, std::memory_order_acq_rel);
}

// Runs a claimed job on this thread. A parallel-for job's batches are spread over the arena, which
// keeps every batch's exact bounds; the other threads steal batches from here.
void Scheduler::Execute(Ref ref) {
  Slot& slot = At(ref.slot);
  if (slot.ops != nullptr) {
    if (slot.parallel && slot.batchCount > 1 && m_workerCount > 0) {
      detail::RunBatches(*slot.group, slot.batchCount, &Scheduler::RunSlotBatches, &slot);
    } else {
      slot.ops->run(slot.job, 0, slot.batchCount, slot.length, slot.batchSize);
    }
  }
  Finish(ref.slot, ref.generation);
}

void Scheduler::Finish(std::int32_t index, std::uint64_t generation) {
  Slot& slot = At(index);
  if (slot.ops != nullptr) {
    slot.ops->destroy(slot.job);
    if (slot.onHeap) ::operator delete (slot.job, std::align_val_t{slot.ops->align});
  }
  // Dependents are released before the job reads as done: whoever sees every dependency of a job
  // done also sees that job ready (its pending count at zero, its task handed over).
  int link = slot.firstDependent.exchange(kClosed, std::memory_order_acq_rel);
  while (link >= 0) {
    const std::int32_t dependentIndex = link / kMaxDependencies;
    Slot& dependent = At(dependentIndex);
    // Read before the release: once its count drops, the dependent may run and its slot be reused.
    const int next = dependent.nextDependent[static_cast<std::size_t>(link % kMaxDependencies)];
    const std::uint64_t dependentGeneration = dependent.word.load(std::memory_order_acquire) / 4;
    ReleasePending(dependentIndex, dependentGeneration);
    link = next;
  }
  slot.word.store(generation * 4 + kDone, std::memory_order_release);
  // Last touch of the slot: the main thread may reuse it from here on.
  int head = m_freedHead.load(std::memory_order_relaxed);
  do {
    slot.nextFree.store(head, std::memory_order_relaxed);
  } while (!m_freedHead.compare_exchange_weak(head, index, std::memory_order_release, std::memory_order_relaxed));
}

void Scheduler::Flush() {
  if (m_queued.empty()) return;
  for (const std::int32_t index : m_queued) {
    Slot& slot = At(index);
    const std::uint64_t generation = slot.word.load(std::memory_order_relaxed) / 4;
    slot.word.store(generation * 4 + kReleased, std::memory_order_release);
    ReleasePending(index, generation);
  }
  m_queued.clear();
}

// Waits for a job another thread is running, taking part in the arena's work meanwhile (the batches
// of that very job first of all, when it is a parallel-for).
void Scheduler::WaitRunning(Ref ref) {
  if (m_workerCount > 0) {
    detail::TaskGroup* const group = At(ref.slot).group;
    detail::WaitForTasks({&group, 1});
  }
  // The group's task ends after the job's Finish; this only spins if that is not yet visible.
  while (!IsDone(ref)) std::this_thread::yield();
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
    // Every dependency is done, so the job is ready: run it here unless a worker has started it.
    if (Claim(top)) {
      Execute(top);
    } else {
      WaitRunning(top);
    }
    m_completeStack.pop_back();
  }
}

// Waits until every task ever handed to the arena has ended, including those that found their job
// already run by Complete(), so that the arena can be replaced.
void Scheduler::DrainTasks() {
  if (m_workerCount == 0) return;
  std::vector<detail::TaskGroup*> groups;
  groups.reserve(static_cast<std::size_t>(m_slotCount));
  for (std::int32_t index = 0; index < m_slotCount; ++index) groups.push_back(At(index).group);
  detail::WaitForTasks(groups);
}

void Scheduler::CompleteAll() {
  Flush();
  for (std::int32_t index = 0; index < m_slotCount; ++index) {
    const std::uint64_t word = At(index).word.load(std::memory_order_acquire);
    if (word % 4 != kDone) Complete({index, word / 4});
  }
}

void Scheduler::ConfigureWorkers(int count) {
  count = std::min(count, kMaxWorkers);
  m_workerCount = count;
  detail::ConfigureArena(count);
}

void Scheduler::SetWorkerCount(int count) {
  if (count < 0) count = DefaultWorkerCount();
  CompleteAll();
  if (count == m_workerCount) return;
  DrainTasks();
  ConfigureWorkers(count);
}

}  // namespace

JobHandle Jobs::MakeHandle(std::int32_t slot, std::uint64_t generation) { return JobHandle(slot, generation); }

bool Jobs::CheckParallelForArguments(int length, int batchSize) {
  if (length < 0) {
    Log::Error("Jobs: parallel-for length " + std::to_string(length) + " is negative; nothing scheduled");
    return false;
  }
  if (batchSize < 1) {
    Log::Error("Jobs: parallel-for batch size " + std::to_string(batchSize) + " is below 1; nothing scheduled");
    return false;
  }
  return true;
}

JobHandle Jobs::ScheduleErased(const detail::JobOps& ops, const void* job, int length, int batchSize,
                               JobHandle dependsOn, bool parallel) {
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
    const Ref only = count == 1 ? pending[0] : scheduler.Schedule(nullptr, nullptr, 0, 1, false, pending.data(), count);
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
      const int count = static_cast<int>(std::min<std::size_t>(kMaxDependencies, pending.size() - first));
      if (count == 1) {
        next.push_back(pending[first]);
        continue;
      }
      next.push_back(scheduler.Schedule(nullptr, nullptr, 0, 1, false, pending.data() + first, count));
    }
    pending = std::move(next);
  }
  if (pending.empty()) return {};
  return MakeHandle(pending[0].slot, pending[0].generation);
}

void Jobs::Complete(JobHandle handle) { Scheduler::Get().Complete({handle.m_slot, handle.m_generation}); }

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

JobHandle JobHandle::CombineDependencies(std::span<const JobHandle> handles) { return Jobs::Combine(handles); }

}  // namespace engine
