#pragma once
// Pose and root-motion blending for the graph's mixers, layer mixers, jobs and outputs. Not part of
// the public API: include only from engine/animation/*.cpp.
//
// Rotations are blended as sign-aligned, normalised sums (neighbouring inputs are close, so this
// matches slerp closely at a fraction of its cost); a degenerate sum falls back to a stated rotation.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/pose.h"
#include "engine/animation/skeleton.h"

namespace engine::detail {

// pose.local = the skeleton's bind pose (resized to its bone count).
void SetBind(const Skeleton& skeleton, Pose& pose);
// Copies a node's result (resizing only when the bone count changes).
void CopyResult(const Pose& fromPose, const RootMotionDelta& fromRoot, Pose& pose, RootMotionDelta& root);

// q or -q, whichever lies in reference's hemisphere.
glm::quat Aligned(const glm::quat& reference, const glm::quat& q);
glm::quat NormalizedOr(const glm::quat& q, const glm::quat& fallback);
// Normalised lerp from a to b (b sign-aligned to a), t in [0, 1].
glm::quat NLerp(const glm::quat& a, const glm::quat& b, float t);
// The rotation q scaled by t from identity (slerp), for additive layers.
glm::quat ScaleRotation(const glm::quat& q, float t);
RootMotionDelta LerpRoot(const RootMotionDelta& a, const RootMotionDelta& b, float t);

// Weighted blend of n inputs over the bind pose: weights below a total of 1 leave the rest to the bind
// pose (and to zero root motion); a normalising blend divides by the total first. Begin, Add per
// input, Finish; the skeleton, pose and root passed to Begin must outlive Finish.
struct Blender {
  const Skeleton* skeleton = nullptr;
  Pose* out = nullptr;
  RootMotionDelta* root = nullptr;
  float total = 0.0f;
  bool any = false;

  void Begin(const Skeleton& s, Pose& o, RootMotionDelta& r);
  // Inputs with a weight that is not positive (or NaN) are skipped.
  void Add(const Pose& pose, const RootMotionDelta& delta, float w);
  void Finish(bool normalise);
};

}  // namespace engine::detail
