#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "database/native/zuv_native_anim_data.h"
#include "database/records/trajectory_point.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::ZuvAnimator;
using ZuvSamples::AnimatorCharacter;

// Sets a flag on the animator between its phase 1 (Update) and phase 2 (graph evaluation): it runs
// in the same Update stage, after the animator (added later).
class ForceSearchAfterPhase1 : public engine::Component {
 public:
  ZuvAnimator* animator = nullptr;
  bool force = false;
  void Update() override {
    if (force && animator) animator->SetEnforcePoseSearch(true);
  }
};

class AnimatorSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { db = ZuvTest::MakeAnimatorTestDatabase(); }
  AnimatorCharacter Build(const char* name = "Hero") { return factory.Build(world, db.data.get(), {.name = name}); }
  // Costs from the trajectory only: the winner is the pose whose trajectory is closest to the goal.
  void TrajectoryOnly() { db.data->CalibrationSets[0]->PoseTrajectoryRatio = 1.0f; }
  const Zuv::PoseData& Pose(int id) const { return db.data->Poses[static_cast<size_t>(id)]; }
  int PoseOf(int clip, int k) const { return db.firstPose[static_cast<size_t>(clip)] + k; }
  void Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) world.Tick(dt);
  }

  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
};

TEST_F(AnimatorSearchTest, SearchesEverySecondFrameWhenTheFrameTimeExceedsTheInterval) {
  AnimatorCharacter c = Build();
  std::vector<int> searchFrames;
  for (int frame = 1; frame <= 12; ++frame) {
    const int before = c.zuv->SearchCount();
    world.Tick(0.016f);
    if (c.zuv->SearchCount() != before) {
      searchFrames.push_back(frame);
      // The carried-over remainder: min(time - interval, interval - frame time) = -0.004.
      EXPECT_NEAR(c.zuv->TimeSinceMotionUpdate(), -0.004f, 1e-6f) << frame;
    }
  }
  EXPECT_EQ(searchFrames, (std::vector<int>{1, 3, 5, 7, 9, 11}));
}

