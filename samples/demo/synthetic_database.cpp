/*
 * Fills a ZuvAnimData from a layout in one pass: the per-database lists first, then the clips and
 * their poses, and calibration last, once everything else is in place. One seeded generator feeds
 * the random values, so they depend on the order of the draws: body velocity, then joints, then
 * trajectory points, pose by pose. Adding or moving a draw changes every later value for the same
 * seed. A separate lookup maps a position among equally tagged poses back to a pose id.
 */
#include "samples/demo/synthetic_database.h"

#include <algorithm>
#include <random>

namespace ZuvSamples {

std::unique_ptr<Zuv::ZuvAnimData> MakeSyntheticDatabase(const SyntheticDatabaseDesc& layout) {
  using namespace Zuv;
  auto data = std::make_unique<ZuvAnimData>();
  data->SetName("SyntheticDatabase");
  data->PoseInterval = layout.poseInterval;

  const int n = std::max(layout.pointCount, 0);
  const int m = std::max(layout.jointCount, 0);
  if (!layout.predictionTimes.empty()) {
    data->PosePredictionTimes = layout.predictionTimes;
  } else {
    for (int k = 0; k < n; ++k) data->PosePredictionTimes.push_back(-0.2f + 0.2f * static_cast<float>(k));
  }
  for (int j = 0; j < m; ++j) {
    data->MatchBones.push_back(static_cast<engine::HumanBodyBones>(j));
    data->MatchBonesGeneric.push_back("Joint" + std::to_string(j));
  }
  for (int t = 0; t < 8; ++t) data->TagNames.push_back("Tag" + std::to_string(t + 1));

  std::mt19937 random(layout.seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  auto rv = [&] { return glm::vec3(uniform(random), uniform(random), uniform(random)); };
  const bool patterned = layout.values == SyntheticDatabaseDesc::EValues::Patterned;

  const int poseCount = std::max(layout.poseCount, 0);
  // Never more clips than poses, so that no clip ends up empty. With zero poses one clip remains,
  // its end is -1, and the loop skips it.
  const int clipCount = std::clamp(layout.clipCount, 1, std::max(poseCount, 1));
  data->Poses.reserve(static_cast<size_t>(poseCount));
  for (int c = 0; c < clipCount; ++c) {
    // Integer bounds spread the remainder and leave no gaps: 200 poses in 3 clips give 0-65,
    // 66-132 and 133-199.
    const int start = poseCount * c / clipCount;
    const int end = poseCount * (c + 1) / clipCount - 1;
    if (end < start) continue;
    data->ClipsData.emplace_back(start, end, c, true, static_cast<float>(end - start + 1) * layout.poseInterval, 1.0f);
    for (int p = start; p <= end; ++p) {
      const float fp = static_cast<float>(p);
      ETags tags =
          layout.tagCycle.empty() ? ETags::None : layout.tagCycle[static_cast<size_t>(p) % layout.tagCycle.size()];
      // With doNotUseEvery = 5, poses 4, 9 and 14 are marked; 1 marks every pose.
      if (layout.doNotUseEvery > 0 && p % layout.doNotUseEvery == layout.doNotUseEvery - 1) tags |= ETags::DoNotUse;
      const glm::vec3 body = patterned ? glm::vec3(0.01f * fp, 0.0f, 1.0f) : rv();
      PoseData pose(p, c, c, static_cast<float>(p - start) * layout.poseInterval, body, m, n, 1.0f, tags, ETags::None,
                    EGenericTags::None, EUserTags::None, EZuvAnimtype::Clip);
      pose.AnimId = static_cast<int>(data->ClipsData.size()) - 1;
      // The ends wrap inside the clip: in clip 0-65, pose 65 leads to 0 and pose 0 comes after 65.
      // A clip of one pose links to itself.
      pose.NextPoseId = p == end ? start : p + 1;
      pose.LastPoseId = p == start ? end : p - 1;
      for (int j = 0; j < m; ++j) {
        const float fj = static_cast<float>(j);
        JointData& joint = pose.JointsData[static_cast<size_t>(j)];
        joint.Position = patterned ? glm::vec3(fp + 0.125f * fj, 0.5f * fj, -0.25f * fj) : rv();
        joint.Velocity = patterned ? glm::vec3(0.5f * fj, fp * 0.01f, 1.0f + fj) : rv();
      }
      for (int k = 0; k < n; ++k) {
        const float fk = static_cast<float>(k);
        TrajectoryPoint& point = pose.Trajectory[static_cast<size_t>(k)];
        point.Position = patterned ? glm::vec3(0.1f * fk, 0.0f, fp + fk) : rv();
        point.FacingAngle = patterned ? 10.0f * fk + fp : uniform(random) * 180.0f;
      }
      data->Poses.push_back(std::move(pose));
    }
  }
  data->InitializeCalibration(nullptr);
  return data;
}

int NthPoseWithTags(const Zuv::ZuvAnimData& data, Zuv::ETags tags, int packedIndex) {
  int seen = 0;
  for (size_t p = 0; p < data.Poses.size(); ++p) {
    // The whole tag value must be equal, so a pose that also carries DoNotUse is not counted under
    // its plain tag.
    if (data.Poses[p].Tags != tags) continue;
    if (seen++ == packedIndex) return static_cast<int>(p);
  }
  return -1;
}

}  // namespace ZuvSamples
