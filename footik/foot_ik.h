#pragma once
// FootIK: foot placement on uneven ground for a humanoid character, run in its animator's
// inverse-kinematics pass of one layer.
//
// Each pass: a sphere cast checks that the character stands on ground (and that no listed animator
// state or validation mode declares foot IK invalid). Grounded and valid, each foot whose animated
// goal moved is searched again (a sole box cast and an ankle sphere cast), the feet are placed on the
// surface through the foot goals (position, rotation, weights), the body drops or rises so that both
// feet stay reachable, the knee hints bend the legs towards the animated knees, the spine bends with
// the slope and the body leans with the movement, and alternating footstep events fire every
// m_stepLength of planar travel. Otherwise everything fades back to the plain animation.
//
// Conventions: world space, metres, degrees; "up", "forward" and "right" are the character object's
// own axes; lerps and slerps clamp their factor to [0, 1]; normalising a vector of length 0.00001 or
// less gives zero. "dt" is the animator's step (the frame time, or the fixed step for an animator
// that animates in the physics step). Main thread only.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/physics/physics_types.h"
#include "footik/ik_results.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace Brinkwell {

// True when one of the (layer, state-name hash) entries is the animator's current state on that layer
// and the layer is not moving to another state, or is the state it is moving to. Layers the animator
// lacks are passed over; false without an animator.
bool AnimatorInStateList(const engine::Animator* animator, const std::vector<std::pair<int, int>>& states);

class FootIK : public engine::ClonableComponent<FootIK> {
 public:
  enum class ValidationType { CHECK_IS_GROUNDED = 0, FORCE_VALID = 1, FORCE_INVALID = 2 };
  enum class SlopeLeaningType {
    DISABLED = 0,
    SURFACE_ANGLE_DETECTED_BY_GROUNDED_CHECK = 1,
    AVERAGE_SURFACE_ANGLE_DETECTED_BY_FEETS = 2,
    HEIGHT_OFFSET_DETECTED_BY_FEETS = 3,
  };
  enum class Axis { X_AXIS = 0, Y_AXIS = 1, Z_AXIS = 2 };

  // An animator state by layer index and state name.
  struct AnimatorStateEntry {
    int layer = 0;
    std::string animatorState;
  };

  FootIK() = default;
  FootIK(const FootIK&) = default;