TEST_F(AnimatorSearchTest, ShortFramesCarryThePositiveExcess) {
  AnimatorCharacter c = Build();
  std::vector<int> searchFrames;
  std::vector<float> remainders;
  for (int frame = 1; frame <= 12; ++frame) {
    const int before = c.zuv->SearchCount();
    world.Tick(0.005f);
    if (c.zuv->SearchCount() != before) {
      searchFrames.push_back(frame);
      remainders.push_back(c.zuv->TimeSinceMotionUpdate());
    }
    EXPECT_GE(c.zuv->TimeSinceMotionUpdate(), 0.0f);
    EXPECT_LE(c.zuv->TimeSinceMotionUpdate(), 0.012f + 1e-6f);
  }
  EXPECT_EQ(searchFrames, (std::vector<int>{3, 5, 8, 10}));
  const float expected[] = {0.003f, 0.001f, 0.004f, 0.002f};
  ASSERT_EQ(remainders.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(remainders[i], expected[i], 1e-6f) << i;
}

TEST_F(AnimatorSearchTest, DisableMatchingAndDoNotSearchStopSearching) {
  {
    for (Zuv::PoseData& pose : db.data->Poses) pose.GenericTags = Zuv::EGenericTags::DisableMatching;
    AnimatorCharacter c = Build();
    for (int frame = 0; frame < 8; ++frame) {
      world.Tick(0.016f);
      // The first frame still searches from the start-up copy of pose 0, which has the tag too.
      EXPECT_FLOAT_EQ(c.zuv->TimeSinceMotionUpdate(), 0.0f) << frame;
    }
    EXPECT_EQ(c.zuv->SearchCount(), 0);
  }
  {
    engine::World w;
    for (Zuv::PoseData& pose : db.data->Poses) pose.GenericTags = Zuv::EGenericTags::None;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    c.zuv->m_doNotSearch = true;
    for (int frame = 0; frame < 8; ++frame) w.Tick(0.016f);
    EXPECT_EQ(c.zuv->SearchCount(), 0);
    EXPECT_GT(c.goal->goalRequests, 0);  // the goal is still built each frame
  }
}

// The reference search: every pose of the required tags costed from the written-out cost formulas,
// favoured and filtered as the minima do, the first strict minimum kept (poses are packed in
// database order).
struct ReferenceInputs {
  const Zuv::ZuvAnimData* data = nullptr;
  Zuv::PoseData current;
  std::vector<Zuv::TrajectoryPoint> goal;
  Zuv::CalibrationData calibration;
  bool velocityCosting = true;
  Zuv::ETags requiredTags = Zuv::ETags::None;
  float currentPoseFavour = 0.95f;
  bool favourCurrentPose = false;
  bool enforceClipChange = false;
  int currentClipId = -1;  // the chosen pose's clip, skipped under an enforced clip change
  Zuv::ETags favourTags = Zuv::ETags::None;
  Zuv::EFavourTagMethod favourMethod = Zuv::EFavourTagMethod::Exclusive;
  float favourMultiplier = 1.0f;
};

struct ReferenceWinner {
  int poseId = -1;
  float cost = std::numeric_limits<float>::max();
};

float ShortestAngle(float a) {
  float w = a - std::floor(a / 360.0f) * 360.0f;
  return w > 180.0f ? 360.0f - w : w;
}

// Cost of one database pose; infinity when the search skips it.
float ReferenceCost(const ReferenceInputs& in, const Zuv::PoseData& p) {
  const float excluded = std::numeric_limits<float>::infinity();
  if (p.Tags != in.requiredTags || Zuv::Any(p.Tags & Zuv::ETags::DoNotUse)) return excluded;
  if (in.enforceClipChange && p.PrimaryClipId == in.currentClipId) return excluded;
  const Zuv::CalibrationData& c = in.calibration;
  const Zuv::PoseData& cur = in.current;
  const float k = 1.0f - c.PoseTrajectoryRatio;
  const float kv = c.PoseVelocityWeight * k * 2.0f;
  const float kp = c.PoseAspectMultiplier * k * 2.0f;
  const float tp = c.TrajPosMultiplier * c.PoseTrajectoryRatio * 2.0f;
  const float tf = c.TrajFAngleMultiplier * c.PoseTrajectoryRatio * 2.0f;
  const size_t joints = p.JointsData.size();
  // The body term is squared where the packed pose keeps the body velocity apart (4, 6, 8 joints).
  const glm::vec3 db = p.LocalVelocity - cur.LocalVelocity;
  float pose = (joints == 4 || joints == 6 || joints == 8) ? kv * glm::dot(db, db) : kv * glm::length(db);
  for (size_t j = 0; j < joints; ++j) {
    const glm::vec3 dp = p.JointsData[j].Position - cur.JointsData[j].Position;
    const float wp = kp * c.JointPositionWeights[j];
    const float wv = kv * c.JointVelocityWeights[j];
    pose += wp * glm::length(dp) + wv * glm::length(p.JointsData[j].Velocity - cur.JointsData[j].Velocity);
    if (in.velocityCosting)
      pose +=
          wv * c.PoseResultantVelocityMultiplier * glm::length(p.JointsData[j].Velocity - dp / in.data->PoseInterval);
  }
  float traj = 0.0f;
  for (size_t i = 0; i < p.Trajectory.size(); ++i)
    traj += tp * glm::length(p.Trajectory[i].Position - in.goal[i].Position) +
            tf * ShortestAngle(p.Trajectory[i].FacingAngle - in.goal[i].FacingAngle);
  if (p.PoseId == cur.PoseId) {
    if (!in.enforceClipChange) {
      pose *= in.currentPoseFavour;
    } else if (in.favourCurrentPose) {
      pose *= in.currentPoseFavour;
      traj *= in.currentPoseFavour;
    }
  }
  float cost = (pose + traj) * p.Favour;
  if (in.favourTags != Zuv::ETags::None) {
    const uint32_t m = static_cast<uint32_t>(p.FavourTags & in.favourTags);
    switch (in.favourMethod) {
      case Zuv::EFavourTagMethod::Inclusive:
        if (m != 0) cost *= in.favourMultiplier;
        break;
      case Zuv::EFavourTagMethod::Stacking:
        if (m != 0) cost *= static_cast<float>(std::pow(static_cast<double>(in.favourMultiplier), std::popcount(m)));
        break;
      default:  // Exclusive, and None with favour tags set
        if (m == static_cast<uint32_t>(in.favourTags)) cost *= in.favourMultiplier;
        break;
    }
  }
  return cost;
}

ReferenceWinner BruteForceSearch(const ReferenceInputs& in) {
  ReferenceWinner best;
  for (const Zuv::PoseData& p : in.data->Poses)
    if (const float cost = ReferenceCost(in, p); cost < best.cost) best = {p.PoseId, cost};
  return best;
}

// The animator's winner must be the reference winner: the reference cost of the pose it chose equals
// the reference minimum, and under the first-strict-minimum rule the pose id is the same.
void ExpectReferenceWinner(const ReferenceInputs& in, int chosenId, const std::string& where) {
  const ReferenceWinner expected = BruteForceSearch(in);
  ASSERT_GE(expected.poseId, 0) << where;
  ASSERT_GE(chosenId, 0) << where;
  const float chosenCost = ReferenceCost(in, in.data->Poses[static_cast<size_t>(chosenId)]);
  EXPECT_NEAR(chosenCost, expected.cost, 1e-4f * std::max(1.0f, expected.cost)) << where;
  EXPECT_EQ(chosenId, expected.poseId) << where;
}

class AnimatorReferenceSearchTest : public AnimatorSearchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AnimatorReferenceSearchTest, ChosenPosesMatchABruteForceSearchInTheFrameLoop) {
  const bool velocityCosting = GetParam();
  AnimatorCharacter c = Build();
  c.zuv->m_poseMatchMethod = velocityCosting ? Zuv::EPoseMatchMethod::VelocityCosting : Zuv::EPoseMatchMethod::Basic;
  int checked = 0, transitions = 0;
  c.zuv->m_onPoseChanged.AddListener([&](const ZuvAnimator::PoseChangeData&) { ++transitions; });
  for (int frame = 1; frame <= 120; ++frame) {
    // A scripted goal: forward, a turn to the right, a stop.
    if (frame == 1) c.goal->SetStraightGoal(1.5f);
    if (frame == 40) c.goal->SetTurningGoal(1.5f, 90.0f);
    if (frame == 80) c.goal->SetStraightGoal(0.0f);
    const int before = c.zuv->SearchCount();
    world.Tick(0.016f);
    if (c.zuv->SearchCount() == before) continue;
    // Along the frame loop the current pose and goal are the animator's own (the table below writes
    // them itself).
    ReferenceInputs in;
    in.data = db.data.get();
    in.current = c.zuv->CurrentInterpolatedPose();
    in.goal.assign(c.zuv->DesiredGoal().begin(), c.zuv->DesiredGoal().end());
    in.calibration = c.zuv->CurrentCalibration();
    in.velocityCosting = velocityCosting;
    in.currentPoseFavour = c.zuv->m_currentPoseFavour;
    ExpectReferenceWinner(in, c.zuv->LastSearchWinner(), "frame " + std::to_string(frame));
    ++checked;
  }
  EXPECT_EQ(checked, 60);
  EXPECT_GT(transitions, 0);
}

INSTANTIATE_TEST_SUITE_P(BasicAndVelocityCosting, AnimatorReferenceSearchTest, ::testing::Values(false, true));

// Two characters on the same data and script, one on the pruned search (the default) and one on the
// full path: every search picks the same pose at the same cost, favour tags and a forced search
// (enforced clip change) included, and the pruned one costs fewer poses over the run.
TEST_F(AnimatorSearchTest, PrunedAndFullSearchChooseTheSamePosesInTheFrameLoop) {
  AnimatorCharacter pruned = Build("Pruned");
  AnimatorCharacter full = Build("Full");
  full.zuv->SetPrunedSearch(false);
  ASSERT_TRUE(pruned.zuv->PrunedSearch());
  long long prunedCosted = 0, fullCosted = 0;
  int compared = 0;
  for (int frame = 1; frame <= 160; ++frame) {
    for (AnimatorCharacter* c : {&pruned, &full}) {
      if (frame == 1) c->goal->SetStraightGoal(1.5f);
      if (frame == 40) c->goal->SetTurningGoal(1.5f, 90.0f);
      if (frame == 70) {
        c->zuv->SetFavourTags(Zuv::ETags::Tag1, 0.8f);
        c->zuv->m_favourMultiplier = 0.8f;
      }
      if (frame == 90) c->goal->SetTurningGoal(1.0f, -120.0f);
      if (frame == 120) c->goal->SetStraightGoal(0.0f);
      if (frame % 25 == 0) c->zuv->SetEnforcePoseSearch(true);
    }
    const int before = pruned.zuv->SearchCount();
    world.Tick(0.016f);
    ASSERT_EQ(pruned.zuv->SearchCount(), full.zuv->SearchCount()) << frame;
    if (pruned.zuv->SearchCount() == before) continue;
    EXPECT_EQ(pruned.zuv->LastSearchWinner(), full.zuv->LastSearchWinner()) << "frame " << frame;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(pruned.zuv->LastChosenCost()),
              std::bit_cast<std::uint32_t>(full.zuv->LastChosenCost()))
        << "frame " << frame;
    prunedCosted += pruned.zuv->LastPosesCosted();
    fullCosted += full.zuv->LastPosesCosted();
    ++compared;
  }
  EXPECT_GT(compared, 50);
  EXPECT_EQ(fullCosted, static_cast<long long>(compared) * pruned.zuv->CurrentNativeAnimData()->PoseCount());
  // The pruned search must have pruned: buffers too small for its scratch make it cost everything.
  EXPECT_LT(prunedCosted, fullCosted);
}

