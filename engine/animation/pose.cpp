/*
 * Mixes per-bone transforms and carries them from parent space to model space. A pose starts from
 * the skeleton's bind values, is blended pairwise by BlendPoses or n-way through the accumulator,
 * and ComputeModelSpace then chains its bones onto their parents. Accumulation runs Reset, then
 * Add for the inputs, then Finish, which only reads the sums. The bone index ties it together:
 * slot i of a pose, a sum or a result belongs to bone i.
 */
#include "engine/animation/pose.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/matrix.h"

namespace engine {

glm::mat4 BoneTransform::ToMatrix() const { return math::TRS(position, rotation, scale); }

BoneTransform BoneTransform::Compose(const BoneTransform& parent, const BoneTransform& child) {
  BoneTransform out;
  // The child offset is scaled, then rotated, then moved. With an unrotated parent at x = 1 and
  // scale 2, a child at x = 3 lands at 1 + 2 * 3 = 7.
  out.position = parent.position + parent.rotation * (parent.scale * child.position);
  out.rotation = parent.rotation * child.rotation;
  out.scale = parent.scale * child.scale;
  return out;
}

BoneTransform BoneTransform::Inverse(const BoneTransform& a) {
  BoneTransform out;
  out.rotation = glm::inverse(a.rotation);
  auto inv = [](float s) { return s != 0.0f ? 1.0f / s : 0.0f; };
  out.scale = glm::vec3(inv(a.scale.x), inv(a.scale.y), inv(a.scale.z));
  // Uses the already inverted scale and rotation, so it must come last. Position x = 7 with scale
  // 2 and no rotation gives scale 0.5 and position -3.5, and composing that with the input returns
  // 0.5 * 7 - 3.5 = 0.
  out.position = out.scale * (out.rotation * -a.position);
  return out;
}

namespace {

glm::quat NlerpShortest(const glm::quat& a, glm::quat b, float t) {
  // q and -q are the same rotation, but mixing components with a negative dot product would swing
  // the long way round.
  if (glm::dot(a, b) < 0.0f) b = -b;
  glm::quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  float len = glm::length(q);
  return len > 0.0f ? q / len : a;
}

}  // namespace

BoneTransform BoneTransform::Lerp(const BoneTransform& a, const BoneTransform& b, float t) {
  BoneTransform out;
  out.position = a.position + (b.position - a.position) * t;
  out.scale = a.scale + (b.scale - a.scale) * t;
  glm::quat bq = b.rotation;
  if (glm::dot(a.rotation, bq) < 0.0f) bq = -bq;
  out.rotation = glm::normalize(glm::slerp(a.rotation, bq, t));
  return out;
}

Pose Pose::FromBind(const Skeleton& skeleton) {
  Pose pose;
  pose.SetToBind(skeleton);
  return pose;
}

void Pose::SetToBind(const Skeleton& skeleton) {
  local.resize(static_cast<size_t>(skeleton.BoneCount()));
  for (int i = 0; i < skeleton.BoneCount(); ++i) {
    const Bone& bone = skeleton.GetBone(i);
    local[static_cast<size_t>(i)] = BoneTransform{bone.localPosition, bone.localRotation, bone.localScale};
  }
}

void ComputeModelSpace(const Skeleton& skeleton, const Pose& pose, std::vector<BoneTransform>& out) {
  const int n = skeleton.BoneCount();
  out.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Bone& bone = skeleton.GetBone(i);
    // Bones past the end of a short pose use their bind values; extra pose entries are never read.
    BoneTransform local = i < pose.BoneCount() ? pose.local[static_cast<size_t>(i)]
                                               : BoneTransform{bone.localPosition, bone.localRotation, bone.localScale};
    // One forward pass is enough because a parent's index is below its child's, so the parent's
    // slot already holds its model-space result.
    out[static_cast<size_t>(i)] =
        bone.parent >= 0 ? BoneTransform::Compose(out[static_cast<size_t>(bone.parent)], local) : local;
  }
}

