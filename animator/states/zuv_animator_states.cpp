/*
 * Supplies what the animator's four states do when entered, left and updated, almost wholly by
 * writing the animator's fields or calling its methods. Entry hooks reset warp values and preset
 * the motion timer; the per-phase hooks forward to the animator's update methods, which
 * ZuvUpdate_Phase1 and ZuvUpdate_Phase2 reach through m_fsm. Only matching has phase 1 work of its
 * own here.
 */
#include "animator/states/zuv_animator_states.h"

namespace Zuv {

void ZuvAnimator::StateMatching::DoEnter() {
  // Slightly past the interval instead of 0, so a new search need not wait: an interval of 0.1
  // starts the timer at 0.1001.
  m_animator.m_timeSinceMotionUpdate = m_animator.m_updateInterval + 0.0001f;
}

void ZuvAnimator::StateMatching::Update_Phase1() { m_animator.UpdateMatching_Phase1(); }

void ZuvAnimator::StateMatching::Update_Phase2() { m_animator.UpdateMatching_Phase2(); }

void ZuvAnimator::StateEvent::DoEnter() {
  m_animator.LatErrorWarpAngle = 0.0f;
  m_animator.LongErrorWarpScale = 1.0f;
  if (m_animator.PostEventTrajectoryMode == EPostEventTrajectoryMode::Pause)
    if (IZuvTrajectory* generator = m_animator.p_trajectoryGenerator.Get()) generator->Pause();
  m_animator.m_timeSinceMotionUpdate = m_animator.m_updateInterval;
}

void ZuvAnimator::StateEvent::DoExit() {
  m_animator.m_eventType = EZuvEventType::Standard;
  m_animator.WarpType = m_animator.RotWarpType = m_animator.TimeWarpType = EEventWarpType::None;
  // A data swap queued while the event played runs when it ends.
  if (m_animator.m_queueAnimDataSwapId >= 0) {
    const int id = m_animator.m_queueAnimDataSwapId;
    const int startPose = m_animator.m_queueAnimDataStartPoseId;
    // Cleared before the swap, so SwapAnimData runs with nothing queued and the request is not
    // repeated at the next exit.
    m_animator.m_queueAnimDataSwapId = -1;
    m_animator.SwapAnimData(id, startPose);
  }
}

void ZuvAnimator::StateEvent::Update_Phase2() {
  m_animator.UpdateEvent();
  m_animator.UpdatePlaybackSpeed();
}

void ZuvAnimator::StateIdle::DoEnter() {
  m_animator.LatErrorWarpAngle = 0.0f;
  m_animator.LongErrorWarpScale = 1.0f;
  m_animator.m_timeSinceMotionUpdate = m_animator.m_updateInterval;
}

// This presets the chosen-pose timer, not the update timer that the entry hooks set.
void ZuvAnimator::StateIdle::DoExit() { m_animator.m_timeSinceMotionChosen = m_animator.m_updateInterval + 0.00001f; }

void ZuvAnimator::StateIdle::Update_Phase2() { m_animator.UpdateIdle(); }

// Unlike event and idle, this entry leaves LongErrorWarpScale as it was.
void ZuvAnimator::StateLoopBlend::DoEnter() {
  m_animator.LatErrorWarpAngle = 0.0f;
  m_animator.m_timeSinceMotionUpdate = m_animator.m_updateInterval;
}

void ZuvAnimator::StateLoopBlend::Update_Phase2() { m_animator.UpdateLoopBlend(); }

}  // namespace Zuv