// One search from a state the test writes itself, over every joint count's body-term form, short and
// long trajectories, both match methods, every favour-tag method and an enforced clip change.
TEST_F(AnimatorSearchTest, TheSearchPicksTheReferenceWinnerAcrossTheCostKinds) {
  const std::vector<float> timesByCount[] = {
      {1.0f},
      {-0.5f, 0.2f, 0.5f, 1.0f},
      {-1.0f, -0.8f, -0.6f, -0.4f, -0.2f, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f},
  };
  struct Favour {
    Zuv::EFavourTagMethod method;
    Zuv::ETags tags;
  };
  const Favour favours[] = {
      {Zuv::EFavourTagMethod::Exclusive, Zuv::ETags::None},
      {Zuv::EFavourTagMethod::Exclusive, Zuv::ETags::Tag1 | Zuv::ETags::Tag2},
      {Zuv::EFavourTagMethod::Inclusive, Zuv::ETags::Tag1 | Zuv::ETags::Tag2},
      {Zuv::EFavourTagMethod::Stacking, Zuv::ETags::Tag1 | Zuv::ETags::Tag2},
      {Zuv::EFavourTagMethod::None, Zuv::ETags::Tag1 | Zuv::ETags::Tag2},
  };
  int cases = 0, ties = 0;
  for (int joints : {1, 3, 4, 8}) {
    for (const std::vector<float>& times : timesByCount) {
      ZuvTest::AnimatorTestDatabaseDesc layout;
      layout.jointCount = joints;
      layout.predictionTimes = times;
      layout.seed = static_cast<std::uint32_t>(100 + joints * 13 + static_cast<int>(times.size()));
      ZuvTest::AnimatorTestDatabase base = ZuvTest::MakeAnimatorTestDatabase(layout);
      Zuv::ZuvAnimData& data = *base.data;
      // Favour values and favour tags spread over the poses.
      for (Zuv::PoseData& pose : data.Poses) {
        pose.Favour = 0.8f + 0.07f * static_cast<float>(pose.PoseId % 6);
        if (pose.PoseId % 3 == 0) pose.FavourTags = pose.FavourTags | Zuv::ETags::Tag1;
        if (pose.PoseId % 4 == 1) pose.FavourTags = pose.FavourTags | Zuv::ETags::Tag2 | Zuv::ETags::Tag3;
      }
      // The current pose is the start pose itself: it is its own predecessor, so the interpolation
      // at the slot's first frame reproduces it exactly.
      const int start = data.StartPoseId;
      data.Poses[static_cast<size_t>(start)].LastPoseId = start;
      // The calibration, written here.
      Zuv::CalibrationData& cal = *data.CalibrationSets[0];
      cal.PoseTrajectoryRatio = 0.45f;
      cal.PoseVelocityWeight = 1.7f;
      cal.PoseAspectMultiplier = 1.3f;
      cal.PoseResultantVelocityMultiplier = 0.3f;
      cal.TrajPosMultiplier = 4.0f;
      cal.TrajFAngleMultiplier = 0.05f;
      cal.JointPositionWeights.clear();
      cal.JointVelocityWeights.clear();
      for (int j = 0; j < joints; ++j) {
        cal.JointPositionWeights.push_back(1.0f + 0.5f * static_cast<float>(j));
        cal.JointVelocityWeights.push_back(2.0f - 0.15f * static_cast<float>(j));
      }
      // The goal, written here: near (not on) the trajectory of a pose of another clip.
      std::vector<Zuv::TrajectoryPoint> goal = data.Poses[static_cast<size_t>(base.firstPose[1] + 7)].Trajectory;
      for (size_t i = 0; i < goal.size(); ++i) {
        goal[i].Position += glm::vec3(0.3f, -0.1f, 0.2f) * static_cast<float>(i % 3);
        goal[i].FacingAngle += 7.0f * static_cast<float>(i % 2);
      }
      for (bool velocityCosting : {false, true}) {
        for (const Favour& favour : favours) {
          for (bool enforced : {false, true}) {
            // Each case on its own copy of the data, with a tie planted after the reference winner.
            ZuvTest::AnimatorTestDatabase db2 = ZuvTest::MakeAnimatorTestDatabase(layout);
            *db2.data->CalibrationSets[0] = cal;
            db2.data->Poses = data.Poses;
            db2.data->StartPoseId = start;
            ReferenceInputs in;
            in.data = db2.data.get();
            in.current = db2.data->Poses[static_cast<size_t>(start)];
            in.goal = goal;
            in.calibration = cal;
            in.velocityCosting = velocityCosting;
            in.currentPoseFavour = 0.9f;
            in.favourCurrentPose = true;
            in.enforceClipChange = enforced;
            in.currentClipId = in.current.PrimaryClipId;
            in.favourTags = favour.tags;
            in.favourMethod = favour.method;
            in.favourMultiplier = 0.6f;
            const ReferenceWinner first = BruteForceSearch(in);
            ASSERT_GE(first.poseId, 0);
            // A later pose of another clip becomes an exact copy of the winner's search data: the
            // first strict minimum must keep the earlier one.
            if (first.poseId != start) {
              const Zuv::PoseData& w = db2.data->Poses[static_cast<size_t>(first.poseId)];
              for (Zuv::PoseData& twin : db2.data->Poses) {
                if (twin.PoseId <= first.poseId + 1 || twin.PrimaryClipId == in.currentClipId || twin.PoseId == start)
                  continue;
                twin.LocalVelocity = w.LocalVelocity;
                twin.JointsData = w.JointsData;
                twin.Trajectory = w.Trajectory;
                twin.Favour = w.Favour;
                twin.FavourTags = w.FavourTags;
                ++ties;
                break;
              }
            }

            engine::World w;
            AnimatorCharacter c = factory.Build(w, db2.data.get());
            c.zuv->m_poseMatchMethod =
                velocityCosting ? Zuv::EPoseMatchMethod::VelocityCosting : Zuv::EPoseMatchMethod::Basic;
            c.zuv->m_transformGoal = false;
            c.zuv->m_currentPoseFavour = in.currentPoseFavour;
            c.zuv->m_favourCurrentPose = in.favourCurrentPose;
            c.zuv->m_favourTagMethod = favour.method;
            c.zuv->SetFavourTags(favour.tags, in.favourMultiplier);
            c.goal->goal = goal;
            ForceSearchAfterPhase1* forcer = c.object->AddComponent<ForceSearchAfterPhase1>();
            forcer->animator = c.zuv;
            forcer->force = enforced;
            w.Tick(0.016f);
            ASSERT_EQ(c.zuv->SearchCount(), 1);
            const std::string where = "joints " + std::to_string(joints) + ", points " + std::to_string(times.size()) +
                                      (velocityCosting ? ", VelocityCosting" : ", Basic") + ", favour method " +
                                      std::to_string(static_cast<int>(favour.method)) + " tags " +
                                      std::to_string(static_cast<unsigned>(favour.tags)) +
                                      (enforced ? ", enforced" : "");
            ExpectReferenceWinner(in, c.zuv->LastSearchWinner(), where);
            ++cases;
          }
        }
      }
    }
  }
  EXPECT_EQ(cases, 4 * 3 * 2 * 5 * 2);
  EXPECT_GT(ties, cases / 2);  // most cases also decide a planted tie
}

