/*
 * Reads and writes one evaluation's pose and root motion through the pointers an AnimationStream
 * carries. The pose stores parent-relative transforms, so the bone handles reach character space
 * by composing up the parent chain, and write it by undoing the parent's transform first. Root
 * motion is stored as a delta, which the velocity accessors divide or multiply by the delta time.
 * Reads through an invalid bone handle give zero or identity, and writes do nothing.
 */
#include "engine/animation/animation_stream.h"

#include <cmath>

#include "engine/animation/pose.h"
#include "engine/animation/skeleton.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// Character-space transform of a bone, walking its parents (rigs are shallow, so no cache).
BoneTransform ModelOf(const AnimationStream& stream, int bone) {
  // No checks here: the callers test IsValid first. Nothing is kept between calls, so a write to
  // an ancestor shows in the next read.
  const Skeleton& skeleton = *stream.GetSkeleton();
  const Pose& pose = *stream.GetPose();
  BoneTransform result = pose.local[static_cast<size_t>(bone)];
  for (int p = skeleton.GetBone(bone).parent; p >= 0; p = skeleton.GetBone(p).parent)
    result = BoneTransform::Compose(pose.local[static_cast<size_t>(p)], result);
  return result;
}

BoneTransform ParentModelOf(const AnimationStream& stream, int bone) {
  const int parent = stream.GetSkeleton()->GetBone(bone).parent;
  return parent >= 0 ? ModelOf(stream, parent) : BoneTransform{};
}

}  // namespace

int AnimationStream::GetBoneCount() const { return m_pose ? m_pose->BoneCount() : 0; }

glm::vec3 AnimationStream::GetVelocity() const {
  return m_rootPosition && m_deltaTime != 0.0f ? *m_rootPosition / m_deltaTime : glm::vec3(0.0f);
}

void AnimationStream::SetVelocity(const glm::vec3& velocity) {
  // With a delta time of 0 this stores a zero delta whatever the velocity; SetRootDelta can still
  // write motion then.
  if (m_rootPosition) *m_rootPosition = velocity * m_deltaTime;
}

glm::vec3 AnimationStream::GetAngularVelocity() const {
  if (!m_rootRotation || m_deltaTime == 0.0f) return glm::vec3(0.0f);
  glm::quat q = *m_rootRotation;
  // q and -q are the same rotation, and w >= 0 picks the turn of at most pi. A turn of 4 rad
  // written for one step therefore reads back as about 2.28 rad around the opposite axis.
  if (q.w < 0.0f) q = -q;
  const glm::vec3 axis(q.x, q.y, q.z);
  const float s = glm::length(axis);
  if (!(s > 1e-8f)) return glm::vec3(0.0f);
  // s is the sine and w the cosine of half the angle. A quarter turn has both near 0.707, so atan2
  // gives pi/4 and the angle is pi/2; over 0.5 s that is pi rad/s.
  const float angle = 2.0f * std::atan2(s, q.w);
  return axis / s * (angle / m_deltaTime);
}

void AnimationStream::SetAngularVelocity(const glm::vec3& angularVelocity) {
  if (!m_rootRotation) return;
  const glm::vec3 turn = angularVelocity * m_deltaTime;
  const float angle = glm::length(turn);
  *m_rootRotation = angle > 1e-8f ? glm::angleAxis(angle, turn / angle) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

AnimationStream AnimationStream::GetInputStream(int index) const {
  if (index < 0 || index >= m_inputCount || !m_inputs) return {};
  // The copy shares the input's pointers, so a write through it lands in that input's own buffers.
  return m_inputs[index];
}

float AnimationStream::GetInputWeight(int index) const {
  if (index < 0 || index >= m_inputCount || !m_inputWeights) return 0.0f;
  return m_inputWeights[index];
}

glm::vec3 TransformStreamHandle::GetPosition(const AnimationStream& stream) const {
  return IsValid(stream) ? ModelOf(stream, bone).position : glm::vec3(0.0f);
}

glm::quat TransformStreamHandle::GetRotation(const AnimationStream& stream) const {
  return IsValid(stream) ? ModelOf(stream, bone).rotation : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void TransformStreamHandle::SetPosition(AnimationStream& stream, const glm::vec3& position) const {
  if (!IsValid(stream)) return;
  const BoneTransform parent = ParentModelOf(stream, bone);
  // Only this bone's local position changes; its children keep their local values and move along
  // with it.
  stream.GetPose()->local[static_cast<size_t>(bone)].position = BoneTransform::Inverse(parent).TransformPoint(position);
}

void TransformStreamHandle::SetRotation(AnimationStream& stream, const glm::quat& rotation) const {
  if (!IsValid(stream)) return;
  // The conjugate below is an inverse only for a unit quaternion, so the pose's rotations have to
  // stay unit length; normalising the result keeps this bone within that rule.
  const BoneTransform parent = ParentModelOf(stream, bone);
  stream.GetPose()->local[static_cast<size_t>(bone)].rotation =
      glm::normalize(glm::conjugate(parent.rotation) * rotation);
}

glm::vec3 TransformStreamHandle::GetLocalPosition(const AnimationStream& stream) const {
  return IsValid(stream) ? stream.GetPose()->local[static_cast<size_t>(bone)].position : glm::vec3(0.0f);
}

glm::quat TransformStreamHandle::GetLocalRotation(const AnimationStream& stream) const {
  return IsValid(stream) ? stream.GetPose()->local[static_cast<size_t>(bone)].rotation
                         : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void TransformStreamHandle::SetLocalPosition(AnimationStream& stream, const glm::vec3& position) const {
  if (IsValid(stream)) stream.GetPose()->local[static_cast<size_t>(bone)].position = position;
}

void TransformStreamHandle::SetLocalRotation(AnimationStream& stream, const glm::quat& rotation) const {
  if (IsValid(stream)) stream.GetPose()->local[static_cast<size_t>(bone)].rotation = glm::normalize(rotation);
}

glm::vec3 TransformSceneHandle::GetPosition(const AnimationStream& stream) const {
  const Transform* t = transform.Get();
  if (!t) return glm::vec3(0.0f);
  const Transform* character = stream.GetCharacterTransform();
  // Without a character transform the world position comes back unconverted.
  return character ? character->InverseTransformPoint(t->GetPosition()) : t->GetPosition();
}

glm::quat TransformSceneHandle::GetRotation(const AnimationStream& stream) const {
  const Transform* t = transform.Get();
  if (!t) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const Transform* character = stream.GetCharacterTransform();
  return character ? glm::normalize(glm::conjugate(character->GetRotation()) * t->GetRotation()) : t->GetRotation();
}

}  // namespace engine
