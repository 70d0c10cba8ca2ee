// Retargeting a humanoid clip between rigs whose bone names, bone axes, bind postures and sizes
// differ.
#include "engine/animation/humanoid_retarget.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/animation/pose.h"
#include "samples/synthetic/synthetic_clips.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace engine {
namespace {

using B = HumanBodyBones;

constexpr float kSize = 1.1f;  // the other rig is this much larger

// The synthetic rig rebuilt as another tool might export it: every bone renamed, its local axes
// turned by an arbitrary rotation, the bind posture changed (arms lowered by 60 degrees, one leg
// spread, the back bent forward) and every length scaled by kSize.
Avatar OtherRig(const Avatar& a_rig) {
  const Skeleton& from = a_rig.GetSkeleton();
  Pose posture = Pose::FromBind(from);
  auto turn = [&](B bone, float degrees, glm::vec3 axis) {
    BoneTransform& t = posture.local[static_cast<size_t>(a_rig.GetBoneIndex(bone))];
    t.rotation = glm::angleAxis(glm::radians(degrees), axis) * t.rotation;
  };
  turn(B::LeftUpperArm, 60.0f, {0, 0, 1});
  turn(B::RightUpperArm, -60.0f, {0, 0, 1});
  turn(B::LeftUpperLeg, -15.0f, {0, 0, 1});
  turn(B::Spine, 10.0f, {1, 0, 0});
  std::vector<BoneTransform> model;
  ComputeModelSpace(from, posture, model);

  Skeleton skeleton;
  std::vector<glm::quat> axes;
  for (int i = 0; i < from.BoneCount(); ++i) {
    // Arbitrary but fixed axes per bone.
    const float k = static_cast<float>(i);
    axes.push_back(glm::angleAxis(0.7f + 0.9f * k, glm::normalize(glm::vec3(std::sin(k), 1.0f, std::cos(2.0f * k)))));
    const Bone& bone = from.GetBone(i);
    Bone copy;
    copy.name = "rig_" + std::to_string(i) + "_" + bone.name;
    copy.parent = bone.parent;
    const glm::vec3 position = kSize * model[static_cast<size_t>(i)].position;
    if (bone.parent < 0) {
      copy.localPosition = position;
      copy.localRotation = axes.back();
    } else {
      const size_t p = static_cast<size_t>(bone.parent);
      const glm::quat parentAxes = axes[p];
      copy.localPosition = glm::inverse(parentAxes) * (position - kSize * model[p].position);
      copy.localRotation = glm::normalize(glm::inverse(parentAxes) * axes.back());
    }
    EXPECT_GE(skeleton.AddBone(copy), 0);
  }
  return Avatar(std::move(skeleton), a_rig.GetHumanBoneMap());
}

std::vector<BoneTransform> ModelAt(const AnimationClip& a_clip, const Avatar& a_rig, float a_time) {
  Pose pose;
  a_clip.SampleLocal(a_rig.GetSkeleton(), a_time, pose);
  std::vector<BoneTransform> model;
  ComputeModelSpace(a_rig.GetSkeleton(), pose, model);
  return model;
}

TEST(HumanoidRetarget, JointsFollowTheSourceOnARigWithOtherNamesAxesPostureAndSize) {
  const Avatar source = CreateSyntheticHumanoid();
  const Avatar target = OtherRig(source);
  EXPECT_NEAR(HumanLegLengthRatio(source, target), kSize, 1e-4f);
  for (const char* name : {"walk_forward", "run_left", "turn_left_90", "wave"}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<AnimationClip> clip = CreateSyntheticClip(name);
    ASSERT_TRUE(clip);
    std::string error;
    const std::unique_ptr<AnimationClip> moved = RetargetHumanoidClip(*clip, source, target, &error);
    ASSERT_TRUE(moved) << error;
    EXPECT_TRUE(moved->Validate(&error)) << error;
    EXPECT_EQ(moved->FrameCount(), clip->FrameCount());
    EXPECT_EQ(moved->IsLooping(), clip->IsLooping());
    // Played by name on the source rig the original drives nothing of the other rig but its bind pose;
    // the retargeted clip puts every joint where the source has it, scaled.
    double worst = 0.0;
    for (float t = 0.0f; t <= clip->GetLength(); t += 0.05f) {
      const std::vector<BoneTransform> a = ModelAt(*clip, source, t);
      const std::vector<BoneTransform> b = ModelAt(*moved, target, t);
      for (int h = 0; h < kHumanBoneCount; ++h) {
        const int i = source.GetBoneIndex(static_cast<B>(h));
        if (i < 0) continue;
        const size_t u = static_cast<size_t>(i);
        worst = std::max(worst, static_cast<double>(glm::length(b[u].position - kSize * a[u].position)));
      }
    }
    EXPECT_LT(worst, 1e-3) << "metres";
    // Root motion keeps its turn and scales its travel with the legs.
    const RootSample end = clip->GetRootAtEnd();
    const RootSample movedEnd = moved->GetRootAtEnd();
    EXPECT_LT(glm::length(movedEnd.position - kSize * end.position), 1e-4f);
    EXPECT_GT(std::abs(glm::dot(movedEnd.rotation, end.rotation)), 1.0f - 1e-6f);
    EXPECT_EQ(moved->GetRootMotionBone(), target.GetSkeleton().GetPath(target.GetBoneIndex(B::Hips)));
  }
}

TEST(HumanoidRetarget, RefusesRigsThatAreNotHuman) {
  const Avatar human = CreateSyntheticHumanoid();
  Avatar legless = human;
  legless.SetBoneIndex(B::LeftFoot, -1);
  const Avatar bare(human.GetSkeleton());
  const std::unique_ptr<AnimationClip> clip = CreateSyntheticClip("walk_forward");
  struct Case {
    const Avatar* source;
    const Avatar* target;
    const char* why;
  };
  for (const Case& c : {Case{&bare, &human, "the source avatar is not human"},
                        Case{&human, &legless, "the target avatar is not human"}}) {
    std::string error;
    EXPECT_FALSE(RetargetHumanoidClip(*clip, *c.source, *c.target, &error));
    EXPECT_EQ(error, c.why);
  }
  EXPECT_EQ(HumanLegLengthRatio(human, legless), 0.0f);
}

}  // namespace
}  // namespace engine
