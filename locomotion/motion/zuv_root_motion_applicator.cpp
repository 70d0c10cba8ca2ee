/*
 * Applies one step of root motion to a character, through the wrapper or on the root transform.
 * HandleRootMotion settles things in a fixed order: rotation, the rotation-only shortcut, axis
 * locks, a step without time, gravity, then the move. The fall speed is not stored in this class;
 * it is read back from the wrapper at each step, so a fall builds up in the controller.
 */
#include "locomotion/motion/zuv_root_motion_applicator.h"

#include <cmath>

#include "animator/zuv_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics_world.h"

namespace Zuv {

namespace {

using engine::math::IsFinite;

}  // namespace

void ZuvRootMotionApplicator::Awake() {
  if (!m_charController) m_charController.Reset(GetComponentInChildren<ZuvGameplay::GenericControllerWrapper>());
  ZuvAnimator* animator = GetComponentInChildren<ZuvAnimator>();
  if (animator && animator->AnimationRoot()) {
    m_rootTransform.Reset(animator->AnimationRoot());
    // This second search needs the animation root, so it can only come after the animator lookup.
    if (!m_charController)
      m_charController.Reset(
          animator->AnimationRoot()->GetGameObject().GetComponent<ZuvGameplay::GenericControllerWrapper>());
  } else {
    m_rootTransform.Reset(GetTransform());
  }
  if (!m_charController)
    engine::Log::Warning(
        "Attached Generic Controller Wrapper is null. Root motion will be applied directly to transform");
}

ZuvGameplay::GenericControllerWrapper* ZuvRootMotionApplicator::UsableWrapper() const {
  ZuvGameplay::GenericControllerWrapper* wrapper = m_charController.Get();
  return wrapper && wrapper->GetEnabled() ? wrapper : nullptr;
}

engine::Transform& ZuvRootMotionApplicator::Root() const {
  engine::Transform* root = m_rootTransform.Get();
  return root ? *root : *GetTransform();
}

void ZuvRootMotionApplicator::HandleRootMotion(const glm::vec3& rootDelta, const glm::quat& rootRotDelta,
                                               const glm::vec3& warp, const glm::quat& warpRot, float deltaTime) {
  glm::quat rotation = rootRotDelta * warpRot;
  if (!IsFinite(rotation)) rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  ZuvGameplay::GenericControllerWrapper* wrapper = UsableWrapper();
  // Both paths return before a displacement is computed, so neither warp translation nor gravity
  // reaches the body in this mode.
  if (m_rotationOnly) {
    if (wrapper) {
      wrapper->Rotate(rotation);
      return;
    }
    engine::Transform& root = Root();
    root.SetRotation(root.GetRotation() * rotation);
    return;
  }
  // The lock scales the warp too. It comes before the finite check because an infinite delta times
  // a lock of 0 gives NaN.
  glm::vec3 displacement = (rootDelta + warp) * m_axisLock;
  if (!IsFinite(displacement)) displacement = glm::vec3(0.0f);
  if (wrapper) {
    // The negated comparison makes a NaN deltaTime count as a step without time as well.
    if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime)) {
      wrapper->Rotate(rotation);
      return;
    }
    const bool grounded = wrapper->IsGrounded();
    // Gravity overwrites y after the axis lock, so a 0 in m_axisLock.y does not hold up a fall.
    if (m_enableGravity && (!grounded || wrapper->ApplyGravityWhenGrounded())) {
      const float gravity = engine::Physics::GetGravity().y;
      // The speed is advanced first and then turned into distance: at -2 m/s, with gravity -10 and
      // a step of 0.02 s, y becomes (-2 - 0.2) * 0.02 = -0.044 m.
      displacement.y = (wrapper->Velocity().y + gravity * deltaTime) * deltaTime;
      if (!std::isfinite(displacement.y)) displacement.y = 0.0f;
    }
    wrapper->MoveAndRotate(displacement, rotation);
    return;
  }
  engine::Transform& root = Root();
  root.SetPositionAndRotation(root.GetPosition() + displacement, root.GetRotation() * rotation);
}

void ZuvRootMotionApplicator::HandleAngularErrorWarping(const glm::quat& warpRot) {
  if (!IsFinite(warpRot)) return;
  if (ZuvGameplay::GenericControllerWrapper* wrapper = m_charController.Get()) {
    wrapper->Rotate(warpRot);
    return;
  }
  engine::Transform& root = Root();
  root.SetRotation(root.GetRotation() * warpRot);
}

void ZuvRootMotionApplicator::SetPosition(const glm::vec3& position) {
  // A disabled wrapper counts as none here, so the placement goes to the root transform.
  if (ZuvGameplay::GenericControllerWrapper* wrapper = UsableWrapper())
    wrapper->SetPosition(position);
  else
    Root().SetPosition(position);
}

void ZuvRootMotionApplicator::SetRotation(const glm::quat& rotation) {
  if (ZuvGameplay::GenericControllerWrapper* wrapper = UsableWrapper())
    wrapper->SetRotation(rotation);
  else
    Root().SetRotation(rotation);
}

void ZuvRootMotionApplicator::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  if (ZuvGameplay::GenericControllerWrapper* wrapper = UsableWrapper())
    wrapper->SetPositionAndRotation(position, rotation);
  else
    Root().SetPositionAndRotation(position, rotation);
}

}  // namespace Zuv
