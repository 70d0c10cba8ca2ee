#pragma once
// NativeArray<T>: a fixed-length, zero-filled buffer of plain data that job kernels read and write.
//
// Contracts:
// - Persistent: the buffer lives until Dispose() or destruction. Nothing waits for jobs on dispose;
//   the owner must complete every job that reads or writes the array first.
// - Zero-filled on creation, so T must be trivially copyable (all-zero bytes form a valid value).
// - Move-only. Jobs never hold a NativeArray; they hold a span from AsSpan()/AsReadOnly() or data(),
//   which stays valid until the owner disposes the array.
// - With ZUV_CHECKS defined, operator[] checks the index and stops the program with a message on a
//   bad one: a write past the end would corrupt memory another job may be reading.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace detail {
// Out of line so that the bounds check adds only a compare and a cold call to every access. Safe to
// call from worker threads (writes to stderr directly, not through the main-thread log).
[[noreturn]] inline void NativeArrayIndexFault(long long index, int length) {
  std::fprintf(stderr, "[Error] NativeArray: index %lld is out of range [0, %d)\n", index, length);
  std::fflush(stderr);
  std::abort();
}
}  // namespace detail

template <class T> class NativeArray {
  static_assert(std::is_trivially_copyable_v<T>, "NativeArray holds plain data only");

 public:
  // Cache-line alignment keeps two arrays written by different workers off one line.
  static constexpr std::size_t kAlignment = alignof(T) > 64 ? alignof(T) : 64;

  // Not created: IsCreated() is false, Length() is 0.
  NativeArray() = default;

  // A zero-filled array of `length` elements. A length of 0 gives a created, empty array; a negative
  // length logs an error and leaves the array not created.
  explicit NativeArray(int length) {
    if (length < 0) {
      Log::Error("NativeArray: negative length " + std::to_string(length) + "; the array is not created");
      return;
    }
    if (length > 0) {
      const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(length);
      void* memory = ::operator new (bytes, std::align_val_t{kAlignment});
      std::memset(memory, 0, bytes);
      m_data = static_cast<T*>(memory);
    }
    m_length = length;
    m_created = true;
  }

  NativeArray(const NativeArray&) = delete;
  NativeArray& operator=(const NativeArray&) = delete;

  NativeArray(NativeArray&& other) noexcept
      : m_data(std::exchange(other.m_data, nullptr)),
        m_length(std::exchange(other.m_length, 0)),
        m_created(std::exchange(other.m_created, false)) {}

  NativeArray& operator=(NativeArray&& other) noexcept {
    if (this != &other) {
      Dispose();
      m_data = std::exchange(other.m_data, nullptr);
      m_length = std::exchange(other.m_length, 0);
      m_created = std::exchange(other.m_created, false);
    }
    return *this;
  }

  ~NativeArray() { Dispose(); }

  // Frees the buffer; afterwards IsCreated() is false and Length() is 0. Idempotent.
  void Dispose() noexcept {
    if (m_data != nullptr) {
      ::operator delete (m_data, std::align_val_t{kAlignment});
    }
    m_data = nullptr;
    m_length = 0;
    m_created = false;
  }

  bool IsCreated() const noexcept { return m_created; }
  int Length() const noexcept { return m_length; }

  T& operator[](int index) noexcept {
    Check(index);
    return m_data[index];
  }
  const T& operator[](int index) const noexcept {
    Check(index);
    return m_data[index];
  }

  // Null when not created or empty.
  T* data() noexcept { return m_data; }
  const T* data() const noexcept { return m_data; }
  T* begin() noexcept { return m_data; }
  T* end() noexcept { return m_data + m_length; }
  const T* begin() const noexcept { return m_data; }
  const T* end() const noexcept { return m_data + m_length; }

  // Views for job records; valid until the array is disposed or moved from.
  std::span<T> AsSpan() noexcept { return {m_data, static_cast<std::size_t>(m_length)}; }
  std::span<const T> AsReadOnly() const noexcept { return {m_data, static_cast<std::size_t>(m_length)}; }

 private:
  void Check([[maybe_unused]] int index) const noexcept {
#if defined(ZUV_CHECKS) && ZUV_CHECKS
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_length)) [[unlikely]] {
      detail::NativeArrayIndexFault(index, m_length);
    }
#endif
  }

  T* m_data = nullptr;
  int m_length = 0;
  bool m_created = false;
};

}  // namespace engine
