/*
 * Places feet, body, knees and spine on uneven ground in one animator IK pass. OnAnimatorIK checks
 * the ground first; a grounded, valid pass goes through updateIK, which casts for each foot, picks
 * a body offset and writes goals and hints, while other passes go through revertUpdateIK, which
 * fades the same offsets out. Slope bend and movement lean follow, and they build on what the foot
 * work left in the animator and in the members. Nearly all state is smoothed across passes by step
 * time times a stiffness. The previous character position must therefore be stored last, because
 * the ground check, foot work and velocity measure from it.
 */
#include "footik/foot_ik.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"

namespace Brinkwell {

namespace {

using engine::AvatarIKGoal;
using engine::AvatarIKHint;
using engine::HumanBodyBones;
using engine::math::Angle;
using engine::math::Cross;
using engine::math::Dot;
using engine::math::Magnitude;
using engine::math::Normalize;
using engine::math::Project;
using glm::quat;
using glm::vec3;

const vec3 kZero(0.0f);
const quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// The factor is clamped, so a long frame lands on the target instead of overshooting: a step of
// 0.1 with stiffness 15 gives 1.5, which counts as 1.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
vec3 Lerp(const vec3& a, const vec3& b, float t) { return engine::math::Lerp(a, b, t); }
quat Slerp(const quat& a, const quat& b, float t) { return engine::math::Slerp(a, b, t); }
quat FromTo(const vec3& from, const vec3& to) { return engine::math::FromToRotation(from, to); }
quat AngleAxis(float degrees, const vec3& axis) { return engine::math::AngleAxis(degrees, axis); }
// "Points down": the normalised vector has a positive part along -up.
bool Below(const vec3& v, const vec3& up) { return Dot(Normalize(v), up) < 0.0f; }
// Only the primary transform decides. The empty search result and the substitutes built in steps
// 10 and 11 of updateIK carry a null one, so they count as no ground although their points are
// filled in.
bool HasHit(const IKResult& r) { return r.primaryHitTransform.Get() != nullptr; }
// Time steps at or below this are treated as no time at all (a paused game): nothing is divided by them.
constexpr float kMinStep = 1e-6f;

}  // namespace

// --- settings ------------------------------------------------------------------------------------------

void FootIK::setBodyAndIkStiffnessAlltogether(float value) {
  m_ikPlacementStiffness = value;
  m_ikRotationStiffness = value;
  m_bodyStiffness = value;
}

// Sets both directions from one value, the downward one 2.5 times as large: 0.2 gives 0.2 upwards
// and 0.5 downwards.
void FootIK::setIKExtrapolation(float extrapolation) {
  m_ikUpwardsExtrapolation = extrapolation;
  m_ikDownwardsExtrapolation = 2.5f * extrapolation;
}

// Keeps the named list and its hashed twin in step, so the new state takes effect in the next
// ground check. Awake rebuilds the hashes from the names, so an entry added before Awake is kept
// too. The state name alone decides what counts as a duplicate; the layer is not compared.
void FootIK::tryAddToForceInvalidOnAnimatorState(const AnimatorStateEntry& newEntry) {
  for (const AnimatorStateEntry& entry : m_forceInvalidOnAnimatorStates)
    if (entry.animatorState == newEntry.animatorState) return;
  m_forceInvalidOnAnimatorStates.push_back(newEntry);
  const int hash = engine::Animator::StringToHash(newEntry.animatorState);
  for (const auto& pair : m_deactiveOnAnimatorState)
    if (pair.second == hash) return;
  m_deactiveOnAnimatorState.emplace_back(newEntry.layer, hash);
}

// --- engine handlers -----------------------------------------------------------------------------------

void FootIK::Awake() {
  m_transform = GetTransform();
  m_animator = GetComponent<engine::Animator>();
  if (engine::Animator* animator = m_animator.Get()) {
    m_spineTransform = animator->GetBoneTransform(HumanBodyBones::Spine);
    m_leftShoulderTransform = animator->GetBoneTransform(HumanBodyBones::LeftShoulder);
    m_rightShoulderTransform = animator->GetBoneTransform(HumanBodyBones::RightShoulder);
    m_leftUpperLeg = animator->GetBoneTransform(HumanBodyBones::LeftUpperLeg);
    m_rightUpperLeg = animator->GetBoneTransform(HumanBodyBones::RightUpperLeg);
    if (engine::Transform* hips = animator->GetBoneTransform(HumanBodyBones::Hips)) {
      m_prevBodyPosition = hips->GetPosition();
      m_hasPrevBodyPosition = true;
    }
  }
  m_prevTransformPosition = m_transform->GetPosition();
  // Until a foot has been searched it reports flat ground without a hit. The up normal matters
  // because slope leaning may average the normals of both feet.
  m_resultLeft = IKResult(kZero, kZero, false, kZero, kZero, vec3(0, 1, 0), nullptr, nullptr);
  m_resultRight = m_resultLeft;
  m_deactiveOnAnimatorState.clear();
  m_activateCrouchingOnAnimatorState.clear();
  for (const AnimatorStateEntry& entry : m_forceInvalidOnAnimatorStates)
    m_deactiveOnAnimatorState.emplace_back(entry.layer, engine::Animator::StringToHash(entry.animatorState));
  for (const AnimatorStateEntry& entry : m_forceActivateCrouchingBehaviour)
    m_activateCrouchingOnAnimatorState.emplace_back(entry.layer, engine::Animator::StringToHash(entry.animatorState));
  // The mean of the slope queue needs at least one value.
  m_averageSlopeLeaningFixedQueueCount = std::max(m_averageSlopeLeaningFixedQueueCount, 1);
  // The queue is filled with zeros to its full length here. updateSlopeLeaning takes one value out
  // for each one it puts in and divides by the size, so it relies on this length.
  m_averageSlopeLeaningValuesQueue.assign(static_cast<size_t>(m_averageSlopeLeaningFixedQueueCount), 0.0f);
}

void FootIK::Start() {
  // Taken again after Awake, so that placing the character between the two calls is not read as
  // movement by the first pass.
  m_prevTransformPosition = m_transform->GetPosition();
  m_ikFootHeightToUseLeft = m_ikFootHeightToUseRight = m_ikFootHeight;
  m_ikFootLengthToUseLeft = m_ikFootLengthToUseRight = m_ikFootLength;
}

// Only raises a flag; the next updateSlopeLeaning consumes it. Several fixed steps between two
// passes thus add one slope sample, and a pass without a fixed step in between adds none.
void FootIK::FixedUpdate() { m_updateSlopeLeaning = true; }

// Runs the whole pass for one animator layer. The order is fixed: ground check, foot work or
// fade-out, velocities, slope bend, movement lean, and finally the stored position.
void FootIK::OnAnimatorIK(int layerIndex) {
  if (layerIndex != m_animatorIkPassLayerIndex) return;
  engine::Animator* animator = m_animator.Get();
  m_dt = animator ? animator->GetDeltaTime() : 0.0f;
  // A broken or negative step becomes zero, which leaves smoothed values where they are. Without
  // this a single NaN would stay in each smoothed member.
  if (!std::isfinite(m_dt) || m_dt < 0.0f) m_dt = 0.0f;
  // The foot sizes become cast radii and box extents, so zero or negative settings are raised to a
  // small positive size before any cast.
  m_ikFootHeight = std::max(m_ikFootHeight, 0.001f);
  m_ikFootLength = std::max(m_ikFootLength, 0.001f);
  m_ikFootWidth = std::max(m_ikFootWidth, 0.001f);

  const vec3 p = m_transform->GetPosition();
  const vec3 up = m_transform->Up();
  m_groundedResult = isValidAndGrounded(p, up, m_collisionLayerMask);
  m_hasGroundedResult = true;
  if (m_groundedResult.isGrounded && m_groundedResult.isValid) {
    // First grounded pass after a fade-out. revertUpdateIK showed the offsets multiplied by the
    // fade factor, whereas updateIK uses them in full, so they are scaled once here to carry on
    // from the visible pose: an offset of 0.2 at fade 0.25 continues as 0.05.
    if (!m_isGrounded) {
      m_isGrounded = true;
      const float f = std::clamp(m_feetResetLerp, 0.0f, 1.0f);
      m_ikLeftOffset *= f;
      m_ikRightOffset *= f;
      m_extrapolationLeft *= f;
      m_extrapolationRight *= f;
      m_onGroundedEntered.Invoke(m_groundedResult);
    }
    updateIK(p);
    const vec3 v = calculatePlanarVelocity(p);
    // With the velocity dependency off, a fixed forward velocity of 5 stands in, so the spine also
    // bends on a slope while the character stands still.
    m_velocityPlanarSlopeLean = m_ignoreVelocityDependency ? m_transform->Forward() * 5.0f : v;
    // A switched-off lean still moves towards zero through the smoothing, so it fades out instead
    // of snapping upright.
    m_velocityPlanarMoveLean =
        Lerp(m_velocityPlanarMoveLean, m_moveLeanWhenGrounded ? v : kZero, m_dt * m_moveLeaningStiffness);
  } else {
    if (m_isGrounded) {
      m_isGrounded = false;
      m_onGroundedExited.Invoke();
    }
    revertUpdateIK();
    m_velocityPlanarMoveLean =
        Lerp(m_velocityPlanarMoveLean, m_moveLeanWhenNotGrounded ? calculatePlanarVelocity(p) : kZero,
             m_dt * m_moveLeaningStiffness);
  }
  // Both calls need the foot work done: the slope bend can read this pass's foot normals and
  // offsets, and the movement lean rotates the body position just written.
  updateSlopeLeaning(m_groundedResult);
  updateLeaning(p);
  // Must stay last. Stored any earlier, the movement since the last pass would read as zero in the
  // steps after it.
  m_prevTransformPosition = p;
}

// --- validity and the grounded check ----------------------------------------------------------------------

bool AnimatorInStateList(const engine::Animator* animator, const std::vector<std::pair<int, int>>& states) {
  if (!animator || states.empty()) return false;
  const int layerCount = animator->GetLayerCount();
  for (const auto& [layer, hash] : states) {
    // An entry naming a layer this animator does not have is skipped rather than queried.
    if (layer < 0 || layer >= layerCount) continue;
    const engine::AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(layer);
    const engine::AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(layer);
    // A next state with time running means a transition is under way. A listed state counts from
    // the moment the transition into it starts, and stops counting as soon as a transition to a
    // different state starts, even though it is still the current one.
    if (next.shortNameHash == hash && next.normalizedTime > 0.0f) return true;
    const bool movingAway = next.shortNameHash != hash && next.normalizedTime > 0.0f;
    if (current.shortNameHash == hash && !movingAway) return true;
  }
  return false;
}

bool FootIK::matchesStateList(const std::vector<std::pair<int, int>>& states) const {
  return AnimatorInStateList(m_animator.Get(), states);
}

bool FootIK::isCrouching() {
  if (m_activateCrouchSpecificBehaviour) return true;
  return matchesStateList(m_activateCrouchingOnAnimatorState);
}

// Returns two separate answers, valid and grounded, and OnAnimatorIK needs both. FORCE_VALID
// answers before the state list, the upward speed and the cast are looked at, with the feet
// position itself as the ground point.
GroundedResult FootIK::isValidAndGrounded(const vec3& feetZeroPos, const vec3& upVec, uint32_t collisionLayer) {
  const engine::Animator* animator = m_animator.Get();
  if (!animator || !animator->GetEnabled()) return GroundedResult(false, false, nullptr, kZero, kZero, kZero);
  if (m_validationType == ValidationType::FORCE_VALID)
    return GroundedResult(true, true, m_transform, feetZeroPos, feetZeroPos, upVec);
  bool valid = m_validationType == ValidationType::CHECK_IS_GROUNDED;
  if (matchesStateList(m_deactiveOnAnimatorState)) valid = false;
  if (m_autoUngroundUpwardsVelocity > 0.0f) {
    const vec3 u = Project(feetZeroPos - m_prevTransformPosition, upVec);
    // The projected movement lies along the up axis, so its direction is either up or down and
    // this test lets only rising through. A rise of 0.05 in a step of 0.02 is a speed of 2.5; with
    // a limit of 2 the character counts as off the ground without a cast, so a jump is not held
    // down by ground still in reach.
    if (Dot(Normalize(u), upVec) > 0.975f && m_dt > kMinStep) {
      m_upwardsVelocity = Magnitude(u) / m_dt;
      if (m_upwardsVelocity > m_autoUngroundUpwardsVelocity)
        return GroundedResult(valid, false, nullptr, kZero, kZero, kZero);
    }
  }
  const float r = m_checkGroundedRadius;
  const float d = m_checkGroundedDistance;
  // The sphere starts high enough for its lowest point to sweep from d above the feet to d below
  // them. With r = 0.1 and d = 0.3 the centre starts 0.4 up and travels 0.6, so ground slightly
  // above the feet is found as well.
  const vec3 origin = feetZeroPos + upVec * (r + d);
  engine::RaycastHit hit;
  ++m_castCount;
  if (engine::PhysicsWorld::Of(*GetWorld())
          .SphereCast(origin, r, -upVec, hit, 2.0f * d, collisionLayer, m_triggerCollisionInteraction)) {
    // Two ground points are returned: the actual contact, which may lie off to the side of the
    // sphere, and the sphere's lowest point at rest, which is straight below the origin.
    return GroundedResult(valid, true, hit.GetTransform(), hit.point, origin - upVec * (hit.distance + r), hit.normal);
  }
  return GroundedResult(valid, false, nullptr, kZero, kZero, kZero);
}

// --- one foot's ground search -------------------------------------------------------------------------------

IKResult FootIK::findNewIKPos(const vec3& ikPos, const vec3& ikBottomPoint, float heightOffset, float forwardBias,
                              const vec3& forwardDir, const quat& rotation, const vec3& /*origin*/,
                              const vec3& rayDirection, float maxIKCorrection, float maxFootCorrection,
                              float maxCenterOfMassCorrection, float raycastLength, float raycastWidth,
                              uint32_t raycastLayer) {
  // Works out where the ankle would stand on the ground under this foot. A box cast finds the
  // ground height and a sphere cast refines slope and height at edges; the ankle position is then
  // derived from the slope and compared with the animated one. A foot above its ground keeps the
  // animated position, and one that would sink in is put on the ground and marked glued.
  const vec3& P = ikPos;
  const vec3& B = ikBottomPoint;
  const float h = heightOffset;
  const vec3 D = Normalize(rayDirection);
  const float mc = maxIKCorrection;
  const float mf = maxFootCorrection;
  const IKResult none(P, P, false, B, B, -D, nullptr, nullptr);

  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(*GetWorld());
  const float o = std::max(0.01f * h, 0.01f);
  // The start is lifted so that the lower face of the box begins mc above the bottom point. The
  // sweep then ends maxCenterOfMassCorrection below it, which covers steps up and drops down in
  // one cast.
  const vec3 base = B - D * (mc + o);
  const float reach = mc + maxCenterOfMassCorrection;
  engine::RaycastHit boxHit;
  ++m_castCount;
  // The box decides whether there is ground at all: if it misses, the search ends and the sphere
  // is not cast. Only the box is moved by the forward bias; the sphere stays over the ankle.
  if (!physics.BoxCast(base + forwardDir * forwardBias, vec3(raycastWidth * 0.5f, o, raycastLength * 0.5f), D, boxHit,
                       rotation, reach, raycastLayer, m_triggerCollisionInteraction)) {
    return none;
  }
  const float s = boxHit.distance;
  vec3 N = boxHit.normal;
  float A = Angle(-D, N);

  // The radius is the ankle height, so the centre of the sphere at rest is itself a candidate for
  // the ankle position.
  const vec3 sphereOrigin = base - D * h;
  engine::RaycastHit sphereHit;
  ++m_castCount;
  const bool sphereHitSomething =
      physics.SphereCast(sphereOrigin, h, D, sphereHit, reach, raycastLayer, m_triggerCollisionInteraction);
  vec3 c(0.0f);
  if (sphereHitSomething) {
    c = sphereOrigin + D * sphereHit.distance;
    const float A2 = Angle(-D, sphereHit.normal);
    if (std::abs(A2 - A) > 1.0f && Magnitude(sphereHit.point - boxHit.point) > 0.001f) {
      const vec3 k = Normalize(sphereHit.point - boxHit.point);
      const vec3 p1 = Normalize(Cross(k, -D));
      const vec3 p2 = Normalize(Cross(p1, k));
      const float A3 = Angle(-D, p2);
      // With the two hits one straight above the other there is no edge between them (p2 is zero):
      // keep the box's own normal rather than a zero one.
      if (Magnitude(p2) > 0.0f && std::abs(A3) < std::abs(A)) {
        N = p2;
        A = A3;
        if (std::abs(A2) > std::abs(A3)) {
          N = sphereHit.normal;
          A = A2;
        }
      }
    }
  }
  // Too steep to stand on counts the same as no ground, so the foot keeps its animated pose.
  if (std::abs(A) > m_maxGroundAngleAtWhichTheGroundIsDetectedAsGround) return none;

  const float a = std::clamp(A, -m_maxGroundAngleTheFeetsCanAdaptTo, m_maxGroundAngleTheFeetsCanAdaptTo);
  // The level reached by the lower face of the box, taken straight below the foot. With mc = 0.5
  // and a hit after 0.6 it lies 0.1 below the bottom point.
  const vec3 Q = B + D * (s - mc);
  const vec3 v = Q - boxHit.point;
  // The direction from the contact towards the foot, laid into the slope. Following it for the
  // length of v divided by the cosine, and keeping only the vertical part, gives the height of the
  // slope under the foot: 0.1 away from the contact straight up a 30 degree slope, that is about
  // 0.058 higher.
  const vec3 t = Normalize(Cross(N, Normalize(Cross(Normalize(v), N))));
  float c0 = std::cos(glm::radians(a));
  // Keeps the cosine away from zero while preserving its sign, because the slope height and the
  // ankle height are both divided by it.
  if (c0 >= 0.0f && c0 < 0.01f) c0 = 0.01f;
  if (c0 < 0.0f && c0 > -0.01f) c0 = -0.01f;
  vec3 bottom = Q + Project(t * (Magnitude(v) / c0), -D);
  // The ankle must keep the distance h at right angles to the slope, which takes h divided by the
  // cosine when measured vertically: 0.1 becomes 0.2 at 60 degrees. The surface point is then set
  // h straight below that ankle.
  vec3 K = bottom - D * (h / c0);
  vec3 S = K + D * h;
  // When the slope lifted the ankle above the level found by the box, but the sphere came to rest
  // lower, the ankle goes down to the sphere's centre. All three points shift together so that
  // their spacing stays the same.
  if (sphereHitSomething && Dot(Normalize(K - (Q - D * h)), -D) > 0.0f && Dot(Normalize(c - K), D) > 0.0f) {
    const vec3 w = c - K;
    bottom += w;
    K += w;
    S += w;
  }
  const vec3 e = K - P;
  bool glued = false;
  vec3 proposed = P;
  // The ground ankle lies below the animated one, so the foot is in the air and keeps its pose.
  // Ground deeper than mf is reported no deeper than that: with a gap of 0.7 and a limit of 0.5
  // the points are raised by 0.2, which limits how far the body can be pulled down.
  if (Dot(Normalize(e), D) > 0.0f) {
    const float length = Magnitude(e);
    if (length > mf) {
      bottom -= D * (length - mf);
      S -= D * (length - mf);
    }
  } else {
    glued = true;
    // Limits how far a foot is pushed up, so tall obstacles inside the cast do not pull the leg
    // beyond the allowed correction.
    if (Magnitude(K - B) > h + mc) K = B + Normalize(K - B) * (h + mc);
    proposed = K;
  }
  return IKResult(proposed, K, glued, bottom, S, N, boxHit.GetTransform(),
                  sphereHitSomething ? sphereHit.GetTransform() : nullptr);
}

// --- the foot work of one pass -------------------------------------------------------------------------------

void FootIK::updateIK(const vec3& feetZeroPos) {
  engine::Animator* animatorPtr = m_animator.Get();
  if (!animatorPtr) return;
  engine::Animator& animator = *animatorPtr;
  const float dt = m_dt;
  const vec3 up = m_transform->Up();
  const vec3 forward = m_transform->Forward();

  // 1. Fade in.
  m_feetResetLerp = Lerp(m_feetResetLerp, 1.0f, dt * m_ikPlacementStiffness * m_resetToDefaultValuesSpeed);
  m_bodyResetLerp = Lerp(m_bodyResetLerp, 1.0f, dt * m_bodyStiffness * m_resetToDefaultValuesSpeed);

  // 2. The animated state and the leg geometry for the knee hints.
  vec3 B = animator.GetBodyPosition();
  // The animated goals are the reference for the whole pass. The smoothed members are offsets from
  // them, so nothing written later may be read back in their place.
  vec3 gL = animator.GetIKPosition(AvatarIKGoal::LeftFoot);
  vec3 gR = animator.GetIKPosition(AvatarIKGoal::RightFoot);
  const vec3 kL = animator.GetIKHintPosition(AvatarIKHint::LeftKnee);
  const vec3 kR = animator.GetIKHintPosition(AvatarIKHint::RightKnee);
  vec3 uL = m_leftUpperLeg ? m_leftUpperLeg->GetPosition() : B;
  vec3 uR = m_rightUpperLeg ? m_rightUpperLeg->GetPosition() : B;
  const float lowerL = Magnitude(kL - gL), upperL = Magnitude(kL - uL);
  const float lowerR = Magnitude(kR - gR), upperR = Magnitude(kR - uR);
  const vec3 legVecL = uL - gL, legVecR = uR - gR;
  // The part of the ankle-to-knee line at right angles to the leg, which is the way the knee
  // bends. It has to be taken before the global height offset, because that offset moves the feet
  // and upper legs but not these knee positions.
  const vec3 hintDirL = (kL - gL) - Project(kL - gL, Normalize(uL - gL));
  const vec3 hintDirR = (kR - gR) - Project(kR - gR, Normalize(uR - gR));

  // 3. Global height offset: hands and elbows now, the pass copies of body, feet and upper legs.
  if (std::isfinite(m_globalCharacterYOffset) && m_globalCharacterYOffset != 0.0f) {
    const vec3 y = up * m_globalCharacterYOffset;
    for (AvatarIKGoal goal : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand})
      animator.SetIKPosition(goal, animator.GetIKPosition(goal) + y);
    for (AvatarIKHint hint : {AvatarIKHint::LeftElbow, AvatarIKHint::RightElbow})
      animator.SetIKHintPosition(hint, animator.GetIKHintPosition(hint) + y);
    B += y;
    gL += y;
    gR += y;
    uL += y;
    uR += y;
  }