TEST_F(AnimatorSearchTest, TiesKeepTheFirstStrictMinimumAcrossBatches) {
  TrajectoryOnly();
  // Two poses in different 64-pose batches with the same trajectory; the goal is exactly it.
  const int a = PoseOf(1, 3), b = PoseOf(2, 10);
  ASSERT_LT(a / 64, b / 64);
  db.data->Poses[static_cast<size_t>(b)].Trajectory = Pose(a).Trajectory;
  AnimatorCharacter c = Build();
  c.goal->goal = Pose(a).Trajectory;
  Frames(1, 0.016f);
  EXPECT_EQ(c.zuv->LastSearchWinner(), a);
  EXPECT_FLOAT_EQ(c.zuv->LastChosenCost(), 0.0f);
}

TEST_F(AnimatorSearchTest, TransitionRulesForTheSameAnimation) {
  TrajectoryOnly();
  AnimatorCharacter c = Build();
  std::vector<int> changes;
  c.zuv->m_onPoseChanged.AddListener([&](const ZuvAnimator::PoseChangeData& d) {
    changes.push_back(d.PoseId);
    EXPECT_FLOAT_EQ(d.SpeedMod, 1.0f);
    EXPECT_FLOAT_EQ(d.TimeOffset, 0.0f);
  });
  // Another animation (the non-looping vault at 0.1 s): transition.
  const int vault = PoseOf(2, 2);
  c.goal->goal = Pose(vault).Trajectory;
  Frames(1, 0.016f);
  ASSERT_EQ(changes, std::vector<int>{vault});
  EXPECT_EQ(c.zuv->ChosenPose().PoseId, vault);
  EXPECT_EQ(c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())].StartPoseId, vault);

  // The same clip 0.15 s past the chosen pose: within 0.2 s of it, no transition.
  c.goal->goal = Pose(PoseOf(2, 5)).Trajectory;
  Frames(2, 0.016f);
  EXPECT_EQ(c.zuv->LastSearchWinner(), PoseOf(2, 5));
  EXPECT_EQ(changes.size(), 1u);

  // 0.25 s past the chosen pose: transition.
  c.goal->goal = Pose(PoseOf(2, 7)).Trajectory;
  Frames(2, 0.016f);
  EXPECT_EQ(changes, (std::vector<int>{vault, PoseOf(2, 7)}));
}

TEST_F(AnimatorSearchTest, TheSameAnimationWindowComparesWithTheTimeOfTheLastFullCopy) {
  TrajectoryOnly();
  const int chosen = PoseOf(2, 2);  // the non-looping vault at 0.1 s
  struct Case {
    int winner;
    bool transition;
  };
  // About 0.19 s after the vault was chosen it plays near 0.29 s, but the current pose's time is
  // still that of its last full copy (start-up: pose 0, at 0 s): a winner 0.15 s past the chosen
  // pose stays, one 0.25 s past it transitions, although it is only 0.06 s from where the clip plays.
  for (const Case k : {Case{PoseOf(2, 5), false}, Case{PoseOf(2, 7), true}}) {
    engine::World w;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    std::vector<int> changes;
    c.zuv->m_onPoseChanged.AddListener([&](const ZuvAnimator::PoseChangeData& d) { changes.push_back(d.PoseId); });
    c.goal->goal = Pose(chosen).Trajectory;
    w.Tick(0.016f);
    ASSERT_EQ(changes, std::vector<int>{chosen});
    for (int frame = 0; frame < 10; ++frame) w.Tick(0.016f);  // the vault plays on, chosen again and again
    ASSERT_EQ(changes.size(), 1u);
    c.goal->goal = Pose(k.winner).Trajectory;
    w.Tick(0.016f);
    w.Tick(0.016f);
    const Zuv::PoseData& cur = c.zuv->CurrentInterpolatedPose();
    EXPECT_EQ(cur.AnimId, 2);
    EXPECT_NEAR(Pose(cur.PoseId).Time, 0.3f, 0.051f);
    EXPECT_FLOAT_EQ(cur.Time, Pose(0).Time);
    EXPECT_EQ(c.zuv->LastSearchWinner(), k.winner);
    EXPECT_EQ(changes.size(), k.transition ? 2u : 1u) << k.winner;
  }
}

