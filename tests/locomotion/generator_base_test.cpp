// The generator base: set-up, past record, goal assembly, goal overrides and batching.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "database/records/pose_data.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "locomotion/trajectory/zuv_trajectory_generator_template.h"
#include "tests/locomotion/locomotion_fixture.h"
#include "tests/support/glm_expect.h"

namespace {

using Zuv::TrajectoryPoint;
using Zuv::ZuvTrajectoryGeneratorBase;
using ZuvLocomotionTest::GeneratorWorld;
using ZuvLocomotionTest::kTimes;

// A template generator whose buffers and record a test can write directly.
class Probe : public ZuvTrajectoryGeneratorTemplate {
 public:
  void FillSamples() {
    for (int i = 0; i < p_trajPositions.Length(); ++i) {
      p_trajPositions[i] = glm::vec3(float(i), 0.5f, 0.0f);
      p_trajFacingAngles[i] = 10.0f * float(i);
    }
  }
  void SetRecord(const std::vector<float>& times, const std::vector<glm::vec3>& positions,
                 const std::vector<float>& facings) {
    p_recordedPastTimes = times;
    p_recordedPastPositions = positions;
    p_recordedPastFacingAngles = facings;
  }
  void SetCurrentFacing(float yaw) { p_curFacingAngle = yaw; }
};

TEST(GeneratorBase, SetUpFollowsThePredictionTimes) {
  GeneratorWorld w;
  Zuv::ZuvTrajectoryGenerator& g = *w.generator;
  g.SetGoalRequirements(kTimes);
  EXPECT_FLOAT_EQ(g.TimeHorizon(), 1.0f);
  EXPECT_FLOAT_EQ(g.TimeStep(), 0.05f);
  EXPECT_EQ(g.TrajectoryIterations(), 20);
  EXPECT_EQ(g.TrajectoryPositions().Length(), 20);
  EXPECT_EQ(g.TrajectoryFacingAngles().Length(), 20);
  EXPECT_EQ(g.NewTrajectoryPositions().Length(), 20);
  EXPECT_FLOAT_EQ(g.MaxRecordTime(), 0.3f);
  EXPECT_FLOAT_EQ(g.p_recordingFrequency, 0.033333335f);
  EXPECT_EQ(g.Goal().size(), kTimes.size());
  ASSERT_EQ(g.RecordedPastTimes().size(), 1u);

  // A fresh record of one entry: every past point is zero; a pose trajectory of another length
  // than the goal changes nothing.
  const std::vector<TrajectoryPoint> before = g.GetCurrentGoal();
  EXPECT_EQ(before[0], TrajectoryPoint());
  EXPECT_EQ(before[1], TrajectoryPoint());
  Zuv::PoseData pose;
  pose.Trajectory.assign(5, TrajectoryPoint(glm::vec3(1.0f), 45.0f));
  g.CopyGoalFromPose(pose);
  g.ExtractGoal();
  EXPECT_EQ(g.Goal(), before);

  // A first time that is not negative keeps the record reach it had.
  g.SetGoalRequirements(std::vector<float>{0.5f, 1.0f});
  EXPECT_FLOAT_EQ(g.MaxRecordTime(), 0.3f);
}

TEST(GeneratorBase, BadPredictionTimesLogTheirLineAndChangeNothing) {
  GeneratorWorld w;
  w.generator->SetGoalRequirements(kTimes);
  engine::LogCapture log;
  w.generator->SetGoalRequirements(static_cast<const std::vector<float>*>(nullptr));
  w.generator->SetGoalRequirements(std::vector<float>{});
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            (std::vector<std::string>{
                "Zuv Error: Attempting to set goal requirements on IZuvTrajectory with null prediction times.",
                "Zuv Error: Attempting to set goal requirements on IZuvTrajectory with no prediction times set."}));
  EXPECT_EQ(w.generator->Goal().size(), kTimes.size());
  EXPECT_EQ(w.generator->TrajectoryIterations(), 20);
}

