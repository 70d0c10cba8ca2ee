// Root motion of ZuvAnimator: the engine animator's root-motion pass applied by the root-motion
// mode, with angular trajectory-error warping while matching, the longitudinal warper's scale and
// the event warps while an event plays (events/zuv_animator_event_warping.cpp).

#include <algorithm>
#include <cmath>
#include <limits>

#include "animator/zuv_animator.h"
#include "engine/animation/animator.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"

namespace Zuv {

namespace {

using engine::math::kEpsilon;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Yaw of a rotation in degrees, in (-180, 180]; positive turns toward +x.
float SignedYaw(const glm::quat& q) {
  const glm::vec3 forward = q * glm::vec3(0.0f, 0.0f, 1.0f);
  float yaw = std::atan2(forward.x, forward.z) * 57.29578f;
  if (yaw <= -180.0f) yaw += 360.0f;
  return yaw;
}

// Signed angle about the up axis from `from` to `to` on the ground plane, degrees; positive turns
// toward +x (the engine's yaw sense). 0 when either has no ground-plane length. Heights are left out
// so that a goal up a step or a ramp does not read as a turn.
float SignedAngleAboutUp(const glm::vec3& from, const glm::vec3& to) {
  const glm::vec2 a(from.x, from.z), b(to.x, to.z);
  if (glm::dot(a, a) <= 0.0f || glm::dot(b, b) <= 0.0f) return 0.0f;
  const float cross = a.y * b.x - a.x * b.y;  // the y of (from x to), on the ground plane
  return std::atan2(cross, glm::dot(a, b)) * 57.29578f;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Not negative; NaN reads as 0.
float NonNegative(float value) { return value >= 0.0f ? value : 0.0f; }

}  // namespace

bool ZuvAnimator::CanPerformTrajectoryErrorAngularWarping() const {
  if (m_fsm.CurrentStateId() != static_cast<unsigned>(EZuvStates::Matching)) return false;
  if (Any(m_curInterpolatedPose.GenericTags & EGenericTags::DisableWarp_TrajLat)) return false;
  const engine::Animator* animator = p_animator.Get();
  if (!animator) return false;
  const glm::vec3 velocity = animator->GetVelocity();
  return glm::dot(velocity, velocity) >= m_angularErrorWarpThreshold * m_angularErrorWarpThreshold;
}

glm::quat ZuvAnimator::ApplyTrajectoryErrorAngularWarping(const glm::quat& deltaRot, float deltaTime) {
  if (m_desiredGoal.empty()) return kIdentity;
  const TrajectoryPoint& g = m_desiredGoal.back();
  glm::vec3 target = g.Position;
  if (m_angularWarpMethod == EAngularErrorWarpMethod::TrajectoryFacing) {
    const float facing = g.FacingAngle * 0.017453292f;
    target = glm::vec3(std::sin(facing), 0.0f, std::cos(facing));
  }
  glm::vec3 reference(0.0f, 0.0f, 1.0f);
  if (m_angularWarpMethod == EAngularErrorWarpMethod::TrajectoryHeading && !m_curInterpolatedPose.Trajectory.empty())
    reference = m_curInterpolatedPose.Trajectory.back().Position;
  // The error: this frame's animated turn (in (-180, 180]) plus the signed angle from the reference
  // to the target direction.
  const float a = SignedYaw(deltaRot) + SignedAngleAboutUp(reference, target);
  LatErrorWarpAngle = a;
  const bool warping = m_angularWarpType == EAngularErrorWarp::On || m_angularWarpType == EAngularErrorWarp::External;
  if (!warping || !(std::fabs(a) > m_angularErrorWarpMinAngleThreshold) ||
      !(std::fabs(a) < m_angularErrorWarpAngleThreshold))
    return kIdentity;
  const float r = m_angularErrorWarpRate * deltaTime * m_playbackSpeed;
  float correction = 0.0f;
  if (a < -kEpsilon)
    correction = std::max(-r, a);
  else if (a > kEpsilon)
    correction = std::min(r, a);
  if (!std::isfinite(correction)) return kIdentity;
  return glm::angleAxis(correction * 0.017453292f, kUp);
}

void ZuvAnimator::SetWarpOverride(WarpModule* module) {
  m_overrideWarpSettings = module;
  if (!module) return;
  m_angularWarpType = module->AngularErrorWarpType;
  m_angularWarpMethod = module->AngularErrorWarpMethod;
  m_angularErrorWarpRate = NonNegative(module->WarpRate);
  m_angularErrorWarpThreshold = NonNegative(module->DistanceThreshold);
  m_angularErrorWarpMinAngleThreshold = NonNegative(module->AngleRange.x);
  m_angularErrorWarpAngleThreshold = NonNegative(module->AngleRange.y);
  m_longErrorWarpType = module->LongErrorWarpType;
  m_speedWarpLimits = module->LongWarpSpeedRange;
}

void ZuvAnimator::SetAngularErrorWarping(EAngularErrorWarp type, EAngularErrorWarpMethod method, float compensationRate,
                                         float distThreshold, float angleThreshold, float minAngleThreshold) {
  m_angularWarpType = type;
  if (type == EAngularErrorWarp::Off) return;
  m_angularWarpMethod = method;
  m_angularErrorWarpRate = NonNegative(compensationRate);
  m_angularErrorWarpThreshold = NonNegative(distThreshold);
  m_angularErrorWarpAngleThreshold = NonNegative(angleThreshold);
  m_angularErrorWarpMinAngleThreshold = NonNegative(minAngleThreshold);
}

void ZuvAnimator::SetLongitudinalErrorWarping(ELongitudinalErrorWarp type, glm::vec2 speedWarpLimits) {
  m_longErrorWarpType = type;
  m_speedWarpLimits = speedWarpLimits;
}

void ZuvAnimator::OnAnimatorMove() {
  m_angularWarpThisFrame = 0.0f;
  if (!m_animMixerConnected) return;
  engine::Animator* animator = p_animator.Get();
  engine::Transform* root = m_animationRoot.Get();
  if (!animator || !root) return;
  const bool inEvent = m_fsm.CurrentStateId() == static_cast<unsigned>(EZuvStates::Event);
  const float dt = p_currentDeltaTime;
  // A degenerate clip (bad root keys) must not carry NaN into the character's transform or body:
  // such a frame has no root motion.
  glm::vec3 animDelta = animator->GetDeltaPosition();
  if (!Finite(animDelta)) animDelta = glm::vec3(0.0f);
  glm::quat animDeltaRot = animator->GetDeltaRotation();
  if (!Finite(animDeltaRot)) animDeltaRot = kIdentity;
  glm::quat animRootRot = animator->GetRootRotation();
  if (!Finite(animRootRot)) animRootRot = root->GetRotation();

  auto angularWarp = [&]() {
    if (m_angularWarpType != EAngularErrorWarp::On) return kIdentity;
    if (!CanPerformTrajectoryErrorAngularWarping()) {
      LatErrorWarpAngle = 0.0f;
      return kIdentity;
    }
    const glm::quat q = ApplyTrajectoryErrorAngularWarping(animDeltaRot, dt);
    m_angularWarpThisFrame = SignedYaw(q);
    return q;
  };

  if (m_rootMotionMode == EZuvRootMotion::Off) {
    const glm::quat q = inEvent ? kIdentity : angularWarp();
    root->SetRotation(root->GetRotation() * q);
    return;
  }
  glm::vec3 warp(0.0f);
  glm::quat warpRot = kIdentity;
  if (inEvent) {
    m_eventAnimDelta = animDelta;
    m_eventAnimRootRot = animRootRot;
    const EventFrameData row = FetchEventLookupData();
    const auto gradual = [](EEventWarpType type) {
      return type == EEventWarpType::Linear || type == EEventWarpType::Dynamic;
    };
    if (gradual(WarpType)) warp = UpdateEventWarping(row);
    if (!Finite(warp)) warp = glm::vec3(0.0f);
    PosWarpThisFrame = warp;
    RotWarpThisFrame = 0.0f;
    if (gradual(RotWarpType)) {
      warpRot = UpdateEventRotWarping(row);
      if (!Finite(warpRot)) warpRot = kIdentity;
      RotWarpThisFrame = engine::math::Yaw(warpRot);
    }
  } else {
    warpRot = angularWarp();
  }
  if (m_rootMotionMode == EZuvRootMotion::RootMotionApplicator_AngularErrorWarpingOnly) {
    if (IZuvRootMotion* handler = m_rootMotion.Get()) handler->HandleAngularErrorWarping(warpRot);
    return;
  }
  if (m_rootMotionMode != EZuvRootMotion::RootMotionApplicator && m_rootMotionMode != EZuvRootMotion::On) return;
  glm::vec3 delta = animDelta;
  if (ILongitudinalWarper* warper = m_longErrorWarper.Get()) {
    const float s = warper->RootMotionScale();
    delta *= s;
    warp *= s;
    // A warper answering NaN or infinity must not throw the character out of the world.
    if (!Finite(delta) || !Finite(warp)) delta = warp = glm::vec3(0.0f);
  }
  if (m_rootMotionMode == EZuvRootMotion::RootMotionApplicator) {
    if (IZuvRootMotion* handler = m_rootMotion.Get()) {
      handler->HandleRootMotion(delta, animDeltaRot, warp, warpRot, dt);
      return;
    }
  }
  root->SetPositionAndRotation(root->GetPosition() + delta + warp, animRootRot * warpRot);
}

}  // namespace Zuv
