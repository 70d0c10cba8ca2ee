#pragma once
// ZuvDecoupleMotionApplicator: the root-motion handler for characters whose collision body is moved
// by the game's own logic while the animated model (the object carrying the ZuvAnimator) follows
// its root motion. Each root-motion pass moves the model by root motion plus warps (no locks, no
// gravity), or the controller instead when ApplyMovementToController is set.
//
// After each move the animation decoupler (m_decoupler) runs its phase 1: it records the model's
// pose and runs the game's movement logic. Placing the character goes through the wrapper
// (whenever one exists, enabled or not) or else on the model's root.
//
// Creation: the wrapper is the one set, else the first on this object or below it (warning when
// there is none); the decoupler is the one set, else the one on the wrapper's object, else the
// first above this object; the root transform is the animation root of the ZuvAnimator on this
// object, or this component's own transform when there is no animator or it has no root yet.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "animator/interfaces/i_zuv_root_motion.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "locomotion/motion/generic_controller_wrapper.h"
#include "locomotion/motion/zuv_animation_decoupler.h"

namespace Zuv {

class ZuvDecoupleMotionApplicator : public engine::Component, public IZuvRootMotion {
 public:
  engine::Handle<ZuvGameplay::GenericControllerWrapper> m_charController;
  engine::Handle<engine::Transform> m_rootTransform;   // the animated model
  engine::Handle<ZuvAnimationDecoupler> m_decoupler;   // phase 1 after each move; none: just the move
  glm::vec3 m_modelRewindPos{0.0f};                    // kept for the decoupler; not read
  glm::quat m_modelRewindRot{1.0f, 0.0f, 0.0f, 0.0f};  // kept for the decoupler; not read

  void Awake() override;

  void HandleRootMotion(const glm::vec3& rootDelta, const glm::quat& rootRotDelta, const glm::vec3& warp,
                        const glm::quat& warpRot, float deltaTime) override;
  void HandleAngularErrorWarping(const glm::quat& warpRot) override;
  void SetPosition(const glm::vec3& position) override;
  void SetRotation(const glm::quat& rotation) override;
  void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) override;

  // Root motion moves the controller instead of the model.
  bool ApplyMovementToController() const { return m_applyMovementToController; }
  void SetApplyMovementToController(bool apply) { m_applyMovementToController = apply; }
  engine::Transform* RootTransform() const { return m_rootTransform.Get(); }
  ZuvGameplay::GenericControllerWrapper* ControllerWrapper() const { return m_charController.Get(); }
  ZuvAnimationDecoupler* Decoupler() const { return m_decoupler.Get(); }

 private:
  engine::Transform& Root() const;
  void RunDecouplerPhase1(float deltaTime);

  bool m_applyMovementToController = false;
};

}  // namespace Zuv
