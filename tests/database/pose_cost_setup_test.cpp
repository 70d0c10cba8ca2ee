// Search set-ups: calibration to lane weights, packing of the desired pose and goal, binding by
// count and method, and the refusals that keep a bad search from costing garbage.

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "database/search/search_setups.h"
#include "engine/core/log.h"
#include "tests/database/kernel_test_helpers.h"

namespace Zuv {
namespace {

using namespace KernelTest;

// Builds a pose with room for the given joints and trajectory points and every id, tag and flag
// neutral. Callers then fill only the features their test costs.
PoseData MakePose(int joints, int points) {
  PoseData p(0, 0, 0, 0.0f, {}, joints, points, 1.0f, ETags::None, ETags::None, EGenericTags::None, EUserTags::None,
             EZuvAnimtype::Composite);
  return p;
}

TEST(PoseCostSetup, DefaultCalibrationGivesEveryLane2Point4) {
  const SearchCalibration defaults;  // no weight arrays: every joint reads 3 and 1
  ForEachJointCount([&](auto mc) {
    // The count arrives as a type carrying its value, because M has to be a compile-time constant
    // to instantiate the lane templates.
    constexpr int M = decltype(mc)::value;
    const PoseLaneWeights<M> w = MakePoseLaneWeights<M>(defaults);
    for (int j = 0; j < M; ++j) {
      EXPECT_NEAR(JointPositionLane<M>(w, j), 2.4f, 1e-6f) << "M=" << M;
      EXPECT_NEAR(JointVelocityLane<M>(w, j), 2.4f, 1e-6f) << "M=" << M;
    }
    EXPECT_NEAR(BodyVelocityLane<M>(w), 2.4f, 1e-6f);
  });
  const TrajectoryMultipliers t = MakeTrajectoryMultipliers(defaults);
  EXPECT_NEAR(t.Position, 6.0f, 1e-6f);
  // The tolerance is tighter than for the position multiplier because the expected value is over a
  // hundred times smaller.
  EXPECT_NEAR(t.Facing, 0.048f, 1e-7f);
}

TEST(PoseCostSetup, LaneWeightsFollowTheCalibrationTable) {
  // The explicit 0 for joint 2 must survive as a weight of 0. Only entries missing from the array
  // take the default, so a joint can be switched off.
  const std::vector<float> positions{1.0f, 2.0f, 0.0f};
  const std::vector<float> velocities{0.5f};  // short: joints 1 and 2 read the default 1
  SearchCalibration c;
  c.PoseTrajectoryRatio = 0.75f;  // k = 0.25
  c.PoseAspectMultiplier = 2.0f;  // Kp = 1
  c.PoseVelocityWeight = 4.0f;    // Kv = 2
  c.JointPositionWeights = positions;
  c.JointVelocityWeights = velocities;
  const PoseLaneWeights<3> w = MakePoseLaneWeights<3>(c);
  EXPECT_FLOAT_EQ(w.JointPositionWeights[0], 1.0f);
  EXPECT_FLOAT_EQ(w.JointPositionWeights[1], 2.0f);
  EXPECT_FLOAT_EQ(w.JointPositionWeights[2], 0.0f);
  // With three joints, the velocity lanes start with the body and joint j sits at j + 1. Joint 0
  // gives 0.5 * Kv = 1 in lane 1, and joints 1 and 2 fall back to 1 * Kv = 2.
  EXPECT_FLOAT_EQ(w.JointVelocityWeights[0], 2.0f);  // body lane = Kv
  EXPECT_FLOAT_EQ(w.JointVelocityWeights[1], 1.0f);
  EXPECT_FLOAT_EQ(w.JointVelocityWeights[2], 2.0f);
  EXPECT_FLOAT_EQ(w.JointVelocityWeights[3], 2.0f);
  // Entries beyond M are ignored.
  const PoseLaneWeights<1> one = MakePoseLaneWeights<1>(c);
  // The one-joint layout puts the body lane last instead of first: joint position 1 * 1 = 1, joint
  // velocity 0.5 * 2 = 1, then the body at Kv = 2.
  EXPECT_FLOAT_EQ(one.Weights[0], 1.0f);
  EXPECT_FLOAT_EQ(one.Weights[1], 1.0f);
  EXPECT_FLOAT_EQ(one.Weights[2], 2.0f);
}

TEST(PoseCostSetup, PackedDesiredPoseAndGoalUseTheCopyLayoutWithZeroPadding) {
  PoseData pose = MakePose(7, 11);
  // Each joint gets values that identify it, positions on x and velocities on y, with the body on
  // z, so a value packed into the wrong row or array shows up at once.
  for (int j = 0; j < 7; ++j) {
    pose.JointsData[j].Position = {1.0f + j, 0.0f, 0.0f};
    pose.JointsData[j].Velocity = {0.0f, 10.0f + j, 0.0f};
  }
  pose.LocalVelocity = {0.0f, 0.0f, 9.0f};
  const Pose7 p7 = PackDesiredPose<7>(pose);
  // Velocity rows are shifted by one because the body takes row 0 of the first block. Joint 6
  // lands in row 7, which is row 3 of B, and carries 10 + 6 = 16.
  EXPECT_EQ(p7.JointVelocitiesB.Row(3), glm::vec3(0.0f, 16.0f, 0.0f));  // joint 6
  EXPECT_EQ(p7.JointVelocitiesA.Row(0), glm::vec3(0.0f, 0.0f, 9.0f));   // body
  // Positions have no body row, so joint 6 stays in row 6, which is row 2 of B, with x = 1 + 6 =
  // 7.
  EXPECT_EQ(p7.JointPositionsB.Row(2), glm::vec3(7.0f, 0.0f, 0.0f));
  // A pose with fewer joints than M leaves the missing joints zero rather than reading past it.
  const Pose8 p8 = PackDesiredPose<8>(pose);
  EXPECT_EQ(p8.JointPositionsB.Row(3), glm::vec3(0.0f));
  EXPECT_EQ(p8.JointVelocitiesB.Row(3), glm::vec3(0.0f));
  // Eight joints fill all eight velocity rows, so in this layout the body velocity moves to a
  // field of its own.
  EXPECT_EQ(p8.BodyVelocity, glm::vec3(0.0f, 0.0f, 9.0f));

  std::vector<TrajectoryPoint> goal;
  // Point k has z = 3 + k and facing 10 * (k + 1), so the expected numbers below name the point:
  // facing 50 is point 4 and z = 12 is point 9.
  for (int k = 0; k < 12; ++k) goal.emplace_back(glm::vec3(1.0f, 2.0f, 3.0f + k), 10.0f * (k + 1));
  // Padding has to be zero in the facing as well as in the position, since both are costed.
  auto allZero = [](const auto& block, int row) {
    return block.x[row] == 0.0f && block.y[row] == 0.0f && block.z[row] == 0.0f && block.facing[row] == 0.0f;
  };
  // Five points use the six-point layout, whose blocks have three rows. Point 4 is row 1 of B, and
  // row 2 is the padding.
  const Trajectory6 t5 = PackDesiredTrajectory<5>(std::span(goal).first(5));
  EXPECT_TRUE(allZero(t5.B, 2));
  EXPECT_EQ(t5.B.Facing(1), 50.0f);
  // From here the row count per block depends on the layout: Trajectory8 and Trajectory12 have
  // four rows per block, while Trajectory9 has three, like Trajectory6. That is why point 8 is row
  // 2 of C in the nine-point case, but point 10 is row 2 of C in the eleven-point one.
  const Trajectory8 t7 = PackDesiredTrajectory<7>(std::span(goal).first(7));
  EXPECT_TRUE(allZero(t7.B, 3));
  const Trajectory12 t10 = PackDesiredTrajectory<10>(std::span(goal).first(10));
  EXPECT_TRUE(allZero(t10.C, 2));
  EXPECT_TRUE(allZero(t10.C, 3));
  EXPECT_EQ(t10.C.Position(1), glm::vec3(1.0f, 2.0f, 12.0f));
  const Trajectory12 t11 = PackDesiredTrajectory<11>(std::span(goal).first(11));
  EXPECT_TRUE(allZero(t11.C, 3));
  EXPECT_EQ(t11.C.Facing(2), 110.0f);
  const Trajectory9 t9 = PackDesiredTrajectory<9>(goal);  // extra points are ignored
  EXPECT_EQ(t9.C.Facing(2), 90.0f);
  // A goal shorter than the requested count is padded in the same way: two points given, rows 2
  // and 3 left at zero.
  const Trajectory4 shortGoal = PackDesiredTrajectory<4>(std::span(goal).first(2));
  EXPECT_TRUE(allZero(shortGoal, 2));
  EXPECT_TRUE(allZero(shortGoal, 3));
}

TEST(PoseCostSetup, BindingByCountAndMethod) {
  engine::LogCapture log;
  for (int m = 1; m <= 8; ++m) {
    EXPECT_NE(BindPoseJob(m, EPoseMatchMethod::Basic), nullptr);
    EXPECT_NE(BindPoseJob(m, EPoseMatchMethod::VelocityCosting), nullptr);
    // Comparing the two pointers catches a table that binds the same job for both methods, which
    // the null checks alone would let through.
    EXPECT_NE(BindPoseJob(m, EPoseMatchMethod::Basic), BindPoseJob(m, EPoseMatchMethod::VelocityCosting));
  }
  for (int n = 1; n <= 12; ++n) EXPECT_NE(BindTrajectoryJob(n), nullptr);
  // Ten points share the twelve-point layout but still bind their own instantiation, not the job
  // for twelve.
  EXPECT_EQ(BindTrajectoryJob(10), &GenerateTrajectoryCostJob<10>);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

  struct Case {
    int count;
    const char* message;
  } poseCases[] = {
      {0, "Zuv: no pose-cost job for 0 matched joints (1 - 8 are supported); pose search is off"},
      {9, "Zuv: no pose-cost job for 9 matched joints (1 - 8 are supported); pose search is off"},
  };
  for (const Case& c : poseCases) {
    // Texts() is compared as a whole, so the log is emptied first. Each refusal must then produce
    // exactly one message.
    log.Clear();
    EXPECT_EQ(BindPoseJob(c.count, EPoseMatchMethod::VelocityCosting), nullptr);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{c.message});
  }
  Case trajectoryCases[] = {
      {0, "Zuv: no trajectory-cost job for 0 trajectory points (1 - 12 are supported); pose search is off"},
      {13, "Zuv: no trajectory-cost job for 13 trajectory points (1 - 12 are supported); pose search is off"},
  };
  for (const Case& c : trajectoryCases) {
    log.Clear();
    EXPECT_EQ(BindTrajectoryJob(c.count), nullptr);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{c.message});
  }
  log.Clear();
  // Three joints is a supported count, so only the out-of-range method can cause this refusal.
  EXPECT_EQ(BindPoseJob(3, static_cast<EPoseMatchMethod>(7)), nullptr);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"Zuv: no pose-cost job for pose match method 7; pose search is off"});
}