// The character moves at (0, 0.5, 2) m/s with the stick held forward for 10 s at 60 fps.
TEST(GeneratorBase, GoalFollowsTheRecordAndThePrediction) {
  GeneratorWorld w;
  w.mover->velocity = glm::vec3(0.0f, 0.5f, 2.0f);
  w.generator->SetGoalRequirements(kTimes);
  w.input.SetAxis("Vertical", 1.0f);
  w.Tick(600);

  const std::vector<TrajectoryPoint>& goal = w.generator->GetCurrentGoal();
  ASSERT_EQ(goal.size(), 6u);
  EXPECT_VEC3_NEAR(goal[0].Position, glm::vec3(0.0f, -0.15f, -0.6f), 0.07f);
  EXPECT_VEC3_NEAR(goal[1].Position, glm::vec3(0.0f, -0.075f, -0.3f), 0.07f);
  // Samples 3, 7, 11 and 19 at 0.2 m per sample (4 m/s at 20 samples a second).
  const float expectedZ[] = {0.6f, 1.4f, 2.2f, 3.8f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_VEC3_NEAR(goal[size_t(i + 2)].Position, glm::vec3(0.0f, 0.0f, expectedZ[i]), expectedZ[i] * 0.01f);
  }
  for (const TrajectoryPoint& point : goal) EXPECT_NEAR(point.FacingAngle, 0.0f, 1e-3f);
  // Assembled once per update: the same array, not re-read.
  EXPECT_EQ(&w.generator->GetCurrentGoal(), &goal);
  EXPECT_TRUE(w.generator->ExtractedThisFrame());

  w.generator->p_flattenTrajectory = true;
  w.generator->ExtractGoal();
  for (const TrajectoryPoint& point : w.generator->Goal()) EXPECT_EQ(point.Position.y, 0.0f);
  EXPECT_NEAR(w.generator->Goal()[0].Position.z, -0.6f, 0.07f);
}

// Future sample k = round(t / horizon * N) - 1 with halves to even; a time without a sample reads
// as the character now.
TEST(GeneratorBase, FutureSampleIndexRoundsHalfToEven) {
  GeneratorWorld w;
  Probe& probe = *w.object->AddComponent<Probe>();
  probe.p_sampleRate = 10.0f;  // horizon 1 s: N = 10
  probe.SetGoalRequirements(std::vector<float>{0.0f, 0.25f, 0.75f, 1.0f});
  probe.FillSamples();
  probe.SetCurrentFacing(123.0f);
  probe.ExtractGoal();
  struct Case {
    size_t point;
    float expectedSample;
  };
  // 0 -> no sample; 2.5 -> 2 (not 3); 7.5 -> 8; 10 -> 10, limited to 9.
  const Case cases[] = {{1, 1.0f}, {2, 7.0f}, {3, 9.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(probe.Goal()[c.point].Position, glm::vec3(c.expectedSample, 0.5f, 0.0f)) << "point " << c.point;
    EXPECT_EQ(probe.Goal()[c.point].FacingAngle, 10.0f * c.expectedSample);
  }
  EXPECT_EQ(probe.Goal()[0], TrajectoryPoint(glm::vec3(0.0f), 123.0f));
  probe.p_flattenTrajectory = true;
  probe.ExtractGoal();
  EXPECT_EQ(probe.Goal()[2].Position, glm::vec3(7.0f, 0.0f, 0.0f));
}

TEST(GeneratorBase, PastPointsInterpolateTheRecordRelativeToNow) {
  GeneratorWorld w;  // game time 0: record times are negative
  w.transform().SetPosition(glm::vec3(1.0f, 0.0f, 0.0f));
  Probe& probe = *w.object->AddComponent<Probe>();
  probe.SetGoalRequirements(std::vector<float>{-0.5f, -0.15f, -0.05f, 0.5f});
  probe.SetRecord({0.0f, -0.1f, -0.2f, -0.3f},
                  {glm::vec3(1, 0, 0), glm::vec3(1, 0, -1), glm::vec3(1, 0, -2), glm::vec3(1, 0, -3)},
                  {10.0f, 10.0f, 350.0f, 300.0f});
  probe.ExtractGoal();
  // -0.15: between entries 2 and 1, halfway; the facing goes the short way from 350 to 10.
  EXPECT_VEC3_NEAR(probe.Goal()[1].Position, glm::vec3(0.0f, 0.0f, -1.5f), 1e-5f);
  EXPECT_NEAR(probe.Goal()[1].FacingAngle, 360.0f, 1e-3f);
  // -0.05: between entries 1 and 0.
  EXPECT_VEC3_NEAR(probe.Goal()[2].Position, glm::vec3(0.0f, 0.0f, -0.5f), 1e-5f);
  // -0.5: no entry is that old: the second-newest entry is taken as it stands.
  EXPECT_VEC3_NEAR(probe.Goal()[0].Position, glm::vec3(0.0f, 0.0f, -1.0f), 1e-5f);
  EXPECT_FLOAT_EQ(probe.Goal()[0].FacingAngle, 10.0f);
}

TEST(GeneratorBase, RecordKeepsItsIntervalAndSpan) {
  GeneratorWorld w;
  w.mover->velocity = glm::vec3(0.0f, 0.0f, 1.0f);
  Zuv::ZuvTrajectoryGenerator& g = *w.generator;
  g.p_recordingFrequency = 0.1f;
  g.SetGoalRequirements(std::vector<float>{-0.3f, 0.5f});
  size_t previous = g.RecordedPastTimes().size();
  for (int frame = 0; frame < 120; ++frame) {
    w.Tick(1);
    const std::span<const float> times = g.RecordedPastTimes();
    ASSERT_EQ(g.RecordedPastPositions().size(), times.size());
    ASSERT_EQ(g.RecordedPastFacingAngles().size(), times.size());
    EXPECT_LE(times.size(), previous + 1);
    EXPECT_GE(times.size() + 1, previous);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i - 1] - times[i], 0.1f - 1e-4f);
    EXPECT_LE(times.front() - times.back(), 0.3f + 0.1f + 0.1f + 1e-4f);
    previous = times.size();
  }
  // A long frame adds one entry and drops only one, even though the span is then too long.
  const size_t before = g.RecordedPastTimes().size();
  w.Tick(1, 0.3f);
  EXPECT_EQ(g.RecordedPastTimes().size(), before);
  EXPECT_GT(g.RecordedPastTimes().front() - g.RecordedPastTimes().back(), 0.4f);
}

