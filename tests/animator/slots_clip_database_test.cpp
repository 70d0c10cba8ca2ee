// The synthetic clip database fixture: its poses, ids and links, and features that match the
// synthetic clips' known motion.

#include <cmath>

#include <gtest/gtest.h>

#include "database/zuv_anim_data.h"
#include "samples/demo/synthetic_clip_database.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace {

using ZuvSamples::MakeSyntheticClipDatabase;
using ZuvSamples::SyntheticClipDatabase;

// The tests share one database built before the first of them runs, since generating the clips and
// their poses for each test would repeat the same work. They must only read it: a change made by
// one test would be seen by the next.
class SyntheticClipDatabaseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_db = new SyntheticClipDatabase(MakeSyntheticClipDatabase()); }
  // Resetting the pointer after the delete leaves no dangling value, and a repeated run of the
  // suite builds its database again in SetUpTestSuite.
  static void TearDownTestSuite() {
    delete s_db;
    s_db = nullptr;
  }
  static SyntheticClipDatabase* s_db;
};
SyntheticClipDatabase* SyntheticClipDatabaseTest::s_db = nullptr;

TEST_F(SyntheticClipDatabaseTest, PosesRecordsAndLinks) {
  const Zuv::ZuvAnimData& data = *s_db->data;
  // These sizes are asserted rather than expected because the loop below uses one clip index for
  // the clips, the records, the names and the first pose ids.
  ASSERT_EQ(s_db->clips.size(), 5u);
  ASSERT_EQ(data.Clips.size(), 5u);
  ASSERT_EQ(data.ClipsData.size(), 5u);
  EXPECT_EQ(data.PoseInterval, 0.1f);
  EXPECT_EQ(data.PosePredictionTimes, (std::vector<float>{-0.2f, 0.2f, 0.4f, 0.6f}));
  ASSERT_EQ(data.MatchBones.size(), 3u);
  EXPECT_EQ(data.MatchBonesGeneric, (std::vector<std::string>{"LeftFoot", "RightFoot", "Hips"}));
  EXPECT_EQ(data.StartPoseId, s_db->firstPose[static_cast<size_t>(s_db->ClipId("idle"))]);
  EXPECT_EQ(s_db->ClipId("walk_forward"), 1);
  EXPECT_EQ(s_db->ClipId("no_such_clip"), -1);
  ASSERT_EQ(data.CalibrationSets.size(), 1u);

  // Pose ids run on from clip to clip without gaps, so the id expected next is carried through the
  // loop.
  int expectedId = 0;
  for (size_t c = 0; c < s_db->clips.size(); ++c) {
    const engine::AnimationClip& clip = *s_db->clips[c];
    SCOPED_TRACE(s_db->info[c].name);
    // Poses are taken at both time zero and the last multiple of the interval that fits. A clip of
    // 1.0 s gives floor(10.0001) + 1 = 11 poses, and one of 1.05 s also gives 11. The small
    // addition keeps a quotient that rounds to just under a whole number from losing the last
    // pose.
    const int count = static_cast<int>(std::floor(clip.GetLength() / 0.1f + 1e-4f)) + 1;
    const Zuv::ClipData& record = data.ClipsData[c];
    EXPECT_EQ(data.Clips[c].Get(), &clip);
    EXPECT_EQ(record.ClipId, static_cast<int>(c));
    EXPECT_EQ(record.StartPoseId, expectedId);
    // The end id is inclusive: 11 poses starting at id 0 end at id 10, and the next clip starts at
    // id 11.
    EXPECT_EQ(record.EndPoseId, expectedId + count - 1);
    EXPECT_EQ(record.IsLooping, clip.IsLooping());
    EXPECT_EQ(record.Length, clip.GetLength());
    EXPECT_EQ(record.PlaybackSpeed, 1.0f);
    EXPECT_EQ(s_db->firstPose[c], expectedId);
    const int first = record.StartPoseId, last = record.EndPoseId;
    for (int id = first; id <= last; ++id) {
      const Zuv::PoseData& pose = data.Poses[static_cast<size_t>(id)];
      // A pose's id is also its index in Poses, which is what lets the links below be followed by
      // plain indexing.
      ASSERT_EQ(pose.PoseId, id);
      EXPECT_EQ(pose.AnimType, Zuv::EZuvAnimtype::Clip);
      EXPECT_EQ(pose.AnimId, static_cast<int>(c));
      EXPECT_EQ(pose.PrimaryClipId, static_cast<int>(c));
      // Pose time restarts at zero in each clip, so it counts from the clip's first pose and not
      // from the start of the database.
      EXPECT_NEAR(pose.Time, 0.1f * static_cast<float>(id - first), 1e-5f);
      EXPECT_EQ(pose.JointsData.size(), 3u);
      EXPECT_EQ(pose.Trajectory.size(), 4u);
      EXPECT_EQ(pose.Tags, Zuv::ETags::None);
      // Within the clip the neighbours; a loop closes on itself, other clips end on themselves.
      const int next = id < last ? id + 1 : (clip.IsLooping() ? first : id);
      // For a clip holding poses 11 to 21, pose 11 links back to 21 if the clip loops and to
      // itself if it does not.
      const int previous = id > first ? id - 1 : (clip.IsLooping() ? last : id);
      EXPECT_EQ(pose.NextPoseId, next) << id;
      EXPECT_EQ(pose.LastPoseId, previous) << id;
    }
    expectedId = last + 1;
  }
  // The running id has to land on the total, which rules out poses after the last clip's range.
  EXPECT_EQ(static_cast<int>(data.Poses.size()), expectedId);
}