  // --- settings (set before the component is created on its object; defaults as listed) ---------
  int m_animatorIkPassLayerIndex = 0;
  uint32_t m_collisionLayerMask = 1;  // first layer only
  engine::EQueryTriggerInteraction m_triggerCollisionInteraction = engine::EQueryTriggerInteraction::Ignore;
  float m_resetToDefaultValuesSpeed = 1.0f;
  bool m_activateCrouchSpecificBehaviour = false;
  float m_crouchCorrectionTolerance = 0.0f;
  std::vector<AnimatorStateEntry> m_forceActivateCrouchingBehaviour;
  std::vector<AnimatorStateEntry> m_forceInvalidOnAnimatorStates;
  float m_globalCharacterYOffset = 0.0f;
  float m_ikPlacementWeight = 1.0f;
  float m_ikPlacementStiffness = 8.0f;
  float m_ikRotationStiffness = 8.0f;
  float m_ikUpwardsExtrapolation = 1.0f;
  float m_ikDownwardsExtrapolation = 2.5f;
  float m_automaticFootRotationBasedHeightAdaption = 0.7f;
  float m_ikMaxCorrection = 0.5f;
  float m_ikFootHeight = 0.1f;
  float m_ikFootLength = 0.24f;
  float m_ikFootWidth = 0.085f;
  float m_ikFootForwardBias = 0.065f;
  float m_antiDownwardsIntersectionStiffness = 50.0f;
  float m_maxGroundAngleAtWhichTheGroundIsDetectedAsGround = 81.0f;
  float m_maxGroundAngleTheFeetsCanAdaptTo = 79.0f;
  float m_minimumMovementThreshold = 0.003f;
  float m_isGluedToGroundNormalizedThreshold = 0.7f;
  float m_isGluedToGroundDistanceThreshold = 0.055f;
  bool m_onlyAdaptRotationWhenGluedToGround = true;
  float m_bodyPlacementWeight = 1.0f;
  float m_bodyStiffness = 8.0f;
  float m_bodyPositionMaxCorrection = 0.7f;
  float m_bodyPositionMaxCorrectionTolerance = 0.05f;
  float m_increaseBodyPositionMaxCorrectionWithForwardFootDistance = 0.0f;
  bool m_canBodyPositionMoveHigherThanGroundedPosition = true;
  float m_bodyPositionOffset = 0.0f;
  float m_checkGroundedDistance = 0.7f;
  float m_checkGroundedRadius = 0.2f;
  float m_autoUngroundUpwardsVelocity = -1.0f;
  float m_slopeBendingUpwardsStrength = 7.5f;
  float m_slopeBendingDownwardsStrength = 7.5f;
  float m_slopeBendingTransitionStiffness = 10.0f;
  int m_averageSlopeLeaningFixedQueueCount = 20;
  float m_maxAbsoluteSlopeSpineBending = 90.0f;
  SlopeLeaningType m_slopeLeaningType = SlopeLeaningType::SURFACE_ANGLE_DETECTED_BY_GROUNDED_CHECK;
  bool m_shouldersCounteractSpineBending = true;
  bool m_ignoreVelocityDependency = false;
  Axis m_relativeSpineRotationAxisAffectedBySlopeLeaning = Axis::X_AXIS;
  float m_moveLeaningStrength = 0.0f;
  float m_moveLeaningStiffness = 12.0f;
  bool m_moveLeanWhenGrounded = true;
  bool m_moveLeanWhenNotGrounded = true;
  bool m_flipRightMoveLean = false;
  bool m_flipForwardMoveLean = false;
  float m_eventCheckResetDistance = 0.05f;
  float m_stepLength = 0.7f;
  IKResultEvent m_onFootstepLeftStart;
  IKResultEvent m_onFootstepRightStart;
  engine::Event<> m_onFootstepLeftStop;
  engine::Event<> m_onFootstepRightStop;
  GroundedResultEvent m_onGroundedEntered;
  engine::Event<> m_onGroundedExited;

  // --- accessors and setters ------------------------------------------------------------------------
  int animatorIkPassLayerIndex() const { return m_animatorIkPassLayerIndex; }
  uint32_t collisionLayerMask() const { return m_collisionLayerMask; }
  const GroundedResult& getGroundedResult() const { return m_groundedResult; }
  // Whether a grounded check has run yet (the result above is meaningful only then).
  bool hasGroundedResult() const { return m_hasGroundedResult; }