TEST(GeneratorBase, RecordingIntervalClearedAfterSetUpStillRecordsAtTheDefault) {
  GeneratorWorld w;
  Zuv::ZuvTrajectoryGenerator& g = *w.generator;
  g.SetGoalRequirements(kTimes);
  w.Tick(60);
  g.p_recordingFrequency = 0.0f;
  const size_t steady = g.RecordedPastTimes().size();
  // Paused game: no game time passes, so nothing may be recorded, however often the update runs.
  w.world.SetTimeScale(0.0f);
  w.Tick(100);
  EXPECT_EQ(g.RecordedPastTimes().size(), steady);
  for (const TrajectoryPoint& point : g.GetCurrentGoal()) {
    EXPECT_TRUE(std::isfinite(point.Position.z));
    EXPECT_TRUE(std::isfinite(point.FacingAngle));
  }
}

TEST(GeneratorBase, SetGoalRewritesPredictionAndRecord) {
  GeneratorWorld w;
  Zuv::ZuvTrajectoryGenerator& g = *w.generator;
  g.SetGoalRequirements(kTimes);
  w.Tick(60);  // a record that reaches 0.3 s back
  const std::vector<TrajectoryPoint> points = {{glm::vec3(0, 0, -0.6f), 0.0f}, {glm::vec3(0, 0, -0.3f), 0.0f},
                                               {glm::vec3(0, 0, 0.4f), 10.0f}, {glm::vec3(0, 0, 0.8f), 20.0f},
                                               {glm::vec3(0, 0, 1.2f), 30.0f}, {glm::vec3(0, 0, 2.0f), 40.0f}};
  g.CompletePrediction();
  g.SetGoal(points);
  g.ExtractGoal();
  const std::vector<TrajectoryPoint>& goal = g.Goal();
  EXPECT_VEC3_NEAR(goal[0].Position, points[0].Position, 0.02f);
  EXPECT_VEC3_NEAR(goal[1].Position, points[1].Position, 0.02f);
  // Sample i stands for i x 0.05 s along the straight line: samples 3, 7, 11, 19.
  const float z[] = {0.3f, 0.7f, 1.1f, 1.9f};
  const float facing[] = {7.5f, 17.5f, 27.5f, 38.75f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_VEC3_NEAR(goal[size_t(i + 2)].Position, glm::vec3(0.0f, 0.0f, z[i]), 1e-4f);
    EXPECT_NEAR(goal[size_t(i + 2)].FacingAngle, facing[i], 1e-3f);
  }

  // The same through a pose of the goal's length.
  Zuv::PoseData pose;
  pose.Trajectory = points;
  pose.Trajectory[5].Position = glm::vec3(0, 0, 4.0f);
  g.CopyGoalFromPose(pose);
  g.ExtractGoal();
  EXPECT_VEC3_NEAR(g.Goal()[5].Position, glm::vec3(0.0f, 0.0f, 0.6f * 2.0f + 0.35f / 0.4f * 2.8f), 1e-3f);
}

