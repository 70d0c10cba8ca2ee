/*
 * Moves a character controller from a callback of the animation decoupler instead of from its own
 * update. Awake looks up the three components it needs and subscribes; each callback then takes
 * the predicted motion, scales it to the step, lets the decoupler blend it with root motion and
 * passes the resulting displacement to the controller. OnDestroy ends the subscription.
 */
#include "samples/scripts/example_decouple_movement_control.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "locomotion/motion/generic_controller_wrapper.h"
#include "locomotion/motion/zuv_animation_decoupler.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"

namespace ZuvExamples {

namespace {

constexpr float kLookAhead = 0.3f;  // seconds of predicted motion taken each step

}  // namespace

void ExampleDecoupleMovementControl::Awake() {
  engine::GameObject* object = GetGameObject();
  if (!object) return;
  m_trajectoryGenerator.Reset(object->GetComponentInChildren<Zuv::ZuvTrajectoryGenerator>());
  m_animDecoupler.Reset(object->GetComponent<Zuv::ZuvAnimationDecoupler>());
  m_charController.Reset(object->GetComponent<ZuvGameplay::GenericControllerWrapper>());
  // Only the first missing component, in this order, is reported.
  const char* missing = !m_trajectoryGenerator ? "ExampleDecoupleMovementControl cannot find a trajectory generator "
                                                 "component. Disabling component"
                        : !m_animDecoupler     ? "ExampleDecoupleMovementControl cannot find a ZuvAnimationDecoupler "
                                                 "component. Disabling component"
                        : !m_charController    ? "ExampleDecoupleMovementControl canno find a GenericControllerWrapper "
                                                 "component. Disabling component"
                                               : nullptr;
  // Leaving before the subscription keeps m_listener at 0, which OnDestroy reads as nothing to
  // remove.
  if (missing) {
    engine::Log::Error(missing);
    SetEnabled(false);
    return;
  }
  // The callback captures this, so the id is kept to remove it before the component goes away.
  m_listener = m_animDecoupler->m_onUpdateMoveLogic.AddListener([this](float dt) { UpdateMovementLogic(dt); });
}

void ExampleDecoupleMovementControl::OnDestroy() {
  if (Zuv::ZuvAnimationDecoupler* decoupler = m_animDecoupler.Get(); decoupler && m_listener != 0)
    decoupler->m_onUpdateMoveLogic.RemoveListener(m_listener);
  m_listener = 0;
}

void ExampleDecoupleMovementControl::UpdateMovementLogic(float a_dt) {
  Zuv::ZuvTrajectoryGenerator* generator = m_trajectoryGenerator.Get();
  Zuv::ZuvAnimationDecoupler* decoupler = m_animDecoupler.Get();
  // The handle is typed as a plain Component; the cast relies on it holding the
  // GenericControllerWrapper that Awake stored.
  auto* controller = static_cast<ZuvGameplay::GenericControllerWrapper*>(m_charController.Get());
  // Disabling the component does not unsubscribe it, so the enabled state is checked on every
  // call.
  if (!generator || !decoupler || !controller || !IsActiveAndEnabled()) return;
  const Zuv::ZuvTrajectoryGeneratorBase::Motion motion = generator->ExtractMotion(kLookAhead);
  // The shortest signed turn to the predicted facing, so a small left turn is not read as 359 degrees.
  const float yawChange =
      engine::math::DeltaAngle(engine::math::Yaw(GetTransform()->GetRotation()), motion.FacingAngle);
  // The share of the look-ahead this step covers: a step of 0.03 s gives 0.1, so 0.6 m of
  // predicted motion becomes 0.06 m and a 30 degree turn becomes 3.
  const float k = a_dt / kLookAhead;
  std::pair<glm::vec3, float> blended =
      decoupler->CalculateRootMotionBlending(motion.Position * k, yawChange * k, generator->HasMovementInput());
  // Replaced after the blend, so that in the air gravity alone sets the height while the
  // horizontal motion stays blended.
  if (!controller->IsGrounded()) blended.first.y = decoupler->CalculateGravityMoveDelta(a_dt);
  controller->Move(blended.first);
}

}  // namespace ZuvExamples