  // 4, 5. Foot movement since the last search; character movement since the last pass.
  const float mL = Magnitude(gL - m_prevIkLeft);
  const float mR = Magnitude(gR - m_prevIkRight);
  const quat rL = animator.GetIKRotation(AvatarIKGoal::LeftFoot);
  const quat rR = animator.GetIKRotation(AvatarIKGoal::RightFoot);
  const vec3 d = feetZeroPos - m_prevTransformPosition;
  const vec3 dv = Project(d, up);
  const vec3 dp = d - dv;
  const bool descending = Below(dv, up);

  // 6. Ankle height and sole length in use.
  if (descending) {
    // While descending, a foot with its toes down needs more room below the ankle. With adaption
    // 1, no bias, a length of 0.3 and a 30 degree pitch, the height grows by 0.15 times the sine,
    // 0.075, and the cast length shrinks to about 0.26. The length does not fall below the ankle
    // height.
    const float a = m_automaticFootRotationBasedHeightAdaption * (m_ikFootForwardBias + 0.5f * m_ikFootLength);
    auto adapt = [&](const quat& r, float& height, float& length) {
      const vec3 f = r * vec3(0.0f, 0.0f, 1.0f);
      const vec3 t = Project(f * a, up);
      height = m_ikFootHeight + (Below(t, up) ? Magnitude(t) : 0.0f);
      length = std::max(Magnitude(Project(f * m_ikFootLength, forward)), m_ikFootHeight);
    };
    adapt(rL, m_ikFootHeightToUseLeft, m_ikFootLengthToUseLeft);
    adapt(rR, m_ikFootHeightToUseRight, m_ikFootLengthToUseRight);
  } else {
    m_ikFootHeightToUseLeft = m_ikFootHeightToUseRight = m_ikFootHeight;
    m_ikFootLengthToUseLeft = m_ikFootLengthToUseRight = m_ikFootLength;
  }

