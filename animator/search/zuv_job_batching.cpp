/*
 * Counts animators' phase-1 runs within a frame and flushes the scheduled jobs after each full
 * batch and after the last counted animator.
 */
#include "animator/search/zuv_job_batching.h"

#include <utility>

#include "engine/jobs/jobs.h"

namespace Zuv {

int ZuvJobBatching::s_zuvAnimatorCount = 0;
int ZuvJobBatching::s_curZuvAnimatorId = 0;
int ZuvJobBatching::s_zuvAnimatorStack = 0;
int64_t ZuvJobBatching::s_batchFrame = -1;

namespace {
std::function<void()>& FlushObserver() {
  static std::function<void()> observer;
  return observer;
}
}  // namespace

void ZuvJobBatching::SetJobFlushObserver(std::function<void()> observer) { FlushObserver() = std::move(observer); }

void ZuvJobBatching::FlushScheduledJobs() {
  engine::Jobs::ScheduleBatchedJobs();
  if (FlushObserver()) FlushObserver()();
}

void ZuvJobBatching::OnPhase1(int64_t frame) {
  if (frame != s_batchFrame) {
    s_batchFrame = frame;
    s_curZuvAnimatorId = 0;
    s_zuvAnimatorStack = 0;
  }
  ++s_curZuvAnimatorId;
  ++s_zuvAnimatorStack;
  // With 10 counted animators, run 8 flushes here and run 10 flushes in the branch below.
  if (s_zuvAnimatorStack == k_scheduleBatchSize) {
    s_zuvAnimatorStack = 0;
    FlushScheduledJobs();
    // With 16, run 16 is both a full batch and the last, so it flushes once and only the id still
    // needs resetting.
    if (s_zuvAnimatorCount == s_curZuvAnimatorId) s_curZuvAnimatorId = 0;
  } else if (s_zuvAnimatorCount == s_curZuvAnimatorId) {
    s_curZuvAnimatorId = 0;
    s_zuvAnimatorStack = 0;
    FlushScheduledJobs();
  }
}

}  // namespace Zuv
