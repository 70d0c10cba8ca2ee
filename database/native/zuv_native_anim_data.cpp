/*
 * Filters the asset's poses by tag word, mask and shape, then passes the survivors and the pose
 * interval to the inherited Build.
 */
#include "database/native/zuv_native_anim_data.h"

#include <utility>
#include <vector>

#include "database/zuv_anim_data.h"

namespace Zuv {

void ZuvNativeAnimData::Initialize(const ZuvAnimData& a_animData) {
  const int pointCount = static_cast<int>(a_animData.PosePredictionTimes.size());
  const int jointCount = static_cast<int>(a_animData.MatchBones.size());
  std::vector<std::pair<int, const PoseData*>> poses;
  for (size_t p = 0; p < a_animData.Poses.size(); ++p) {
    const PoseData& pose = a_animData.Poses[p];
    const int id = static_cast<int>(p);
    // Tags are compared for equality, so a pose carrying one extra tag bit is left out too.
    if (pose.Tags != Tags || !a_animData.PassesPoseMask(id)) continue;
    if (!CheckPoseShape(pose, id, pointCount, jointCount)) continue;
    poses.emplace_back(id, &pose);
  }
  Build(poses, pointCount, jointCount, a_animData.PoseInterval);
}

}  // namespace Zuv
