// The embedded default character and its generated locomotion clips: mapping, foot plants, speeds,
// turns and loop seams.
#include "samples/synthetic/synthetic_clips.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/pose.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace engine {
namespace {

// World (clip-frame) position of a bone at time t: root motion composed with the model-space pose.
glm::vec3 BoneWorld(const AnimationClip& clip, const Skeleton& skeleton, int bone, float t) {
  // The sampled pose is local to each bone's parent, so it is chained into model space first and
  // then placed by the root. Without the root step a planted foot would seem to slide backwards
  // under a walking body.
  Pose pose;
  clip.SampleLocal(skeleton, t, pose);
  std::vector<BoneTransform> model;
  ComputeModelSpace(skeleton, pose, model);
  const RootSample root = clip.GetRootMotion(t);
  return root.position + root.rotation * model[static_cast<size_t>(bone)].position;
}

TEST(SyntheticHumanoid, MapsEveryMainBoneWithHipsAsRoot) {
  const Avatar avatar = CreateSyntheticHumanoid();
  const Skeleton& skeleton = avatar.GetSkeleton();
  EXPECT_TRUE(avatar.IsHuman());
  // The loop below names 22 bones; the range leaves a little room for helper bones without letting
  // the skeleton grow unnoticed.
  EXPECT_GE(skeleton.BoneCount(), 20);
  EXPECT_LE(skeleton.BoneCount(), 25);
  EXPECT_EQ(avatar.GetBoneIndex(HumanBodyBones::Hips), 0);
  EXPECT_EQ(skeleton.GetBone(0).parent, -1);
  for (HumanBodyBones b : {HumanBodyBones::Hips,          HumanBodyBones::Spine,         HumanBodyBones::Chest,
                           HumanBodyBones::UpperChest,    HumanBodyBones::Neck,          HumanBodyBones::Head,
                           HumanBodyBones::LeftShoulder,  HumanBodyBones::RightShoulder, HumanBodyBones::LeftUpperArm,
                           HumanBodyBones::RightUpperArm, HumanBodyBones::LeftLowerArm,  HumanBodyBones::RightLowerArm,
                           HumanBodyBones::LeftHand,      HumanBodyBones::RightHand,     HumanBodyBones::LeftUpperLeg,
                           HumanBodyBones::RightUpperLeg, HumanBodyBones::LeftLowerLeg,  HumanBodyBones::RightLowerLeg,
                           HumanBodyBones::LeftFoot,      HumanBodyBones::RightFoot,     HumanBodyBones::LeftToes,
                           HumanBodyBones::RightToes})
    EXPECT_GE(avatar.GetBoneIndex(b), 0) << HumanBodyBonesName(b);
  EXPECT_EQ(avatar.GetBoneIndex(HumanBodyBones::LeftThumbProximal), -1);  // no fingers: reads as missing

  // Metres, y up, +z forward: feet near the ground, head well above the hips, left at -x.
  std::vector<BoneTransform> model;
  ComputeModelSpace(skeleton, Pose::FromBind(skeleton), model);
  // Only for mapped bones: a missing one has index -1, which the cast would turn into a huge
  // index.
  const auto at = [&](HumanBodyBones b) { return model[static_cast<size_t>(avatar.GetBoneIndex(b))].position; };
  // The foot bone sits at the ankle, so its bind height is the ankle height from the dimensions
  // and not zero.
  EXPECT_NEAR(at(HumanBodyBones::LeftFoot).y, GetSyntheticHumanoidDimensions().ankleHeight, 1e-5f);
  EXPECT_GT(at(HumanBodyBones::Head).y, 1.5f);
  EXPECT_LT(at(HumanBodyBones::LeftHand).x, 0.0f);
  EXPECT_GT(at(HumanBodyBones::LeftToes).z, at(HumanBodyBones::LeftFoot).z);
}

TEST(SyntheticClips, HasTheLocomotionSetWithRootMotion) {
  const SyntheticClipSet set = CreateSyntheticClips();
  for (const char* name :
       {"idle", "walk_forward", "run_forward", "walk_backward", "walk_left", "walk_right", "run_backward", "run_left",
        "run_right", "turn_left_90", "turn_right_90", "turn_180", "walk_start", "walk_stop"}) {
    const AnimationClip* clip = set.Find(name);
    // Fatal, because the checks below read through the pointer.
    ASSERT_NE(clip, nullptr) << name;
    std::string error;
    EXPECT_TRUE(clip->Validate(&error)) << name << ": " << error;
    EXPECT_TRUE(clip->HasRootMotion()) << name;
    EXPECT_TRUE(clip->IsHumanoid()) << name;
    EXPECT_GT(clip->GetLength(), 0.5f) << name;
    EXPECT_EQ(clip->GetFrameRate(), 30.0f) << name;
  }
  // Clips and their info are parallel lists; the tests below index both with the same number.
  EXPECT_EQ(set.clips.size(), set.info.size());
  EXPECT_TRUE(set.Find("walk_forward")->IsLooping());
  EXPECT_FALSE(set.Find("turn_180")->IsLooping());
  EXPECT_EQ(set.Find("no_such_clip"), nullptr);
  EXPECT_EQ(CreateSyntheticClip("no_such_clip"), nullptr);
}

// Planted feet stay put in world space (below 1 cm) for every clip and both feet.
TEST(SyntheticClips, PlantedFeetDoNotSlide) {
  const Avatar avatar = CreateSyntheticHumanoid();
  const Skeleton& skeleton = avatar.GetSkeleton();
  const SyntheticClipSet set = CreateSyntheticClips();
  for (size_t c = 0; c < set.clips.size(); ++c) {
    const AnimationClip& clip = *set.clips[c];
    const SyntheticClipInfo& info = set.info[c];
    for (int side = 0; side < 2; ++side) {
      const int foot = avatar.GetBoneIndex(side == 0 ? HumanBodyBones::LeftFoot : HumanBodyBones::RightFoot);
      const auto& stances = side == 0 ? info.leftStance : info.rightStance;
      // A clip without stances would skip the loop below and pass unchecked.
      EXPECT_FALSE(stances.empty()) << info.name;
      for (const auto& [from, to] : stances) {
        // Stance times are in seconds and are narrowed to whole frames inside the stance. The
        // small slack absorbs rounding: a start that comes out as frame 15.00001 stays 15 instead
        // of moving up to 16, and an end of 14.99999 below still counts as 15.
        const int f0 = static_cast<int>(std::ceil(from * clip.GetFrameRate() - 1e-3f));
        const int f1 = static_cast<int>(std::floor(to * clip.GetFrameRate() + 1e-3f));
        // A stance that holds fewer than two frames has nothing to compare.
        if (f1 <= f0) continue;
        const glm::vec3 start = BoneWorld(clip, skeleton, foot, static_cast<float>(f0) / clip.GetFrameRate());
        // The largest distance from the first planted frame, not from one frame to the next, so
        // that a slow creep adds up and is caught.
        float drift = 0.0f;
        for (int f = f0; f <= f1; ++f)
          drift = std::max(
              drift, glm::length(BoneWorld(clip, skeleton, foot, static_cast<float>(f) / clip.GetFrameRate()) - start));
        EXPECT_LT(drift, 0.01f) << info.name << (side == 0 ? " left" : " right") << " stance " << from << ".." << to;
      }
    }
  }
}

TEST(SyntheticClips, RootMovesAtTheStatedSpeedAndTurnsTheStatedAngle) {
  const SyntheticClipSet set = CreateSyntheticClips();
  int cycles = 0;
  for (size_t c = 0; c < set.clips.size(); ++c) {
    const AnimationClip& clip = *set.clips[c];
    const SyntheticClipInfo& info = set.info[c];
    const glm::vec3 d = clip.GetRootDisplacement();
    // Only cycles hold one speed throughout, so distance over length is compared for them alone;
    // starts and stops change speed on the way.
    if (clip.IsLooping()) {
      ++cycles;
      const float speed = glm::length(d) / clip.GetLength();
      // Two percent of the stated speed, 0.024 m/s for a 1.2 m/s walk. The floor of 0.05 leaves
      // idle a margin of 0.001 instead of zero.
      EXPECT_NEAR(speed, info.speed, 0.02f * std::max(info.speed, 0.05f)) << info.name;
      // Idle has no displacement, and normalizing a zero vector would give NaN.
      if (info.speed > 0.0f) {
        EXPECT_GT(glm::dot(glm::normalize(d), info.direction), 0.999f) << info.name;
      }
    }
    // The final heading is compared as a direction and not as an angle, so 180 and -180 degrees
    // agree. A positive turn goes towards +x: 90 gives (1, 0, 0) and -90 gives (-1, 0, 0). The
    // limit allows half a degree.
    const glm::vec3 f = clip.GetRootAtEnd().rotation * glm::vec3(0, 0, 1);
    const float turn = glm::radians(info.turnDegrees);
    EXPECT_GT(glm::dot(f, glm::vec3(std::sin(turn), 0.0f, std::cos(turn))), std::cos(glm::radians(0.5f))) << info.name;
  }
  EXPECT_EQ(cycles, 9);  // idle and eight walk/run cycles

  // The stated speeds, directions and turns themselves (the checks above only compare the clips
  // with what the generator says about them).
  const glm::vec3 forward(0, 0, 1), right(1, 0, 0);
  // For walk_start and walk_stop the speed is that of the full stride, not the clip's average.
  struct Stated {
    const char* name;
    float speed;
    glm::vec3 direction;
    float turn;
  } stated[] = {
      {"idle", 0.0f, glm::vec3(0.0f), 0.0f},
      {"walk_forward", 1.2f, forward, 0.0f},
      {"run_forward", 3.0f, forward, 0.0f},
      {"walk_backward", 1.0f, -forward, 0.0f},
      {"run_backward", 2.2f, -forward, 0.0f},
      {"walk_left", 0.9f, -right, 0.0f},
      {"walk_right", 0.9f, right, 0.0f},
      {"run_left", 2.0f, -right, 0.0f},
      {"run_right", 2.0f, right, 0.0f},
      {"turn_left_90", 0.0f, glm::vec3(0.0f), -90.0f},
      {"turn_right_90", 0.0f, glm::vec3(0.0f), 90.0f},
      {"turn_180", 0.0f, glm::vec3(0.0f), 180.0f},
      {"walk_start", 1.2f, forward, 0.0f},
      {"walk_stop", 1.2f, forward, 0.0f},
  };
  for (const Stated& s : stated) {
    const SyntheticClipInfo* info = set.FindInfo(s.name);
    // Fatal, because the checks below read through the pointer.
    ASSERT_NE(info, nullptr) << s.name;
    EXPECT_FLOAT_EQ(info->speed, s.speed) << s.name;
    EXPECT_NEAR(glm::length(info->direction - s.direction), 0.0f, 1e-5f) << s.name;
    EXPECT_FLOAT_EQ(info->turnDegrees, s.turn) << s.name;
    // Each foot is planted for a real part of the clip (a run's stance is the shortest, about 40%).
    const float length = set.Find(s.name)->GetLength();
    for (const auto* stances : {&info->leftStance, &info->rightStance}) {
      // Sums all stances of one foot, since a clip may plant it more than once.
      float planted = 0.0f;
      for (const auto& [from, to] : *stances) planted += to - from;
      EXPECT_GT(planted / length, 0.35f) << s.name;
    }
  }
  // Turns stay on the spot; starts and stops end at rest or in full stride.
  EXPECT_LT(glm::length(set.Find("turn_180")->GetRootDisplacement()), 1e-4f);
  const AnimationClip* stop = set.Find("walk_stop");
  const float end = stop->GetLength();
  // Nothing moves in the last tenth of a second, so the stop ends at rest.
  EXPECT_LT(glm::length(stop->GetRootDelta(end - 0.1f, end).position), 1e-4f);
  const AnimationClip* start = set.Find("walk_start");
  // The start ends in full stride: 1.2 m/s over 0.1 s is 0.12 m.
  EXPECT_NEAR(glm::length(start->GetRootDelta(start->GetLength() - 0.1f, start->GetLength()).position), 0.12f, 0.005f);
}

// Looping cycles meet at the seam: the last frame's pose equals the first, and root motion runs on.
TEST(SyntheticClips, LoopingCyclesAreSeamless) {
  const Avatar avatar = CreateSyntheticHumanoid();
  const Skeleton& skeleton = avatar.GetSkeleton();
  const SyntheticClipSet set = CreateSyntheticClips();
  for (const auto& clip : set.clips) {
    if (!clip->IsLooping()) continue;
    Pose first, last;
    clip->SampleLocal(skeleton, 0.0f, first);
    // Samples at exactly the clip's length, which has to give the closing frame for the comparison
    // to say anything about the seam.
    clip->SampleLocal(skeleton, clip->GetLength(), last);
    for (int b = 0; b < skeleton.BoneCount(); ++b) {
      const auto& a = first.local[static_cast<size_t>(b)];
      const auto& z = last.local[static_cast<size_t>(b)];
      EXPECT_LT(glm::length(a.position - z.position), 1e-4f) << clip->GetName() << " bone " << b;
      // A quaternion and its negative are the same rotation, hence the absolute value. The limit
      // allows about half a degree between the two poses.
      EXPECT_GT(std::fabs(glm::dot(a.rotation, z.rotation)), 1.0f - 1e-5f) << clip->GetName() << " bone " << b;
    }
    // A delta across the seam equals the same span inside one cycle.
    const float L = clip->GetLength();
    // Both spans last 0.2 s, one of them straddling the loop point. A cycle moves at constant
    // speed, so a 1.2 m/s walk covers 0.24 m in either; a wrap that lost or repeated a piece would
    // differ.
    const RootSample across = clip->GetRootDeltaLooped(L - 0.1f, L + 0.1f);
    const RootSample inside = clip->GetRootDelta(0.3f, 0.5f);
    EXPECT_NEAR(glm::length(across.position), glm::length(inside.position), 1e-4f) << clip->GetName();
  }
}

}  // namespace
}  // namespace engine