TEST_F(AnimatorSearchTest, ALoopingClipPlaysOnUnlessTheSearchIsForced) {
  TrajectoryOnly();
  db.data->StartPoseId = PoseOf(1, 0);  // walk, looping
  AnimatorCharacter c = Build();
  std::vector<int> changes;
  c.zuv->m_onPoseChanged.AddListener([&](const ZuvAnimator::PoseChangeData& d) { changes.push_back(d.PoseId); });
  c.goal->goal = Pose(PoseOf(1, 12)).Trajectory;  // 0.6 s further along the same looping clip
  Frames(4, 0.016f);
  EXPECT_EQ(c.zuv->LastSearchWinner(), PoseOf(1, 12));
  EXPECT_TRUE(changes.empty());

  // Forced: the clip must change, so the best pose of another clip wins and is played.
  auto* forcer = c.object->AddComponent<ForceSearchAfterPhase1>();
  forcer->animator = c.zuv;
  forcer->force = true;
  Frames(1, 0.016f);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_NE(Pose(changes[0]).PrimaryClipId, 1);
  EXPECT_EQ(c.zuv->LastSearchWinner(), changes[0]);
}

TEST_F(AnimatorSearchTest, FavourTagMethodsWithAndWithoutEnforcedClipChange) {
  TrajectoryOnly();
  const int favoured = PoseOf(0, 30);  // idle, the start pose's clip
  const int target = PoseOf(2, 4);     // vault: closest to the goal, but not exactly on it
  db.data->Poses[static_cast<size_t>(favoured)].FavourTags = Zuv::ETags::Tag1;
  struct Case {
    Zuv::EFavourTagMethod method;
    Zuv::ETags favourTags;
    bool enforced;
    int expected;
  };
  const Case cases[] = {
      {Zuv::EFavourTagMethod::Inclusive, Zuv::ETags::Tag1 | Zuv::ETags::Tag3, false, favoured},
      {Zuv::EFavourTagMethod::Stacking, Zuv::ETags::Tag1 | Zuv::ETags::Tag3, false, favoured},
      {Zuv::EFavourTagMethod::Exclusive, Zuv::ETags::Tag1 | Zuv::ETags::Tag3, false, target},
      {Zuv::EFavourTagMethod::None, Zuv::ETags::Tag1 | Zuv::ETags::Tag3, false, target},
      {Zuv::EFavourTagMethod::Exclusive, Zuv::ETags::Tag1, false, favoured},
      {Zuv::EFavourTagMethod::Stacking, Zuv::ETags::None, false, target},
      // Enforced: the favoured pose is on the chosen clip and is skipped.
      {Zuv::EFavourTagMethod::Stacking, Zuv::ETags::Tag1, true, target},
      {Zuv::EFavourTagMethod::Inclusive, Zuv::ETags::Tag1, true, target},
  };
  for (const Case& k : cases) {
    engine::World w;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    c.zuv->m_favourTagMethod = k.method;
    c.zuv->SetFavourTags(k.favourTags, 0.0f);
    std::vector<Zuv::TrajectoryPoint> goal = Pose(target).Trajectory;
    for (Zuv::TrajectoryPoint& p : goal) p.Position += glm::vec3(0.01f, 0.0f, 0.0f);
    c.goal->goal = goal;
    ForceSearchAfterPhase1* forcer = c.object->AddComponent<ForceSearchAfterPhase1>();
    forcer->animator = c.zuv;
    forcer->force = k.enforced;
    w.Tick(0.016f);
    EXPECT_EQ(c.zuv->LastSearchWinner(), k.expected)
        << static_cast<int>(k.method) << " tags " << static_cast<unsigned>(k.favourTags) << " enforced " << k.enforced;
  }
}

