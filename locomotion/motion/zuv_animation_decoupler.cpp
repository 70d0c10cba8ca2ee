/*
 * Lets the animated model lag behind or drift from the character that carries it, within a set
 * distance. UpdatePhase1 records the model's pose and then runs the move callback; UpdatePhase2
 * puts the model back at that pose, limits the offset and applies the decouple mode. The remaining
 * methods compute root motion, blending and gravity for move logic to use. Start has to succeed
 * before phase 2 does anything.
 */
#include "locomotion/motion/zuv_animation_decoupler.h"

#include <cmath>
#include <limits>

#include "animator/interfaces/i_longitudinal_warper.h"
#include "animator/zuv_animator.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_world.h"

namespace Zuv {

namespace math = engine::math;

namespace {

using engine::math::IsFinite;
}  // namespace

void ZuvAnimationDecoupler::Start() {
  // A NaN limit would let the model drift without bound.
  const float limit = std::fabs(m_maxDecouple);
  // A negative limit loses its sign, so -0.5 acts as 0.5. An infinite one becomes the largest
  // float, whose square overflows to infinity, so the clamp in UpdatePhase2 never triggers.
  m_maxDecouple = std::isnan(limit) ? 0.0f : std::min(limit, std::numeric_limits<float>::max());
  m_controllerWrapper.Reset(GetComponent<ZuvGameplay::GenericControllerWrapper>());
  m_zuvAnimator.Reset(GetComponentInChildren<ZuvAnimator>());
  ZuvAnimator* zuv = m_zuvAnimator.Get();
  if (!zuv) {
    engine::Log::Error(k_noZuvAnimatorError);
    SetEnabled(false);
    return;
  }
  m_modelTransform.Reset(zuv->GetTransform());
  m_animator.Reset(zuv->GetComponent<engine::Animator>());
  if (!m_animator) m_animator.Reset(GetComponentInChildren<engine::Animator>());
  if (!m_animator) {
    engine::Log::Error(k_noAnimatorError);
    SetEnabled(false);
    return;
  }
  // Read once, so a later change of the animator's update mode does not move phase 2 to another
  // callback.
  m_fixedUpdate = m_animator->GetUpdateMode() == engine::EAnimatorUpdateMode::AnimatePhysics;
  // Gives phase 2 a valid pose if it runs before the first phase 1.
  m_modelPos = m_modelTransform->GetPosition();
  m_modelRot = m_modelTransform->GetRotation();
  m_started = true;
}

// The tests in FixedUpdate, Update and LateUpdate exclude one another, so for given flags phase 2
// runs from just one of them.
void ZuvAnimationDecoupler::FixedUpdate() {
  if (m_fixedUpdate) UpdatePhase2();
}

void ZuvAnimationDecoupler::Update() {
  if (!m_fixedUpdate && m_fixedUpdateController) UpdatePhase2();
}

void ZuvAnimationDecoupler::LateUpdate() {
  if (!m_fixedUpdate && !m_fixedUpdateController) UpdatePhase2();
}

// The pose has to be recorded before the callback, since moving the character there can carry a
// child model along and lose the pose that phase 2 restores.
void ZuvAnimationDecoupler::UpdatePhase1(float deltaTime) {
  if (engine::Transform* model = m_modelTransform.Get()) {
    m_modelPos = model->GetPosition();
    m_modelRot = model->GetRotation();
  }
  m_onUpdateMoveLogic.Invoke(deltaTime);
}

void ZuvAnimationDecoupler::UpdatePhase2() {
  engine::Transform* model = m_modelTransform.Get();
  if (!m_started || !model) return;
  const engine::Transform& own = *GetTransform();
  const glm::vec3 c = own.GetPosition();
  // Height comes from the character, so the offset below is purely horizontal. With the model
  // recorded at (1, 0, 0), the character now at (3, 0.2, 0) and a limit of 0.5, the offset is (-2,
  // 0, 0) and the model is pulled to (2.5, 0.2, 0).
  model->SetPositionAndRotation(glm::vec3(m_modelPos.x, c.y, m_modelPos.z), m_modelRot);
  const glm::vec3 offset = model->GetPosition() - c;
  if (math::SqrMagnitude(offset) > m_maxDecouple * m_maxDecouple)
    model->SetPosition(c + math::Normalize(offset) * m_maxDecouple);
  // The mode comes after the clamp and overrides it: LockRotation keeps the clamped position,
  // while LockPosition keeps the recorded rotation.
  switch (m_decoupleMode) {
    case EDecoupleMode::LockRotation:
      model->SetRotation(own.GetRotation());
      break;
    case EDecoupleMode::LockPosition:
      model->SetPosition(c);
      break;
    case EDecoupleMode::LockAll:
      model->SetPositionAndRotation(c, own.GetRotation());
      break;
    case EDecoupleMode::Decoupled:
      break;
  }
}

// A non-finite delta becomes zero so that it cannot spread into the character's position.
glm::vec3 ZuvAnimationDecoupler::RootMotionDelta() const {
  const engine::Animator* animator = m_animator.Get();
  if (!animator) return glm::vec3(0.0f);
  const glm::vec3 delta = animator->GetDeltaPosition();
  return IsFinite(delta) ? delta : glm::vec3(0.0f);
}

float ZuvAnimationDecoupler::RootMotionYaw() const {
  const engine::Animator* animator = m_animator.Get();
  if (!animator) return 0.0f;
  // Euler angles come in [0, 360): a small left turn would read as nearly a full right one.
  const float yaw = math::DeltaAngle(0.0f, math::Yaw(animator->GetDeltaRotation()));
  return std::isfinite(yaw) ? yaw : 0.0f;
}

std::pair<glm::vec3, float> ZuvAnimationDecoupler::CalculateRootMotionBlending(glm::vec3 moveDelta, float rotDelta,
                                                                               bool hasInput) {
  // The override returns early, so the stride scale at the end does not apply to it.
  if (m_rootMotionOverride) return {RootMotionDelta(), RootMotionYaw()};
  // Only the translation is replaced here; the caller's rotDelta passes through.
  if (!hasInput && p_rootMotionOnNoInput) {
    moveDelta = RootMotionDelta();
  } else if (p_useRootMotionBlending) {
    const engine::Transform* model = m_modelTransform.Get();
    const glm::vec3 forward = model ? model->Forward() : math::kForward;
    const float a = math::Angle(forward, math::Normalize(moveDelta));
    const float m = p_minAngleToBlendRootMotion;
    // Requiring m below 180 keeps the divisor above zero. With m at 90 and an angle of 135 the
    // curve is read at 0.5; if it answers 0.5 and the percentage is 0.5, w is 0.25, a quarter root
    // motion.
    if (a > m && m < 180.0f) {
      const float w = math::Clamp01(p_rootMotionCurve.Evaluate((a - m) / (180.0f - m)) * p_rootMotionPercent);
      moveDelta = math::LerpUnclamped(moveDelta, RootMotionDelta(), w);
      rotDelta = math::LerpUnclamped(rotDelta, RootMotionYaw(), w);
    }
  }
  if (ZuvAnimator* zuv = m_zuvAnimator.Get()) {
    if (zuv->LongErrorWarpType() == ELongitudinalErrorWarp::Stride)
      if (ILongitudinalWarper* warper = zuv->LongitudinalWarper()) moveDelta *= warper->RootMotionScale();
  }
  return {moveDelta, rotDelta};
}

// Advances m_verticalSpeed, so call it once per step. Only downward speed is cleared on the
// ground, which lets an upward one lift off. Gravity is added afterwards, so a grounded body is
// still pressed down: at -10 and 0.02 s the speed is -0.2 and the move -0.004.
float ZuvAnimationDecoupler::CalculateGravityMoveDelta(float deltaTime) {
  const ZuvGameplay::GenericControllerWrapper* wrapper = m_controllerWrapper.Get();
  if (!m_enableGravity || (wrapper && wrapper->IsGrounded() && m_verticalSpeed < 0.0f)) m_verticalSpeed = 0.0f;
  if (m_enableGravity) m_verticalSpeed += engine::Physics::GetGravity().y * deltaTime;
  return m_verticalSpeed * deltaTime;
}

}  // namespace Zuv