  // 7. Bottom points: the goals brought to the feet-zero height.
  const vec3 bL = gL - Project(gL - feetZeroPos, -up);
  const vec3 bR = gR - Project(gR - feetZeroPos, -up);

  // 8. Correction limits.
  const float e = Magnitude(Project(bR, forward) - Project(bL, forward)) *
                  m_increaseBodyPositionMaxCorrectionWithForwardFootDistance * 0.5f;
  float maxFoot = m_bodyPositionMaxCorrection + e;
  const float maxCom = std::max(maxFoot, m_checkGroundedDistance + e);
  // The limit is tighter until the body is lowered, then the full value applies; the raw offset
  // read here is the one of the previous pass. With a limit of 0.5 and a tolerance of 0.2 the body
  // starts to drop for up to 0.4 and keeps doing so up to 0.5, so ground near the limit does not
  // make it flicker.
  if (Magnitude(m_rawbodyOffsetVec) < 0.01f)
    maxFoot -= m_bodyPositionMaxCorrectionTolerance * m_bodyPositionMaxCorrection;

  // 9. Foot search, only for a foot whose animated goal moved.
  const quat rotation = m_transform->GetRotation();
  // Working pointers: a foot that has not moved reuses its stored result, and a searched or
  // replaced one points to its scratch result.
  IKResult* wL = &m_resultLeft;
  IKResult* wR = &m_resultRight;
  // Movement is measured from the goal at the last search, not the last pass, so slow drift adds
  // up: at 0.002 per pass and a threshold of 0.005 the third pass casts again.
  if (mL > m_minimumMovementThreshold) {
    m_prevIkLeft = gL;
    m_scratchLeft =
        findNewIKPos(gL, bL, m_ikFootHeightToUseLeft, m_ikFootForwardBias, forward, rotation, feetZeroPos, -up,
                     m_ikMaxCorrection, maxFoot, maxCom, m_ikFootLengthToUseLeft, m_ikFootWidth, m_collisionLayerMask);
    wL = &m_scratchLeft;
  }
  if (mR > m_minimumMovementThreshold) {
    m_prevIkRight = gR;
    m_scratchRight =
        findNewIKPos(gR, bR, m_ikFootHeightToUseRight, m_ikFootForwardBias, forward, rotation, feetZeroPos, -up,
                     m_ikMaxCorrection, maxFoot, maxCom, m_ikFootLengthToUseRight, m_ikFootWidth, m_collisionLayerMask);
    wR = &m_scratchRight;
  }