TEST_F(AnimatorSearchTest, NoCandidateKeepsTheAnimationAndWarnsOnce) {
  AnimatorCharacter c = Build();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  engine::LogCapture log;
  world.Tick(0.016f);  // start-up
  const int chosen = c.zuv->ChosenPose().PoseId;
  for (Zuv::TrajectoryPoint& p : c.goal->goal) p.Position = glm::vec3(nan);
  int changes = 0;
  c.zuv->m_onPoseChanged.AddListener([&](const ZuvAnimator::PoseChangeData&) { ++changes; });
  const int searches = c.zuv->SearchCount();
  Frames(10, 0.016f);
  EXPECT_EQ(c.zuv->SearchCount(), searches + 5);
  EXPECT_EQ(c.zuv->LastSearchWinner(), -1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(c.zuv->ChosenPose().PoseId, chosen);
  EXPECT_EQ(
      log.Texts(engine::LogLevel::Warning),
      std::vector<std::string>{"ZuvAnimator: Pose search found no candidate pose; the current animation plays on."});
}

TEST_F(AnimatorSearchTest, RequiredTagsWithoutSearchDataParkTheAnimatorInIdle) {
  AnimatorCharacter c = Build();
  Frames(2, 0.016f);
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
  c.zuv->SetRequiredTags(Zuv::ETags::Tag5);  // no pose has it
  Frames(1, 0.016f);
  EXPECT_EQ(c.zuv->CurrentStateId(), 3u);
  const int searches = c.zuv->SearchCount();
  Frames(6, 0.016f);
  EXPECT_EQ(c.zuv->SearchCount(), searches);
  c.zuv->ClearRequiredTags();
  Frames(3, 0.016f);
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
  Frames(2, 0.016f);
  EXPECT_GT(c.zuv->SearchCount(), searches);
}

TEST_F(AnimatorSearchTest, ALoopExactlyAtItsEndCountsFromItsFirstPose) {
  // Walk (clip 1, looping, 1 s, poses every 0.05 s) from its first pose, in exact quarter seconds.
  db.data->StartPoseId = PoseOf(1, 0);
  AnimatorCharacter c = Build();
  c.zuv->m_doNotSearch = true;
  Frames(4, 0.25f);  // the chosen animation has played exactly 1 s
  EXPECT_EQ(c.zuv->ChosenPoseId(), PoseOf(1, 0));
  Frames(1, 0.25f);  // the dominant slot has played exactly 1 s (its age is read before it advances)
  EXPECT_EQ(c.zuv->CurrentInterpolatedPose().PoseId, PoseOf(1, 0));
  EXPECT_EQ(c.zuv->CurrentInterpolatedPose().PrimaryClipId, 1);
  EXPECT_EQ(c.zuv->ChosenPoseId(), PoseOf(1, 5));
}

TEST_F(AnimatorSearchTest, ANonLoopingChosenClipPastItsEndStaysOnItsLastPoseButOne) {
  ZuvTest::AnimatorTestDatabaseDesc layout;
  layout.poseInterval = 0.125f;
  ZuvTest::AnimatorTestDatabase exact = ZuvTest::MakeAnimatorTestDatabase(layout);
  const int vault = exact.firstPose[2];  // 1 s, not looping: poses at 0, 0.125, ... 1.0
  exact.data->StartPoseId = vault;
  AnimatorCharacter c = factory.Build(world, exact.data.get());
  c.zuv->m_doNotSearch = true;
  Frames(2, 0.25f);
  EXPECT_EQ(c.zuv->ChosenPoseId(), vault + 4);
  for (int i = 0; i < 3; ++i) {
    Frames(4, 0.25f);  // 1.5 s, 2.5 s, 3.5 s: over, however long
    EXPECT_EQ(c.zuv->ChosenPoseId(), vault + 7) << i;
  }
}

TEST_F(AnimatorSearchTest, BlendSpaceSmoothingGoesOnWhileMatchingIsDisabled) {
  Zuv::BlendSpaceData space;
  space.ClipIds = {0, 1};
  space.Positions = {glm::vec2(0.0f), glm::vec2(1.0f, 0.0f)};
  db.data->BlendSpaces.push_back(space);
  const int start = PoseOf(1, 4);
  db.data->Poses[static_cast<size_t>(start)].AnimType = Zuv::EZuvAnimtype::BlendSpace;
  db.data->Poses[static_cast<size_t>(start)].AnimId = 0;
  db.data->StartPoseId = start;
  struct Case {
    bool disableMatching, doNotSearch;
    float expectedX;
  };
  // Lerp at the default rate 0.25 per 60 fps frame. m_doNotSearch stops the smoothing with the
  // search, but only where it is read: a pose that disables matching never gets that far.
  for (const Case& k : {Case{true, false, 0.25f}, Case{true, true, 0.25f}, Case{false, true, 0.0f}}) {
    for (Zuv::PoseData& pose : db.data->Poses)
      pose.GenericTags = k.disableMatching ? Zuv::EGenericTags::DisableMatching : Zuv::EGenericTags::None;
    engine::World w;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    c.zuv->m_doNotSearch = k.doNotSearch;
    c.zuv->m_blendSpaceSmoothing = Zuv::EBlendSpaceSmoothing::Lerp;
    w.Tick(1.0f / 60.0f);
    c.zuv->SetBlendSpacePosition(1.0f, 0.0f, false);
    ASSERT_FLOAT_EQ(c.zuv->DesiredBlendSpacePosition().x, 1.0f);
    w.Tick(1.0f / 60.0f);
    EXPECT_NEAR(c.zuv->BlendSpacePosition().x, k.expectedX, 1e-5f) << k.disableMatching << k.doNotSearch;
    EXPECT_EQ(c.zuv->SearchCount(), 0);
  }
}

TEST_F(AnimatorSearchTest, MainThreadCostsFollowTheCalibration) {
  Zuv::CalibrationData& cal = *db.data->CalibrationSets[0];
  cal.PoseVelocityWeight = 2.0f;
  cal.PoseAspectMultiplier = 0.5f;
  cal.JointPositionWeights = {3.0f, 5.0f, 7.0f};
  cal.JointVelocityWeights = {1.0f, 11.0f, 13.0f};
  cal.PoseTrajectoryRatio = 0.25f;
  cal.TrajPosMultiplier = 2.0f;
  cal.TrajFAngleMultiplier = 0.1f;
  AnimatorCharacter c = Build();
  c.zuv->m_doNotSearch = true;
  Frames(1, 0.016f);
  const Zuv::PoseData& cur = c.zuv->CurrentInterpolatedPose();
  EXPECT_FLOAT_EQ(c.zuv->ComputePoseCost(cur), 0.0f);
  EXPECT_FLOAT_EQ(c.zuv->ComputeTrajectoryCost(cur), 0.0f);

  Zuv::PoseData candidate = cur;
  candidate.LocalVelocity += glm::vec3(0.0f, 0.0f, 3.0f);
  candidate.JointsData[0].Position += glm::vec3(0.4f, 0.0f, 0.0f);
  candidate.JointsData[1].Velocity += glm::vec3(0.0f, -2.0f, 0.0f);
  // |dv| x 2 + 0.5 x (0.4 x 3 + 2 x 11)
  EXPECT_NEAR(c.zuv->ComputePoseCost(candidate), 6.0f + 0.5f * (1.2f + 22.0f), 1e-4f);

  candidate = cur;
  candidate.Trajectory[1].Position += glm::vec3(0.0f, 0.0f, 0.5f);
  candidate.Trajectory[3].FacingAngle += 330.0f;  // the shortest way: 30 degrees
  // (1 - 0.25) x (0.5 x 2 + 30 x 0.1); measured against the current pose's own trajectory, not the goal.
  c.goal->SetTurningGoal(3.0f, 120.0f);
  EXPECT_NEAR(c.zuv->ComputeTrajectoryCost(candidate), 0.75f * (1.0f + 3.0f), 1e-4f);
}

TEST_F(AnimatorSearchTest, CloseEnoughTestToleratesDistanceAndAnglePerSecondOfPrediction) {
  AnimatorCharacter c = Build();
  c.zuv->m_doNotSearch = true;
  Frames(1, 0.016f);
  const auto goal = c.zuv->DesiredGoal();
  ASSERT_EQ(goal.size(), 5u);  // prediction times -0.5, -0.2, 0.2, 0.5, 1.0
  Zuv::PoseData base = Pose(PoseOf(1, 3));
  base.Trajectory.assign(goal.begin(), goal.end());
  base.Tags = Zuv::ETags::None;
  struct Case {
    const char* name;
    int point;
    glm::vec3 offset;
    float turn;
    Zuv::ETags tags;
    bool expected;
  };
  // Defaults: 0.2 m and 2 degrees per second of prediction time.
  const Case cases[] = {
      {"on the goal", 0, glm::vec3(0.0f), 0.0f, Zuv::ETags::None, true},
      {"past points are not compared", 0, glm::vec3(5.0f), 90.0f, Zuv::ETags::None, true},
      {"0.039 m at 0.2 s", 2, glm::vec3(0.039f, 0.0f, 0.0f), 0.0f, Zuv::ETags::None, true},
      {"0.041 m at 0.2 s", 2, glm::vec3(0.0f, 0.0f, 0.041f), 0.0f, Zuv::ETags::None, false},
      {"0.19 m at 1 s", 4, glm::vec3(0.0f, 0.19f, 0.0f), 0.0f, Zuv::ETags::None, true},
      {"1.9 degrees at 1 s", 4, glm::vec3(0.0f), 1.9f, Zuv::ETags::None, true},
      {"2.1 degrees at 1 s", 4, glm::vec3(0.0f), -2.1f, Zuv::ETags::None, false},
      {"0.9 degrees at 0.5 s", 3, glm::vec3(0.0f), 0.9f, Zuv::ETags::None, true},
      {"1.1 degrees at 0.5 s", 3, glm::vec3(0.0f), 1.1f, Zuv::ETags::None, false},
      {"other required tags", 0, glm::vec3(0.0f), 0.0f, Zuv::ETags::Tag2, false},
  };
  for (const Case& k : cases) {
    Zuv::PoseData n = base;
    n.Trajectory[static_cast<size_t>(k.point)].Position += k.offset;
    n.Trajectory[static_cast<size_t>(k.point)].FacingAngle += k.turn;
    n.Tags = k.tags;
    EXPECT_EQ(c.zuv->CloseEnoughTest(n), k.expected) << k.name;
  }
}

TEST_F(AnimatorSearchTest, NextPoseToleranceComparesTheGoalWithTheChosenPosesSuccessor) {
  TrajectoryOnly();
  db.data->StartPoseId = PoseOf(1, 0);  // walk at 0 s; its successor is the walk at 0.05 s
  struct Case {
    const char* name;
    bool tolerance;
    int goalPose;
    int searches;  // in 8 frames of 0.016 s
  };
  const Case cases[] = {
      // The chosen pose's successor fits the goal: no search at all, however far the clip plays on
      // (after 0.05 s the pose reached is that successor, and its own successor no longer fits).
      {"goal on the chosen pose's successor", true, PoseOf(1, 1), 0},
      {"same goal without the test", false, PoseOf(1, 1), 4},
      // A goal away from the chosen pose's successor is searched for at every due frame.
      {"goal on a later pose", true, PoseOf(1, 3), 4},
  };
  for (const Case& k : cases) {
    engine::World w;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    c.zuv->m_nextPoseToleranceTest = k.tolerance;
    c.goal->goal = Pose(k.goalPose).Trajectory;
    for (int frame = 0; frame < 8; ++frame) {
      w.Tick(0.016f);
      if (k.searches == 0) {
        EXPECT_FLOAT_EQ(c.zuv->TimeSinceMotionUpdate(), 0.0f) << k.name << " frame " << frame;
      }
    }
    EXPECT_EQ(c.zuv->SearchCount(), k.searches) << k.name;  // frames 1, 3, 5 and 7 otherwise
  }
  // A successor that may not be used never passes.
  db.data->Poses[static_cast<size_t>(PoseOf(1, 1))].Tags = Zuv::ETags::DoNotUse;
  engine::World w;
  AnimatorCharacter c = factory.Build(w, db.data.get());
  c.zuv->m_nextPoseToleranceTest = true;
  c.goal->goal = Pose(PoseOf(1, 1)).Trajectory;
  w.Tick(0.016f);
  EXPECT_EQ(c.zuv->SearchCount(), 1);
}

class AnimatorGoalTest : public AnimatorSearchTest {
 protected:
  void SetUp() override {
    ZuvTest::AnimatorTestDatabaseDesc layout;
    layout.predictionTimes = {-0.5f, 0.0f, 0.5f, 1.0f};
    db = ZuvTest::MakeAnimatorTestDatabase(layout);
  }
  AnimatorCharacter Still() {
    AnimatorCharacter c = Build();
    c.zuv->m_doNotSearch = true;
    c.goal->goal.assign(4, Zuv::TrajectoryPoint(glm::vec3(0.0f), 0.0f));
    return c;
  }
};

TEST_F(AnimatorGoalTest, TrajectoryBlendingLeansOnTheCurrentPosesTrajectory) {
  AnimatorCharacter c = Still();
  c.zuv->m_applyTrajectoryBlending = true;
  c.zuv->m_trajectoryBlendingWeight = 0.5f;
  Frames(1, 0.016f);
  const Zuv::PoseData& reference = Pose(c.zuv->CurrentInterpolatedPose().PoseId);
  const float factors[] = {0.5f, 1.0f, 0.25f, 0.0f};
  const auto goal = c.zuv->DesiredGoal();
  const auto base = c.zuv->DesiredGoalBase();
  ASSERT_EQ(goal.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(base[i].Position, glm::vec3(0.0f)) << i;
    const glm::vec3 expected = reference.Trajectory[i].Position * factors[i];
    EXPECT_NEAR(glm::length(goal[i].Position - expected), 0.0f, 1e-5f) << i;
    EXPECT_NEAR(goal[i].FacingAngle, Zuv::LerpAngleShortest(0.0f, reference.Trajectory[i].FacingAngle, factors[i]),
                1e-4f)
        << i;
  }
}

TEST_F(AnimatorGoalTest, CopyFromCurrentPoseTakesThePastFromThePose) {
  AnimatorCharacter c = Still();
  c.zuv->m_pastTrajectoryMode = Zuv::EPastTrajectoryMode::CopyFromCurrentPose;
  c.goal->goal[0].Position = glm::vec3(9.0f);
  c.goal->goal[3].Position = glm::vec3(0.0f, 0.0f, 1.5f);
  Frames(1, 0.016f);
  EXPECT_EQ(c.zuv->StartFutureTrajIndex(), 2);  // the point at 0 s counts as past
  const Zuv::PoseData& cur = c.zuv->CurrentInterpolatedPose();
  const auto goal = c.zuv->DesiredGoal();
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(goal[i].Position, cur.Trajectory[i].Position) << i;
    EXPECT_FLOAT_EQ(goal[i].FacingAngle, cur.Trajectory[i].FacingAngle) << i;
  }
  EXPECT_EQ(goal[2].Position, glm::vec3(0.0f));
  EXPECT_EQ(goal[3].Position, glm::vec3(0.0f, 0.0f, 1.5f));
}

