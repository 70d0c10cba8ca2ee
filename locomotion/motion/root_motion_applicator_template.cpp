/*
 * Applies root motion by writing it directly to one transform, with no collision or gravity. Awake
 * chooses that transform, and the handlers and setters all reach it through Root.
 */
#include "locomotion/motion/root_motion_applicator_template.h"

#include "animator/zuv_animator.h"
#include "engine/core/game_object.h"

// The choice is made once: an animation root that the animator gains later is not picked up here.
void RootMotionApplicatorTemplate::Awake() {
  const Zuv::ZuvAnimator* animator = GetComponent<Zuv::ZuvAnimator>();
  if (animator && animator->AnimationRoot())
    m_rootTransform.Reset(animator->AnimationRoot());
  else
    m_rootTransform.Reset(GetTransform());
}

// Falls back to the object's own transform when the handle is empty, for example before Awake has
// run.
engine::Transform& RootMotionApplicatorTemplate::Root() const {
  engine::Transform* root = m_rootTransform.Get();
  return root ? *root : *GetTransform();
}

// The deltas are whole displacements, so they are added without scaling by time. Yaw deltas of 10
// from the root and 5 from the warp turn the root by 15.
void RootMotionApplicatorTemplate::HandleRootMotion(const glm::vec3& rootDelta, const glm::quat& rootRotDelta,
                                                    const glm::vec3& warp, const glm::quat& warpRot,
                                                    float /*deltaTime*/) {
  engine::Transform& root = Root();
  root.SetPosition(root.GetPosition() + rootDelta + warp);
  root.SetRotation(root.GetRotation() * (rootRotDelta * warpRot));
}

void RootMotionApplicatorTemplate::HandleAngularErrorWarping(const glm::quat& warpRot) {
  engine::Transform& root = Root();
  root.SetRotation(root.GetRotation() * warpRot);
}

void RootMotionApplicatorTemplate::SetPosition(const glm::vec3& position) { Root().SetPosition(position); }

void RootMotionApplicatorTemplate::SetRotation(const glm::quat& rotation) { Root().SetRotation(rotation); }

void RootMotionApplicatorTemplate::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  Root().SetPositionAndRotation(position, rotation);
}
