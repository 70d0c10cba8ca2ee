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
};

struct AnimatorTestDatabase {
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;  // referred to by data->Clips
  std::unique_ptr<Zuv::ZuvAnimData> data;
  // First pose id of each clip, parallel to clips.
  std::vector<int> firstPose;
};

AnimatorTestDatabase MakeAnimatorTestDatabase(const AnimatorTestDatabaseDesc& layout = {});

}  // namespace ZuvTest
