#pragma once
// Routines: C++20 coroutines driven by the world's frame loop.
//
//   engine::Routine FadeOut(float seconds) {
//     while (...) { ...; co_await engine::NextFrame{}; }
//     co_await engine::WaitForSeconds{0.5f};
//   }
//   StartRoutine(FadeOut(1.0f));                        // from a component
//   StartRoutine([this]() -> engine::Routine { ... });  // a lambda: kept alive while it runs
//
// Starting a routine runs it at once up to its first wait. NextFrame resumes it in the next frame's
// routine stage (after Update); WaitForSeconds waits for that many seconds of scaled game time
// (frozen at time scale 0) and resumes in the first routine stage at or after the due time, never
// in the frame it was started; WaitForSecondsRealtime uses unscaled time; WaitUntil{condition}
// checks the condition in each later routine stage and resumes when it holds. A routine ends when its
// body returns, when it is stopped (StopRoutine / StopAllRoutines), or when its owner component is
// destroyed or the owner's game object is deactivated; its frame, with every local, is then freed.
// A routine that throws is ended with an error line.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

enum class ERoutineWait { None, NextFrame, Seconds, SecondsRealtime, Until };

// Handle of a running routine, 0 is never valid. Ids are unique per process.
using RoutineId = uint64_t;

class Routine {
 public:
  struct promise_type {
    ERoutineWait wait = ERoutineWait::None;
    float waitSeconds = 0.0f;     // for the Seconds waits, >= 0
    std::function<bool()> until;  // for WaitUntil; empty means "next frame"

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool IsValid() const { return static_cast<bool>(m_handle); }
  // Gives up ownership of the coroutine frame (the world takes it when the routine is started).
  Handle Release() { return std::exchange(m_handle, nullptr); }

 private:
  explicit Routine(Handle handle) : m_handle(handle) {}
  void Reset() {
    if (m_handle) m_handle.destroy();
    m_handle = nullptr;
  }

  Handle m_handle;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept {
    handle.promise().wait = ERoutineWait::NextFrame;
    handle.promise().waitSeconds = 0.0f;
  }
  void await_resume() const noexcept {}
};

// Seconds of scaled game time; negative or non-finite values wait like 0 (until the next frame).
struct WaitForSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept {
    handle.promise().wait = ERoutineWait::Seconds;
    handle.promise().waitSeconds = seconds > 0.0f && seconds < 1e30f ? seconds : 0.0f;
  }
  void await_resume() const noexcept {}
};

// Seconds of unscaled time (keeps running at time scale 0).
struct WaitForSecondsRealtime {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept {
    handle.promise().wait = ERoutineWait::SecondsRealtime;
    handle.promise().waitSeconds = seconds > 0.0f && seconds < 1e30f ? seconds : 0.0f;
  }
  void await_resume() const noexcept {}
};

// Resumes in the first routine stage (from the next frame on) where condition() is true. A
// condition that throws ends the routine with an error line.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const {
    handle.promise().wait = ERoutineWait::Until;
    handle.promise().until = condition;
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