  // 10. One-sided ground: a foot without ground next to one on lower ground drops to that level.
  if (!HasHit(*wL) && HasHit(*wR)) {
    // A foot hanging over an edge takes over the other foot's drop, so both legs follow the
    // lowered body. A higher or level neighbour changes nothing.
    const vec3 o = Project(wR->surfacePoint - feetZeroPos, up);
    if (Below(o, up)) {
      m_scratchLeft = IKResult(gL, gL + o, false, bL + o, bL + o, up, nullptr, nullptr);
      wL = &m_scratchLeft;
    }
  } else if (HasHit(*wL) && !HasHit(*wR)) {
    const vec3 o = Project(wL->surfacePoint - feetZeroPos, up);
    if (Below(o, up)) {
      m_scratchRight = IKResult(gR, gR + o, false, bR + o, bR + o, up, nullptr, nullptr);
      wR = &m_scratchRight;
    }
  }

  // 11. Height-difference limit.
  vec3 oL = Project(wL->surfacePoint - feetZeroPos, up);
  vec3 oR = Project(wR->surfacePoint - feetZeroPos, up);
  if (Magnitude(Project(wR->ikPos - wL->ikPos, up)) > maxFoot) {
    // Too great a height difference makes one foot give up its ground: the right one if its
    // surface is below the feet, otherwise the left. Its offset becomes zero, so it no longer
    // lowers the body.
    if (Below(oR, up)) {
      m_scratchRight = IKResult(gR, gR, false, bR, bR, up, nullptr, nullptr);
      wR = &m_scratchRight;
      oR = kZero;
    } else {
      m_scratchLeft = IKResult(gL, gL, false, bL, bL, up, nullptr, nullptr);
      wL = &m_scratchLeft;
      oL = kZero;
    }
  }

