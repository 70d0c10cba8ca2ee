#include "animator/inertialization/inertializer_job.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/skeleton.h"

namespace Zuv {

namespace {
inline glm::quat UsableRotation(const glm::quat& q) {
  const float squared = glm::dot(q, q);
  // A unit rotation (the common case: the job's own outputs and the stream's poses) as it is.
  if (std::fabs(squared - 1.0f) < 1e-5f) return q;
  const float length = std::sqrt(squared);
  return length < 0.0001f || !std::isfinite(length) ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : q / length;
}

// Direction, distance and distance velocity of the offset current - target.
void PositionOffset(const glm::vec3& previous, const glm::vec3& current, const glm::vec3& target, float dt,
                    glm::vec3& direction, float& x0, float& v0) {
  const glm::vec3 offset = current - target;
  x0 = glm::length(offset);
  direction = glm::vec3(1.0f, 0.0f, 0.0f);
  const glm::vec3 before = previous - target;
  if (x0 > 0.00001f)
    direction = offset / x0;
  else if (glm::length(before) > 0.00001f)
    direction = glm::normalize(before);
  const float x1 = glm::dot(before, direction);
  v0 = dt > 0.0f ? (x0 - x1) / dt : 0.0f;
}

// Axis, angle and angle velocity of the rotation offset current * inverse(target).
void RotationOffset(glm::quat previous, glm::quat current, glm::quat target, float dt, glm::vec3& axis, float& x0,
                    float& v0) {
  previous = UsableRotation(previous);
  current = UsableRotation(current);
  target = UsableRotation(target);
  glm::quat q0 = glm::normalize(current * glm::inverse(target));
  if (q0.w < 0.0f) q0 = -q0;  // the short way round
  const auto axisAngle = InertializerJob::ToAxisAngle(q0);
  axis = axisAngle.first;
  x0 = axisAngle.second;
  glm::quat q1 = glm::normalize(previous * glm::inverse(target));
  if (q1.w < 0.0f) q1 = -q1;
  // The signed angle of the previous offset about the same axis (atan2: no division by w = 0).
  const float x1 = 2.0f * std::atan2(glm::dot(glm::vec3(q1.x, q1.y, q1.z), axis), q1.w);
  v0 = dt > 0.0f ? (x0 - x1) / dt : 0.0f;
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
  glm::vec3 direction;
  float x0 = 0.0f, v0 = 0.0f;
  PositionOffset(previous, current, target, dt, direction, x0, v0);
  return target + direction * Inertialize(x0, v0, dt, tf, t);
}

glm::quat InertializerJob::Inertialize(glm::quat previous, glm::quat current, glm::quat target, float dt, float tf,
                                       float t) {
  glm::vec3 axis;
  float x0 = 0.0f, v0 = 0.0f;
  RotationOffset(previous, current, target, dt, axis, x0, v0);
  const float x = Inertialize(x0, v0, dt, tf, t);
  return glm::normalize(glm::angleAxis(x, axis) * UsableRotation(target));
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

TransformData InertializerJob::InertializeBone(const TransformData& previous, const TransformData& current,
                                               const TransformData& target, float dt, float tf, float t) {
  return TransformData(Inertialize(previous.Position, current.Position, target.Position, dt, tf, t),
                       Inertialize(previous.Rotation, current.Rotation, target.Rotation, dt, tf, t));
}

void InertializerJob::ProcessRootMotion(engine::AnimationStream& stream) {
  // The input's root motion passes through unchanged: only the bones are smoothed.
  const engine::AnimationStream input = stream.GetInputStream(0);
  if (input.IsValid()) stream.SetRootDelta(input.GetRootDeltaPosition(), input.GetRootDeltaRotation());
}

void InertializerJob::ProcessAnimation(engine::AnimationStream& stream) {
  // The node mixes its input into the stream before the job runs, so the stream holds the target.
  if (!stream.IsValid() || !stream.GetSkeleton()) return;
  const engine::Skeleton& skeleton = *stream.GetSkeleton();
  engine::Pose& pose = *stream.GetPose();
  const size_t bound = std::min(CurrentAnimationTransforms.size(), PreviousAnimationTransforms.size());
  // A skeleton other than the one bound (bones re-bound meanwhile) is left as the graph made it.
  const size_t bones = static_cast<size_t>(pose.BoneCount());
  if (bones != static_cast<size_t>(skeleton.BoneCount()) || BoundIndexOfBone.size() < bones ||
      TargetModel.size() < bones || OutputModel.size() < bones)
    return;
  for (size_t i = 0; i < bones; ++i) {
    const int parent = skeleton.GetBone(static_cast<int>(i)).parent;
    engine::BoneTransform& local = pose.local[i];
    engine::BoneTransform& target = TargetModel[i];
    target = parent >= 0 ? engine::BoneTransform::Compose(TargetModel[static_cast<size_t>(parent)], local) : local;
    const int k = BoundIndexOfBone[i];
    if (k < 0 || static_cast<size_t>(k) >= bound) {
      if (BlendActive)
        OutputModel[i] =
            parent >= 0 ? engine::BoneTransform::Compose(OutputModel[static_cast<size_t>(parent)], local) : local;
      continue;
    }
    TransformData& current = CurrentAnimationTransforms[static_cast<size_t>(k)];
    TransformData& previous = PreviousAnimationTransforms[static_cast<size_t>(k)];
    TransformData output(target.position, target.rotation);
    if (BlendActive) {
      output = InertializeBone(previous, current, output, DeltaTime, RemainingTime, DeltaTime);
      // Back to a local pose under the parent's output (final: parents come first).
      OutputModel[i] = engine::BoneTransform{output.Position, output.Rotation, target.scale};
      if (parent >= 0) {
        const engine::BoneTransform& p = OutputModel[static_cast<size_t>(parent)];
        local.position = engine::BoneTransform::Inverse(p).TransformPoint(output.Position);
        local.rotation = glm::normalize(glm::conjugate(p.rotation) * output.Rotation);
      } else {
        local.position = output.Position;
        local.rotation = output.Rotation;
      }
    }
    previous = current;
    current = output;
  }
}

}  // namespace Zuv
