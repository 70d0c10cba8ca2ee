#pragma once
// The packed, search-ready arrays shared by the native copies (ZuvNativeAnimData, one per
// required-tag set) and the pose clusters (PoseCluster, an explicit pose list), and the one packer
// both use.
//
// Contracts:
// - Only the trajectory array for the database's point count N and the pose array for its joint
//   count M are created; the others stay uncreated (IsCreated() false).
// - Packed index i covers the same pose in every created array, in UsedPoseIds and UsedPoseIdMap.
// - Unused rows of every packed record are zero (the arrays are zero-filled and the packers write
//   only the rows of existing joints and points).
// - Built once on the main thread, then read-only: worker jobs may read the arrays concurrently
//   until DisposeAll. Nothing waits for jobs on dispose; users complete their jobs first.

#include <unordered_map>
#include <utility>
#include <vector>

#include "database/native/blocked_layout.h"
#include "database/native/packed_types.h"
#include "database/native/pose_block_bounds.h"
#include "database/records/pose_data.h"
#include "database/records/tags.h"
#include "engine/jobs/native_array.h"

namespace Zuv {

class ZuvAnimData;

class PackedPoseArrays {
 public:
  static constexpr int k_minimaBatchSize = 64;

  engine::NativeArray<Trajectory1> TrajectoriesPacked_01;
  engine::NativeArray<Trajectory2> TrajectoriesPacked_02;
  engine::NativeArray<Trajectory3> TrajectoriesPacked_03;
  engine::NativeArray<Trajectory4> TrajectoriesPacked_04;
  engine::NativeArray<Trajectory6> TrajectoriesPacked_06;  // 5 or 6 points
  engine::NativeArray<Trajectory8> TrajectoriesPacked_08;  // 7 or 8 points
  engine::NativeArray<Trajectory9> TrajectoriesPacked_09;
  engine::NativeArray<Trajectory12> TrajectoriesPacked_12;  // 10, 11 or 12 points
  engine::NativeArray<Pose1> PosesPacked_01;
  engine::NativeArray<Pose2> PosesPacked_02;
  engine::NativeArray<Pose3> PosesPacked_03;
  engine::NativeArray<Pose4> PosesPacked_04;
  engine::NativeArray<Pose5> PosesPacked_05;
  engine::NativeArray<Pose6> PosesPacked_06;
  engine::NativeArray<Pose7> PosesPacked_07;
  engine::NativeArray<Pose8> PosesPacked_08;
  engine::NativeArray<ETags> FavourTagsPacked;  // FavourTags of each packed pose
  engine::NativeArray<int> ClipIdsPacked;       // PrimaryClipId of each packed pose
  engine::NativeArray<float> FavourPacked;      // Favour of each packed pose
  std::vector<int> UsedPoseIds;                 // packed index -> pose id
  std::unordered_map<int, int> UsedPoseIdMap;   // pose id -> packed index
  // Per-64-pose boxes of the packed features (built with the arrays; see pose_block_bounds.h).
  PoseBlockBounds BlockBounds;
  // The pose and trajectory records for M and N again, in groups of 8 poses per float (see
  // blocked_layout.h), for the pruned search's eight-lane kernels.
  BlockedLayout Blocked;

  PackedPoseArrays() = default;
  PackedPoseArrays(const PackedPoseArrays&) = delete;
  PackedPoseArrays& operator=(const PackedPoseArrays&) = delete;
  ~PackedPoseArrays() { DisposeNativeArrays(); }

  int MinimaBatchCount() const { return m_minimaBatchCount; }
  void SetMinimaBatchCount(int a_count) { m_minimaBatchCount = a_count; }
  // Number of packed poses (the length of UsedPoseIds).
  int PoseCount() const { return static_cast<int>(UsedPoseIds.size()); }
  // Packed index of a pose id, or -1 when the pose is not in these arrays.
  int PackedIndexOf(int a_poseId) const {
    auto it = UsedPoseIdMap.find(a_poseId);
    return it == UsedPoseIdMap.end() ? -1 : it->second;
  }
  // True between a build and DisposeNativeArrays.
  bool IsBuilt() const { return m_built; }

  // Frees every created native array; UsedPoseIds and UsedPoseIdMap stay. Idempotent.
  void DisposeNativeArrays();

 protected:
  // Packs `poses` (pose id, record) at packed indices 0, 1, ... in the given order. Every record must
  // hold at least `jointCount` joints and `pointCount` trajectory points (the caller filters).
  // Unsupported counts log the exact error and leave that array uncreated; ids, favour, favour
  // tags and clip ids are written in every case.
  // A positive `poseInterval` (the database's) also bounds the resultant-velocity terms of
  // velocity costing in BlockBounds.
  void Build(const std::vector<std::pair<int, const PoseData*>>& poses, int pointCount, int jointCount,
             float poseInterval = 0.0f);

 private:
  int m_minimaBatchCount = 0;
  bool m_built = false;
};

// Whether a pose holds the joints and points the database's counts promise; when not, logs the one
// error line naming the pose.
bool CheckPoseShape(const PoseData& a_pose, int a_poseId, int a_pointCount, int a_jointCount);

}  // namespace Zuv