TEST_F(SyntheticClipDatabaseTest, StraightWalkTrajectoryRunsStraightAheadAtTheClipSpeed) {
  const Zuv::ZuvAnimData& data = *s_db->data;
  const int c = s_db->ClipId("walk_forward");
  // An absent clip gives -1, which would become a huge index once cast to size_t, so the test
  // stops here.
  ASSERT_GE(c, 0);
  const engine::SyntheticClipInfo& info = s_db->info[static_cast<size_t>(c)];
  // With a speed near zero the distance checks below would also pass on an empty trajectory.
  ASSERT_GT(info.speed, 0.5f);
  const glm::vec3 forward(0.0f, 0.0f, 1.0f);
  // The checks below put the whole distance on z and none on x, which holds only for a clip that
  // walks along +Z.
  ASSERT_NEAR(glm::dot(info.direction, forward), 1.0f, 1e-4f);
  const Zuv::ClipData& record = data.ClipsData[static_cast<size_t>(c)];
  // Poses at the clip's ends are included on purpose: their prediction times reach up to 0.2 s
  // before the clip or 0.6 s past it, and the path must stay just as straight there.
  for (int id = record.StartPoseId; id <= record.EndPoseId; ++id) {
    const Zuv::PoseData& pose = data.Poses[static_cast<size_t>(id)];
    SCOPED_TRACE(::testing::Message() << "pose " << id << " at " << pose.Time);
    for (size_t i = 0; i < pose.Trajectory.size(); ++i) {
      const float tau = data.PosePredictionTimes[i];
      const Zuv::TrajectoryPoint& point = pose.Trajectory[i];
      EXPECT_NEAR(point.Position.x, 0.0f, 1e-3f) << tau;
      EXPECT_NEAR(point.Position.y, 0.0f, 1e-5f) << tau;
      // Points are relative to the pose itself. At a speed of 1.5, the point for -0.2 s lies at z
      // = -0.3 and the one for 0.6 s at z = 0.9.
      EXPECT_NEAR(point.Position.z, info.speed * tau, 2e-3f) << tau;
      EXPECT_NEAR(point.FacingAngle, 0.0f, 0.05f) << tau;
    }
    EXPECT_NEAR(pose.LocalVelocity.x, 0.0f, 1e-2f);
    EXPECT_NEAR(pose.LocalVelocity.z, info.speed, 1e-2f);
  }
}

