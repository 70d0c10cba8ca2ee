#pragma once
// A packed copy of an explicit list of poses (no tag or mask test), packed exactly like a native
// copy, and a collection of clusters of one required-tag set. Nothing in the animator searches
// clusters; they serve callers that partition a database.

#include <memory>
#include <vector>

#include "database/native/packed_pose_arrays.h"

namespace Zuv {

class PoseCluster : public PackedPoseArrays {
 public:
  std::vector<int> ClusterPoseIds;  // pose ids, set by the creator; packed in this order

  PoseCluster() = default;

  // Packs ClusterPoseIds[i] at packed index i; UsedPoseIds[i] is that pose's PoseId field. Ids
  // outside the asset's poses, and poses with too few joints or points, are reported and skipped.
  // A null asset does nothing.
  void Initialize(const ZuvAnimData* a_animData);
  void DisposeNativeData() { DisposeNativeArrays(); }
};

class PoseClusterCollection {
 public:
  ETags Tags = ETags::None;
  std::vector<std::shared_ptr<PoseCluster>> Clusters;

  PoseClusterCollection() = default;

  // A null asset leaves every cluster untouched.
  void Initialize(const ZuvAnimData* a_animData) {
    if (a_animData == nullptr) return;
    for (auto& cluster : Clusters)
      if (cluster) cluster->Initialize(a_animData);
  }
  void DisposeNativeData() {
    for (auto& cluster : Clusters)
      if (cluster) cluster->DisposeNativeData();
  }
};

}  // namespace Zuv