  // 12. The persistent results.
  if (wL != &m_resultLeft) m_resultLeft = *wL;
  // The pointers stay on the scratch results after this copy. What steps 13, 14 and 22 change
  // there does not reach the stored result, while for a reused result those steps edit the stored
  // one directly.
  if (wR != &m_resultRight) m_resultRight = *wR;

  // 13. Body offset and the per-foot shifts.
  vec3 raw(0.0f), sL(0.0f), sR(0.0f);
  // The body follows the lower ground so that the lower foot can reach it: offsets of -0.1 and
  // -0.3 give -0.3. Each foot's own target shifts only by its own offset.
  const bool leftBelow = Below(oL, up);
  const bool rightBelow = Below(oR, up);
  if (leftBelow) {
    sL = oL;
    if (rightBelow) {
      sR = oR;
      raw = Magnitude(oR) > Magnitude(oL) ? oR : oL;
    } else {
      raw = oL;
    }
  } else if (rightBelow) {
    raw = oR;
    sR = oR;
  } else if (m_canBodyPositionMoveHigherThanGroundedPosition) {
    // With no ground below the feet, the body rises by the smaller of the two offsets, such as 0.1
    // out of 0.1 and 0.3. A foot whose ground position is lower than the raised pose goes up with
    // the body and is released from the ground.
    raw = Magnitude(oR) < Magnitude(oL) ? oR : oL;
    auto lift = [&](const vec3& g, IKResult& w) {
      const vec3 target = g + raw;
      if (Dot(Normalize(w.gluedIKPos - target), -up) > 0.0f) {
        w.ikPos = target;
        w.isGlued = false;
      }
    };
    lift(gL, *wL);
    lift(gR, *wR);
  }
  m_rawbodyOffsetVec = raw;
  m_bodyOffset = Lerp(m_bodyOffset, raw, dt * m_bodyStiffness);
  // Written from the animated body position, not from the last one set, so the offset does not
  // pile up from pass to pass.
  animator.SetBodyPosition(B + (m_bodyOffset + up * m_bodyPositionOffset) * m_bodyPlacementWeight * m_bodyResetLerp);

  // 14. Foot targets; a target below the glued position glues the foot.
  vec3 tL = wL->ikPos + m_bodyPlacementWeight * sL;
  vec3 tR = wR->ikPos + m_bodyPlacementWeight * sR;
  if (Dot(Normalize(tL - wL->gluedIKPos), -up) > 0.0f) {
    wL->isGlued = true;
    wL->ikPos = wL->gluedIKPos;
    tL = wL->ikPos;
  }
  if (Dot(Normalize(tR - wR->gluedIKPos), -up) > 0.0f) {
    wR->isGlued = true;
    wR->ikPos = wR->gluedIKPos;
    tR = wR->ikPos;
  }

  // 15-17. Offsets, extrapolation, smoothing.
  const vec3 cL = tL - gL, cR = tR - gR;
  // What the smoothed offset still lacks. Only an upward gap above 0.01 on real ground is
  // extrapolated: a gap of 0.1 with factor 0.2 aims 0.02 beyond the target. The extra shrinks with
  // the gap and ends at zero, so the foot still settles on its target.
  const vec3 qL = cL - m_ikLeftOffset, qR = cR - m_ikRightOffset;
  const float extrapolation = descending ? m_ikDownwardsExtrapolation : m_ikUpwardsExtrapolation;
  m_extrapolationLeft =
      HasHit(m_resultLeft) && Magnitude(qL) > 0.01f && Dot(Normalize(qL), up) > 0.0f ? qL * extrapolation : kZero;
  m_extrapolationRight =
      HasHit(m_resultRight) && Magnitude(qR) > 0.01f && Dot(Normalize(qR), up) > 0.0f ? qR * extrapolation : kZero;
  m_ikLeftOffset = Lerp(m_ikLeftOffset, cL + m_extrapolationLeft, dt * m_ikPlacementStiffness);
  m_ikRightOffset = Lerp(m_ikRightOffset, cR + m_extrapolationRight, dt * m_ikPlacementStiffness);

  // 18, 19. Raised feet follow a descending body.
  if (m_antiDownwardsIntersectionStiffness > 0.01f) {
    const vec3 m = animator.GetBodyPosition() - m_prevBodyPosition;
    if (m_hasPrevBodyPosition && Magnitude(m) > 0.0f && Dot(Normalize(Project(m, -up)), -up) > 0.0f) {
      const float k = std::min(dt * m_antiDownwardsIntersectionStiffness, 1.0f);
      // Applies to a foot whose smoothed offset is still lower than the wanted one while the body
      // sinks. It is drawn up faster to keep it out of the ground: wanted -0.1, current -0.3 and k
      // = 0.5 give -0.2.
      auto follow = [&](const vec3& c, vec3& offset, vec3& extrapolationVec) {
        if (Magnitude(c) > 0.0f && Magnitude(offset) > Magnitude(c) && Dot(Normalize(c), -up) > 0.0f &&
            Dot(Normalize(offset), -up) > 0.0f) {
          offset = Lerp(offset, c, k);
          extrapolationVec = Lerp(extrapolationVec, kZero, k);
        }
      };
      follow(cL, m_ikLeftOffset, m_extrapolationLeft);
      follow(cR, m_ikRightOffset, m_extrapolationRight);
    }
  }
  // Stored before the crouch offset is added. The comparison above also reads the body without it,
  // so a change in crouch offset is not mistaken for a sinking body.
  m_prevBodyPosition = animator.GetBodyPosition();
  m_hasPrevBodyPosition = true;