TEST_F(SyntheticClipDatabaseTest, JointFeaturesInCharacterSpace) {
  const Zuv::ZuvAnimData& data = *s_db->data;
  const engine::SyntheticHumanoidDimensions& dims = engine::GetSyntheticHumanoidDimensions();
  // Idle: the feet stand either side of the body, the hips above them, nothing moves much.
  const Zuv::PoseData& idle = data.Poses[static_cast<size_t>(data.StartPoseId)];
  // Joint order follows MatchBonesGeneric: 0 is the left foot, 1 the right foot, 2 the hips. The
  // character's left is on negative x.
  EXPECT_LT(idle.JointsData[0].Position.x, -0.02f);
  EXPECT_GT(idle.JointsData[1].Position.x, 0.02f);
  EXPECT_NEAR(idle.JointsData[0].Position.y, dims.ankleHeight, 0.03f);
  EXPECT_NEAR(idle.JointsData[2].Position.y, dims.hipHeight, 0.1f);
  EXPECT_LT(glm::length(idle.LocalVelocity), 0.05f);

  // Walking, a foot planted on the ground moves backwards through character space at the walk
  // speed, since the joint velocities are taken relative to the body.
  const int c = s_db->ClipId("walk_forward");
  const engine::SyntheticClipInfo& info = s_db->info[static_cast<size_t>(c)];
  const Zuv::ClipData& record = data.ClipsData[static_cast<size_t>(c)];
  int checked = 0;
  for (int id = record.StartPoseId; id <= record.EndPoseId; ++id) {
    const Zuv::PoseData& pose = data.Poses[static_cast<size_t>(id)];
    for (int foot = 0; foot < 2; ++foot) {
      // Each stance is a pair of clip times. A stance from 0.0 to 0.6 s leaves the poses at 0.2,
      // 0.3 and 0.4 s to be checked.
      for (const auto& [from, to] : foot == 0 ? info.leftStance : info.rightStance) {
        // Well inside the stance: the generator lets the foot settle and roll near its ends.
        if (pose.Time < from + 0.15f || pose.Time > to - 0.15f) continue;
        SCOPED_TRACE(::testing::Message() << "pose " << id << " foot " << foot);
        const glm::vec3 v = pose.JointsData[static_cast<size_t>(foot)].Velocity;
        EXPECT_NEAR(v.x, 0.0f, 0.05f);
        EXPECT_NEAR(v.y, 0.0f, 0.05f);
        EXPECT_NEAR(v.z, -info.speed, 0.05f);
        ++checked;
      }
    }
  }
  // Without this count the test would pass even if the margins had skipped each pose.
  EXPECT_GT(checked, 2);

  // A left turn turns the future trajectory's facing to the left (negative), the past to the right.
  const int turn = s_db->ClipId("turn_left_90");
  ASSERT_GE(turn, 0);
  const Zuv::ClipData& turnRecord = data.ClipsData[static_cast<size_t>(turn)];
  // The middle pose has turning both before and after it, so the past and future samples can be
  // checked on one pose.
  const Zuv::PoseData& middle = data.Poses[static_cast<size_t>((turnRecord.StartPoseId + turnRecord.EndPoseId) / 2)];
  // Trajectory indices follow PosePredictionTimes: 3 is 0.6 s ahead and 0 is 0.2 s back. The
  // nearer sample has turned less, hence its smaller threshold.
  EXPECT_LT(middle.Trajectory[3].FacingAngle, -5.0f);
  EXPECT_GT(middle.Trajectory[0].FacingAngle, 1.0f);
}

TEST(SyntheticClipDatabaseDesc, CustomClipsTimesAndJoints) {
  ZuvSamples::SyntheticClipDatabaseDesc layout;
  layout.clipNames = {"walk_stop", "bogus", "run_forward"};
  layout.poseInterval = 0.25f;
  layout.predictionTimes = {0.5f};
  layout.matchBones = {engine::HumanBodyBones::Head};
  layout.startClip = "idle";  // absent: pose 0
  const SyntheticClipDatabase db = MakeSyntheticClipDatabase(layout);
  // The unknown name is skipped and leaves no empty entry, so "run_forward", third in the list,
  // becomes clip 1.
  ASSERT_EQ(db.clips.size(), 2u);
  EXPECT_EQ(db.ClipId("run_forward"), 1);
  EXPECT_EQ(db.data->StartPoseId, 0);
  const Zuv::PoseData& pose = db.data->Poses[static_cast<size_t>(db.firstPose[1])];
  EXPECT_EQ(pose.JointsData.size(), 1u);
  ASSERT_EQ(pose.Trajectory.size(), 1u);
  // The only prediction time is 0.5 s, so the one trajectory point lies half the speed ahead.
  EXPECT_NEAR(pose.Trajectory[0].Position.z, db.info[1].speed * 0.5f, 2e-3f);
  // A stop clip does not loop: it ends on itself and holds its last root beyond its end.
  const Zuv::ClipData& stop = db.data->ClipsData[0];
  EXPECT_FALSE(stop.IsLooping);
  const Zuv::PoseData& end = db.data->Poses[static_cast<size_t>(stop.EndPoseId)];
  EXPECT_EQ(end.NextPoseId, end.PoseId);
  EXPECT_NEAR(glm::length(end.Trajectory[0].Position), 0.0f, 1e-3f);
}

}  // namespace
