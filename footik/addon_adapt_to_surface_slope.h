#pragma once
// AddonAdaptToSurfaceSlope: beside FootIK on the same character. In listed animator states, or
// while forced, foot placement is switched off and the whole body tilts onto the surface FootIK's
// grounded check found, rotation and position offset eased at their own rates. Runs in the same
// inverse-kinematics pass layer as FootIK.

#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "footik/foot_ik.h"

namespace Brinkwell {

class AddonAdaptToSurfaceSlope : public engine::ClonableComponent<AddonAdaptToSurfaceSlope> {
 public:
  enum class AlignmentAlgorithm { SIMPLE_SURFACE_NORMAL = 0, COMPLEX_SURFACE_NORMAL = 1 };

  AlignmentAlgorithm m_alignmentAlgorithm = AlignmentAlgorithm::COMPLEX_SURFACE_NORMAL;
  std::vector<FootIK::AnimatorStateEntry> m_forceAdaptRotationToSurfaceSlopeAnimStates;
  float m_adaptRotationToSurfaceSlopeTransitionSpeed = 10.0f;
  float m_positionOffsetTransitionSpeed = 10.0f;
  float m_positionalHeightOffset = 0.0f;  // along the surface normal, metres
  bool m_updateTargetRotationContinously = true;
  bool m_forceAdaptRotationToSurfaceSlope = false;

  bool forceAdaptRotationToSurfaceSlope() const { return m_forceAdaptRotationToSurfaceSlope; }
  void forceAdaptRotationToSurfaceSlope(bool value) { m_forceAdaptRotationToSurfaceSlope = value; }

  void Awake() override;
  void Start() override;
  void OnAnimatorIK(int layerIndex) override;
  // Whether the body adapts now; passes a change of the force flag on to FootIK.
  virtual bool isValidForAdaptingRotationToSurfaceSlope();

  glm::quat surfaceDeltaRotation() const { return m_surfaceDeltaRot; }
  glm::vec3 currentOffset() const { return m_currOffsetVec; }

 protected:
  glm::quat m_surfaceDeltaRot{1.0f, 0.0f, 0.0f, 0.0f};
  std::vector<std::pair<int, int>> m_adaptRotationToSurfaceSlopeAnimStates;  // (layer, state-name hash)
  engine::Transform* m_transform = nullptr;
  engine::Handle<engine::Animator> m_animator;
  engine::Handle<FootIK> m_footIK;
  bool m_prevValidationState = false;
  glm::quat m_targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool m_prevForceAdaptRotation = false;
  glm::vec3 m_currOffsetVec{0.0f};
};

}  // namespace Brinkwell
