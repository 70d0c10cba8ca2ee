// Exact memory layouts of the native copies' packed records (column-major row matrices and
// trajectory blocks, unused rows zero), checked float by float against an independent table, and
// the build's handling of unsupported counts, short poses and clusters.

#include <string>

#include <gtest/gtest.h>

#include "database/native/pose_cluster.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "samples/demo/synthetic_database.h"

namespace Zuv {
namespace {

using ZuvSamples::MakeSyntheticDatabase;
using ZuvSamples::SyntheticDatabaseDesc;

// A pose or trajectory array viewed as plain floats, so one checking loop serves every record
// type. It only borrows the memory, so the copy it came from must stay alive and undisposed while
// it is read. A null `data` marks an array that was never created.
struct RawRecords {
  const float* data = nullptr;
  int floatsPerRecord = 0;
  int count = 0;
};

// The stride comes from sizeof(T), so any padding the compiler put inside a record would raise
// floatsPerRecord and fail the size checks before a value is compared.
template <class T> RawRecords Raw(const engine::NativeArray<T>& array) {
  return {reinterpret_cast<const float*>(array.data()), static_cast<int>(sizeof(T) / sizeof(float)), array.Length()};
}

// Selects the array for m joints. Anything outside 1 to 7 lands on the eight-joint array, so
// callers must keep m within 1 to 8.
RawRecords PoseRecords(const PackedPoseArrays& c, int m) {
  switch (m) {
    case 1:
      return Raw(c.PosesPacked_01);
    case 2:
      return Raw(c.PosesPacked_02);
    case 3:
      return Raw(c.PosesPacked_03);
    case 4:
      return Raw(c.PosesPacked_04);
    case 5:
      return Raw(c.PosesPacked_05);
    case 6:
      return Raw(c.PosesPacked_06);
    case 7:
      return Raw(c.PosesPacked_07);
    default:
      return Raw(c.PosesPacked_08);
  }
}

// Several point counts share an array: 5 and 6 use the six-point one, 7 and 8 the eight-point one,
// 10 to 12 the twelve-point one. With n = 5 each record therefore has one spare row.
RawRecords TrajectoryRecords(const PackedPoseArrays& c, int n) {
  if (n == 1) return Raw(c.TrajectoriesPacked_01);
  if (n == 2) return Raw(c.TrajectoriesPacked_02);
  if (n == 3) return Raw(c.TrajectoriesPacked_03);
  if (n == 4) return Raw(c.TrajectoriesPacked_04);
  if (n <= 6) return Raw(c.TrajectoriesPacked_06);
  if (n <= 8) return Raw(c.TrajectoriesPacked_08);
  if (n == 9) return Raw(c.TrajectoriesPacked_09);
  return Raw(c.TrajectoriesPacked_12);
}

// Row descriptors of each matrix of a packed pose: "p<j>" joint position, "v<j>" joint velocity,
// "b" body velocity. A separate body vector is a one-row matrix.
const std::vector<std::vector<std::string>>& PoseTable(int m) {
  // The empty first entry lets the joint count index the table directly. Matrices are listed in
  // memory order and rows in row order. Each entry holds 2M + 1 rows in total: M = 5 has 3 + 3 + 2
  // + 3 = 11 rows, or 33 floats.
  static const std::vector<std::vector<std::vector<std::string>>> table = {
      {},
      {{"p0", "v0", "b"}},
      {{"p0", "p1"}, {"b", "v0", "v1"}},
      {{"p0", "p1", "p2"}, {"b", "v0", "v1", "v2"}},
      {{"p0", "p1", "p2", "p3"}, {"v0", "v1", "v2", "v3"}, {"b"}},
      {{"p0", "p1", "p2"}, {"b", "v0", "v1"}, {"p3", "p4"}, {"v2", "v3", "v4"}},
      {{"p0", "p1", "p2"}, {"v0", "v1", "v2"}, {"p3", "p4", "p5"}, {"v3", "v4", "v5"}, {"b"}},
      {{"p0", "p1", "p2", "p3"}, {"b", "v0", "v1", "v2"}, {"p4", "p5", "p6"}, {"v3", "v4", "v5", "v6"}},
      {{"p0", "p1", "p2", "p3"}, {"v0", "v1", "v2", "v3"}, {"b"}, {"p4", "p5", "p6", "p7"}, {"v4", "v5", "v6", "v7"}},
  };
  return table[static_cast<size_t>(m)];
}

// Turns a row name back into the source value. "b" must be tested first because it carries no
// joint digit, and the single-digit parse suffices for joints 0 to 7.
glm::vec3 RowValue(const PoseData& pose, const std::string& row) {
  if (row == "b") return pose.LocalVelocity;
  const auto j = static_cast<size_t>(row[1] - '0');
  return row[0] == 'p' ? pose.JointsData[j].Position : pose.JointsData[j].Velocity;
}

TEST(NativeLayout, PoseRecordsFollowTheTableForEveryJointCount) {
  for (int m = 1; m <= 8; ++m) {
    SyntheticDatabaseDesc layout;
    layout.poseCount = 5;
    layout.jointCount = m;
    layout.pointCount = 1;
    layout.seed = static_cast<std::uint32_t>(m);
    auto data = MakeSyntheticDatabase(layout);
    data->InitializeNativeData();
    const auto copy = data->GetNativeAnimData(ETags::None);
    ASSERT_NE(copy, nullptr);
    const RawRecords raw = PoseRecords(*copy, m);
    ASSERT_EQ(raw.count, 5);
    int expectedFloats = 0;
    for (const auto& matrix : PoseTable(m)) expectedFloats += 3 * static_cast<int>(matrix.size());
    // An ASSERT, because the loops below walk raw memory by this stride. A wrong size would make
    // them compare the wrong floats or run past the array.
    ASSERT_EQ(raw.floatsPerRecord, expectedFloats) << "M = " << m;
    for (int i = 0; i < raw.count; ++i) {
      // Packed index i is not assumed to equal the pose's place in the asset, so the source pose
      // is looked up through UsedPoseIds.
      const PoseData& pose = data->Poses[static_cast<size_t>(copy->UsedPoseIds[static_cast<size_t>(i)])];
      const float* record = raw.data + i * raw.floatsPerRecord;
      for (const auto& matrix : PoseTable(m)) {
        const size_t rows = matrix.size();
        for (size_t r = 0; r < rows; ++r) {
          const glm::vec3 v = RowValue(pose, matrix[r]);
          // Column-major order puts x of all rows first, then all y, then all z. For M = 2 the
          // first matrix reads p0.x, p1.x, p0.y, p1.y, p0.z, p1.z, so with rows = 2 and r = 1 the
          // three reads hit floats 1, 3 and 5.
          EXPECT_EQ(record[r], v.x) << "M = " << m << " row " << matrix[r];
          EXPECT_EQ(record[rows + r], v.y) << "M = " << m << " row " << matrix[r];
          EXPECT_EQ(record[2 * rows + r], v.z) << "M = " << m << " row " << matrix[r];
        }
        // Moves on to the next matrix of the same record. This assumes matrices follow each other
        // without gaps, which the size check above has established.
        record += 3 * rows;
      }
    }
  }
}

TEST(NativeLayout, TrajectoryBlocksFollowTheTableAndPaddingRowsAreZero) {
  // Both tables are indexed by N, with entry 0 unused. Rows times blocks gives the slots
  // available: N = 5 has 2 blocks of 3 rows, so 6 slots and one padding row; N = 10 has 3 blocks
  // of 4 rows, so 12 slots and two padding rows.
  const int rowsPerBlock[] = {0, 1, 2, 3, 4, 3, 3, 4, 4, 3, 4, 4, 4};
  const int blocks[] = {0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  for (int n = 1; n <= 12; ++n) {
    SyntheticDatabaseDesc layout;
    layout.poseCount = 4;
    layout.jointCount = 1;
    layout.pointCount = n;
    layout.seed = static_cast<std::uint32_t>(100 + n);
    auto data = MakeSyntheticDatabase(layout);
    data->InitializeNativeData();
    const auto copy = data->GetNativeAnimData(ETags::None);
    ASSERT_NE(copy, nullptr);
    const RawRecords raw = TrajectoryRecords(*copy, n);
    const int r = rowsPerBlock[n];
    ASSERT_EQ(raw.count, 4);
    // Every row has four columns: x, y, z and facing angle. For N = 7 that is 2 blocks * 4 columns
    // * 4 rows = 32 floats.
    ASSERT_EQ(raw.floatsPerRecord, blocks[n] * 4 * r) << "N = " << n;
    for (int i = 0; i < raw.count; ++i) {
      const PoseData& pose = data->Poses[static_cast<size_t>(copy->UsedPoseIds[static_cast<size_t>(i)])];
      const float* record = raw.data + i * raw.floatsPerRecord;
      // Walks padding slots as well as real points. For N = 7, slot 5 is row 1 of the second
      // block, which starts at float 16, so its x, y, z and facing are floats 17, 21, 25 and 29.
      for (int slot = 0; slot < blocks[n] * r; ++slot) {
        const float* block = record + (slot / r) * 4 * r;
        const int row = slot % r;
        const int k = slot;  // point k sits at block k / R, row k % R
        if (k < n) {
          const TrajectoryPoint& p = pose.Trajectory[static_cast<size_t>(k)];
          EXPECT_EQ(block[row], p.Position.x) << "N = " << n << " point " << k;
          EXPECT_EQ(block[r + row], p.Position.y) << "N = " << n << " point " << k;
          EXPECT_EQ(block[2 * r + row], p.Position.z) << "N = " << n << " point " << k;
          EXPECT_EQ(block[3 * r + row], p.FacingAngle) << "N = " << n << " point " << k;
        } else {
          // Compared exactly, in all four columns, so a leftover value in a spare row cannot hide
          // in the facing column.
          for (int col = 0; col < 4; ++col)
            EXPECT_EQ(block[col * r + row], 0.0f) << "N = " << n << " padding slot " << slot;
        }
      }
    }
    // Only the array for N exists.
    int created = 0;
    // The list names one count per array. Adding 5, say, would count the six-point array twice,
    // because TrajectoryRecords maps both 5 and 6 to it.
    for (int other : {1, 2, 3, 4, 6, 8, 9, 12}) created += TrajectoryRecords(*copy, other).data != nullptr;
    EXPECT_EQ(created, 1) << "N = " << n;
  }
}

// Checks one value through the record's named fields instead of raw offsets, so it does not depend
// on PoseTable. Block B holds velocities of joints 3 to 6, which puts joint 6 in row 3.
TEST(NativeLayout, SevenJointsPutJointSixVelocityInRowThreeOfBlockB) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = 2;
  layout.jointCount = 7;
  layout.values = SyntheticDatabaseDesc::EValues::Patterned;
  auto data = MakeSyntheticDatabase(layout);
  data->InitializeNativeData();
  // The temporary pointer is gone after this statement, but the reference stays valid because the
  // asset still owns the copy.
  const Pose7& pose = data->GetNativeAnimData(ETags::None)->PosesPacked_07[1];
  const glm::vec3 expected = data->Poses[1].JointsData[6].Velocity;
  EXPECT_EQ(pose.JointVelocitiesB.x[3], expected.x);
  EXPECT_EQ(pose.JointVelocitiesB.y[3], expected.y);
  EXPECT_EQ(pose.JointVelocitiesB.z[3], expected.z);
}

TEST(NativeLayout, PerPoseArraysHoldClipFavourAndFavourTags) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = 9;
  layout.clipCount = 3;
  auto data = MakeSyntheticDatabase(layout);
  // Pose edits have to come before InitializeNativeData, which fills the packed arrays from the
  // poses.
  data->Poses[4].Favour = 0.5f;
  data->Poses[4].FavourTags = ETags::Tag2 | ETags::Tag3;
  data->Poses[4].PrimaryClipId = 17;
  data->InitializeNativeData();
  const auto copy = data->GetNativeAnimData(ETags::None);
  EXPECT_EQ(copy->ClipIdsPacked[4], 17);
  EXPECT_EQ(copy->ClipIdsPacked[0], 0);
  EXPECT_EQ(copy->ClipIdsPacked[8], 2);
  EXPECT_EQ(copy->FavourPacked[4], 0.5f);
  EXPECT_EQ(copy->FavourPacked[3], 1.0f);
  EXPECT_EQ(copy->FavourTagsPacked[4], ETags::Tag2 | ETags::Tag3);
}

TEST(NativeLayout, UnsupportedCountsLogOncePerCopyAndKeepTheIds) {
  struct Case {
    int points, joints;
    std::string message;
  };
  // Each case breaks just one of the two counts, immediately outside its supported range, so
  // exactly one message is expected. The texts are compared whole, spelling included.
  const Case cases[] = {
      {13, 2, "Zuv: Unsoppoorted trajectory length. Zuv supports 1 - 12 trajectory points."},
      {0, 2, "Zuv: Unsoppoorted trajectory length. Zuv supports 1 - 12 trajectory points."},
      {3, 9, "Zuv: Unsoppoorted pose configuration. Zuv supports 1 - 8 pose joint matches"},
      {3, 0, "Zuv: Unsoppoorted pose configuration. Zuv supports 1 - 8 pose joint matches"},
  };
  for (const Case& c : cases) {
    SyntheticDatabaseDesc layout;
    layout.poseCount = 6;
    layout.pointCount = c.points;
    layout.jointCount = c.joints;
    // Alternating tags give two tag sets and thus two copies: poses 0, 2, 4 without tags and 1, 3,
    // 5 with Tag1. Pose 2 is then packed index 1 of the untagged copy.
    layout.tagCycle = {ETags::None, ETags::Tag1};
    auto data = MakeSyntheticDatabase(layout);
    data->Poses[2].Favour = 0.75f;
    engine::LogCapture log;
    data->InitializeNativeData();
    EXPECT_EQ(log.Texts(), std::vector<std::string>(2, c.message));  // two copies, once each
    const auto copy = data->GetNativeAnimData(ETags::None);
    EXPECT_EQ(copy->UsedPoseIds, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(copy->FavourPacked[1], 0.75f);  // favours are written even without a pose array

    // A separate capture counts the cluster's message apart from the two logged by the asset's
    // build.
    engine::LogCapture clusterLog;
    PoseCluster cluster;
    // Listed out of order, so pose 2 with favour 0.75 must again land at index 1, this time by its
    // place in the list.
    cluster.ClusterPoseIds = {5, 2};
    cluster.Initialize(data.get());
    EXPECT_EQ(clusterLog.Texts(), std::vector<std::string>(1, c.message));
    EXPECT_EQ(cluster.UsedPoseIds, (std::vector<int>{5, 2}));
    EXPECT_EQ(cluster.FavourPacked[1], 0.75f);
  }
}

TEST(NativeLayout, APoseWithTooFewJointsOrPointsIsReportedAndLeftOut) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = 5;
  layout.jointCount = 3;
  layout.pointCount = 4;
  auto data = MakeSyntheticDatabase(layout);
  // Pose 1 falls short in joints only and pose 3 in points only, so each requirement is tested
  // alone.
  data->Poses[1].JointsData.resize(2);
  data->Poses[3].Trajectory.clear();
  engine::LogCapture log;
  data->InitializeNativeData();
  const auto copy = data->GetNativeAnimData(ETags::None);
  EXPECT_EQ(copy->UsedPoseIds, (std::vector<int>{0, 2, 4}));
  // The packed arrays close up over the skipped poses and stay parallel to UsedPoseIds: index 1 is
  // now pose 2.
  EXPECT_EQ(copy->PosesPacked_03.Length(), 3);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             "Zuv: Pose 1 holds 2 joints and 4 trajectory points, fewer than the database's 3 and "
                             "4; it is left out of the search data.",
                             "Zuv: Pose 3 holds 3 joints and 0 trajectory points, fewer than the database's 3 and "
                             "4; it is left out of the search data."}));
}

