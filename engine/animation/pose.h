#pragma once
// Poses: one local-space transform per skeleton bone, and the helpers to blend them and to bring
// them to model space (the skeleton's root space, metres, y up, +z forward).

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/skeleton.h"

namespace engine {

struct BoneTransform {
  glm::vec3 position{0.0f};                         // metres
  glm::quat rotation = glm::identity<glm::quat>();  // unit
  glm::vec3 scale{1.0f};

  glm::mat4 ToMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& p) const { return position + rotation * (scale * p); }

  // parent * child (child expressed in parent space). Exact for uniform scales, which is what rigs
  // use; non-uniform scales compose component-wise without shear.
  static BoneTransform Compose(const BoneTransform& parent, const BoneTransform& child);
  // Inverse such that Compose(Inverse(a), a) is the identity (uniform scale; zero scale gives zero).
  static BoneTransform Inverse(const BoneTransform& a);
  // Linear position/scale, shortest-path normalised slerp of the rotation; t in [0, 1].
  static BoneTransform Lerp(const BoneTransform& a, const BoneTransform& b, float t);
};

struct Pose {
  std::vector<BoneTransform> local;  // one per skeleton bone, local (parent) space

  static Pose FromBind(const Skeleton& skeleton);
  int BoneCount() const { return static_cast<int>(local.size()); }
  void SetToBind(const Skeleton& skeleton);
};

// Model-space transforms of every bone. out is resized to the skeleton's bone count; a pose with the
// wrong bone count leaves out as the bind pose's model space for the missing bones.
void ComputeModelSpace(const Skeleton& skeleton, const Pose& pose, std::vector<BoneTransform>& out);
void ComputeModelSpace(const Skeleton& skeleton, const Pose& pose, std::vector<glm::mat4>& out);

// out = a * (1 - t) + b * t per bone; rotations are sign-aligned before blending so that blends
// take the short way. a and b must have the same bone count (out takes it; a mismatch copies a).
// out may alias a or b.
void BlendPoses(const Pose& a, const Pose& b, float t, Pose& out);

// Weighted accumulation for n-way blends: start with ResetAccumulator, add each input with its
// weight, then FinishAccumulation divides by the total weight (or, for weights summing to zero,
// leaves the fallback pose). Rotations are aligned to the first input's hemisphere.
struct PoseAccumulator {
  std::vector<glm::vec3> position;
  std::vector<glm::vec4> rotation;  // x, y, z, w sums
  std::vector<glm::vec3> scale;
  float totalWeight = 0.0f;

  void Reset(int boneCount);
  void Add(const Pose& pose, float weight);
  // normalise: divide by the total weight. Otherwise (an un-normalised mixer) the sums stand, and a
  // total below one is topped up from fallback (rotations are always re-normalised). With no weight
  // at all, out is fallback.
  void Finish(const Pose& fallback, bool normalise, Pose& out) const;
};
void AccumulateWeighted(const Pose& pose, float weight, PoseAccumulator& accumulator);

}  // namespace engine
