// Test helper: where the synthetic humanoid's soles are in a clip, for checks that feet stand on
// (and stay out of) the surfaces a clip was made around.
#pragma once

#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/pose.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace engine {

// Clip-frame heel, mid-foot and toe points of both soles at time t (left foot first).
inline std::vector<glm::vec3> SyntheticSoles(const AnimationClip& clip, const Avatar& avatar, float t) {
  const Skeleton& skeleton = avatar.GetSkeleton();
  Pose pose;
  clip.SampleLocal(skeleton, t, pose);
  std::vector<BoneTransform> model;
  ComputeModelSpace(skeleton, pose, model);
  const RootSample root = clip.GetRootMotion(t);
  const SyntheticHumanoidDimensions& d = GetSyntheticHumanoidDimensions();
  std::vector<glm::vec3> out;
  for (HumanBodyBones b : {HumanBodyBones::LeftFoot, HumanBodyBones::RightFoot}) {
    const BoneTransform& foot = model[static_cast<size_t>(avatar.GetBoneIndex(b))];
    for (float along : {-0.04f, 0.05f, d.footToToes})
      out.push_back(root.position + root.rotation * foot.TransformPoint(glm::vec3(0.0f, -d.ankleHeight, along)));
  }
  return out;
}

}  // namespace engine
