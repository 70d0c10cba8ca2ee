#pragma once
// The configuration module: the character model with the matched joints and the trajectory times
// (seconds; past negative, future positive, in the order trajectory points are stored), and whether
// the joints are found by bone path instead of by humanoid-bone id.

#include <vector>

#include "authoring/interfaces/i_zuv_prefab_owner.h"
#include "authoring/modules/pose_joint.h"
#include "engine/animation/avatar_asset.h"
#include "engine/assets/asset.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/fields.h"

namespace engine {
struct AssetSummary;
}

namespace ZuvEditor {

class MotionMatchConfigModule : public engine::Asset, public IZuvPrefabOwner {
  ENGINE_ASSET_TYPE(MotionMatchConfigModule, "MotionMatchConfigModule")

  explicit MotionMatchConfigModule(std::string name = {}) : engine::Asset(std::move(name)) {}

  engine::AvatarAsset* Prefab() const override { return m_targetPrefab.Get(); }
  void SetPrefab(engine::AvatarAsset* a_model) { m_targetPrefab = a_model; }
  const std::vector<PoseJoint>& PoseJoints() const { return m_poseJoints; }
  const std::vector<float>& TrajectoryPoints() const { return m_trajectoryTimes; }
  bool GetBonesByName() const { return m_getBonesByName; }

  template <class V> void Fields(V& v) {
    v("m_targetPrefab", m_targetPrefab);
    v("m_poseJoints", m_poseJoints);
    v("m_trajectoryTimes", m_trajectoryTimes);
    v("m_getBonesByName", m_getBonesByName);
  }
  void InspectDetails(engine::AssetSummary& summary) const;

  engine::AssetRef<engine::AvatarAsset> m_targetPrefab;
  std::vector<PoseJoint> m_poseJoints;
  std::vector<float> m_trajectoryTimes;
  bool m_getBonesByName = false;
};

}  // namespace ZuvEditor