// A small search world: one copy of two-joint poses with two trajectory points.
struct TwoJointSearch {
  std::vector<Pose2> poses;
  std::vector<Trajectory2> trajectories;
  std::vector<float> poseCosts, trajCosts;
  // The inputs point at this object's own members, so a copy of the struct would still refer to
  // the original until Refresh() is called on it.
  PoseData current = MakePose(2, 2);
  std::vector<TrajectoryPoint> goal{TrajectoryPoint({0.0f, 0.0f, 0.5f}, 0.0f),
                                    TrajectoryPoint({0.0f, 0.0f, 1.0f}, 0.0f)};
  SearchJobInputs inputs;

  // Every pose and trajectory starts as an exact match for the query and so costs 0. A test then
  // moves only the entries it wants to cost something. The cost buffers start at -1 so that an
  // entry no job wrote can be told from a real cost of 0.
  explicit TwoJointSearch(int count)
      : poses(count), trajectories(count), poseCosts(count, -1.0f), trajCosts(count, -1.0f) {
    current.JointsData[0].Position = {0.3f, 1.0f, 0.2f};
    current.JointsData[1].Position = {-0.3f, 1.0f, 0.2f};
    for (auto& p : poses) p = PackDesiredPose<2>(current);
    for (auto& t : trajectories) t = PackDesiredTrajectory<2>(goal);
    Refresh();
  }
  // Points the inputs at this object's buffers again, undoing a test's null pose or shortened cost
  // span. The calibration and the pose interval are left as the test set them.
  void Refresh() {
    inputs.CurrentPose = &current;
    inputs.DesiredGoal = goal;
    inputs.Packed.PosesPacked_02 = poses;
    inputs.Packed.TrajectoriesPacked_02 = trajectories;
    inputs.PoseCosts = poseCosts;
    inputs.TrajCosts = trajCosts;
  }
};

