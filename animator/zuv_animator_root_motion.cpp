// Root motion of ZuvAnimator: the engine animator's root-motion pass applied by the root-motion
// mode, with angular trajectory-error warping while matching. Event warping comes with the event
// feature (in an event no warp is added yet).

#include <algorithm>
#include <cmath>
#include <limits>

#include "animator/zuv_animator.h"
#include "engine/animation/animator.h"
#include "engine/core/transform.h"
#include "engine/math/scalar.h"

namespace Zuv {

namespace {

using engine::math::kEpsilon;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Yaw of a rotation in degrees, in (-180, 180]; positive turns toward +x.
float SignedYaw(const glm::quat& q) {
  const glm::vec3 forward = q * glm::vec3(0.0f, 0.0f, 1.0f);
  float yaw = std::atan2(forward.x, forward.z) * 57.29578f;
  if (yaw <= -180.0f) yaw += 360.0f;
  return yaw;
}

// Signed angle about the up axis from `from` to `to` on the ground plane, degrees; positive turns
// toward +x (the engine's yaw sense). 0 when either has no ground-plane length.
float SignedAngleAboutUp(const glm::vec3& from, const glm::vec3& to) {
  const glm::vec2 a(from.x, from.z), b(to.x, to.z);
  if (glm::dot(a, a) <= 0.0f || glm::dot(b, b) <= 0.0f) return 0.0f;
  const float cross = a.y * b.x - a.x * b.y;  // the y of (from x to), on the ground plane
  return std::atan2(cross, glm::dot(a, b)) * 57.29578f;
}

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
  const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
  if (m_desiredGoal.empty()) return identity;
  const TrajectoryPoint& g = m_desiredGoal.back();
  glm::vec3 target = g.Position;
  if (m_angularWarpMethod == EAngularErrorWarpMethod::TrajectoryFacing) {
    const float facing = g.FacingAngle * 0.017453292f;
    target = glm::vec3(std::sin(facing), 0.0f, std::cos(facing));
  }
  glm::vec3 reference(0.0f, 0.0f, 1.0f);
  if (m_angularWarpMethod == EAngularErrorWarpMethod::TrajectoryHeading && !m_curInterpolatedPose.Trajectory.empty())
    reference = m_curInterpolatedPose.Trajectory.back().Position;
  const float a = SignedYaw(deltaRot) + SignedAngleAboutUp(reference, target);
  LatErrorWarpAngle = a;
  const bool warping = m_angularWarpType == EAngularErrorWarp::On || m_angularWarpType == EAngularErrorWarp::External;
  if (!warping || !(std::fabs(a) > m_angularErrorWarpMinAngleThreshold) ||
      !(std::fabs(a) < m_angularErrorWarpAngleThreshold))
    return identity;
  const float r = m_angularErrorWarpRate * deltaTime * m_playbackSpeed;
  float correction = 0.0f;
  if (a < -kEpsilon) correction = std::max(-r, a);
  else if (a > kEpsilon) correction = std::min(r, a);
  return glm::angleAxis(correction * 0.017453292f, kUp);
}

void ZuvAnimator::SetAngularErrorWarping(EAngularErrorWarp type, EAngularErrorWarpMethod method, float compensationRate,
                                         float distThreshold, float angleThreshold, float minAngleThreshold) {
  m_angularWarpType = type;
  if (type == EAngularErrorWarp::Off) return;
  m_angularWarpMethod = method;
  m_angularErrorWarpRate = std::max(compensationRate, 0.0f);
  m_angularErrorWarpThreshold = std::max(distThreshold, 0.0f);
  m_angularErrorWarpAngleThreshold = std::max(angleThreshold, 0.0f);
  m_angularErrorWarpMinAngleThreshold = std::max(minAngleThreshold, 0.0f);
}

void ZuvAnimator::SetLongitudinalErrorWarping(ELongitudinalErrorWarp type, glm::vec2 speedWarpLimits) {
  m_longErrorWarpType = type;
  m_speedWarpLimits = speedWarpLimits;
}

void ZuvAnimator::OnAnimatorMove() {
  if (!m_animMixerConnected) return;
  engine::Animator* animator = p_animator.Get();
  engine::Transform* root = m_animationRoot.Get();
  if (!animator || !root) return;
  const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
  const bool inEvent = m_fsm.CurrentStateId() == static_cast<unsigned>(EZuvStates::Event);
  const float dt = p_currentDeltaTime;

  auto angularWarp = [&]() {
    if (inEvent || m_angularWarpType != EAngularErrorWarp::On) return identity;
    if (CanPerformTrajectoryErrorAngularWarping()) return ApplyTrajectoryErrorAngularWarping(animator->GetDeltaRotation(), dt);
    LatErrorWarpAngle = 0.0f;
    return identity;
  };

  if (m_rootMotionMode == EZuvRootMotion::Off) {
    root->SetRotation(root->GetRotation() * angularWarp());
    return;
  }
  glm::vec3 warp(0.0f);
  glm::quat warpRot = identity;
  if (inEvent) {
    PosWarpThisFrame = warp;
    RotWarpThisFrame = 0.0f;
  } else {
    warpRot = angularWarp();
  }
  if (m_rootMotionMode == EZuvRootMotion::RootMotionApplicator_AngularErrorWarpingOnly) {
    if (IZuvRootMotion* handler = m_rootMotion.Get()) handler->HandleAngularErrorWarping(warpRot);
    return;
  }
  if (m_rootMotionMode != EZuvRootMotion::RootMotionApplicator && m_rootMotionMode != EZuvRootMotion::On) return;
  glm::vec3 delta = animator->GetDeltaPosition();
  if (ILongitudinalWarper* warper = m_longErrorWarper.Get()) {
    const float s = warper->RootMotionScale();
    delta *= s;
    warp *= s;
  }
  if (m_rootMotionMode == EZuvRootMotion::RootMotionApplicator) {
    if (IZuvRootMotion* handler = m_rootMotion.Get()) {
      handler->HandleRootMotion(delta, animator->GetDeltaRotation(), warp, warpRot, dt);
      return;
    }
  }
  root->SetPositionAndRotation(root->GetPosition() + delta + warp, animator->GetRootRotation() * warpRot);
}

}  // namespace Zuv