  virtual void setBodyAndIkStiffnessAlltogether(float value);
  virtual void setIsGluedToGroundDistanceThreshold(float value) { m_isGluedToGroundDistanceThreshold = value; }
  virtual float getIsGluedToGroundDistanceThreshold() const { return m_isGluedToGroundDistanceThreshold; }
  virtual void setAntiDownwardsIntersectionStiffness(float value) { m_antiDownwardsIntersectionStiffness = value; }
  virtual float getAntiDownwardsIntersectionStiffness() const { return m_antiDownwardsIntersectionStiffness; }
  virtual void setIkRotationStiffness(float value) { m_ikRotationStiffness = value; }
  virtual float getIkRotationStiffness() const { return m_ikRotationStiffness; }
  virtual void setIkPlacementStiffness(float value) { m_ikPlacementStiffness = value; }
  virtual float getIkPlacementStiffness() const { return m_ikPlacementStiffness; }
  virtual void setBodyStiffness(float value) { m_bodyStiffness = value; }
  virtual float getBodyStiffness() const { return m_bodyStiffness; }
  virtual void setActivateCrouchingBehaviour(bool isCrouching) { m_activateCrouchSpecificBehaviour = isCrouching; }
  virtual void setIsValidAndShouldCheckForGrounded(ValidationType validation) { m_validationType = validation; }
  virtual void setMoveLeaningStrength(float value) { m_moveLeaningStrength = value; }
  virtual void setSlopeBendingUpwardsStrength(float value) { m_slopeBendingUpwardsStrength = value; }
  virtual void setSlopeBendingDownwardsStrength(float value) { m_slopeBendingDownwardsStrength = value; }
  virtual void setShouldersCounteractSpineBending(bool value) { m_shouldersCounteractSpineBending = value; }
  virtual void setBodyPlacementWeight(float weight) { m_bodyPlacementWeight = weight; }
  virtual void setFootPlacementWeight(float weight) { m_ikPlacementWeight = weight; }
  virtual void setBodyPositionOffset(float offset) { m_bodyPositionOffset = offset; }
  virtual void setCanBodyPositionMoveHigherThanGroundedPosition(bool value) {
    m_canBodyPositionMoveHigherThanGroundedPosition = value;
  }
  virtual void setIKExtrapolation(float extrapolation);
  virtual void setIKUpwardsExtrapolation(float extrapolation) { m_ikUpwardsExtrapolation = extrapolation; }
  virtual void setIKDownwardsExtrapolation(float extrapolation) { m_ikDownwardsExtrapolation = extrapolation; }
  // Declares an animator state in which foot IK is invalid (once per state name).
  virtual void tryAddToForceInvalidOnAnimatorState(const AnimatorStateEntry& newEntry);

  // --- engine handlers ---------------------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnAnimatorIK(int layerIndex) override;

  // --- the pass, in pieces ------------------------------------------------------------------------
  virtual void updateSlopeLeaning(const GroundedResult& groundedResult);
  virtual glm::vec3 calculatePlanarVelocity(const glm::vec3& feetZeroPos);
  virtual void updateLeaning(const glm::vec3& feetZeroPos);
  virtual void updateIK(const glm::vec3& feetZeroPos);
  virtual bool isCrouching();
  virtual void updateEvents(const IKResult& resultLeft, const glm::vec3& ikLeftTargetPos, const IKResult& resultRight,
                            const glm::vec3& ikRightTargetPos, const glm::vec3& transformMovementPlanarVec);
  virtual void revertUpdateIK();
  virtual IKResult findNewIKPos(const glm::vec3& ikPos, const glm::vec3& ikBottomPoint, float heightOffset,
                                float forwardBias, const glm::vec3& forwardDir, const glm::quat& rotation,
                                const glm::vec3& origin, const glm::vec3& rayDirection, float maxIKCorrection,
                                float maxFootCorrection, float maxCenterOfMassCorrection, float raycastLength,
                                float raycastWidth, uint32_t raycastLayer);
  virtual GroundedResult isValidAndGrounded(const glm::vec3& feetZeroPos, const glm::vec3& upVec,
                                            uint32_t collisionLayer);
  // The knee of a two-bone leg reaching from nextIkPos towards bodyPos, bent to the animated side.
  glm::vec3 calculateHintPos(const glm::vec3& bodyPos, const glm::vec3& nextIkPos, float lowerLength, float upperLength,
                             const glm::vec3& ikPosToBodyPosOriginalVec, const glm::vec3& hintDirectionVec) const;

  // --- read-outs (tests, the demo's summary, benchmarks) --------------------------------------------
  bool isGrounded() const { return m_isGrounded; }
  const IKResult& resultLeft() const { return m_resultLeft; }
  const IKResult& resultRight() const { return m_resultRight; }
  glm::vec3 ikLeftOffset() const { return m_ikLeftOffset; }
  glm::vec3 ikRightOffset() const { return m_ikRightOffset; }
  glm::vec3 bodyOffset() const { return m_bodyOffset; }
  glm::vec3 rawBodyOffset() const { return m_rawbodyOffsetVec; }
  float feetResetLerp() const { return m_feetResetLerp; }
  float bodyResetLerp() const { return m_bodyResetLerp; }
  float currentSlopeLeaning() const { return m_currSlopeLeaning; }
  glm::quat ikLeftDeltaRotation() const { return m_ikLeftDeltaRotation; }
  glm::quat ikRightDeltaRotation() const { return m_ikRightDeltaRotation; }
  // Casts issued since creation (grounded sphere, sole boxes, ankle spheres).
  long castCount() const { return m_castCount; }

