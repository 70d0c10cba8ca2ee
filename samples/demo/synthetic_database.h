#pragma once
// A small pose database built in code, for the search, animator and benchmark suites.
//
// Shape: `poseCount` poses with `jointCount` joints (M) and `pointCount` trajectory points (N),
// split into `clipCount` consecutive clips of (almost) equal length, each a looping ClipData record
// whose poses chain through NextPoseId / LastPoseId. Pose p's required tags are
// tagCycle[p % tagCycle.size()]; every `doNotUseEvery`-th pose (p % doNotUseEvery ==
// doNotUseEvery - 1) also carries DoNotUse. One default calibration set ("Calibration 0").
//
// Values: Random draws every joint position / velocity, body velocity and trajectory point from a
// seeded generator (same seed, same database). Patterned makes every value a simple function of the
// pose id so that tests can compute expectations by hand:
//   joint j position = (p + 0.125 j, 0.5 j, -0.25 j), velocity = (0.5 j, p * 0.01, 1 + j)
//   body velocity    = (0.01 p, 0, 1)
//   point k position = (0.1 k, 0, p + k), facing = 10 k + p
// The asset is not in a store (OnEnable is not called) and its native copies are not built.

#include <cstdint>
#include <memory>
#include <vector>

#include "database/records/tags.h"
#include "database/zuv_anim_data.h"

namespace ZuvSamples {

struct SyntheticDatabaseDesc {
  enum class EValues { Random, Patterned };

  int poseCount = 200;
  int jointCount = 2;  // M
  int pointCount = 3;  // N
  // Empty: N times evenly spaced from -0.2 s in steps of 0.2 s.
  std::vector<float> predictionTimes;
  std::vector<Zuv::ETags> tagCycle = {Zuv::ETags::None};
  int doNotUseEvery = 0;  // 0: no DoNotUse poses
  int clipCount = 3;
  EValues values = EValues::Random;
  std::uint32_t seed = 1;
  float poseInterval = 0.1f;
};

std::unique_ptr<Zuv::ZuvAnimData> MakeSyntheticDatabase(const SyntheticDatabaseDesc& layout = {});

// The id of the pose at packed index `packedIndex` of the native copy of `tags` when no pose mask is
// set: the packedIndex-th pose (ascending id) whose Tags equal `tags`; -1 when there is none.
int NthPoseWithTags(const Zuv::ZuvAnimData& data, Zuv::ETags tags, int packedIndex);

}  // namespace ZuvSamples