void ComputeModelSpace(const Skeleton& skeleton, const Pose& pose, std::vector<glm::mat4>& out) {
  std::vector<BoneTransform> model;
  ComputeModelSpace(skeleton, pose, model);
  out.resize(model.size());
  // Converts after composing, so the matrices match the other overload exactly instead of gaining
  // shear from matrix products.
  for (size_t i = 0; i < model.size(); ++i) out[i] = model[i].ToMatrix();
}

void BlendPoses(const Pose& a, const Pose& b, float t, Pose& out) {
  if (a.local.size() != b.local.size()) {
    if (&out != &a) out = a;
    return;
  }
  out.local.resize(a.local.size());
  for (size_t i = 0; i < a.local.size(); ++i) {
    const BoneTransform& x = a.local[i];
    const BoneTransform& y = b.local[i];
    BoneTransform r;
    r.position = x.position + (y.position - x.position) * t;
    r.scale = x.scale + (y.scale - x.scale) * t;
    r.rotation = NlerpShortest(x.rotation, y.rotation, t);
    // Written only once r is complete, since x or y may refer to this same element when out
    // aliases an input.
    out.local[i] = r;
  }
}

void PoseAccumulator::Reset(int boneCount) {
  const size_t n = static_cast<size_t>(boneCount < 0 ? 0 : boneCount);
  position.assign(n, glm::vec3(0.0f));
  rotation.assign(n, glm::vec4(0.0f));
  scale.assign(n, glm::vec3(0.0f));
  totalWeight = 0.0f;
}

void PoseAccumulator::Add(const Pose& pose, float weight) {
  // The negated test also rejects a NaN weight. A pose of another size than given to Reset is
  // skipped whole, adding no weight.
  if (!(weight > 0.0f) || pose.local.size() != position.size()) return;
  for (size_t i = 0; i < position.size(); ++i) {
    const BoneTransform& t = pose.local[i];
    glm::vec4 q(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w);
    // Aligns with the running sum so that equal rotations of opposite sign do not cancel. The
    // first input meets a zero sum and keeps its sign.
    if (glm::dot(q, rotation[i]) < 0.0f) q = -q;
    position[i] += t.position * weight;
    rotation[i] += q * weight;
    scale[i] += t.scale * weight;
  }
  totalWeight += weight;
}

void PoseAccumulator::Finish(const Pose& fallback, bool normalise, Pose& out) const {
  if (!(totalWeight > 0.0f) || fallback.local.size() != position.size()) {
    if (&out != &fallback) out = fallback;
    return;
  }
  // Normalised, x = 0 at weight 1 and x = 4 at weight 3 sum to 12, and 12 * 0.25 = 3.
  // Un-normalised, a single input of weight 0.5 keeps its half and takes rest = 0.5 of the
  // fallback.
  const float inv = normalise ? 1.0f / totalWeight : 1.0f;
  // Un-normalised mixers with a total weight below one fill the remainder from the fallback
  // (typically the bind pose), so that a half-weighted input does not shrink the skeleton.
  const float rest = normalise ? 0.0f : std::fmax(0.0f, 1.0f - totalWeight);
  out.local.resize(position.size());
  for (size_t i = 0; i < position.size(); ++i) {
    const BoneTransform& f = fallback.local[i];
    glm::vec4 fq(f.rotation.x, f.rotation.y, f.rotation.z, f.rotation.w);
    if (glm::dot(fq, rotation[i]) < 0.0f) fq = -fq;
    glm::vec4 q = rotation[i] * inv + fq * rest;
    float len = glm::length(q);
    BoneTransform r;
    r.position = position[i] * inv + f.position * rest;
    r.scale = scale[i] * inv + f.scale * rest;
    r.rotation = len > 0.0f ? glm::quat(q.w / len, q.x / len, q.y / len, q.z / len) : f.rotation;
    out.local[i] = r;
  }
}

void AccumulateWeighted(const Pose& pose, float weight, PoseAccumulator& accumulator) { accumulator.Add(pose, weight); }

}  // namespace engine
