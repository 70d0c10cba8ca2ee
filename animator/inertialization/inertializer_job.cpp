#include "animator/inertialization/inertializer_job.h"

#include <algorithm>
#include <cmath>

namespace Zuv {

namespace {
glm::quat UsableRotation(const glm::quat& q) {
  const float length = glm::length(q);
  return length < 0.0001f || !std::isfinite(length) ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : q / length;
}
}  // namespace

float InertializerJob::Inertialize(float x0, float v0, float dt, float tf, float t) {
  (void)dt;
  const float limit = -5.0f * x0 / v0;
  if (limit > 0.0f && std::isfinite(limit)) tf = std::min(tf, limit);
  if (!(tf >= 0.00001f)) return 0.0f;
  t = std::min(t, tf);
  const float tf2 = tf * tf, tf3 = tf2 * tf, tf4 = tf3 * tf, tf5 = tf4 * tf;
  const float a0 = (-8.0f * v0 * tf - 20.0f * x0) / tf2;
  const float A = -(a0 * tf2 + 6.0f * v0 * tf + 12.0f * x0) / (2.0f * tf5);
  const float B = (3.0f * a0 * tf2 + 16.0f * v0 * tf + 30.0f * x0) / (2.0f * tf4);
  const float C = -(3.0f * a0 * tf2 + 12.0f * v0 * tf + 20.0f * x0) / (2.0f * tf3);
  const float t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
  return A * t5 + B * t4 + C * t3 + 0.5f * a0 * t2 + v0 * t + x0;
}

glm::vec3 InertializerJob::Inertialize(const glm::vec3& previous, const glm::vec3& current, const glm::vec3& target,
                                       float dt, float tf, float t) {
  const glm::vec3 offset = current - target;
  const float x0 = glm::length(offset);
  glm::vec3 direction(1.0f, 0.0f, 0.0f);
  const glm::vec3 before = previous - target;
  if (x0 > 0.00001f)
    direction = offset / x0;
  else if (glm::length(before) > 0.00001f)
    direction = glm::normalize(before);
  const float x1 = glm::dot(before, direction);
  const float v0 = dt > 0.0f ? (x0 - x1) / dt : 0.0f;
  return target + direction * Inertialize(x0, v0, dt, tf, t);
}

glm::quat InertializerJob::Inertialize(glm::quat previous, glm::quat current, glm::quat target, float dt, float tf,
                                       float t) {
  previous = UsableRotation(previous);
  current = UsableRotation(current);
  target = UsableRotation(target);
  glm::quat q0 = glm::normalize(current * glm::inverse(target));
  if (q0.w < 0.0f) q0 = -q0;  // the short way round
  const auto [axis, x0] = ToAxisAngle(q0);
  glm::quat q1 = glm::normalize(previous * glm::inverse(target));
  if (q1.w < 0.0f) q1 = -q1;
  // The signed angle of the previous offset about the same axis (atan2: no division by w = 0).
  const float x1 = 2.0f * std::atan2(glm::dot(glm::vec3(q1.x, q1.y, q1.z), axis), q1.w);
  const float v0 = dt > 0.0f ? (x0 - x1) / dt : 0.0f;
  const float x = Inertialize(x0, v0, dt, tf, t);
  return glm::normalize(glm::angleAxis(x, axis) * target);
}

std::pair<glm::vec3, float> InertializerJob::ToAxisAngle(const glm::quat& q) {
  // 2 atan2(|v|, w) is 2 acos(w) for a unit quaternion, without its NaN when |w| rounds above 1
  // and without its loss of every digit near the identity (where w rounds to 1).
  const float w = std::clamp(q.w, -1.0f, 1.0f);
  const glm::vec3 v(q.x, q.y, q.z);
  const float angle = 2.0f * std::atan2(glm::length(v), q.w);
  const float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
  if (s >= 0.001f) return {v / s, angle};
  // Near the identity the vector part is tiny: its direction is still the axis, unless it is 0.
  const float length = glm::length(v);
  return {length > 1e-12f ? v / length : glm::vec3(1.0f, 0.0f, 0.0f), angle};
}

void InertializerJob::ProcessRootMotion(engine::AnimationStream& stream) {
  // The input's root motion passes through unchanged: only the bones are smoothed.
  const engine::AnimationStream input = stream.GetInputStream(0);
  if (input.IsValid()) stream.SetRootDelta(input.GetRootDeltaPosition(), input.GetRootDeltaRotation());
}

void InertializerJob::ProcessAnimation(engine::AnimationStream& stream) {
  // The node mixes its input into the stream before the job runs, so the stream holds the target.
  const size_t count = std::min({TargetAnimationTransforms.size(), CurrentAnimationTransforms.size(),
                                 PreviousAnimationTransforms.size(), TargetScratch.size()});
  // Every target is read before any bone moves: setting a parent moves its children's
  // character-space pose.
  for (size_t i = 0; i < count; ++i) {
    const engine::TransformStreamHandle& target = TargetAnimationTransforms[i];
    if (!target.IsValid(stream)) continue;
    TargetScratch[i] = TransformData(target.GetPosition(stream), target.GetRotation(stream));
  }
  for (size_t i = 0; i < count; ++i) {
    const engine::TransformStreamHandle& target = TargetAnimationTransforms[i];
    if (!target.IsValid(stream)) continue;
    TransformData& current = CurrentAnimationTransforms[i];
    TransformData& previous = PreviousAnimationTransforms[i];
    TransformData output = TargetScratch[i];
    if (BlendActive) {
      // Bones are bound parents first, so each one's character-space pose is set on top of its
      // parent's final one.
      output.Position =
          Inertialize(previous.Position, current.Position, output.Position, DeltaTime, RemainingTime, DeltaTime);
      output.Rotation =
          Inertialize(previous.Rotation, current.Rotation, output.Rotation, DeltaTime, RemainingTime, DeltaTime);
      target.SetPosition(stream, output.Position);
      target.SetRotation(stream, output.Rotation);
    }
    previous = current;
    current = output;
  }
}

}  // namespace Zuv
