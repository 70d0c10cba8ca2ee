#include "animator/states/zuv_animator_states.h"

namespace Zuv {

void ZuvAnimator::StateMatching::DoEnter() {
  m_animator.m_timeSinceMotionUpdate = m_animator.m_updateInterval + 0.0001f;
}

void ZuvAnimator::StateMatching::Update_Phase1() { m_animator.UpdateMatching_Phase1(); }

void ZuvAnimator::StateMatching::Update_Phase2() { m_animator.UpdateMatching_Phase2(); }

void ZuvAnimator::StateEvent::DoEnter() {
  m_animator.LatErrorWarpAngle = 0.0f;
  m_animator.LongErrorWarpScale = 1.0f;
  m_animator.m_timeSinceMotionUpdate = m_animator.m_updateInterval;
}

void ZuvAnimator::StateEvent::DoExit() {
  // A data swap queued while the event played runs when it ends.
  if (m_animator.m_queueAnimDataSwapId >= 0) {
    const int id = m_animator.m_queueAnimDataSwapId;
    const int startPose = m_animator.m_queueAnimDataStartPoseId;
    m_animator.m_queueAnimDataSwapId = -1;
    m_animator.SwapAnimData(id, startPose);
  }
}

void ZuvAnimator::StateEvent::Update_Phase2() {
  // Event playback itself comes with the event feature; the speed still follows its target.
  m_animator.UpdatePlaybackSpeed();
}

void ZuvAnimator::StateIdle::DoEnter() {
  m_animator.LatErrorWarpAngle = 0.0f;
  m_animator.LongErrorWarpScale = 1.0f;
  m_animator.m_timeSinceMotionUpdate = m_animator.m_updateInterval;
}

void ZuvAnimator::StateIdle::DoExit() {
  m_animator.m_timeSinceMotionChosen = m_animator.m_updateInterval + 0.00001f;
}

void ZuvAnimator::StateIdle::Update_Phase2() { m_animator.UpdateIdle(); }

void ZuvAnimator::StateLoopBlend::DoEnter() {
  m_animator.LatErrorWarpAngle = 0.0f;
  m_animator.m_timeSinceMotionUpdate = m_animator.m_updateInterval;
}

void ZuvAnimator::StateLoopBlend::Update_Phase2() { m_animator.UpdateLoopBlend(); }

}  // namespace Zuv