// Two joints, joint 0 off by +0.1 x, every velocity zero, default calibration, interval 0.1:
// 0.24 under Basic, 0.72 under VelocityCosting; a trajectory 1 m off at one point costs 6 and a
// facing of 350 against 10 costs 0.96.
TEST(PoseCostSetup, WorkedNumbersThroughTheSetUps) {
  TwoJointSearch s(3);
  SetJoint<2>(s.poses[1], 0, {0.4f, 1.0f, 0.2f}, {});
  // The goal is edited in place and the inputs see it without a Refresh(). The trajectories are
  // repacked to match, so entry 0 still costs 0.
  s.goal[0].FacingAngle = 350.0f;
  for (auto& t : s.trajectories) t = PackDesiredTrajectory<2>(s.goal);
  // Point 1 of the goal is (0, 0, 1), so this row is off by 1 on x alone: 1 * 6 = 6.
  s.trajectories[1].SetRow(1, {1.0f, 0.0f, 1.0f}, 0.0f);
  // The facing difference has to wrap: 350 to 10 is 20 degrees, and 20 * 0.048 = 0.96. Without
  // wrapping it would be 340 degrees and cost 16.32.
  s.trajectories[2].facing[0] = 10.0f;

  CostJobResult basic = BindPoseJob(2, EPoseMatchMethod::Basic)(s.inputs, 3, {});
  CostJobResult traj = BindTrajectoryJob(2)(s.inputs, 3, {});
  ASSERT_TRUE(basic.Scheduled);
  ASSERT_TRUE(traj.Scheduled);
  engine::Jobs::ScheduleBatchedJobs();
  basic.Handle.Complete();
  traj.Handle.Complete();
  EXPECT_EQ(s.poseCosts[0], 0.0f);
  EXPECT_NEAR(s.poseCosts[1], 0.24f, 1e-5f);
  EXPECT_EQ(s.trajCosts[0], 0.0f);
  EXPECT_NEAR(s.trajCosts[1], 6.0f, 1e-5f);
  EXPECT_NEAR(s.trajCosts[2], 0.96f, 1e-5f);

  // Velocity costing divides by the interval, so it is set before that job is scheduled. The
  // offset of 0.1 over 0.1 implies a velocity difference of 1, which adds 0.48 to the 0.24 of the
  // position lane.
  s.inputs.PoseInterval = 0.1f;
  // This job writes the same pose cost buffer as the Basic one, hence the dependency on its
  // handle. The Basic costs must also have been checked by now, because they are overwritten here.
  CostJobResult vel = BindPoseJob(2, EPoseMatchMethod::VelocityCosting)(s.inputs, 3, basic.Handle);
  ASSERT_TRUE(vel.Scheduled);
  vel.Handle.Complete();
  EXPECT_EQ(s.poseCosts[0], 0.0f);
  EXPECT_NEAR(s.poseCosts[1], 0.72f, 1e-5f);
}