TEST(NativeLayout, ClustersPackTheirListInOrderWhateverTheTags) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = 12;
  layout.jointCount = 2;
  layout.pointCount = 3;
  layout.tagCycle = {ETags::Tag1, ETags::None};
  // Unlike the asset's own copies, which are split by tag set and drop DoNotUse poses, a cluster
  // takes exactly the poses it lists.
  layout.doNotUseEvery = 4;
  auto data = MakeSyntheticDatabase(layout);
  PoseCluster cluster;
  cluster.ClusterPoseIds = {7, 3, 9};
  cluster.Initialize(data.get());
  EXPECT_EQ(cluster.UsedPoseIds, (std::vector<int>{7, 3, 9}));
  EXPECT_EQ(cluster.PackedIndexOf(3), 1);
  EXPECT_EQ(cluster.MinimaBatchCount(), 1);
  EXPECT_EQ(GetJointPosition<2>(cluster.PosesPacked_02[1], 1), data->Poses[3].JointsData[1].Position);
  EXPECT_EQ(GetTrajectoryFacing<3>(cluster.TrajectoriesPacked_03[2], 2), data->Poses[9].Trajectory[2].FacingAngle);
  // Disposal frees the packed arrays but keeps the id list.
  cluster.DisposeNativeData();
  EXPECT_FALSE(cluster.PosesPacked_02.IsCreated());
  EXPECT_EQ(cluster.UsedPoseIds.size(), 3u);

  // UsedPoseIds carries each record's own PoseId field, not its position in the asset.
  data->Poses[3].PoseId = 30;
  // ClusterPoseIds still says 3, which finds the record by position; the result and PackedIndexOf
  // then use that record's id, 30.
  cluster.Initialize(data.get());
  EXPECT_EQ(cluster.UsedPoseIds, (std::vector<int>{7, 30, 9}));
  EXPECT_EQ(cluster.PackedIndexOf(30), 1);
  cluster.Initialize(nullptr);  // a null asset leaves the built cluster as it was
  EXPECT_TRUE(cluster.IsBuilt());
  EXPECT_EQ(cluster.UsedPoseIds, (std::vector<int>{7, 30, 9}));

  PoseCluster empty;
  empty.Initialize(data.get());
  EXPECT_EQ(empty.PoseCount(), 0);
  EXPECT_EQ(empty.MinimaBatchCount(), 0);
  EXPECT_EQ(empty.PosesPacked_02.Length(), 0);

  engine::LogCapture log;
  PoseCluster bad;
  // With 12 poses the valid positions are 0 to 11, so 12 and -1 miss by one at either end. Each
  // logs an error and is dropped, while pose 1 is still packed.
  bad.ClusterPoseIds = {1, 12, -1};
  bad.Initialize(data.get());
  EXPECT_EQ(bad.UsedPoseIds, (std::vector<int>{1}));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}

TEST(NativeLayout, ClusterCollectionWithNullDataLeavesClustersUntouched) {
  PoseClusterCollection collection;
  // The null entry checks that both Initialize and DisposeNativeData skip empty slots in the list.
  collection.Clusters = {std::make_shared<PoseCluster>(), nullptr};
  collection.Clusters[0]->ClusterPoseIds = {0};
  collection.Initialize(nullptr);
  EXPECT_FALSE(collection.Clusters[0]->IsBuilt());
  SyntheticDatabaseDesc layout;
  layout.poseCount = 3;
  auto data = MakeSyntheticDatabase(layout);
  collection.Initialize(data.get());
  EXPECT_TRUE(collection.Clusters[0]->IsBuilt());
  collection.DisposeNativeData();
  EXPECT_FALSE(collection.Clusters[0]->IsBuilt());
}

}  // namespace
}  // namespace Zuv