TEST_F(AnimatorGoalTest, TheGoalIsMadeRelativeToTheAnimationRoot) {
  for (bool transform : {true, false}) {
    engine::World w;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    c.zuv->m_doNotSearch = true;
    c.zuv->m_angularWarpType = Zuv::EAngularErrorWarp::Off;
    c.zuv->m_transformGoal = transform;
    c.object->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    c.goal->goal.assign(4, Zuv::TrajectoryPoint(glm::vec3(1.0f, 0.0f, 0.0f), 100.0f));
    w.Tick(0.016f);
    const Zuv::TrajectoryPoint& p = c.zuv->DesiredGoal()[3];
    if (transform) {
      // World +x is the character's forward once it faces yaw 90.
      EXPECT_NEAR(glm::length(p.Position - glm::vec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-5f);
      EXPECT_NEAR(p.FacingAngle, 10.0f, 1e-3f);
    } else {
      EXPECT_EQ(p.Position, glm::vec3(1.0f, 0.0f, 0.0f));
      EXPECT_FLOAT_EQ(p.FacingAngle, 100.0f);
    }
  }
}

TEST_F(AnimatorSearchTest, SpeedWarpClampsTheDesiredPlaybackSpeed) {
  struct Case {
    float scale;
    bool disabledOnPose;
    float expected;
  };
  for (const Case& k :
       {Case{2.0f, false, 1.5f}, Case{0.2f, false, 0.5f}, Case{1.2f, false, 1.2f}, Case{2.0f, true, 1.0f}}) {
    for (Zuv::PoseData& pose : db.data->Poses)
      pose.GenericTags = k.disabledOnPose ? Zuv::EGenericTags::DisableWarp_TrajLong : Zuv::EGenericTags::None;
    engine::World w;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    c.zuv->m_doNotSearch = true;
    c.zuv->m_longErrorWarpType = Zuv::ELongitudinalErrorWarp::Speed;
    c.zuv->m_speedWarpLimits = glm::vec2(0.5f, 1.5f);
    c.zuv->LongErrorWarpScale = k.scale;
    w.Tick(0.016f);
    EXPECT_FLOAT_EQ(c.zuv->DesiredPlaybackSpeed, k.expected) << k.scale << k.disabledOnPose;
  }
}

TEST_F(AnimatorSearchTest, TheCurrentPoseInterpolatesAlongTheDominantSlot) {
  // The walk from 0 s (poses every 0.05 s) in 1/16 s frames: phase 1 of frame k sees the start slot
  // (k - 1) / 16 s along.
  db.data->StartPoseId = PoseOf(1, 0);
  db.data->Poses[static_cast<size_t>(PoseOf(1, 3))].Tags = Zuv::ETags::Tag1;
  db.data->Poses[static_cast<size_t>(PoseOf(1, 4))].Tags = Zuv::ETags::Tag2;
  db.data->Poses[static_cast<size_t>(PoseOf(1, 3))].GenericTags = Zuv::EGenericTags::LeftFootstep;
  db.data->Poses[static_cast<size_t>(PoseOf(1, 4))].GenericTags = Zuv::EGenericTags::RightFootstep;
  struct Case {
    Zuv::ETagBlendMethod method;
    Zuv::ETags tags;
  };
  const Case cases[] = {{Zuv::ETagBlendMethod::HighestWeight, Zuv::ETags::Tag2},
                        {Zuv::ETagBlendMethod::AlwaysLater, Zuv::ETags::Tag2},
                        {Zuv::ETagBlendMethod::AlwaysFormer, Zuv::ETags::Tag1},
                        {Zuv::ETagBlendMethod::Combine, Zuv::ETags::Tag1 | Zuv::ETags::Tag2}};
  const float dt = 1.0f / 16.0f;
  for (const Case& k : cases) {
    engine::World w;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    c.zuv->m_doNotSearch = true;
    c.zuv->m_tagBlendMethod = k.method;
    const Zuv::PoseData& cur = c.zuv->CurrentInterpolatedPose();
    w.Tick(dt);  // 0 s: exactly on the first pose
    EXPECT_EQ(cur.PoseId, PoseOf(1, 0));
    EXPECT_FLOAT_EQ(c.zuv->PoseInterpolationValue(), 1.0f);
    w.Tick(dt);  // 0.0625 s: a quarter of the way from pose 1 to pose 2, ids from the nearer (pose 1)
    EXPECT_NEAR(c.zuv->PoseInterpolationValue(), 0.25f, 1e-5f);
    EXPECT_EQ(cur.PoseId, PoseOf(1, 1));
    EXPECT_EQ(cur.LastPoseId, PoseOf(1, 1));
    EXPECT_EQ(cur.NextPoseId, PoseOf(1, 2));
    const Zuv::PoseData& a = Pose(PoseOf(1, 1));
    const Zuv::PoseData& b = Pose(PoseOf(1, 2));
    const glm::vec3 expectedVelocity = a.LocalVelocity + (b.LocalVelocity - a.LocalVelocity) * 0.25f;
    EXPECT_NEAR(glm::length(cur.LocalVelocity - expectedVelocity), 0.0f, 1e-5f);
    for (size_t j = 0; j < cur.JointsData.size(); ++j) {
      const glm::vec3 p = a.JointsData[j].Position + (b.JointsData[j].Position - a.JointsData[j].Position) * 0.25f;
      const glm::vec3 v = a.JointsData[j].Velocity + (b.JointsData[j].Velocity - a.JointsData[j].Velocity) * 0.25f;
      EXPECT_NEAR(glm::length(cur.JointsData[j].Position - p), 0.0f, 1e-5f) << j;
      EXPECT_NEAR(glm::length(cur.JointsData[j].Velocity - v), 0.0f, 1e-5f) << j;
    }
    Zuv::TrajectoryPoint point;
    Zuv::TrajectoryPoint::Lerp(a.Trajectory[2], b.Trajectory[2], 0.25f, point);
    EXPECT_NEAR(glm::length(cur.Trajectory[2].Position - point.Position), 0.0f, 1e-5f);
    EXPECT_NEAR(cur.Trajectory[2].FacingAngle, point.FacingAngle, 1e-4f);
    w.Tick(dt);
    w.Tick(dt);  // 0.1875 s: three quarters from pose 3 (Tag1) to pose 4 (Tag2): ids from pose 4
    EXPECT_NEAR(c.zuv->PoseInterpolationValue(), 0.75f, 1e-5f);
    EXPECT_EQ(cur.PoseId, PoseOf(1, 4));
    EXPECT_EQ(cur.LastPoseId, PoseOf(1, 3));
    EXPECT_EQ(cur.Tags, k.tags) << static_cast<int>(k.method);
    EXPECT_EQ(cur.GenericTags, Zuv::EGenericTags::RightFootstep);  // always the later pose's
  }
}

}  // namespace
