/*
 * Hands the animator its phase 2 on each prepared frame, skipping it when the animator is gone or
 * paused.
 */
#include "animator/playback/motion_matching_playable.h"

#include "animator/zuv_animator.h"

namespace Zuv {

void MotionMatchingPlayable::PrepareFrame(engine::PlayableHandle, const engine::FrameData&) {
  ZuvAnimator* animator = m_zuvAnimator.Get();
  if (animator && !animator->IsPaused()) animator->ZuvUpdate_Phase2();
}

}  // namespace Zuv