// Ratio 1 switches the pose side off, ratio 0 the trajectory side.
TEST(PoseCostSetup, RatioExtremes) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  // Seventy is not a multiple of eight, so the zero and non-zero checks also cover the poses left
  // over after the last full group.
  TwoJointSearch s(70);
  for (auto& p : s.poses) {
    SetJoint<2>(p, 1, {d(rng), d(rng), d(rng)}, {d(rng), d(rng), d(rng)});
    SetBodyVelocity<2>(p, {d(rng), d(rng), d(rng)});
  }
  for (auto& t : s.trajectories) t.SetRow(0, {d(rng), d(rng), d(rng)}, 180.0f * d(rng));
  // The pose lanes scale with 1 - ratio, so a ratio of 1 makes each of them 0, including the
  // resultant velocity term of VelocityCosting. The comparison can therefore be exact.
  s.inputs.Calibration.PoseTrajectoryRatio = 1.0f;
  for (const auto method : {EPoseMatchMethod::Basic, EPoseMatchMethod::VelocityCosting}) {
    BindPoseJob(2, method)(s.inputs, 70, {}).Handle.Complete();
    for (float c : s.poseCosts) ASSERT_EQ(c, 0.0f);
  }
  BindTrajectoryJob(2)(s.inputs, 70, {}).Handle.Complete();
  for (float c : s.trajCosts) ASSERT_GT(c, 0.0f);

  s.inputs.Calibration.PoseTrajectoryRatio = 0.0f;
  // The buffer still holds the positive costs of the previous run, so zeros here show that the job
  // wrote every entry.
  BindTrajectoryJob(2)(s.inputs, 70, {}).Handle.Complete();
  for (float c : s.trajCosts) ASSERT_EQ(c, 0.0f);
  BindPoseJob(2, EPoseMatchMethod::Basic)(s.inputs, 70, {}).Handle.Complete();
  for (float c : s.poseCosts) ASSERT_GT(c, 0.0f);
}

