#pragma once
// Small hand-made rigs and clips whose poses and root motion are easy to compute by hand.

#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/animation/animation_clip.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/humanoid.h"
#include "engine/animation/pose.h"
#include "tests/support/glm_expect.h"

namespace graph_test {

inline glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// Hips (root) -> Spine -> Head, mapped as human bones (not a complete human, but masks see the parts).
inline engine::Avatar MakeAvatar() {
  engine::Skeleton skeleton;
  skeleton.AddBone({"Hips", -1, {0.0f, 1.0f, 0.0f}, glm::identity<glm::quat>(), glm::vec3(1.0f)});
  skeleton.AddBone({"Spine", 0, {0.0f, 0.2f, 0.0f}, glm::identity<glm::quat>(), glm::vec3(1.0f)});
  skeleton.AddBone({"Head", 1, {0.0f, 0.5f, 0.0f}, glm::identity<glm::quat>(), glm::vec3(1.0f)});
  engine::Avatar avatar(std::move(skeleton));
  avatar.SetBoneIndex(engine::HumanBodyBones::Hips, 0);
  avatar.SetBoneIndex(engine::HumanBodyBones::Spine, 1);
  avatar.SetBoneIndex(engine::HumanBodyBones::Head, 2);
  return avatar;
}

struct ClipDesc {
  float length = 1.0f;  // seconds; frames at 10 fps
  bool loop = false;
  glm::vec3 hipsFrom{0.0f, 1.0f, 0.0f};
  glm::vec3 hipsTo{0.0f, 1.0f, 0.0f};
  float spineYawFrom = 0.0f;  // degrees
  float spineYawTo = 0.0f;
  glm::vec3 rootTo{0.0f};  // root displacement over the clip (linear)
  float rootYawTo = 0.0f;  // root yaw over the clip (linear, degrees)
};

// Keys are linear in time, so the frame interpolation gives exact values between keys.
inline std::unique_ptr<engine::AnimationClip> MakeClip(const ClipDesc& desc) {
  auto clip = std::make_unique<engine::AnimationClip>("clip");
  const float fps = 10.0f;
  const int frames = static_cast<int>(desc.length * fps + 0.5f) + 1;
  clip->SetFrames(frames, fps);
  clip->SetLooping(desc.loop);
  engine::BoneTrack hips{"Hips", {}, {}, {}};
  engine::BoneTrack spine{"Spine", {}, {}, {}};
  std::vector<engine::RootSample> root;
  for (int f = 0; f < frames; ++f) {
    const float a = static_cast<float>(f) / static_cast<float>(frames - 1);
    hips.positions.push_back(glm::mix(desc.hipsFrom, desc.hipsTo, a));
    spine.rotations.push_back(Yaw(desc.spineYawFrom + (desc.spineYawTo - desc.spineYawFrom) * a));
    root.push_back({desc.rootTo * a, Yaw(desc.rootYawTo * a)});
  }
  clip->SetTrack(hips);
  clip->SetTrack(spine);
  if (desc.rootTo != glm::vec3(0.0f) || desc.rootYawTo != 0.0f) clip->SetRootMotion("Hips", root);
  return clip;
}

inline float YawOf(const glm::quat& q) {
  const glm::vec3 f = q * glm::vec3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}

// A graph with one output on the avatar, destroyed with the fixture.
class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graph = engine::PlayableGraph::Create("test");
    graph.SetTimeUpdateMode(engine::EGraphUpdateMode::Manual);
    output = graph.CreateAnimationOutput("Animation", &avatar);
  }
  void TearDown() override { graph.Destroy(); }

  engine::AnimationClip* AddClip(const ClipDesc& desc) {
    clips.push_back(MakeClip(desc));
    return clips.back().get();
  }
  const engine::BoneTransform& Bone(int i) const { return output.GetPose()->local[static_cast<size_t>(i)]; }

  engine::Avatar avatar = MakeAvatar();
  engine::PlayableGraph graph;
  engine::PlayableOutput output;
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
};

}  // namespace graph_test