TEST(GeneratorBase, ResetMotionClearsPredictionAndRecord) {
  GeneratorWorld w;
  w.mover->velocity = glm::vec3(1.0f, 0.0f, 0.0f);
  Zuv::ZuvTrajectoryGenerator& g = *w.generator;
  g.SetGoalRequirements(kTimes);
  w.input.SetAxis("Horizontal", 1.0f);
  w.Tick(60);
  const std::vector<float> times(g.RecordedPastTimes().begin(), g.RecordedPastTimes().end());
  g.ResetMotion(45.0f);
  EXPECT_FALSE(g.ExtractedThisFrame());
  EXPECT_FALSE(g.HasMovementInput());
  for (const glm::vec3& p : g.TrajectoryPositions()) EXPECT_EQ(p, glm::vec3(0.0f));
  for (float f : g.TrajectoryFacingAngles()) EXPECT_EQ(f, 45.0f);
  for (const glm::vec3& p : g.RecordedPastPositions()) EXPECT_EQ(p, w.transform().GetPosition());
  for (float f : g.RecordedPastFacingAngles()) EXPECT_EQ(f, 45.0f);
  EXPECT_EQ(std::vector<float>(g.RecordedPastTimes().begin(), g.RecordedPastTimes().end()), times);
}

TEST(GeneratorBase, ExtractMotionInterpolatesAndStopsAtTheLastSample) {
  GeneratorWorld w;
  Probe& probe = *w.object->AddComponent<Probe>();
  probe.SetGoalRequirements(kTimes);
  probe.FillSamples();
  struct Case {
    float time;
    float sample;
  };
  // Step 0.05 s; 1.0 s is step 20, one past the last sample; beyond the horizon is clamped.
  const Case cases[] = {{0.0f, 0.0f}, {0.125f, 2.5f}, {0.5f, 10.0f}, {1.0f, 19.0f}, {3.0f, 19.0f}, {-1.0f, 0.0f}};
  for (const Case& c : cases) {
    const ZuvTrajectoryGeneratorBase::Motion m = probe.ExtractMotion(c.time);
    EXPECT_NEAR(m.Position.x, c.sample, 1e-4f) << c.time;
    EXPECT_NEAR(m.FacingAngle, 10.0f * c.sample, 1e-3f) << c.time;
  }
}

// Calls that arrive before the prediction times, or with a horizon that holds no sample.
TEST(GeneratorBase, DegenerateSetUpsNeitherCrashNorSchedule) {
  {
    GeneratorWorld w;
    Zuv::ZuvTrajectoryGenerator& g = *w.generator;
    g.ResetMotion(0.0f);
    EXPECT_TRUE(g.GetCurrentGoal().empty());
    Zuv::PoseData pose;
    g.CopyGoalFromPose(pose);
    EXPECT_EQ(g.ExtractMotion(0.5f).Position, glm::vec3(0.0f));
    w.Tick(3);
    g.SetEnabled(false);
    g.SetEnabled(true);
  }
  const std::vector<float> degenerate[] = {{-0.2f, 0.0f}, {0.01f}, {-0.5f, -0.1f}};
  for (const std::vector<float>& times : degenerate) {
    GeneratorWorld w;
    Zuv::ZuvTrajectoryGenerator& g = *w.generator;
    w.input.SetAxis("Vertical", 1.0f);
    g.SetGoalRequirements(times);
    EXPECT_EQ(g.NewTrajectoryPositions().Length(), 0);
    EXPECT_EQ(g.TrajectoryPositions().Length(), 1);
    w.Tick(5);
    EXPECT_EQ(g.PredictionJob(), engine::JobHandle());
    for (const TrajectoryPoint& point : g.GetCurrentGoal()) {
      EXPECT_TRUE(std::isfinite(point.Position.x));
      EXPECT_TRUE(std::isfinite(point.FacingAngle));
    }
    EXPECT_EQ(g.ExtractMotion(1.0f).Position, glm::vec3(0.0f));
  }
}