TEST(PoseCostSetup, RefusedSetUpsScheduleNothingAndSayWhy) {
  engine::LogCapture log;
  TwoJointSearch s(4);
  const GeneratePoseJob velCost = BindPoseJob(2, EPoseMatchMethod::VelocityCosting);
  // The refusals below should hand back the dependency they were given, so a real handle is needed
  // for the comparison. Its job is completed before the buffer is refilled with -1, as both write
  // to the same memory.
  const engine::JobHandle previous = BindPoseJob(2, EPoseMatchMethod::Basic)(s.inputs, 4, {}).Handle;
  previous.Complete();
  std::fill(s.poseCosts.begin(), s.poseCosts.end(), -1.0f);
  log.Clear();

  // NaN fails every comparison and infinity passes a plain "greater than 0" test, so both are
  // listed beside zero and a negative interval.
  struct Case {
    float interval;
    const char* message;
  } intervals[] = {
      {0.0f, "Zuv: pose-cost job not scheduled: velocity costing needs a positive pose interval (got 0.000000)"},
      {-0.1f, "Zuv: pose-cost job not scheduled: velocity costing needs a positive pose interval (got -0.100000)"},
      {std::numeric_limits<float>::quiet_NaN(),
       "Zuv: pose-cost job not scheduled: velocity costing needs a positive pose interval (got nan)"},
      {std::numeric_limits<float>::infinity(),
       "Zuv: pose-cost job not scheduled: velocity costing needs a positive pose interval (got inf)"},
  };
  for (const Case& c : intervals) {
    log.Clear();
    s.inputs.PoseInterval = c.interval;
    const CostJobResult r = velCost(s.inputs, 4, previous);
    EXPECT_FALSE(r.Scheduled);
    // Returning the previous handle lets a caller keep chaining on the result without losing the
    // earlier dependency.
    EXPECT_EQ(r.Handle, previous);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{c.message});
  }
  // A valid interval is restored so that the next refusals can only come from the counts.
  s.inputs.PoseInterval = 0.1f;

  log.Clear();
  // The cost buffer also holds just 4 entries, yet the message names the copy, so the copy's size
  // is checked first.
  EXPECT_FALSE(velCost(s.inputs, 5, {}).Scheduled);
  EXPECT_EQ(log.Texts(),
            std::vector<std::string>{"Zuv: pose-cost job not scheduled: 5 poses asked but the native copy packs 4"});
  log.Clear();
  s.inputs.PoseCosts = std::span(s.poseCosts).first(3);
  EXPECT_FALSE(velCost(s.inputs, 4, {}).Scheduled);
  EXPECT_EQ(log.Texts(),
            std::vector<std::string>{"Zuv: pose-cost job not scheduled: 4 poses asked but the cost buffer holds 3"});
  log.Clear();
  EXPECT_FALSE(BindTrajectoryJob(3)(s.inputs, 1, {}).Scheduled);  // the copy packs no 3-point array
  EXPECT_EQ(log.Texts(), std::vector<std::string>{
                             "Zuv: trajectory-cost job not scheduled: 1 poses asked but the native copy packs 0"});
  log.Clear();
  EXPECT_FALSE(BindTrajectoryJob(2)(s.inputs, -1, {}).Scheduled);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"Zuv: trajectory-cost job not scheduled: negative pose count -1"});
  log.Clear();
  // One pose fits both the copy and the shortened cost buffer, which leaves the missing pose as
  // the only reason to refuse.
  s.inputs.CurrentPose = nullptr;
  EXPECT_FALSE(velCost(s.inputs, 1, {}).Scheduled);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"Zuv: pose-cost job not scheduled: no current pose"});
  for (float c : s.poseCosts) EXPECT_EQ(c, -1.0f);

  // Zero poses is a valid search of an empty copy: scheduled, writes nothing.
  s.Refresh();
  log.Clear();
  const CostJobResult empty = velCost(s.inputs, 0, {});
  EXPECT_TRUE(empty.Scheduled);
  empty.Handle.Complete();
  for (float c : s.poseCosts) EXPECT_EQ(c, -1.0f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Two searches in a row without completing in between: the second runs after the first and its
// result reflects its own record (the record is a copy taken when it is scheduled).
TEST(PoseCostSetup, ConsecutiveSearchesDoNotInterleave) {
  TwoJointSearch s(200);
  // Only joint 0 differs between poses, with x running from 0 to 1.99 in steps of 0.01, so each
  // cost comes from a single position lane.
  for (int i = 0; i < 200; ++i) SetJoint<2>(s.poses[i], 0, {0.01f * i, 1.0f, 0.2f}, {});
  const GeneratePoseJob basic = BindPoseJob(2, EPoseMatchMethod::Basic);
  const CostJobResult first = basic(s.inputs, 200, {});
  s.current.JointsData[0].Position = {1.0f, 1.0f, 0.2f};  // changed after the first was scheduled
  // Both jobs write the same buffer, so the second must wait for the first. A late write by the
  // first would leave its own costs behind: 2.4 * 0.3 = 0.72 at pose 0, where the second search
  // gives 2.4.
  const CostJobResult second = basic(s.inputs, 200, first.Handle);
  engine::Jobs::ScheduleBatchedJobs();
  second.Handle.Complete();
  EXPECT_TRUE(first.Handle.IsCompleted());
  for (int i = 0; i < 200; ++i) {
    EXPECT_NEAR(s.poseCosts[i], 2.4f * std::fabs(0.01f * i - 1.0f), 1e-4f) << i;
  }
}

// The search's own configuration (three joints with velocity costing, four trajectory points) over a
// copy of several cost batches whose end is not a multiple of eight, scheduled on the workers with
// either kernel width: every pose, in whichever batch and group it falls, costs what the pose-by-pose
// formula says.
TEST(PoseCostSetup, LargeCopyCostsEveryPoseLikeThePoseByPoseFormula) {
  // Two full batches plus a third of 13 poses, which is one group of eight and five left over.
  const int n = 2 * kCostJobBatchSize + 13;
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> d(-2.0f, 2.0f), facing(0.0f, 360.0f);
  // The order in which the three draws are evaluated is up to the compiler, so the seed does not
  // fix the exact vectors. The test holds for any of them, because the reference costs are
  // computed from the same data.
  auto vec = [&] { return glm::vec3(d(rng), d(rng), d(rng)); };
  std::vector<Pose3> poses(static_cast<std::size_t>(n));
  std::vector<Trajectory4> trajectories(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < 3; ++j) SetJoint<3>(poses[i], j, vec(), vec());
    SetBodyVelocity<3>(poses[i], vec());
    for (int k = 0; k < 4; ++k) SetTrajectoryPoint<4>(trajectories[i], k, vec(), facing(rng));
  }
  PoseData current = MakePose(3, 4);
  for (auto& joint : current.JointsData) joint = JointData(vec(), vec());
  current.LocalVelocity = vec();
  std::vector<TrajectoryPoint> goal;
  for (int k = 0; k < 4; ++k) goal.emplace_back(vec(), facing(rng));

  SearchJobInputs in;
  in.CurrentPose = &current;
  in.DesiredGoal = goal;
  in.PoseInterval = 0.1f;
  in.Packed.PosesPacked_03 = poses;
  in.Packed.TrajectoriesPacked_04 = trajectories;

  ComputePoseCosts<3, true> poseReference{};
  // Assigns only the lane-weight base of the job. The resultant weight, interval and desired pose
  // are separate fields and are filled in one by one below.
  static_cast<PoseLaneWeights<3>&>(poseReference) = MakePoseLaneWeights<3>(in.Calibration);
  poseReference.ResultantVelocityWeight = in.Calibration.PoseResultantVelocityMultiplier;
  poseReference.PoseInterval = in.PoseInterval;
  poseReference.DesiredPose = PackDesiredPose<3>(current);
  TrajectoryCostJob<4> trajReference{};
  trajReference.DesiredTrajectory = PackDesiredTrajectory<4>(goal);
  trajReference.TrajPosMultiplier = MakeTrajectoryMultipliers(in.Calibration).Position;
  trajReference.TrajFAngleMultiplier = MakeTrajectoryMultipliers(in.Calibration).Facing;
  // The tolerance is absolute up to a magnitude of 1 and relative above it: a cost of 40 may
  // differ by 4e-4. A NaN on either side fails the comparison.
  auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max({1.0f, std::fabs(a), std::fabs(b)}); };

  for (const bool wide : {false, true}) {
    // A kernel width that does not take effect when requested is skipped, so the same kernels are
    // not tested twice under two names.
    if (SetWideSearchKernelsAllowed(wide) != wide) continue;
    SCOPED_TRACE(wide ? "eight-pose kernels" : "four-lane kernels");
    // Fresh buffers for each width, so costs left by the first pass cannot stand in for ones the
    // second failed to write.
    std::vector<float> poseCosts(static_cast<std::size_t>(n), -1.0f), trajCosts(static_cast<std::size_t>(n), -1.0f);
    in.PoseCosts = poseCosts;
    in.TrajCosts = trajCosts;
    const CostJobResult pose = BindPoseJob(3, EPoseMatchMethod::VelocityCosting)(in, n, {});
    const CostJobResult traj = BindTrajectoryJob(4)(in, n, {});
    ASSERT_TRUE(pose.Scheduled && traj.Scheduled);
    engine::Jobs::ScheduleBatchedJobs();
    pose.Handle.Complete();
    traj.Handle.Complete();
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(near(poseCosts[i], PoseCostReference<3, true>(poseReference, poses[i]))) << "pose " << i;
      ASSERT_TRUE(near(trajCosts[i], TrajectoryCostReference(trajReference, trajectories[i]))) << "trajectory " << i;
    }
  }
  SetWideSearchKernelsAllowed(true);
}