 protected:
  bool matchesStateList(const std::vector<std::pair<int, int>>& states) const;

  // --- run-time state ----------------------------------------------------------------------------------
  bool m_isGrounded = false;
  float m_upwardsVelocity = 0.0f;
  engine::Handle<engine::Animator> m_animator;
  engine::Transform* m_transform = nullptr;
  glm::vec3 m_prevTransformPosition{0.0f};
  glm::vec3 m_prevBodyPosition{0.0f};
  glm::vec3 m_bodyOffset{0.0f};
  glm::vec3 m_rawbodyOffsetVec{0.0f};
  glm::vec3 m_ikLeftOffset{0.0f};
  glm::vec3 m_ikRightOffset{0.0f};
  glm::quat m_ikLeftDeltaRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat m_ikRightDeltaRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float m_feetResetLerp = 0.0f;
  float m_bodyResetLerp = 0.0f;
  glm::vec3 m_velocityPlanarMoveLean{0.0f};
  glm::vec3 m_velocityPlanarSlopeLean{0.0f};
  glm::vec3 m_extrapolationLeft{0.0f};
  glm::vec3 m_extrapolationRight{0.0f};
  float m_ikFootHeightToUseLeft = 0.0f;
  float m_ikFootHeightToUseRight = 0.0f;
  float m_ikFootLengthToUseLeft = 0.0f;
  float m_ikFootLengthToUseRight = 0.0f;
  float m_currSlopeLeaning = 0.0f;
  std::deque<float> m_averageSlopeLeaningValuesQueue;
  bool m_updateSlopeLeaning = true;
  IKResult m_resultLeft;
  IKResult m_resultRight;
  engine::Handle<engine::Transform> m_spineTransform;
  engine::Handle<engine::Transform> m_leftShoulderTransform;
  engine::Handle<engine::Transform> m_rightShoulderTransform;
  engine::Handle<engine::Transform> m_leftUpperLeg;
  engine::Handle<engine::Transform> m_rightUpperLeg;
  glm::vec3 m_crouchOffset{0.0f};
  glm::vec3 m_prevIkLeft{0.0f};
  glm::vec3 m_prevIkRight{0.0f};
  glm::vec3 m_lastFootstepPosLeft{0.0f};
  glm::vec3 m_lastFootstepPosRight{0.0f};
  float m_elapsedFootstepLeftDistance = 0.0f;
  float m_elapsedFootstepRightDistance = 0.0f;
  bool m_lastEventFiredWasLeft = true;
  bool m_ignoreLastEventFiredWasLeft = true;
  bool m_canIgnoreLastEventFiredWasLeft = true;
  GroundedResult m_groundedResult;
  ValidationType m_validationType = ValidationType::CHECK_IS_GROUNDED;
  std::vector<std::pair<int, int>> m_deactiveOnAnimatorState;           // (layer, state-name hash)
  std::vector<std::pair<int, int>> m_activateCrouchingOnAnimatorState;  // (layer, state-name hash)

  // Working state of one pass (the pieces above hand it along).
  bool m_hasGroundedResult = false;
  bool m_footstepsPrimed = false;  // the last footstep positions hold real surface points
  bool m_hasPrevBodyPosition = false;
  long m_castCount = 0;
  float m_dt = 0.0f;
  glm::vec3 m_passBody{0.0f};  // B of this pass (after the global offset)
  glm::vec3 m_passGoalLeft{0.0f}, m_passGoalRight{0.0f};
  glm::vec3 m_passUpperLeft{0.0f}, m_passUpperRight{0.0f};
  IKResult m_scratchLeft, m_scratchRight;  // working results that are not the persistent ones
};

}  // namespace Brinkwell