  // 20. Foot goals.
  const float weight = m_ikPlacementWeight * m_feetResetLerp;
  animator.SetIKPosition(AvatarIKGoal::LeftFoot, gL + m_ikLeftOffset);
  animator.SetIKPosition(AvatarIKGoal::RightFoot, gR + m_ikRightOffset);
  animator.SetIKPositionWeight(AvatarIKGoal::LeftFoot, weight);
  animator.SetIKPositionWeight(AvatarIKGoal::RightFoot, weight);

  // 21. Crouch offset, then the knee hints.
  if (isCrouching()) {
    float b = 0.0f;
    if (Dot(m_ikLeftOffset, up) > 0.0f) b = std::max(0.0f, Magnitude(m_ikLeftOffset));
    if (Dot(m_ikRightOffset, up) > 0.0f) b = std::max(b, Magnitude(m_ikRightOffset));
    // Raises a crouching body by the higher foot's lift, so that raised feet do not push the knees
    // into it. Lifts of 0.2 and 0.1 with no body offset, full weight and a tolerance of 0.1 aim at
    // 0.18.
    m_crouchOffset =
        Lerp(m_crouchOffset, m_bodyPlacementWeight * (up * b - m_bodyOffset) * (1.0f - m_crouchCorrectionTolerance),
             dt * m_bodyStiffness);
  } else {
    m_crouchOffset = Lerp(m_crouchOffset, kZero, dt * m_bodyStiffness);
  }
  animator.SetBodyPosition(animator.GetBodyPosition() + m_crouchOffset);
  // The complete shift of the body in this pass, crouch included. The upper legs hang from the
  // body, so the knee hints need it and have to come after the last body write above.
  const vec3 bodyShift = animator.GetBodyPosition() - B;
  animator.SetIKHintPosition(AvatarIKHint::LeftKnee,
                             calculateHintPos(uL + bodyShift, gL + m_ikLeftOffset, lowerL, upperL, legVecL, hintDirL));
  animator.SetIKHintPosition(AvatarIKHint::RightKnee,
                             calculateHintPos(uR + bodyShift, gR + m_ikRightOffset, lowerR, upperR, legVecR, hintDirR));
  animator.SetIKHintPositionWeight(AvatarIKHint::LeftKnee, weight);
  animator.SetIKHintPositionWeight(AvatarIKHint::RightKnee, weight);

  // 22. Glue test (a ratio test written without the division: a zero denominator reads as glued).
  auto glueTest = [&](IKResult& w, const vec3& offset, const vec3& c, const vec3& extrapolationVec) {
    // The foot counts as glued once its offset has covered the set share of the wanted one, or is
    // too small to matter. This only sets the flag and does not clear it, and it must run before
    // the rotation step reads it.
    const float length = Magnitude(offset);
    if (length > m_isGluedToGroundNormalizedThreshold * Magnitude(c + extrapolationVec) ||
        length < m_isGluedToGroundDistanceThreshold) {
      w.isGlued = true;
    }
  };
  glueTest(*wL, m_ikLeftOffset, cL, m_extrapolationLeft);
  glueTest(*wR, m_ikRightOffset, cR, m_extrapolationRight);

  // 23. Foot rotation.
  const float k = dt * m_ikRotationStiffness;
  // Turns the correction towards the tilt from up to the ground normal, or back to none for a foot
  // in the air when only glued feet may adapt. The correction is applied in front of the animated
  // rotation, so the foot keeps its own pose relative to the slope.
  auto turn = [&](const IKResult& w, quat& correction) {
    if (!w.isGlued && m_onlyAdaptRotationWhenGluedToGround)
      correction = Slerp(correction, kIdentity, k);
    else
      correction = Slerp(correction, FromTo(up, w.normal), k);
  };
  turn(*wL, m_ikLeftDeltaRotation);
  turn(*wR, m_ikRightDeltaRotation);
  animator.SetIKRotation(AvatarIKGoal::LeftFoot, m_ikLeftDeltaRotation * rL);
  animator.SetIKRotation(AvatarIKGoal::RightFoot, m_ikRightDeltaRotation * rR);
  animator.SetIKRotationWeight(AvatarIKGoal::LeftFoot, weight);
  animator.SetIKRotationWeight(AvatarIKGoal::RightFoot, weight);

  // 24. Footsteps.
  updateEvents(*wL, tL, *wR, tR, dp);
}

// Solves the leg as a triangle with the law of cosines: f is the knee's distance from the ankle
// along the leg and g its distance to the side. The reach is capped at 95 percent of the leg
// length so that the knee stays bent. With both parts 0.5 and a distance of 1.2, the reach is
// 0.95, f is 0.475 and g about 0.156.
glm::vec3 FootIK::calculateHintPos(const vec3& bodyPos, const vec3& nextIkPos, float lowerLength, float upperLength,
                                   const vec3& ikPosToBodyPosOriginalVec, const vec3& hintDirectionVec) const {
  const vec3 v = bodyPos - nextIkPos;
  const vec3 dir = Normalize(v);
  const float d = std::min(Magnitude(v), 0.95f * (lowerLength + upperLength));
  // A zero leg or reach leaves no triangle: that is the "not a number" case, without dividing by 0.
  const float denominator = 2.0f * lowerLength * d;
  const float theta = denominator > 0.0f
                          ? std::acos((d * d + lowerLength * lowerLength - upperLength * upperLength) / denominator)
                          : std::numeric_limits<float>::quiet_NaN();
  // Used when no triangle exists. Besides a zero length this covers parts that cannot meet: lower
  // 0.2, upper 1 and reach 0.3 put the cosine at -7.25, and acos returns NaN.
  float f = 0.5f, g = 0.5f;
  if (!std::isnan(theta)) {
    f = lowerLength * std::cos(theta);
    g = lowerLength * std::sin(theta);
  }
  // Carries the animated bend direction over to the new leg line. The part along the leg is then
  // removed, so that g moves the knee purely sideways.
  const quat r = FromTo(Normalize(ikPosToBodyPosOriginalVec), dir);
  const vec3 q = r * hintDirectionVec;
  const vec3 side = Normalize(q - Project(q, dir));
  return nextIkPos + dir * f + side * g;
}

// --- body lean and spine bend -----------------------------------------------------------------------------

glm::vec3 FootIK::calculatePlanarVelocity(const vec3& feetZeroPos) {
  // With both leans switched off nothing needs the velocity, so zero is enough.
  if (m_moveLeaningStrength < 0.001f && m_slopeLeaningType == SlopeLeaningType::DISABLED) return kZero;
  // No time passed (paused): no velocity, rather than 0/0 poisoning every smoothed value after it.
  if (m_dt <= kMinStep) return kZero;
  const vec3 v = (feetZeroPos - m_prevTransformPosition) / m_dt;
  return v - Project(v, m_transform->Up());
}

