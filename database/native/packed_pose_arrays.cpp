/*
 * Copies a list of poses into flat arrays for the search, one record per pose, all indexed by
 * position in that list. Build first frees the old arrays, then writes ids and favours, packs
 * trajectories and joints into the array chosen by the point and joint counts, and last derives
 * the block bounds and the eight-lane layout. CheckPoseShape tells whether a pose holds enough
 * data to be packed, since the packing loops index its joints and points without checking.
 */
#include "database/native/packed_pose_arrays.h"

#include <string>
#include <type_traits>

#include "engine/core/log.h"

namespace Zuv {

namespace {

// N is the number of points read from each pose and may be smaller than what the array's record
// holds: 5 points go into the array also used for 6, and this loop then writes only the first 5.
// Each pose must have at least N points.
template <int N, class Array>
void PackTrajectories(Array& array, const std::vector<std::pair<int, const PoseData*>>& poses) {
  array = Array(static_cast<int>(poses.size()));
  for (size_t i = 0; i < poses.size(); ++i) {
    auto& packed = array[static_cast<int>(i)];
    const PoseData& pose = *poses[i].second;
    for (int k = 0; k < N; ++k) {
      const TrajectoryPoint& point = pose.Trajectory[static_cast<size_t>(k)];
      SetTrajectoryPoint<N>(packed, k, point.Position, point.FacingAngle);
    }
  }
}

// Reads the first M joints of each pose and ignores further ones. The body velocity is written
// once per pose, after its joints.
template <int M, class Array> void PackPoses(Array& array, const std::vector<std::pair<int, const PoseData*>>& poses) {
  array = Array(static_cast<int>(poses.size()));
  for (size_t i = 0; i < poses.size(); ++i) {
    auto& packed = array[static_cast<int>(i)];
    const PoseData& pose = *poses[i].second;
    for (int j = 0; j < M; ++j) {
      const JointData& joint = pose.JointsData[static_cast<size_t>(j)];
      SetJoint<M>(packed, j, joint.Position, joint.Velocity);
    }
    SetBodyVelocity<M>(packed, pose.LocalVelocity);
  }
}

}  // namespace

bool CheckPoseShape(const PoseData& a_pose, int a_poseId, int a_pointCount, int a_jointCount) {
  // A count outside the supported range passes, because Build then packs no array of that sort and
  // reads nothing from the pose. Within the range, a pose may hold more than needed but not fewer:
  // with 6 joints required, 7 pass and 5 fail.
  const bool pointsOk = a_pointCount < kMinTrajectoryPoints || a_pointCount > kMaxTrajectoryPoints ||
                        a_pose.Trajectory.size() >= static_cast<size_t>(a_pointCount);
  const bool jointsOk = a_jointCount < kMinPoseJoints || a_jointCount > kMaxPoseJoints ||
                        a_pose.JointsData.size() >= static_cast<size_t>(a_jointCount);
  if (pointsOk && jointsOk) return true;
  engine::Log::Error("Zuv: Pose " + std::to_string(a_poseId) + " holds " + std::to_string(a_pose.JointsData.size()) +
                     " joints and " + std::to_string(a_pose.Trajectory.size()) +
                     " trajectory points, fewer than the database's " + std::to_string(a_jointCount) + " and " +
                     std::to_string(a_pointCount) + "; it is left out of the search data.");
  return false;
}

void PackedPoseArrays::Build(const std::vector<std::pair<int, const PoseData*>>& poses, int pointCount, int jointCount,
                             float poseInterval) {
  // Releases the previous build first and clears m_built, so the arrays of another point or joint
  // count do not linger beside the new ones.
  DisposeNativeArrays();
  const int count = static_cast<int>(poses.size());
  // Rounds up, so a partly filled last batch is counted too; no poses give 0 batches.
  m_minimaBatchCount = (count + k_minimaBatchSize - 1) / k_minimaBatchSize;
  UsedPoseIds.assign(poses.size(), 0);
  UsedPoseIdMap = std::unordered_map<int, int>(poses.size() + 1);
  FavourTagsPacked = engine::NativeArray<ETags>(count);
  ClipIdsPacked = engine::NativeArray<int>(count);
  FavourPacked = engine::NativeArray<float>(count);
  // Written for every count, so that a copy whose pose array could not be made still holds its
  // ids and favours instead of zero favours that would make every cost 0.
  for (int i = 0; i < count; ++i) {
    const auto& [id, pose] = poses[static_cast<size_t>(i)];
    // The two lookups are inverses: UsedPoseIds goes from packed index to pose id, the map from
    // pose id to packed index. If an id occurred twice, the map would keep the later index.
    UsedPoseIds[static_cast<size_t>(i)] = id;
    UsedPoseIdMap[id] = i;
    ClipIdsPacked[i] = pose->PrimaryClipId;
    FavourPacked[i] = pose->Favour;
    FavourTagsPacked[i] = pose->FavourTags;
  }

  switch (pointCount) {
    case 1:
      PackTrajectories<1>(TrajectoriesPacked_01, poses);
      break;
    case 2:
      PackTrajectories<2>(TrajectoriesPacked_02, poses);
      break;
    case 3:
      PackTrajectories<3>(TrajectoriesPacked_03, poses);
      break;
    case 4:
      PackTrajectories<4>(TrajectoriesPacked_04, poses);
      break;
    // Counts without an array of their own use the next larger one: 5 goes to 06, 7 to 08, 10 and
    // 11 to 12. The blocking switch further down must group the counts the same way, or it would
    // look at an array that was never filled.
    case 5:
      PackTrajectories<5>(TrajectoriesPacked_06, poses);
      break;
    case 6:
      PackTrajectories<6>(TrajectoriesPacked_06, poses);
      break;
    case 7:
      PackTrajectories<7>(TrajectoriesPacked_08, poses);
      break;
    case 8:
      PackTrajectories<8>(TrajectoriesPacked_08, poses);
      break;
    case 9:
      PackTrajectories<9>(TrajectoriesPacked_09, poses);
      break;
    case 10:
      PackTrajectories<10>(TrajectoriesPacked_12, poses);
      break;
    case 11:
      PackTrajectories<11>(TrajectoriesPacked_12, poses);
      break;
    case 12:
      PackTrajectories<12>(TrajectoriesPacked_12, poses);
      break;
    // Only logs and carries on, so the ids, favours and the other kind of record are still built.
    default:
      engine::Log::Error("Zuv: Unsoppoorted trajectory length. Zuv supports 1 - 12 trajectory points.");
      break;
  }
  switch (jointCount) {
    case 1:
      PackPoses<1>(PosesPacked_01, poses);
      break;
    case 2:
      PackPoses<2>(PosesPacked_02, poses);
      break;
    case 3:
      PackPoses<3>(PosesPacked_03, poses);
      break;
    case 4:
      PackPoses<4>(PosesPacked_04, poses);
      break;
    case 5:
      PackPoses<5>(PosesPacked_05, poses);
      break;
    case 6:
      PackPoses<6>(PosesPacked_06, poses);
      break;
    case 7:
      PackPoses<7>(PosesPacked_07, poses);
      break;
    case 8:
      PackPoses<8>(PosesPacked_08, poses);
      break;
    default:
      engine::Log::Error("Zuv: Unsoppoorted pose configuration. Zuv supports 1 - 8 pose joint matches");
      break;
  }
  std::vector<const PoseData*> records;
  records.reserve(poses.size());
  for (const auto& entry : poses) records.push_back(entry.second);
  // The bounds are computed from the source poses, passed in the same order as the packed records,
  // so positions in both agree.
  BlockBounds.Build(records, jointCount, pointCount, poseInterval);
  auto blockPoses = [&](const auto& array) {
    using Record = std::remove_cvref_t<decltype(array[0])>;
    // The length check comes before &array[0], which needs a first element. The float count is
    // taken from the record type, so any unused point slots are part of the stride.
    if (array.IsCreated() && array.Length() > 0)
      Blocked.BuildPoses(reinterpret_cast<const float*>(&array[0]), static_cast<int>(sizeof(Record) / sizeof(float)),
                         array.Length());
  };
  auto blockTrajectories = [&](const auto& array) {
    using Record = std::remove_cvref_t<decltype(array[0])>;
    if (array.IsCreated() && array.Length() > 0)
      Blocked.BuildTrajectories(reinterpret_cast<const float*>(&array[0]),
                                static_cast<int>(sizeof(Record) / sizeof(float)), array.Length());
  };
  // Must run after the packing switch, since it reads the arrays filled there. An unsupported
  // count was already logged, so the default is silent here.
  switch (jointCount) {
    case 1:
      blockPoses(PosesPacked_01);
      break;
    case 2:
      blockPoses(PosesPacked_02);
      break;
    case 3:
      blockPoses(PosesPacked_03);
      break;
    case 4:
      blockPoses(PosesPacked_04);
      break;
    case 5:
      blockPoses(PosesPacked_05);
      break;
    case 6:
      blockPoses(PosesPacked_06);
      break;
    case 7:
      blockPoses(PosesPacked_07);
      break;
    case 8:
      blockPoses(PosesPacked_08);
      break;
    default:
      break;
  }
  switch (pointCount) {
    case 1:
      blockTrajectories(TrajectoriesPacked_01);
      break;
    case 2:
      blockTrajectories(TrajectoriesPacked_02);
      break;
    case 3:
      blockTrajectories(TrajectoriesPacked_03);
      break;
    case 4:
      blockTrajectories(TrajectoriesPacked_04);
      break;
    case 5:
    case 6:
      blockTrajectories(TrajectoriesPacked_06);
      break;
    case 7:
    case 8:
      blockTrajectories(TrajectoriesPacked_08);
      break;
    case 9:
      blockTrajectories(TrajectoriesPacked_09);
      break;
    case 10:
    case 11:
    case 12:
      blockTrajectories(TrajectoriesPacked_12);
      break;
    default:
      break;
  }
  // Set last, once every derived structure is in place; it is also set when a count was
  // unsupported and its array stayed empty.
  m_built = true;
}

// Disposes the arrays of every size, whichever was filled, so it needs no record of the last
// counts. UsedPoseIds and its map are left as they are until the next Build replaces them.
void PackedPoseArrays::DisposeNativeArrays() {
  TrajectoriesPacked_01.Dispose();
  TrajectoriesPacked_02.Dispose();
  TrajectoriesPacked_03.Dispose();
  TrajectoriesPacked_04.Dispose();
  TrajectoriesPacked_06.Dispose();
  TrajectoriesPacked_08.Dispose();
  TrajectoriesPacked_09.Dispose();
  TrajectoriesPacked_12.Dispose();
  PosesPacked_01.Dispose();
  PosesPacked_02.Dispose();
  PosesPacked_03.Dispose();
  PosesPacked_04.Dispose();
  PosesPacked_05.Dispose();
  PosesPacked_06.Dispose();
  PosesPacked_07.Dispose();
  PosesPacked_08.Dispose();
  FavourTagsPacked.Dispose();
  ClipIdsPacked.Dispose();
  FavourPacked.Dispose();
  BlockBounds.Clear();
  Blocked.Clear();
  m_built = false;
}

}  // namespace Zuv
