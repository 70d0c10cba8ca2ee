/*
 * Binds a mask to an asset and keeps its use counts; Initialize has to run before SetMask, which
 * returns early with no target and relies on the array length set there.
 */
#include "database/pose_mask.h"

#include "database/zuv_anim_data.h"
#include "engine/assets/asset_registration.h"

namespace Zuv {

ENGINE_REGISTER_ASSET(Zuv::PoseMask);

void PoseMask::Initialize(ZuvAnimData* a_target) {
  if (a_target == nullptr) return;
  TargetAnimData = a_target;
  PoseUtilisation.assign(a_target->Poses.size(), 0);
  UsedPoseCount = 0;
}

void PoseMask::SetMask(const std::unordered_map<int, int>& a_map) {
  if (TargetAnimData.Get() == nullptr) return;
  for (const auto& [poseId, count] : a_map) {
    if (poseId < 0 || static_cast<size_t>(poseId) >= PoseUtilisation.size()) continue;
    // Replaces the old count instead of adding to it; poses absent from the map keep theirs.
    PoseUtilisation[static_cast<size_t>(poseId)] = count;
  }
  UsedPoseCount = 0;
  for (int count : PoseUtilisation)
    if (count > 0) ++UsedPoseCount;
}

}  // namespace Zuv
