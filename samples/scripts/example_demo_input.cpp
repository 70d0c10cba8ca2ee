/*
 * Drives a demo character from keyboard and mouse through a small state machine: general
 * locomotion, sliding and jumping. Update measures the velocity, then runs the handler of the
 * current state. Only the general state reads input; it retunes the animator, trajectory generator
 * and speed ramp together and starts slides and jumps. Those two change the controller, vault
 * detector or gravity on entry, wait for the animator's event to complete, and put the changes
 * back on the way to the general state.
 */
#include "samples/scripts/example_demo_input.h"

#include <algorithm>
#include <string>
#include <vector>

#include "animator/events/zuv_event_definition.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "locomotion/locomotion_speed_ramp.h"
#include "locomotion/motion/generic_controller_wrapper.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "locomotion/vault/vault_detector.h"

namespace ZuvGameplay {

namespace {

constexpr int kRightMouse = 1;

}  // namespace

// Takes the ray's hit only when its distance lies strictly between 1.5 and 5: a hit at 3 moves the
// contact to the ground found, while one at 1 or no hit keeps the animation's own contact.
glm::vec3 JumpContactFromRay(const glm::vec3& a_contact, bool a_hit, float a_hitDistance, const glm::vec3& a_hitPoint) {
  return a_hit && a_hitDistance > 1.5f && a_hitDistance < 5.0f ? a_hitPoint : a_contact;
}

void ExampleDemoInput::Start() {
  engine::GameObject* object = GetGameObject();
  if (!object) return;
  m_zuvAnimator.Reset(object->GetComponentInChildren<Zuv::ZuvAnimator>());
  m_trajectoryGenerator.Reset(object->GetComponentInChildren<Zuv::ZuvTrajectoryGenerator>());
  m_controller.Reset(object->GetComponent<GenericControllerWrapper>());
  m_rootMotionAplicator.Reset(object->GetComponent<Zuv::ZuvRootMotionApplicator>());
  // A ramp or vault detector assigned beforehand is kept; the object is searched only when the
  // handle is empty.
  if (!m_locomotionSpeedRamp) m_locomotionSpeedRamp.Reset(object->GetComponent<LocomotionSpeedRamp>());
  if (!m_vaultDetector) m_vaultDetector.Reset(object->GetComponent<VaultDetector>());
  if (GenericControllerWrapper* controller = m_controller.Get()) {
    // The standing height and centre are remembered here because a slide shrinks the controller
    // and has to restore them.
    m_defaultControllerHeight = controller->Height();
    m_defaultControllerCenter = controller->Center().y;
    controller->Initialize();
  }
  if (Zuv::ZuvTrajectoryGenerator* generator = m_trajectoryGenerator.Get())
    generator->SetInputProfile(m_generalLocomotion);
  // Without this the first velocity would be measured from the field's initial value instead of
  // the starting place.
  m_lastPosition = GetTransform()->GetPosition();
}

void ExampleDemoInput::Update() {
  if (LocomotionSpeedRamp* ramp = m_locomotionSpeedRamp.Get()) ramp->UpdateSpeedRamp();
  const glm::vec3 position = GetTransform()->GetPosition();
  const float dt = engine::Time::DeltaTime();
  // At time scale 0 (paused) nothing moved: the velocity stays as it was rather than 0 / 0.
  if (dt > 0.0f) {
    // Displacement since the end of the last Update: 0.1 m in 0.02 s is 5 m/s. The vertical part
    // is then dropped, so this is ground speed.
    m_curVelocity = (position - m_lastPosition) / dt;
    m_curVelocity.y = 0.0f;
  }
  // One handler runs per frame, so a slide or jump begun in the general state is first tested for
  // completion on the next frame.
  switch (m_curState) {
    case EState::General:
      UpdateGeneral();
      break;
    case EState::Sliding:
      UpdateSliding();
      break;
    case EState::Jumping:
      UpdateJumping();
      break;
  }
  // Read again after the handlers, so a shift they cause themselves does not count towards the
  // next frame's velocity.
  m_lastPosition = GetTransform()->GetPosition();
}

void ExampleDemoInput::UpdateGeneral() {
  Zuv::ZuvAnimator* animator = m_zuvAnimator.Get();
  Zuv::ZuvTrajectoryGenerator* generator = m_trajectoryGenerator.Get();
  LocomotionSpeedRamp* ramp = m_locomotionSpeedRamp.Get();
  // K toggles the dance. The early returns make it exclusive: no other input is handled on the
  // frame of the toggle or while the dance lasts.
  if (engine::Input::GetKeyDown(engine::KeyCode::K)) {
    if (!bIsDancing) {
      if (animator && m_danceDefinition) animator->BeginEvent(m_danceDefinition, Zuv::ETags::DoNotUse);
      bIsDancing = true;
    } else {
      if (animator) animator->EndLoopEvent();
      bIsDancing = false;
    }
    return;
  }
  if (bIsDancing) return;

  // Sprint settings are applied once on the press and stay until the release puts back the general
  // ones, so the two branches have to cover the same generator settings.
  if (engine::Input::GetKeyDown(engine::KeyCode::LeftShift)) {
    if (ramp) ramp->BeginSprint();
    if (generator) {
      generator->SetMaxSpeed(6.7f);
      generator->SetPositionBias(6.0f);
      generator->SetDirectionBias(6.0f);
      generator->SetInputProfile(m_sprintLocomotion);
    }
    if (animator) animator->SetCalibrationData(std::string("Sprint"));
  } else if (engine::Input::GetKeyUp(engine::KeyCode::LeftShift)) {
    if (ramp) ramp->ResetFromSprint();
    if (generator) {
      generator->SetMaxSpeed(4.3f);
      generator->SetPositionBias(10.0f);
      generator->SetDirectionBias(10.0f);
      generator->SetInputProfile(m_generalLocomotion);
    }
    if (animator) animator->SetCalibrationData(std::string("General"));
  }

  // Strafing changes the animator's tag, calibration, favouring, warping and past trajectory as a
  // set. The release branch reverses each of them, so a setting added to one branch needs its
  // counterpart in the other.
  if (engine::Input::GetMouseButtonDown(kRightMouse)) {
    if (animator) {
      animator->AddRequiredTag(std::string("Strafe"));
      animator->SetCalibrationData(std::string("Strafe"));
      animator->SetFavourCurrentPose(true, 0.95f);
      animator->m_angularErrorWarpRate = 360.0f;
      animator->m_angularErrorWarpAngleThreshold = 270.0f;
      animator->m_angularWarpMethod = Zuv::EAngularErrorWarpMethod::TrajectoryFacing;
      animator->m_pastTrajectoryMode = Zuv::EPastTrajectoryMode::CopyFromCurrentPose;
    }
    if (ramp) ramp->ResetFromSprint();
    if (generator) {
      generator->SetTrajectoryMode(Zuv::ETrajectoryMoveMode::Strafe);
      generator->SetInputProfile(m_strafeLocomotion);
    }
  } else if (engine::Input::GetMouseButtonUp(kRightMouse)) {
    if (animator) {
      animator->RemoveRequiredTag(std::string("Strafe"));
      animator->SetFavourCurrentPose(false, 1.0f);
      animator->SetCalibrationData(0);
      animator->m_angularErrorWarpRate = 60.0f;
      animator->m_angularErrorWarpAngleThreshold = 90.0f;
      animator->m_angularWarpMethod = Zuv::EAngularErrorWarpMethod::CurrentHeading;
      animator->m_pastTrajectoryMode = Zuv::EPastTrajectoryMode::ActualHistory;
    }
    if (generator) {
      generator->SetTrajectoryMode(Zuv::ETrajectoryMoveMode::Normal);
      generator->SetInputProfile(m_generalLocomotion);
    }
  }

  if (engine::Input::GetKeyDown(engine::KeyCode::L)) {
    if (animator) animator->BeginLoopBlend(1, 0.0f, 0.0f);
  } else if (!engine::Input::GetKey(engine::KeyCode::L) && animator) {
    // Reached only while L is up. The position moves 0.1 per frame, whatever the frame time, and
    // stops at the ends: from 0.95, J gives 1 and not 1.05. J wins when both keys are held.
    const float x = animator->DesiredBlendSpacePositionX();
    if (engine::Input::GetKey(engine::KeyCode::J))
      animator->SetBlendSpacePositionX(std::clamp(x + 0.1f, -1.0f, 1.0f), false);
    else if (engine::Input::GetKey(engine::KeyCode::H))
      animator->SetBlendSpacePositionX(std::clamp(x - 0.1f, -1.0f, 1.0f), false);
  }

  // A slide takes precedence when both keys go down in the same frame. The jump definition is
  // tested here because BeginJump uses it without a check.
  if (engine::Input::GetKeyDown(engine::KeyCode::LeftControl))
    BeginSlide();
  else if (engine::Input::GetKeyDown(engine::KeyCode::Space) && m_jumpDefinition)
    BeginJump();
}

void ExampleDemoInput::BeginSlide() {
  if (Zuv::ZuvAnimator* animator = m_zuvAnimator.Get(); animator && m_slideDefinition)
    animator->BeginEvent(m_slideDefinition, Zuv::ETags::DoNotUse);
  m_curState = EState::Sliding;
  if (GenericControllerWrapper* controller = m_controller.Get()) {
    // Half the height with the centre lowered to match, plus 0.05 of clearance: height 1.8 with
    // centre 0.9 becomes 0.9 with centre 0.5, so the capsule's bottom sits at 0.05 instead of 0.
    controller->SetHeight(m_defaultControllerHeight * 0.5f);
    controller->SetCenter(glm::vec3(0.0f, 0.05f + m_defaultControllerCenter * 0.5f, 0.0f));
  }
  if (VaultDetector* vault = m_vaultDetector.Get()) vault->SetEnabled(false);
}

void ExampleDemoInput::UpdateSliding() {
  const Zuv::ZuvAnimator* animator = m_zuvAnimator.Get();
  // Without an animator there is no event to wait for, so the slide ends on the next frame.
  if (animator && !animator->IsEventComplete()) return;
  m_curState = EState::General;
  if (GenericControllerWrapper* controller = m_controller.Get()) {
    controller->SetCenter(glm::vec3(0.0f, m_defaultControllerCenter, 0.0f));
    controller->SetHeight(m_defaultControllerHeight);
  }
  if (VaultDetector* vault = m_vaultDetector.Get()) vault->SetEnabled(true);
}

void ExampleDemoInput::BeginJump() {
  Zuv::ZuvAnimator* animator = m_zuvAnimator.Get();
  // The definition is reused for each jump, so old contacts are cleared before a single
  // placeholder is added. The real position is set below, once the event has begun and its contact
  // can be read.
  m_jumpDefinition->ClearContacts();
  m_jumpDefinition->AddDummyContacts(1);
  if (animator) {
    animator->BeginEvent(m_jumpDefinition, Zuv::ETags::DoNotUse);
    const glm::vec3 p = animator->NextEventContactRoot_Actual_World().Position;
    // The nearest hit that is not the character's own body (a contact close to the character has
    // the ray pass through its capsule first).
    std::vector<engine::RaycastHit> hits;
    // The ray starts kJumpRayRise above the contact and points straight down, so the distance
    // given to JumpContactFromRay includes that rise.
    engine::Physics::RaycastAll(p + glm::vec3(0.0f, kJumpRayRise, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), hits,
                                kJumpRayLength);
    const engine::RaycastHit* ground = nullptr;
    for (const engine::RaycastHit& hit : hits) {
      const engine::Transform* t = hit.GetTransform();
      // Skips the character and its children. A hit without a transform cannot belong to the
      // character and counts as ground.
      if (t && (t == GetTransform() || t->IsChildOf(*GetTransform()))) continue;
      ground = &hit;
      break;
    }
    // When no ground was found, p is passed back and the contact stays where the animation put it.
    animator->ModifyDesiredEventContactPosition(
        JumpContactFromRay(p, ground != nullptr, ground ? ground->distance : 0.0f, ground ? ground->point : p));
  }
  // Gravity stays off for the whole jump; UpdateJumping turns it on again when the event
  // completes.
  if (Zuv::ZuvRootMotionApplicator* applicator = m_rootMotionAplicator.Get()) applicator->SetEnableGravity(false);
  m_curState = EState::Jumping;
}

void ExampleDemoInput::UpdateJumping() {
  const Zuv::ZuvAnimator* animator = m_zuvAnimator.Get();
  if (animator && !animator->IsEventComplete()) return;
  m_curState = EState::General;
  if (Zuv::ZuvRootMotionApplicator* applicator = m_rootMotionAplicator.Get()) applicator->SetEnableGravity(true);
  m_lastPosition = GetTransform()->GetPosition();
  // Overrides the velocity Update measured earlier this frame, so the speed of the jump does not
  // carry over into the general state.
  m_curVelocity = glm::vec3(0.0f);
}

void ExampleDemoInput::TestOnPoseChange(const Zuv::ZuvAnimator::PoseChangeData& a_data) {
  engine::Log::Info("Pose Id: " + std::to_string(a_data.PoseId) + " Speed Mod: " + std::to_string(a_data.SpeedMod) +
                    " Time Offset: " + std::to_string(a_data.TimeOffset));
}

}  // namespace ZuvGameplay