void FootIK::updateSlopeLeaning(const GroundedResult& groundedResult) {
  if (m_slopeLeaningType == SlopeLeaningType::DISABLED) return;
  const vec3 forward = m_transform->Forward();
  // Samples are added at the fixed-step rate at most, so the mean does not depend on the frame
  // rate alone. The smoothing and the bone rotations below run in every pass.
  if (m_updateSlopeLeaning) {
    float x = 0.0f;
    if (groundedResult.isGrounded && groundedResult.isValid) {
      const float speed = Magnitude(m_velocityPlanarSlopeLean);
      const float U = m_slopeBendingUpwardsStrength;
      const float W = m_slopeBendingDownwardsStrength;
      switch (m_slopeLeaningType) {
        case SlopeLeaningType::SURFACE_ANGLE_DETECTED_BY_GROUNDED_CHECK: {
          // Facing uphill the normal leans back against the forward direction, so s is negative
          // and the bend positive; downhill it is the reverse, with its own strength. A 30 degree
          // climb gives s = -0.5, and strength 2 at speed 3 makes a bend of 3 degrees.
          const float s = Dot(groundedResult.groundedNormal, forward);
          x = (s < 0.0f ? U : W) * (-s) * speed;
          break;
        }
        case SlopeLeaningType::AVERAGE_SURFACE_ANGLE_DETECTED_BY_FEETS: {
          const float s = Dot(0.5f * (m_resultLeft.normal + m_resultRight.normal), forward);
          x = (s < 0.0f ? U : W) * (-s) * speed;
          break;
        }
        case SlopeLeaningType::HEIGHT_OFFSET_DETECTED_BY_FEETS: {
          const float s = Dot(groundedResult.groundedNormal, forward);
          // The size of the bend comes from how far apart the two foot offsets are, while the
          // ground normal only supplies the sign.
          const float a = Magnitude(m_ikLeftOffset - m_ikRightOffset);
          x = s < 0.0f ? a * U * speed : -(a * W * speed);
          break;
        }
        case SlopeLeaningType::DISABLED:
          break;
      }
      x = std::clamp(x, -m_maxAbsoluteSlopeSpineBending, m_maxAbsoluteSlopeSpineBending);
    }
    // The clamp above lets a NaN through. One such value would spoil the mean, and the smoothed
    // bend would not recover from it even after the value left the queue.
    if (!std::isfinite(x)) x = 0.0f;
    m_averageSlopeLeaningValuesQueue.pop_front();
    m_averageSlopeLeaningValuesQueue.push_back(x);
    m_updateSlopeLeaning = false;
  }
  float sum = 0.0f;
  for (float value : m_averageSlopeLeaningValuesQueue) sum += value;
  const float mean = sum / static_cast<float>(m_averageSlopeLeaningValuesQueue.size());
  m_currSlopeLeaning = Lerp(m_currSlopeLeaning, mean, m_dt * m_slopeBendingTransitionStiffness);

  engine::Animator* animator = m_animator.Get();
  if (!animator) return;
  vec3 axis(0.0f, 0.0f, 1.0f);
  if (m_relativeSpineRotationAxisAffectedBySlopeLeaning == Axis::X_AXIS)
    axis = vec3(1.0f, 0.0f, 0.0f);
  else if (m_relativeSpineRotationAxisAffectedBySlopeLeaning == Axis::Y_AXIS)
    axis = vec3(0.0f, 1.0f, 0.0f);
  // Rigs without a spine or shoulder bone simply skip that bone.
  if (engine::Transform* spine = m_spineTransform.Get())
    animator->SetBoneLocalRotation(HumanBodyBones::Spine,
                                   AngleAxis(m_currSlopeLeaning, axis) * spine->GetLocalRotation());
  // Turns the shoulders back by the same angle, so the arms do not swing along with the bent
  // spine.
  if (m_shouldersCounteractSpineBending) {
    const quat back = AngleAxis(-m_currSlopeLeaning, axis);
    if (engine::Transform* left = m_leftShoulderTransform.Get())
      animator->SetBoneLocalRotation(HumanBodyBones::LeftShoulder, back * left->GetLocalRotation());
    if (engine::Transform* right = m_rightShoulderTransform.Get())
      animator->SetBoneLocalRotation(HumanBodyBones::RightShoulder, back * right->GetLocalRotation());
  }
}

// Tilts the whole body about the feet according to the smoothed planar velocity. Strength 2 at a
// forward speed of 3 tilts by 6 degrees about the right axis.
void FootIK::updateLeaning(const vec3& feetZeroPos) {
  if (m_moveLeaningStrength < 0.001f) return;
  engine::Animator* animator = m_animator.Get();
  if (!animator) return;
  const vec3 right = m_transform->Right();
  const vec3 forward = m_transform->Forward();
  const vec3 B = animator->GetBodyPosition();
  const vec3 v = m_velocityPlanarMoveLean;
  const vec3 vr = Project(v, right);
  const vec3 vf = Project(v, forward);
  float sr = Dot(vr, right) > 0.0f ? -1.0f : 1.0f;
  float sf = Dot(vf, forward) < 0.0f ? -1.0f : 1.0f;
  if (m_flipRightMoveLean) sr = -sr;
  if (m_flipForwardMoveLean) sf = -sf;
  const quat qf = AngleAxis(m_moveLeaningStrength * Magnitude(vf) * sf, right);
  const quat qr = AngleAxis(sr * Magnitude(vr) * m_moveLeaningStrength, forward);
  const quat q = qr * qf;
  // The feet position is the pivot, so the body swings over it like a pole. Position and rotation
  // take the same turn; with the rotation alone the body would tilt on the spot.
  animator->SetBodyPosition(feetZeroPos + q * (B - feetZeroPos));
  animator->SetBodyRotation(q * animator->GetBodyRotation());
}

// --- fade-out ------------------------------------------------------------------------------------------------