// ---- Batching -----------------------------------------------------------------------------------

class GeneratorBatching : public ::testing::Test {
 protected:
  void SetUp() override {
    ZuvTrajectoryGeneratorBase::SetJobFlushObserver([this] { ++flushes; });
  }
  void TearDown() override { ZuvTrajectoryGeneratorBase::SetJobFlushObserver(nullptr); }
  int flushes = 0;
};

TEST_F(GeneratorBatching, PauseAndUnPauseCountEachGeneratorOnce) {
  GeneratorWorld w;
  Zuv::ZuvTrajectoryGenerator& g = *w.generator;
  EXPECT_EQ(ZuvTrajectoryGeneratorBase::TrajectoryGeneratorCount(), 1);
  g.Pause();
  EXPECT_TRUE(g.IsPaused());
  EXPECT_EQ(ZuvTrajectoryGeneratorBase::TrajectoryGeneratorCount(), 0);
  g.Pause();
  EXPECT_EQ(ZuvTrajectoryGeneratorBase::TrajectoryGeneratorCount(), 0);
  g.UnPause();
  g.UnPause();  // unpaired, as after an event that never paused
  EXPECT_EQ(ZuvTrajectoryGeneratorBase::TrajectoryGeneratorCount(), 1);

  g.SetEnabled(false);
  EXPECT_EQ(ZuvTrajectoryGeneratorBase::TrajectoryGeneratorCount(), 0);
  g.Pause();
  g.UnPause();
  EXPECT_EQ(ZuvTrajectoryGeneratorBase::TrajectoryGeneratorCount(), 0);
  g.Pause();
  g.SetEnabled(true);  // enabled while paused: not counted
  EXPECT_EQ(ZuvTrajectoryGeneratorBase::TrajectoryGeneratorCount(), 0);
  g.UnPause();
  EXPECT_EQ(ZuvTrajectoryGeneratorBase::TrajectoryGeneratorCount(), 1);

  // A paused generator neither records nor predicts.
  g.SetGoalRequirements(kTimes);
  g.Pause();
  w.Tick(30);
  EXPECT_EQ(g.RecordedPastTimes().size(), 1u);
  EXPECT_EQ(g.PredictionJob(), engine::JobHandle());
}

// Disables a generator from its Update when armed (runs between the updates of other generators).
class Disabler final : public engine::Component {
 public:
  Zuv::ZuvTrajectoryGenerator* target = nullptr;
  bool armed = false;
  void Update() override {
    if (armed && target) target->SetEnabled(false);
    armed = false;
  }
};

TEST_F(GeneratorBatching, JobsAreHandedOverOnceTheLastGeneratorOfTheFrameHasScheduled) {
  GeneratorWorld w;
  std::vector<Zuv::ZuvTrajectoryGenerator*> generators = {w.generator};
  Disabler* disabler = nullptr;
  for (int i = 0; i < 2; ++i) {
    engine::GameObject& other = w.world.CreateGameObject("Other");
    generators.push_back(other.AddComponent<Zuv::ZuvTrajectoryGenerator>());
    if (i == 0) disabler = w.world.CreateGameObject("Disabler").AddComponent<Disabler>();
  }
  for (Zuv::ZuvTrajectoryGenerator* g : generators) g->SetGoalRequirements(kTimes);
  EXPECT_EQ(ZuvTrajectoryGeneratorBase::TrajectoryGeneratorCount(), 3);
  w.Tick(4);
  EXPECT_EQ(flushes, 4);  // every third update: once a frame

  // An unpaired UnPause changes nothing.
  generators[1]->UnPause();
  w.Tick(2);
  EXPECT_EQ(flushes, 6);
  // The last generator disabled after two of three have updated: that frame's jobs run when they
  // are completed, and from the next frame on the two left flush once a frame again.
  disabler->target = generators[2];
  disabler->armed = true;
  w.Tick(1);
  EXPECT_EQ(ZuvTrajectoryGeneratorBase::TrajectoryGeneratorCount(), 2);
  EXPECT_EQ(flushes, 6);
  w.Tick(3);
  EXPECT_EQ(flushes, 9);
}

}  // namespace
