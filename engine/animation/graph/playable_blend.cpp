/*
 * Pose arithmetic for blending: bind pose, copying, quaternion helpers and a weighted accumulator.
 * Blender works in a fixed order: Begin clears the output, Add sums weighted poses and root motion
 * into it, and Finish turns the sums into a usable pose. It keeps pointers to the caller's
 * skeleton, pose and root between those calls, so they must stay alive until Finish returns.
 */
#include "engine/animation/graph/playable_blend.h"

#include <algorithm>

namespace engine::detail {

void SetBind(const Skeleton& skeleton, Pose& pose) {
  const int count = skeleton.BoneCount();
  pose.local.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Bone& bone = skeleton.GetBone(i);
    pose.local[static_cast<size_t>(i)] = {bone.localPosition, bone.localRotation, bone.localScale};
  }
}

void CopyResult(const Pose& fromPose, const RootMotionDelta& fromRoot, Pose& pose, RootMotionDelta& root) {
  pose.local.resize(fromPose.local.size());
  std::copy(fromPose.local.begin(), fromPose.local.end(), pose.local.begin());
  root = fromRoot;
}

// q and -q are the same rotation, but adding opposite signs would cancel out; flipping q to the
// reference's side blends along the shorter arc.
glm::quat Aligned(const glm::quat& reference, const glm::quat& q) { return glm::dot(reference, q) < 0.0f ? -q : q; }

glm::quat NormalizedOr(const glm::quat& q, const glm::quat& fallback) {
  // Nearly opposite inputs can sum to almost zero, where dividing would give garbage. A NaN length
  // fails the comparison too and yields the fallback.
  const float len = glm::length(q);
  return len > 1e-8f ? q / len : fallback;
}

glm::quat NLerp(const glm::quat& a, const glm::quat& b, float t) {
  return NormalizedOr(a * (1.0f - t) + Aligned(a, b) * t, a);
}

// Takes a fraction of a rotation, starting from identity: a 90 degree turn with t = 0.5 becomes 45
// degrees.
glm::quat ScaleRotation(const glm::quat& q, float t) {
  return glm::slerp(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), Aligned(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), q), t);
}

RootMotionDelta LerpRoot(const RootMotionDelta& a, const RootMotionDelta& b, float t) {
  RootMotionDelta out;
  out.position = a.position + (b.position - a.position) * t;
  out.rotation = NormalizedOr(a.rotation * (1.0f - t) + Aligned(a.rotation, b.rotation) * t, a.rotation);
  return out;
}

void Blender::Begin(const Skeleton& s, Pose& o, RootMotionDelta& r) {
  skeleton = &s;
  out = &o;
  root = &r;
  total = 0.0f;
  any = false;
  const size_t count = static_cast<size_t>(s.BoneCount());
  o.local.resize(count);
  // Rotations start at all zeros, not identity, because they are sums; identity would add an
  // unweighted share. The output must not also be a pose passed to Add, since it is wiped here.
  for (auto& t : o.local) t = {glm::vec3(0.0f), glm::quat(0.0f, 0.0f, 0.0f, 0.0f), glm::vec3(0.0f)};
  r.position = glm::vec3(0.0f);
  r.rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
}

void Blender::Add(const Pose& pose, const RootMotionDelta& delta, float w) {
  // The negated test skips NaN as well as zero and negative weights.
  if (!(w > 0.0f)) return;
  const size_t count = out->local.size();
  for (size_t i = 0; i < count && i < pose.local.size(); ++i) {
    BoneTransform& acc = out->local[i];
    const BoneTransform& src = pose.local[i];
    acc.position += w * src.position;
    acc.scale += w * src.scale;
    const glm::quat q = any ? Aligned(acc.rotation, src.rotation) : src.rotation;
    acc.rotation = acc.rotation + w * q;
  }
  root->position += w * delta.position;
  const glm::quat rq = any ? Aligned(root->rotation, delta.rotation) : delta.rotation;
  root->rotation = root->rotation + w * rq;
  total += w;
  any = true;
}

void Blender::Finish(bool normalise) {
  const size_t count = out->local.size();
  float scaleBy = 1.0f;
  float rest = 0.0f;
  // Weights 1 and 3 with normalise are scaled by 0.25. Without it, a total of 0.6 leaves a rest of
  // 0.4 for the bind pose; with nothing added, the rest is 1 and the result is the bind pose.
  if (normalise && total > 0.0f)
    scaleBy = 1.0f / total;
  else if (total < 1.0f)
    rest = 1.0f - total;
  const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    const Bone& bone = skeleton->GetBone(static_cast<int>(i));
    BoneTransform& acc = out->local[i];
    acc.position = acc.position * scaleBy + rest * bone.localPosition;
    acc.scale = acc.scale * scaleBy + rest * bone.localScale;
    glm::quat q = acc.rotation;
    if (rest > 0.0f) q = q + rest * (any ? Aligned(q, bone.localRotation) : bone.localRotation);
    // Rotations skip scaleBy because normalising removes any common factor.
    acc.rotation = NormalizedOr(q, bone.localRotation);
  }
  // The rest adds no root movement, so at a total of 0.6 without normalise the position keeps just
  // its weighted sum.
  root->position *= scaleBy;
  glm::quat rq = root->rotation;
  if (rest > 0.0f) rq = rq + rest * (any ? Aligned(rq, identity) : identity);
  root->rotation = NormalizedOr(rq, identity);
}

}  // namespace engine::detail
