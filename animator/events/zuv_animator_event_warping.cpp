// Event warping of ZuvAnimator: the warping row of the current event time and the position and
// rotation warps that bring the root onto the desired contact root by the contact time. Called by
// the root-motion pass while the Event state is current, before the frame's root motion is applied:
// the rows hold the coming contact root relative to the root, read against the root as it stands.

#include <algorithm>
#include <cmath>

#include "animator/zuv_animator.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"

namespace Zuv {

namespace {
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);
using engine::math::kEpsilon;
}  // namespace

EventFrameData ZuvAnimator::FetchEventLookupData() const {
  const std::vector<EventFrameData>& rows = m_curEvent.WarpingLookupTable;
  if (rows.empty()) return EventFrameData();
  const float x = (m_timeSinceEventTriggered + m_eventStartTimeOffset) * 60.0f;
  const int last = static_cast<int>(rows.size()) - 1;
  const float floored = std::floor(x);
  const int a = std::isfinite(floored) ? static_cast<int>(std::clamp(floored, 0.0f, static_cast<float>(last))) : last;
  if (a >= last) return rows[static_cast<size_t>(last)];
  return EventFrameData(rows[static_cast<size_t>(a)], rows[static_cast<size_t>(a) + 1], x - static_cast<float>(a));
}

glm::vec3 ZuvAnimator::UpdateEventWarping(const EventFrameData& row) {
  const engine::Transform* root = m_animationRoot.Get();
  if (!root) return glm::vec3(0.0f);
  const glm::vec3 P = root->GetPosition();
  const glm::vec3 delta = m_eventAnimDelta;
  glm::vec3& current = m_currentEventRootWorld.Position;
  current = root->TransformPoint(row.relativeContactRoot);
  if (!row.WarpPosThisFrame) return glm::vec3(0.0f);
  // T counts the rows' animation time at the animator's speed; a time-warped event (its own factor
  // above 1) closes the gap on a curve rather than a line, and still arrives: the step covers the
  // whole gap once T falls below a frame.
  if (!(m_playbackSpeed > 0.0f)) return glm::vec3(0.0f);  // nothing plays: nothing to warp toward
  const float T = row.RemainingWarpTime / m_playbackSpeed;
  const float dt = p_currentDeltaTime;
  const glm::vec3& desired = m_desiredEventRootWorld.Position;
  const glm::vec3 D = desired - current;
  glm::vec3 step = D;
  if (WarpType == EEventWarpType::Linear) {
    if (T > kEpsilon) {
      m_linearWarpRate = D / T;
      step = m_linearWarpRate * dt;
      if (glm::dot(step, step) > glm::dot(D, D)) step = D;
    }
  } else if (WarpType == EEventWarpType::Dynamic) {
    if (T > kEpsilon) {
      glm::vec3 m(0.0f);
      for (int c = 0; c < 3; ++c) {
        if (std::fabs(current[c] - P[c]) > 0.01f)
          m[c] = (desired[c] - P[c]) * delta[c] / (current[c] - P[c]) - delta[c];
        else
          m[c] = (desired[c] - P[c]) / T * dt;
      }
      const glm::vec3 u = engine::math::Normalize(D);
      step = glm::vec3(std::fabs(m.x) * u.x, std::fabs(m.y) * u.y, std::fabs(m.z) * u.z);
    }
  } else {
    return glm::vec3(0.0f);
  }
  current += step;
  return step;
}

glm::quat ZuvAnimator::UpdateEventRotWarping(const EventFrameData& row) {
  const engine::Transform* root = m_animationRoot.Get();
  if (!root) return kIdentity;
  const float r = engine::math::Yaw(root->GetRotation());
  const float animatedYaw = engine::math::Yaw(m_eventAnimRootRot);
  float& current = m_currentEventRootWorld.RotationY;
  current = r + row.relativeContactRootRotY;
  if (!row.WarpRotThisFrame) return kIdentity;
  if (!(m_playbackSpeed > 0.0f)) return kIdentity;
  const float T = row.RemainingRotWarpTime / m_playbackSpeed;
  const float dt = p_currentDeltaTime;
  const float desired = m_desiredEventRootWorld.RotationY;
  float step = 0.0f;
  if (RotWarpType == EEventWarpType::Linear) {
    const float delta = engine::math::DeltaAngle(current, desired);
    step = delta;
    if (T > kEpsilon) {
      m_linearWarpRotRate = delta / T;
      step = m_linearWarpRotRate * dt;
      if (std::fabs(step) > std::fabs(delta)) step = delta;
    }
    current += step;
  } else if (RotWarpType == EEventWarpType::Dynamic) {
    if (T > kEpsilon) {
      const float d = engine::math::DeltaAngle(r, animatedYaw);  // the animation's own turn this frame
      const float need = engine::math::DeltaAngle(r, desired);
      const float left = engine::math::DeltaAngle(r, current);
      // The animation's turn scaled so that it would end on the desired yaw, less the turn itself
      // (which the root motion already applies).
      step = std::fabs(left) > 0.0001f ? need * d / left - d : need / T * dt;
      if (std::fabs(engine::math::DeltaAngle(current + step, desired)) >
          std::fabs(engine::math::DeltaAngle(current, desired)))
        step = -step;
    } else {
      step = desired - current;
    }
  } else {
    return kIdentity;
  }
  return engine::math::AngleAxis(step, kUp);
}

}  // namespace Zuv
