/*
 * Turns each root-motion step into a move of either the controller or the model, then hands over
 * to the decoupler. HandleRootMotion merges the animation and warp deltas, picks its target by
 * m_applyMovementToController and ends in RunDecouplerPhase1. The three setters take another
 * route: they go to the wrapper whenever there is one, whatever that flag says. Awake resolves the
 * handles that the other methods read.
 */
#include "locomotion/motion/zuv_decouple_motion_applicator.h"

#include <cmath>

#include "animator/zuv_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/math/quaternion.h"

namespace Zuv {

namespace {

using engine::math::IsFinite;

}  // namespace

void ZuvDecoupleMotionApplicator::Awake() {
  if (!m_charController) m_charController.Reset(GetComponentInChildren<ZuvGameplay::GenericControllerWrapper>());
  if (!m_decoupler) {
    if (ZuvGameplay::GenericControllerWrapper* wrapper = m_charController.Get())
      if (engine::GameObject* object = wrapper->GetGameObject())
        m_decoupler.Reset(object->GetComponent<ZuvAnimationDecoupler>());
  }
  if (!m_decoupler) m_decoupler.Reset(GetComponentInParent<ZuvAnimationDecoupler>());
  ZuvAnimator* animator = GetComponent<ZuvAnimator>();
  if (animator && animator->AnimationRoot())
    m_rootTransform.Reset(animator->AnimationRoot());
  else
    m_rootTransform.Reset(GetTransform());
  if (!m_charController)
    engine::Log::Warning(
        "Attached Generic Controller Wrapper is null. Root motion will be applied directly to transform");
}

engine::Transform& ZuvDecoupleMotionApplicator::Root() const {
  engine::Transform* root = m_rootTransform.Get();
  return root ? *root : *GetTransform();
}

void ZuvDecoupleMotionApplicator::HandleRootMotion(const glm::vec3& rootDelta, const glm::quat& rootRotDelta,
                                                   const glm::vec3& warp, const glm::quat& warpRot, float deltaTime) {
  // The product is multiplied onto the right of the current rotation, so both deltas act in the
  // target's local frame, the warp within the frame already turned by root motion.
  glm::quat rotation = rootRotDelta * warpRot;
  // A rotation that is not finite becomes identity, so a valid displacement still applies. Written
  // through, a NaN would stay in the pose, because each step builds on the last one.
  if (!IsFinite(rotation)) rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  glm::vec3 displacement = rootDelta + warp;
  if (!IsFinite(displacement)) displacement = glm::vec3(0.0f);
  ZuvGameplay::GenericControllerWrapper* wrapper = m_charController.Get();
  // The flag alone is not enough: without a wrapper the move falls back to the model's root.
  if (m_applyMovementToController && wrapper) {
    wrapper->MoveAndRotate(displacement, rotation);
  } else {
    engine::Transform& root = Root();
    root.SetPositionAndRotation(root.GetPosition() + displacement, root.GetRotation() * rotation);
  }
  // Runs after either branch, so the decoupler records the pose that this step has produced.
  RunDecouplerPhase1(deltaTime);
}

void ZuvDecoupleMotionApplicator::RunDecouplerPhase1(float deltaTime) {
  ZuvAnimationDecoupler* decoupler = m_decoupler.Get();
  // An inactive or disabled decoupler is skipped, and its movement logic with it.
  if (decoupler && decoupler->IsActiveAndEnabled()) decoupler->UpdatePhase1(deltaTime);
}

void ZuvDecoupleMotionApplicator::HandleAngularErrorWarping(const glm::quat& warpRot) {
  // A warp that is not finite is dropped whole, as there is no displacement to keep.
  if (!IsFinite(warpRot)) return;
  ZuvGameplay::GenericControllerWrapper* wrapper = m_charController.Get();
  if (m_applyMovementToController && wrapper) {
    wrapper->Rotate(warpRot);
    return;
  }
  engine::Transform& root = Root();
  root.SetRotation(root.GetRotation() * warpRot);
}

void ZuvDecoupleMotionApplicator::SetPosition(const glm::vec3& position) {
  if (ZuvGameplay::GenericControllerWrapper* wrapper = m_charController.Get())
    wrapper->SetPosition(position);
  else
    Root().SetPosition(position);
}

void ZuvDecoupleMotionApplicator::SetRotation(const glm::quat& rotation) {
  if (ZuvGameplay::GenericControllerWrapper* wrapper = m_charController.Get())
    wrapper->SetRotation(rotation);
  else
    Root().SetRotation(rotation);
}

void ZuvDecoupleMotionApplicator::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  if (ZuvGameplay::GenericControllerWrapper* wrapper = m_charController.Get())
    wrapper->SetPositionAndRotation(position, rotation);
  else
    Root().SetPositionAndRotation(position, rotation);
}

}  // namespace Zuv
