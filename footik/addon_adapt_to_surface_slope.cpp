/*
 * Tilts and shifts the animated body to fit the ground normal and point that FootIK found. Start
 * turns the listed animator states into hashes; each matching OnAnimatorIK pass then chooses a
 * target rotation and offset, eases the current values towards them and applies them to the
 * animator's body pose. When adapting stops being valid, the targets return to identity and zero.
 */
#include "footik/addon_adapt_to_surface_slope.h"

#include "engine/animation/animator.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace Brinkwell {

using glm::quat;
using glm::vec3;

void AddonAdaptToSurfaceSlope::Awake() {
  m_transform = GetTransform();
  m_animator = GetComponent<engine::Animator>();
  m_footIK = GetComponent<FootIK>();
}

void AddonAdaptToSurfaceSlope::Start() {
  m_adaptRotationToSurfaceSlopeAnimStates.clear();
  for (const FootIK::AnimatorStateEntry& entry : m_forceAdaptRotationToSurfaceSlopeAnimStates) {
    m_adaptRotationToSurfaceSlopeAnimStates.emplace_back(entry.layer,
                                                         engine::Animator::StringToHash(entry.animatorState));
    if (FootIK* footIK = m_footIK.Get()) footIK->tryAddToForceInvalidOnAnimatorState(entry);
  }
}

bool AddonAdaptToSurfaceSlope::isValidForAdaptingRotationToSurfaceSlope() {
  // FootIK is told only when the flag flips, so its validation type is not overwritten on every
  // pass.
  if (m_forceAdaptRotationToSurfaceSlope != m_prevForceAdaptRotation) {
    if (FootIK* footIK = m_footIK.Get())
      footIK->setIsValidAndShouldCheckForGrounded(m_forceAdaptRotationToSurfaceSlope
                                                      ? FootIK::ValidationType::FORCE_INVALID
                                                      : FootIK::ValidationType::CHECK_IS_GROUNDED);
    m_prevForceAdaptRotation = m_forceAdaptRotationToSurfaceSlope;
  }
  if (m_forceAdaptRotationToSurfaceSlope) return true;
  return AnimatorInStateList(m_animator.Get(), m_adaptRotationToSurfaceSlopeAnimStates);
}

void AddonAdaptToSurfaceSlope::OnAnimatorIK(int layerIndex) {
  FootIK* footIK = m_footIK.Get();
  engine::Animator* animator = m_animator.Get();
  if (!footIK || !animator || layerIndex != footIK->animatorIkPassLayerIndex() || !footIK->hasGroundedResult()) return;
  const GroundedResult& g = footIK->getGroundedResult();
  const vec3 up = m_transform->Up();
  const vec3 forward = m_transform->Forward();
  const vec3 P = m_transform->GetPosition();
  vec3 o(0.0f);
  const bool valid = isValidForAdaptingRotationToSurfaceSlope();
  if (valid != m_prevValidationState || m_updateTargetRotationContinously) {
    if (valid && g.isGrounded) {
      const vec3 n = g.groundedNormal;
      if (m_alignmentAlgorithm == AlignmentAlgorithm::SIMPLE_SURFACE_NORMAL) {
        m_targetRotation = engine::math::FromToRotation(up, n);
      } else {
        // a runs across the slope and b points up it; together they span the surface plane, so f
        // is forward laid into the surface. With up (0,1,0), forward (0,0,1) and n (0,0.8,0.6), b
        // is (0,0.36,-0.48) and f is (0,-0.48,0.64), normalized to (0,-0.6,0.8): the body tips
        // downhill.
        const vec3 a = engine::math::Cross(n, up);
        const vec3 b = engine::math::Cross(a, n);
        const vec3 f = engine::math::Project(forward, a) + engine::math::Project(forward, b);
        m_targetRotation = engine::math::FromToRotation(forward, engine::math::Normalize(f));
      }
      // Only the part of the gap along the normal counts, so the body moves onto the surface plane
      // without sliding along it.
      o = engine::math::Project(g.groundedPoint - P, n) + n * m_positionalHeightOffset;
    } else {
      m_targetRotation = quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    m_prevValidationState = valid;
  }
  // With a delta time of 0.02 and a speed of 10, a pass covers 0.2 of the remaining gap.
  const float dt = animator->GetDeltaTime();
  m_surfaceDeltaRot =
      engine::math::Slerp(m_surfaceDeltaRot, m_targetRotation, dt * m_adaptRotationToSurfaceSlopeTransitionSpeed);
  m_currOffsetVec = engine::math::Lerp(m_currOffsetVec, o, dt * m_positionOffsetTransitionSpeed);
  // The body position turns about P, the character's own position, and the eased offset is added
  // unrotated.
  animator->SetBodyPosition(P + m_surfaceDeltaRot * (animator->GetBodyPosition() - P) + m_currOffsetVec);
  animator->SetBodyRotation(m_surfaceDeltaRot * animator->GetBodyRotation());
}

}  // namespace Brinkwell
