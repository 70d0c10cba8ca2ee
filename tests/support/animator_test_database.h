#pragma once
// A small pose database for the animator suites, with real (track-less) clip assets so that the
// animator's slots can play them.
//
// Each clip of `clips` is sampled every `poseInterval` seconds from time 0 to its length (inclusive
// when the length is a whole number of intervals): poses are consecutive ids, chained through
// NextPoseId / LastPoseId (a looping clip's last pose continues at its first, a non-looping clip's
// ends on itself), with a ClipData record per clip (AnimType Clip, AnimId = clip index). Joint,
// body-velocity and trajectory values are drawn from a seeded generator (same seed, same database).
// One default calibration set ("Calibration 0": position weight 3, velocity weight 1).
// The native copies are not built (the animator's start-up does that).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"

namespace ZuvTest {

struct AnimatorTestClip {
  std::string name;
  float length = 1.0f;  // seconds
  bool loop = true;
};

struct AnimatorTestDatabaseDesc {
  int jointCount = 3;
  std::vector<float> predictionTimes = {-0.5f, -0.2f, 0.2f, 0.5f, 1.0f};
  float poseInterval = 0.05f;
  std::vector<AnimatorTestClip> clips = {{"idle", 2.0f, true}, {"walk", 1.0f, true}, {"vault", 1.0f, false}};
  int startPoseId = 5;
  std::uint32_t seed = 7;
  // Event records on the "vault" clip (needs it; the clips have no root motion, so the contact
  // offsets are fixed by hand). Event names "Vault", "Jump", "Dance".
  //   record 0, "Vault" (id 0): wind-up 0.5 s, actions 0.2 and 0.3 s (contacts at 0.7 and 1.0 s),
  //     follow-through 0.1 s, recovery 0.4 s (length 1.5 s); six wind-up poses from the clip's first
  //     pose, each with the first contact at (0, 0, 1) in root space and yaw 0 ...
  //     k_windupContactStep x i to the right (x); the root stands 0.5 m behind each contact
  //     (RootContactOffset (0, 0, -0.5)), the root moves 0.3 m forward from one contact to the next;
  //     warping rows every 1/60 s to 1.0 s with the coming contact root straight ahead at
  //     k_rowContactRoot, the remaining time to that contact, warping on.
  //   record 1, "Jump" (id 1): wind-up 0.3 s, one action 0.4 s, follow-through 0.2 s, recovery 0.3 s
  //     (length 1.2 s), three wind-up poses from the clip's first pose, same offsets.
  // "Dance" (id 2) has no record.
  bool events = false;
};

inline constexpr float k_windupContactStep = 0.1f;  // metres to the right per wind-up pose
inline constexpr float k_rowContactRoot = 0.5f;     // metres ahead in every warping row

struct AnimatorTestDatabase {
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;  // referred to by data->Clips
  std::unique_ptr<Zuv::ZuvAnimData> data;
  // First pose id of each clip, parallel to clips.
  std::vector<int> firstPose;
};

AnimatorTestDatabase MakeAnimatorTestDatabase(const AnimatorTestDatabaseDesc& layout = {});

}  // namespace ZuvTest
