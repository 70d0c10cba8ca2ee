/*
 * Turns input strength into favour tags on the animator through a small state machine. Start finds
 * the animator and generator that the other methods reach through handles, and each use checks the
 * handle again. UpdateSpeedRamp moves between states 0 and 1, while the two sprint calls enter and
 * leave state 2. Tag bits that are not known at Start are looked up on a later update.
 */
#include "locomotion/locomotion_speed_ramp.h"

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/vector.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"

void LocomotionSpeedRamp::Start() {
  engine::Transform* player = m_playerTransform.Get();
  if (player) {
    m_zuvAnimator.Reset(player->GetGameObject().GetComponentInChildren<Zuv::ZuvAnimator>());
    m_trajectoryGenerator.Reset(player->GetGameObject().GetComponentInChildren<Zuv::ZuvTrajectoryGenerator>());
  }
  if (!m_zuvAnimator || !m_trajectoryGenerator) {
    engine::Log::Error(
        "LocomotionSpeedRamp: Cannot find a ZuvAnimator and a ZuvTrajectoryGenerator below the player transform. "
        "Component disabled.");
    SetEnabled(false);
    return;
  }
  // The animator may start after the ramp; the tag bits are then looked up once it has data.
  if (const Zuv::ZuvAnimData* data = m_zuvAnimator->CurrentAnimData()) {
    m_runTagHandle = data->FavourTagFromName(m_runSpeedTagName);
    m_sprintTagHandle = data->FavourTagFromName(m_sprintSpeedTagName);
  }
  SetFavourMultiplier();
}

// A generator that has gone away reads as zero input, so a running character counts as weak and
// drops back to state 0.
float LocomotionSpeedRamp::InputStrengthSqr() const {
  const Zuv::ZuvTrajectoryGenerator* generator = m_trajectoryGenerator.Get();
  return generator ? engine::math::SqrMagnitude(generator->InputVector()) : 0.0f;
}

// The cast through uint32 keeps the bit pattern even when the top bit is set and the int is
// negative.
void LocomotionSpeedRamp::AddFavourTag(int bits) {
  if (Zuv::ZuvAnimator* animator = m_zuvAnimator.Get())
    animator->AddFavourTags(static_cast<Zuv::ETags>(static_cast<std::uint32_t>(bits)));
}

void LocomotionSpeedRamp::RemoveFavourTag(int bits) {
  if (Zuv::ZuvAnimator* animator = m_zuvAnimator.Get())
    animator->RemoveFavourTags(static_cast<Zuv::ETags>(static_cast<std::uint32_t>(bits)));
}

void LocomotionSpeedRamp::SetFavourMultiplier() {
  if (Zuv::ZuvAnimator* animator = m_zuvAnimator.Get()) animator->SetFavourMultiplier(m_favourMultiplier);
}

void LocomotionSpeedRamp::UpdateSpeedRamp() {
  // Two zero handles mean the lookup has not succeeded yet, so it is repeated on each call until
  // one of them is non-zero.
  if (m_runTagHandle == 0 && m_sprintTagHandle == 0) {
    if (const Zuv::ZuvAnimator* animator = m_zuvAnimator.Get(); animator && animator->CurrentAnimData()) {
      m_runTagHandle = animator->CurrentAnimData()->FavourTagFromName(m_runSpeedTagName);
      m_sprintTagHandle = animator->CurrentAnimData()->FavourTagFromName(m_sprintSpeedTagName);
    }
  }
  const float strength = InputStrengthSqr();
  if (m_currentSpeed == 1) {
    // Both tests are strict, so a squared strength of exactly 0.49 changes nothing. An input of
    // 0.6 gives 0.36 and is weak; 0.8 gives 0.64 and is strong.
    if (strength < k_strongInputSqr) {
      // Counting up from the idle value -1 would add a whole second to the delay. From 0, with
      // frames of 0.125 s and a limit of 0.3 s, the third weak frame reaches 0.375 and ends the
      // run.
      if (m_speedTimer < 0.0f) m_speedTimer = 0.0f;
      m_speedTimer += engine::Time::DeltaTime();
      if (m_speedTimer > m_speedDowngradeTime) {
        RemoveFavourTag(m_runTagHandle);
        SetFavourMultiplier();
        m_speedTimer = -1.0f;
        m_currentSpeed = 0;
      }
    }
  } else if (m_currentSpeed == 0) {
    if (strength > k_strongInputSqr) {
      m_currentSpeed = 1;
      AddFavourTag(m_runTagHandle);
      SetFavourMultiplier();
    }
  }
}

void LocomotionSpeedRamp::BeginSprint() {
  if (m_currentSpeed == 1) RemoveFavourTag(m_runTagHandle);
  m_currentSpeed = 2;
  AddFavourTag(m_sprintTagHandle);
}

void LocomotionSpeedRamp::ResetFromSprint() {
  // Without this test, a sprint key released outside a sprint would push state 0 into running.
  if (m_currentSpeed != 2) return;
  m_speedTimer = 0.0f;
  m_currentSpeed = 1;
  if (InputStrengthSqr() > k_strongInputSqr) AddFavourTag(m_runTagHandle);
  RemoveFavourTag(m_sprintTagHandle);
}
