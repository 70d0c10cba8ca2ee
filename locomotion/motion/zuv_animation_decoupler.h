#pragma once
// ZuvAnimationDecoupler: lets gameplay code move a character's collision body by its own logic
// while the animated model (a child carrying the ZuvAnimator) follows its root motion, and keeps
// the two at most m_maxDecouple metres apart on the ground plane.
//
// It sits on the character's root object beside the controller wrapper. In the root-motion pass
// the decouple applicator moves the model by root motion and calls UpdatePhase1, which records the
// model's pose and runs the movement logic (m_onUpdateMoveLogic); moving the controller carries the
// model along as its child. Phase 2 (each physics step when the engine animator animates there;
// otherwise in the frame update with m_fixedUpdateController, else after the frame) puts the model
// back where root motion placed it horizontally, at the controller's height, clamps it to the
// allowed offset and applies the lock mode.
//
// CalculateRootMotionBlending and CalculateGravityMoveDelta are helpers for the movement logic: a
// blend toward root motion on sharp turns and an integrated fall.

#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "locomotion/motion/generic_controller_wrapper.h"

namespace engine {
class Animator;
}

namespace Zuv {

class ZuvAnimator;

enum class EDecoupleMode : int { Decoupled = 0, LockRotation = 1, LockPosition = 2, LockAll = 3 };

// The movement logic, called with the frame time in seconds.
using DeltaTimeEvent = engine::Event<float>;

class ZuvAnimationDecoupler : public engine::Component {
 public:
  static constexpr const char* k_noZuvAnimatorError =
      "ZuvAnimationDecoupler: Cannot find child component with ZuvAnimator attached. Decoupler disabled";
  static constexpr const char* k_noAnimatorError =
      "ZuvAnimationDecoupler: Cannot find child component with Animator attached. Decoupler disabled";

  float m_maxDecouple = 0.3f;  // metres; its magnitude is used
  EDecoupleMode m_decoupleMode = EDecoupleMode::Decoupled;
  bool m_rootMotionOverride = false;          // the movement logic gets pure root motion
  bool p_rootMotionOnNoInput = false;         // without input the displacement is the root motion
  bool p_useRootMotionBlending = false;       // blend toward root motion when turning sharply
  float p_minAngleToBlendRootMotion = 15.0f;  // degrees
  float p_rootMotionPercent = 0.75f;          // largest share of root motion in the blend
  engine::AnimationCurve p_rootMotionCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  bool m_enableGravity = true;
  bool m_fixedUpdateController = false;  // phase 2 in the frame update instead of after the frame
  DeltaTimeEvent m_onUpdateMoveLogic;
  float m_verticalSpeed = 0.0f;  // metres per second, the integrated fall

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;

  // Records the model's pose, then runs the movement logic with deltaTime (seconds).
  void UpdatePhase1(float deltaTime);
  // Reconciles model and controller (see the class comment).
  void UpdatePhase2();
  // The displacement (metres) and yaw change (degrees, in (-180, 180]) the movement logic should
  // apply, given its own wishes.
  std::pair<glm::vec3, float> CalculateRootMotionBlending(glm::vec3 moveDelta, float rotDelta, bool hasInput);
  // The vertical displacement of this step (metres); the fall speed restarts at 0 once the
  // controller reports ground.
  float CalculateGravityMoveDelta(float deltaTime);

  bool RootMotionOverride() const { return m_rootMotionOverride; }
  void SetRootMotionOverride(bool value) { m_rootMotionOverride = value; }
  float MaxDecouple() const { return m_maxDecouple; }
  void SetMaxDecouple(float value) { m_maxDecouple = value; }
  bool EnableGravity() const { return m_enableGravity; }
  void SetEnableGravity(bool value) { m_enableGravity = value; }

  engine::Transform* ModelTransform() const { return m_modelTransform.Get(); }
  ZuvGameplay::GenericControllerWrapper* ControllerWrapper() const { return m_controllerWrapper.Get(); }
  ZuvAnimator* Animator() const { return m_zuvAnimator.Get(); }

 private:
  // The root-motion yaw of this frame, wrapped to (-180, 180].
  float RootMotionYaw() const;
  glm::vec3 RootMotionDelta() const;

  engine::Handle<engine::Transform> m_modelTransform;
  engine::Handle<engine::Animator> m_animator;
  glm::vec3 m_modelPos{0.0f};
  glm::quat m_modelRot{1.0f, 0.0f, 0.0f, 0.0f};
  bool m_fixedUpdate = false;
  engine::Handle<ZuvGameplay::GenericControllerWrapper> m_controllerWrapper;
  engine::Handle<ZuvAnimator> m_zuvAnimator;
  bool m_started = false;
};

}  // namespace Zuv
