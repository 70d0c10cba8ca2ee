#pragma once
// JobHandle: a small value naming one scheduled job (or a combination of jobs). Copy it freely; it
// never owns anything. A default handle names no job and reads as completed.

#include <cstdint>
#include <initializer_list>
#include <span>

namespace engine {

class JobHandle {
 public:
  constexpr JobHandle() = default;

  // Blocks until the job and everything it depends on has finished. A job still queued (scheduled,
  // not yet handed to the workers) is handed over first, and the calling thread runs whatever is
  // ready rather than waiting idle. Completing a default or finished handle does nothing.
  // Main thread only.
  void Complete() const;

  // True once the job has finished (always true for a default handle). Never blocks.
  bool IsCompleted() const;

  // A handle that completes when all of the given handles have completed. Default and finished
  // handles are ignored; when at most one handle is still pending, that handle itself is returned.
  static JobHandle CombineDependencies(JobHandle a, JobHandle b);
  static JobHandle CombineDependencies(JobHandle a, JobHandle b, JobHandle c);
  static JobHandle CombineDependencies(std::span<const JobHandle> handles);

  bool operator==(const JobHandle&) const = default;

 private:
  friend class Jobs;
  constexpr JobHandle(std::int32_t slot, std::uint64_t generation) : m_slot(slot), m_generation(generation) {}

  std::int32_t m_slot = -1;        // index into the scheduler's slot pool; -1 = no job
  std::uint64_t m_generation = 0;  // which use of that slot this handle names
};

}  // namespace engine
