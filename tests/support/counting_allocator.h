#pragma once
// Counting replacements of the global allocation functions, for the tests and benchmarks that check
// "no allocation per frame in steady state". Include this header in exactly one translation unit of
// the program (it defines the replaceable operators). Sanitizer builds keep their own allocator: there
// the replacements are left out and ZUV_COUNTS_ALLOCATIONS stays undefined, so a check can skip.
//
//   const long long before = zuv_alloc::Count();   // or ThreadCount(): the calling thread only
//   ...steady-state frame...
//   EXPECT_EQ(zuv_alloc::Count() - before, 0);

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define ZUV_COUNTS_ALLOCATIONS 1

// GCC cannot see that the replaced operator new is malloc-based and warns about free() on its result.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace zuv_alloc {
// Allocations since the program started (every thread).
inline std::atomic<long long> g_count{0};
// Allocations of the calling thread (worker threads finishing their own bookkeeping do not count).
inline thread_local long long t_count = 0;
inline long long Count() { return g_count.load(std::memory_order_relaxed); }
inline long long ThreadCount() { return t_count; }
inline void Counted() {
  g_count.fetch_add(1, std::memory_order_relaxed);
  ++t_count;
}
}  // namespace zuv_alloc

void* operator new(std::size_t size) {
  zuv_alloc::Counted();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  zuv_alloc::Counted();
  const std::size_t a = static_cast<std::size_t>(alignment);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#else
namespace zuv_alloc {
inline long long Count() { return 0; }
inline long long ThreadCount() { return 0; }
}  // namespace zuv_alloc
#endif
