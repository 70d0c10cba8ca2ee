#pragma once
// ZuvRootMotionApplicator: the standard root-motion handler. It moves the character by the
// animation's root motion plus the animator's warps through a GenericControllerWrapper, with
// optional gravity and per-axis locks, or straight on a transform when it has no usable wrapper (one
// that exists and is enabled). The animator adds one by type name ("ZuvRootMotionApplicator") when
// its root-motion mode needs a handler and none exists.
//
// Creation: the wrapper is the one set, else the first on this object or below it; the root
// transform is the animation root of the ZuvAnimator on this object or below it (when it has one;
// a still missing wrapper is then looked up on the root's object), else this component's own
// transform. Without a wrapper it warns once that root motion goes to the transform.
//
// Gravity (the physics world's) replaces the vertical motion while the wrapper's body is airborne,
// or always when the wrapper applies gravity while grounded: D.y = (velocity.y + g.y * dt) * dt.
// Without a wrapper there is no body to stand on anything, so gravity is not applied at all (the
// transform would otherwise sink for ever). A frame without time (dt <= 0, a paused game) only
// turns: moving the body by nothing would reset its velocity and with it a fall in progress.
// Motion that is not finite is dropped for the frame.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "animator/interfaces/i_zuv_root_motion.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "locomotion/motion/generic_controller_wrapper.h"

namespace Zuv {

class ZuvRootMotionApplicator : public engine::Component, public IZuvRootMotion {
 public:
  engine::Handle<ZuvGameplay::GenericControllerWrapper> m_charController;  // moves the character
  bool m_enableGravity = false;                                            // replace the vertical motion by gravity
  bool m_rotationOnly = false;                                             // apply only the rotation
  glm::vec3 m_axisLock{1.0f, 1.0f, 1.0f};             // per-axis factor of the displacement (0 locks an axis)
  engine::Handle<engine::Transform> m_rootTransform;  // moved when there is no usable wrapper

  void Awake() override;

  void HandleRootMotion(const glm::vec3& rootDelta, const glm::quat& rootRotDelta, const glm::vec3& warp,
                        const glm::quat& warpRot, float deltaTime) override;
  void HandleAngularErrorWarping(const glm::quat& warpRot) override;
  void SetPosition(const glm::vec3& position) override;
  void SetRotation(const glm::quat& rotation) override;
  void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) override;

  bool EnableGravity() const { return m_enableGravity; }
  void SetEnableGravity(bool enable) { m_enableGravity = enable; }
  bool RotationOnly() const { return m_rotationOnly; }
  void SetRotationOnly(bool rotationOnly) { m_rotationOnly = rotationOnly; }
  engine::Transform* RootTransform() const { return m_rootTransform.Get(); }
  void SetRootTransform(engine::Transform* root) { m_rootTransform.Reset(root); }
  ZuvGameplay::GenericControllerWrapper* ControllerWrapper() const { return m_charController.Get(); }
  void SetControllerWrapper(ZuvGameplay::GenericControllerWrapper* wrapper) { m_charController.Reset(wrapper); }

 private:
  // The wrapper when it exists and is enabled, else null.
  ZuvGameplay::GenericControllerWrapper* UsableWrapper() const;
  // The root transform, or this component's own when it is gone.
  engine::Transform& Root() const;
};

}  // namespace Zuv
