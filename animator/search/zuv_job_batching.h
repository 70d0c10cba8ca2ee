#pragma once
// ZuvJobBatching: the class-wide counters that batch the hand-over of scheduled search jobs to the
// worker threads across all animators, so that the cost jobs of up to k_scheduleBatchSize characters
// start together instead of one flush per character. They are the only process-wide state of the
// animator, and they are touched on the main thread only (phase 1 and the lifecycle handlers);
// nothing here is synchronised. The trajectory generators' own shared batch counter joins them here
// when the generators arrive.
//
//   s_zuvAnimatorCount  animators that run phase 1 this frame: initialised, connected, enabled and
//                       not paused. Raised and lowered only through SetCounted (start-up, building a
//                       caller's chain, UnPause / Pause, enable / disable, destruction), so that it
//                       always equals the number of animators whose phase 1 reaches the flush rule.
//   s_curZuvAnimatorId  phase-1 runs so far in this frame; raised by OnPhase1, back to 0 after the
//                       frame's last counted animator (or when a new frame starts).
//   s_zuvAnimatorStack  phase-1 runs since the last flush; raised by OnPhase1, back to 0 at each
//                       flush (or when a new frame starts).
//   s_batchFrame        the frame the two per-frame counters belong to. They start afresh each frame,
//                       so an animator that stopped mid-frame cannot leave them off by one for good.
//
// Flush rule (OnPhase1, after an animator's state phase 1): after every k_scheduleBatchSize-th run,
// and after the run that equals s_zuvAnimatorCount (the last counted animator of the frame).

#include <cstdint>
#include <functional>

namespace Zuv {

class ZuvJobBatching {
 public:
  static constexpr int k_scheduleBatchSize = 8;  // animators whose jobs are handed over together

  // Counts one animator in (+1) or out (-1) of s_zuvAnimatorCount.
  static void Count(bool counted) { s_zuvAnimatorCount += counted ? 1 : -1; }
  // The batching step of one animator's phase 1: advances the per-frame counters and hands the
  // scheduled jobs to the workers when the flush rule says so.
  static void OnPhase1(int64_t frame);
  // Hands every scheduled job to the workers, then tells the observer.
  static void FlushScheduledJobs();
  // Called after each hand-over (tests, profiling); null removes it.
  static void SetJobFlushObserver(std::function<void()> observer);

  static int ZuvAnimatorCount() { return s_zuvAnimatorCount; }
  static int CurZuvAnimatorId() { return s_curZuvAnimatorId; }
  static int ZuvAnimatorStack() { return s_zuvAnimatorStack; }

 private:
  static int s_zuvAnimatorCount;
  static int s_curZuvAnimatorId;
  static int s_zuvAnimatorStack;
  static int64_t s_batchFrame;
};

}  // namespace Zuv