TEST(PoseCostSetup, MinimaSchedulingPicksTheVariant) {
  std::vector<float> pose{1.0f, 1.0f, 1.0f}, traj{0.0f, 0.0f, 0.0f}, favour{1.0f, 1.0f, 1.0f};
  // Against favour tags 0b0110, pose 0 carries both, pose 1 carries one and pose 2 none, which is
  // what separates the methods.
  std::vector<ETags> tags{static_cast<ETags>(0b0111), static_cast<ETags>(0b0100), ETags::None};
  std::vector<int> clips{5, 6, 6};
  // Three poses make a single batch, so one id and one cost are enough and the reduction is told
  // to read one entry.
  std::vector<int> ids(1);
  std::vector<float> costs(1);
  MinimaJobInputs in;
  in.PoseCosts = pose;
  in.TrajCosts = traj;
  in.PoseFavour = favour;
  in.PoseFavourTags = tags;
  in.PoseClipIds = clips;
  in.ChosenPoseId = ids;
  in.ChosenPoseCost = costs;
  in.FavourTags = static_cast<ETags>(0b0110);
  in.FavourMultiplier = 2.0f;
  struct Case {
    EFavourTagMethod method;
    bool enforce;
    // With multiplier 2 a favoured pose becomes dearer. Exclusive needs all the tags, so only pose
    // 0 is raised and pose 1 wins its tie with pose 2. Inclusive and Stacking also raise pose 1,
    // leaving pose 2 cheapest at 1. None is expected to choose as Exclusive does.
    int expected;
  } cases[] = {
      {EFavourTagMethod::Exclusive, false, 1}, {EFavourTagMethod::None, false, 1},
      {EFavourTagMethod::Inclusive, false, 2}, {EFavourTagMethod::Stacking, false, 2},
      {EFavourTagMethod::Inclusive, true, 2},
  };
  for (const Case& c : cases) {
    in.FavourTagMethod = c.method;
    in.CurrentClipId = 5;
    ScheduleMinimaJob(in, c.enforce, 3).Complete();
    EXPECT_EQ(ReduceMinima(ids, costs, 1).PackedIndex, c.expected) << static_cast<int>(c.method);
  }
  // Multiplier 0.5 would favour pose 0; the enforced clip change skips it (clip 5).
  in.FavourMultiplier = 0.5f;
  in.FavourTagMethod = EFavourTagMethod::Stacking;
  // With pose 0 out, pose 1 matches one tag and costs 0.5 against 1 for pose 2.
  ScheduleMinimaJob(in, true, 3).Complete();
  EXPECT_EQ(ReduceMinima(ids, costs, 1).PackedIndex, 1);
  in.FavourTags = ETags::None;  // no favour tags: the plain search, first of the ties
  // The clip change is not enforced here, so pose 0 is a candidate again although the current clip
  // is still 5.
  ScheduleMinimaJob(in, false, 3).Complete();
  EXPECT_EQ(ReduceMinima(ids, costs, 1).PackedIndex, 0);
}

}  // namespace
}  // namespace Zuv
