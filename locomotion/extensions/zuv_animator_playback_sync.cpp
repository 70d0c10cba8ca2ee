/*
 * Copies the engine animator's speed into the motion-matching animator during the first update
 * phase, using two handles that initialisation resolves.
 */
#include "locomotion/extensions/zuv_animator_playback_sync.h"

#include <cmath>

#include "animator/zuv_animator.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"

void ZuvAnimatorPlaybackSync::Initialize() {
  engine::GameObject* object = GetGameObject();
  m_zuvAnimator.Reset(object ? object->GetComponent<Zuv::ZuvAnimator>() : nullptr);
  if (!m_zuvAnimator) {
    engine::Log::Error(
        "ZuvAnimatorPlaybackSync: Trying to initialize Zuv extension but cannot find ZuvAnimator component. Please "
        "make sure the ZuvAnimator is on the same gameobject as the ZuvAnimatorPlaybackSync extension.");
    SetEnabled(false);
    return;
  }
  // The engine animator is taken from the motion-matching animator and not searched for, so both
  // handles belong to the same pair.
  m_animator.Reset(m_zuvAnimator->EngineAnimator());
  if (!m_animator) {
    engine::Log::Error(
        "ZuvAnimatorPlaybackSync: Trying to initialize Zuv extension but cannot find Animator component.");
    SetEnabled(false);
  }
}

void ZuvAnimatorPlaybackSync::UpdatePhase1() {
  Zuv::ZuvAnimator* zuv = m_zuvAnimator.Get();
  const engine::Animator* animator = m_animator.Get();
  if (!zuv || !animator) return;
  const float speed = animator->GetSpeed();
  // The copy is one-way: with an engine speed of 1.5, a playback speed set to 1.0 elsewhere
  // returns to 1.5 here.
  if (std::fabs(zuv->PlaybackSpeed() - speed) > engine::math::kEpsilon) zuv->SetPlaybackSpeedNow(speed);
}