void FootIK::revertUpdateIK() {
  engine::Animator* animatorPtr = m_animator.Get();
  if (!animatorPtr) return;
  engine::Animator& animator = *animatorPtr;
  const float dt = m_dt;
  const vec3 up = m_transform->Up();
  // Only the fade factors run to zero here. The foot and body offsets themselves stay as they
  // were, so that a landing can pick them up again.
  m_feetResetLerp = Lerp(m_feetResetLerp, 0.0f, dt * m_ikPlacementStiffness * m_resetToDefaultValuesSpeed);
  m_bodyResetLerp = Lerp(m_bodyResetLerp, 0.0f, dt * m_bodyStiffness * m_resetToDefaultValuesSpeed);
  animator.SetBodyPosition(animator.GetBodyPosition() +
                           (m_bodyOffset + up * m_bodyPositionOffset) * m_bodyPlacementWeight * m_bodyResetLerp);
  m_crouchOffset = Lerp(m_crouchOffset, kZero, dt * m_bodyStiffness);
  animator.SetBodyPosition(animator.GetBodyPosition() + m_crouchOffset);

  vec3 gL = animator.GetIKPosition(AvatarIKGoal::LeftFoot);
  vec3 gR = animator.GetIKPosition(AvatarIKGoal::RightFoot);
  const float t = std::clamp(m_feetResetLerp, 0.0f, 1.0f);
  // The global offset also holds in the air. The knees are shifted here too, because this path
  // does not compute knee hints as updateIK does.
  if (std::isfinite(m_globalCharacterYOffset) && m_globalCharacterYOffset != 0.0f) {
    const vec3 y = up * m_globalCharacterYOffset;
    animator.SetBodyPosition(animator.GetBodyPosition() + y);
    for (AvatarIKGoal goal : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand})
      animator.SetIKPosition(goal, animator.GetIKPosition(goal) + y);
    for (AvatarIKHint hint :
         {AvatarIKHint::LeftElbow, AvatarIKHint::RightElbow, AvatarIKHint::LeftKnee, AvatarIKHint::RightKnee})
      animator.SetIKHintPosition(hint, animator.GetIKHintPosition(hint) + y);
    gL += y;
    gR += y;
  }
  const float weight = m_feetResetLerp * m_ikPlacementWeight;
  animator.SetIKPosition(AvatarIKGoal::LeftFoot, gL + t * (m_ikLeftOffset + m_extrapolationLeft));
  animator.SetIKPosition(AvatarIKGoal::RightFoot, gR + t * (m_ikRightOffset + m_extrapolationRight));
  animator.SetIKPositionWeight(AvatarIKGoal::LeftFoot, weight);
  animator.SetIKPositionWeight(AvatarIKGoal::RightFoot, weight);
  animator.SetIKHintPositionWeight(AvatarIKHint::LeftKnee, weight);
  animator.SetIKHintPositionWeight(AvatarIKHint::RightKnee, weight);
  // The shrunken correction is stored back, so the fade compounds: factors of 0.9 and then 0.8
  // leave about 0.72 of the tilt after two passes.
  m_ikLeftDeltaRotation = Slerp(kIdentity, m_ikLeftDeltaRotation, m_feetResetLerp);
  m_ikRightDeltaRotation = Slerp(kIdentity, m_ikRightDeltaRotation, m_feetResetLerp);
  animator.SetIKRotation(AvatarIKGoal::LeftFoot,
                         m_ikLeftDeltaRotation * animator.GetIKRotation(AvatarIKGoal::LeftFoot));
  animator.SetIKRotation(AvatarIKGoal::RightFoot,
                         m_ikRightDeltaRotation * animator.GetIKRotation(AvatarIKGoal::RightFoot));
  animator.SetIKRotationWeight(AvatarIKGoal::LeftFoot, weight);
  animator.SetIKRotationWeight(AvatarIKGoal::RightFoot, weight);
}

// --- footsteps ------------------------------------------------------------------------------------------------

void FootIK::updateEvents(const IKResult& resultLeft, const vec3& ikLeftTargetPos, const IKResult& resultRight,
                          const vec3& ikRightTargetPos, const vec3& transformMovementPlanarVec) {
  // Fires footsteps by distance walked, alternating between the feet. A foot steps when its target
  // is close enough to its surface and that surface point has travelled more than the step length
  // since the last footstep.
  const vec3 up = m_transform->Up();
  const float hL = Magnitude(Project(resultLeft.surfacePoint - ikLeftTargetPos, up));
  const float hR = Magnitude(Project(resultRight.surfacePoint - ikRightTargetPos, up));
  // The first pass has no previous footstep position: counting from the world origin would fire a
  // footstep at once for a character placed anywhere else.
  if (m_footstepsPrimed) {
    const vec3 travelLeft = resultLeft.surfacePoint - m_lastFootstepPosLeft;
    const vec3 travelRight = resultRight.surfacePoint - m_lastFootstepPosRight;
    m_elapsedFootstepLeftDistance += Magnitude(travelLeft - Project(travelLeft, up));
    m_elapsedFootstepRightDistance += Magnitude(travelRight - Project(travelRight, up));
  }
  m_footstepsPrimed = true;
  // Still: planar speed below 0.01 m/s (written without dividing by the step).
  const bool still =
      Magnitude(transformMovementPlanarVec) < 0.01f * m_dt || Magnitude(transformMovementPlanarVec) == 0.0f;
  if (still) {
    // Coming to a stop clears the distances once and lets either foot take the next step. The
    // second flag blocks a repeat until the character has moved again.
    if (m_canIgnoreLastEventFiredWasLeft && !m_ignoreLastEventFiredWasLeft) {
      m_ignoreLastEventFiredWasLeft = true;
      m_canIgnoreLastEventFiredWasLeft = false;
      m_elapsedFootstepLeftDistance = m_elapsedFootstepRightDistance = 0.0f;
    }
  } else {
    m_canIgnoreLastEventFiredWasLeft = true;
  }
  const float T = m_ikFootHeight + m_eventCheckResetDistance;
  bool leftFired = false;
  if (m_ignoreLastEventFiredWasLeft || !m_lastEventFiredWasLeft) {
    // Both conditions must hold: a foot that has travelled far enough but is still swinging high
    // waits until its target comes down below T.
    if (hL < T && m_elapsedFootstepLeftDistance > m_stepLength) {
      m_lastEventFiredWasLeft = true;
      m_ignoreLastEventFiredWasLeft = false;
      // Both counters restart, so the other foot also needs a full step length of travel before
      // its own event.
      m_elapsedFootstepLeftDistance = m_elapsedFootstepRightDistance = 0.0f;
      leftFired = true;
      m_onFootstepLeftStart.Invoke(m_resultLeft);
      m_onFootstepRightStop.Invoke();
    }
  }
  // At most one foot steps per pass, and the left is asked first when either may go.
  if (!leftFired && (m_ignoreLastEventFiredWasLeft || m_lastEventFiredWasLeft)) {
    if (hR < T && m_elapsedFootstepRightDistance > m_stepLength) {
      m_lastEventFiredWasLeft = false;
      m_ignoreLastEventFiredWasLeft = false;
      m_elapsedFootstepLeftDistance = m_elapsedFootstepRightDistance = 0.0f;
      m_onFootstepRightStart.Invoke(m_resultRight);
      m_onFootstepLeftStop.Invoke();
    }
  }
  // Stored in every call, but there are no calls during the fade-out. The first pass after a jump
  // therefore adds the whole planar distance jumped, which can be enough for a footstep on
  // landing.
  m_lastFootstepPosLeft = resultLeft.surfacePoint;
  m_lastFootstepPosRight = resultRight.surfacePoint;
}

}  // namespace Brinkwell
