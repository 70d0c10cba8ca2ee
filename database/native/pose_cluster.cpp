/*
 * Turns the explicit id list into pairs of pose id and pose pointer, dropping ids out of range and
 * poses that fail CheckPoseShape, and hands what is left to the inherited Build in one call.
 */
#include "database/native/pose_cluster.h"

#include <string>

#include "database/zuv_anim_data.h"
#include "engine/core/log.h"

namespace Zuv {

void PoseCluster::Initialize(const ZuvAnimData* a_animData) {
  if (a_animData == nullptr) return;
  const int pointCount = static_cast<int>(a_animData->PosePredictionTimes.size());
  const int jointCount = static_cast<int>(a_animData->MatchBones.size());
  std::vector<std::pair<int, const PoseData*>> poses;
  poses.reserve(ClusterPoseIds.size());
  for (int id : ClusterPoseIds) {
    if (id < 0 || static_cast<size_t>(id) >= a_animData->Poses.size()) {
      engine::Log::Error("Zuv: Pose cluster names pose " + std::to_string(id) + ", which the data (" +
                         std::to_string(a_animData->Poses.size()) + " poses) does not hold; it is skipped.");
      // A skipped id leaves no gap: ids 4, 99, 7 against ten poses give two pairs, with pose 7
      // second, so later positions no longer line up with ClusterPoseIds.
      continue;
    }
    const PoseData& pose = a_animData->Poses[static_cast<size_t>(id)];
    if (!CheckPoseShape(pose, id, pointCount, jointCount)) continue;
    poses.emplace_back(pose.PoseId, &pose);
  }
  Build(poses, pointCount, jointCount);
}

}  // namespace Zuv
