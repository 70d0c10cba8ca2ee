#pragma once
// What foot IK hands to its listeners: the result of one foot's ground search and of the grounded
// check, and the callback lists that carry them.

#include <glm/glm.hpp>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Brinkwell {

// One foot's ground search. Points are world space, metres.
class IKResult {
 public:
  IKResult() = default;
  IKResult(const glm::vec3& ikPos_, const glm::vec3& gluedIKPos_, bool isGlued_, const glm::vec3& bottomPoint_,
           const glm::vec3& surfacePoint_, const glm::vec3& normal_, engine::Transform* primaryHitTransform_,
           engine::Transform* secondaryHitTransform_)
      : ikPos(ikPos_),
        gluedIKPos(gluedIKPos_),
        isGlued(isGlued_),
        bottomPoint(bottomPoint_),
        surfacePoint(surfacePoint_),
        normal(normal_),
        primaryHitTransform(primaryHitTransform_),
        secondaryHitTransform(secondaryHitTransform_) {}

  glm::vec3 ikPos{0.0f};       // the goal position the search proposes
  glm::vec3 gluedIKPos{0.0f};  // where the ankle would stand if glued to the surface
  bool isGlued = false;
  glm::vec3 bottomPoint{0.0f};   // sole centre on the surface
  glm::vec3 surfacePoint{0.0f};  // surface point below the ankle
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  // Weak: read null once the hit object is destroyed.
  engine::Handle<engine::Transform> primaryHitTransform;    // hit by the sole search
  engine::Handle<engine::Transform> secondaryHitTransform;  // hit by the ankle-sphere search
};

// The grounded check.
class GroundedResult {
 public:
  GroundedResult() = default;
  GroundedResult(bool isValid_, bool isGrounded_, engine::Transform* groundedTransform_,
                 const glm::vec3& groundedPoint_, const glm::vec3& groundedPosition_, const glm::vec3& groundedNormal_)
      : isValid(isValid_),
        isGrounded(isGrounded_),
        groundedTransform(groundedTransform_),
        groundedPoint(groundedPoint_),
        groundedPosition(groundedPosition_),
        groundedNormal(groundedNormal_) {}

  bool isValid = false;
  bool isGrounded = false;
  engine::Handle<engine::Transform> groundedTransform;
  glm::vec3 groundedPoint{0.0f};     // contact point
  glm::vec3 groundedPosition{0.0f};  // where the feet-zero position stands on the ground
  glm::vec3 groundedNormal{0.0f};
};

class IKResultEvent : public engine::Event<const IKResult&> {};
class GroundedResultEvent : public engine::Event<const GroundedResult&> {};

}  // namespace Brinkwell
