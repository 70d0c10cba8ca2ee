// The navigation-driven goal sources: steering toward the agent's target, the prediction laid along
// its path corners, the root speed fed back to the agent, and the components without an agent.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "locomotion/trajectory/ai_steering.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "locomotion/trajectory/zuv_trajectory_generator_ai.h"
#include "tests/locomotion/locomotion_fixture.h"

namespace {

using Zuv::ETrajectoryControlMode;
using ZuvLocomotionTest::GeneratorWorld;
using ZuvLocomotionTest::kTimes;

// An agent whose answers the test sets.
class ScriptedAgent final : public engine::Component, public Zuv::INavigationAgent {
 public:
  glm::vec3 destination{0.0f};
  glm::vec3 steeringTarget{0.0f};
  float remaining = 0.0f;
  glm::vec3 velocity{0.0f};
  std::vector<glm::vec3> corners;
  // The feedback cases below start from this value, so an agent still at 3.5 afterwards was not
  // written to.
  float speed = 3.5f;

  glm::vec3 GetDestination() const override { return destination; }
  glm::vec3 GetSteeringTarget() const override { return steeringTarget; }
  float GetRemainingDistance() const override { return remaining; }
  glm::vec3 GetVelocity() const override { return velocity; }
  // Copies as many corners as fit and returns how many were written. Two corners with a buffer of
  // five give 2 and leave the last three entries as they were; no corners give 0. The caller has
  // to go by the returned count, not by the size of its buffer.
  int GetPathCorners(std::span<glm::vec3> out) const override {
    const size_t count = std::min(out.size(), corners.size());
    for (size_t i = 0; i < count; ++i) out[i] = corners[i];
    return static_cast<int>(count);
  }
  float GetSpeed() const override { return speed; }
  // Writes the field that GetSpeed reads, so a test can see in `speed` what the code under test
  // fed back.
  void SetSpeed(float value) override { speed = value; }
  float GetStoppingDistance() const override { return 0.0f; }
};

TEST(AISteering, StoppingDistanceAndSpeedFallOff) {
  struct Case {
    const char* name;
    float distance;  // metres to the destination, straight ahead (+z)
    // Compared with the squared distance, as the case names show: a value of 4 stops the agent
    // within 2 m, so 1.9 m stops and 2.1 m still moves.
    float stop;
    float maxSpeed;
    bool moving;
    // While moving this is the smaller of distance and maxSpeed: 1.5 m left gives 1.5 m/s, 10 m
    // left gives 4 m/s.
    float speed;
  };
  const Case cases[] = {
      {"0.81 < 1: stopped", 0.9f, 1.0f, 4.0f, false, 0.0f},
      {"3.61 < 4: stopped", 1.9f, 4.0f, 4.0f, false, 0.0f},
      {"4.41 > 4: moving, slowed to the distance", 2.1f, 4.0f, 4.0f, true, 2.1f},
      {"1.5 m left at max speed 4", 1.5f, 1.0f, 4.0f, true, 1.5f},
      {"far away: max speed", 10.0f, 1.0f, 4.0f, true, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAgent agent;
    agent.destination = {0.0f, 0.0f, c.distance};
    agent.steeringTarget = {0.0f, 0.0f, c.distance};
    const Zuv::AISteering s = Zuv::SteerByAgent(agent, glm::vec3(0.0f), c.stop, c.maxSpeed);
    EXPECT_EQ(s.hasInput, c.moving);
    EXPECT_NEAR(s.velocity.z, c.speed, 1e-5f);
    // The input is a unit direction whatever the speed, and zero when stopped.
    EXPECT_NEAR(s.input.z, c.moving ? 1.0f : 0.0f, 1e-6f);
  }
  // The direction is the steering target's (a corner), the speed the destination's distance.
  ScriptedAgent agent;
  // Destination and steering target lie on different axes, so a mix-up of the two shows: the 10 m
  // to the destination cap the speed at 4, and the corner turns that speed onto +x.
  agent.destination = {0.0f, 0.0f, 10.0f};
  agent.steeringTarget = {3.0f, 0.0f, 0.0f};
  const Zuv::AISteering s = Zuv::SteerByAgent(agent, glm::vec3(0.0f), 1.0f, 4.0f);
  EXPECT_NEAR(s.velocity.x, 4.0f, 1e-5f);
  // Standing on the steering target: no direction to go.
  agent.steeringTarget = glm::vec3(0.01f, 0.0f, 0.0f);
  // The destination is still 10 m away, so the stopping distance cannot be the cause here; the
  // missing input comes from the 1 cm to the steering target.
  EXPECT_FALSE(Zuv::SteerByAgent(agent, glm::vec3(0.0f), 1.0f, 4.0f).hasInput);
}

// Runs the path prediction for `frames` frames of 1/60 s on 21 samples.
struct PathRun {
  ScriptedAgent agent;
  Zuv::PathPrediction settings;
  // Working buffer for the corners read from the agent, apart from `agent.corners`, which holds
  // the scripted path. Its size limits how many corners a prediction sees.
  std::vector<glm::vec3> corners = std::vector<glm::vec3>(5);
  std::vector<glm::vec3> positions = std::vector<glm::vec3>(21);
  std::vector<float> facings = std::vector<float>(21);
  std::vector<glm::vec3> scratch = std::vector<glm::vec3>(21);
  PathRun() { settings.deltaTime = 1.0f / 60.0f; }
  // Advances the prediction by one frame and returns whether the agent counts as moving. Positions
  // and facings carry over from call to call: each step starts from the previous result, so a test
  // must either step until the values settle or fill them in first.
  bool Step(const glm::vec3& origin = glm::vec3(0.0f)) {
    return Zuv::PredictAlongPath(agent, origin, settings, corners, positions, facings, scratch);
  }
};

TEST(AIPathPrediction, TwoCornerPathIsSampledAtFullSpeedDistance) {
  PathRun run;
  run.agent.remaining = 2.0f;
  // World corners; the character stands at (5, 0, 5): the path is taken relative to it.
  run.agent.corners = {{5.0f, 0.0f, 5.0f}, {5.0f, 0.0f, 7.0f}};
  bool input = false;
  // The prediction closes in on its goal gradually; 4000 frames, about 67 s, let it settle before
  // exact positions are compared.
  for (int frame = 0; frame < 4000; ++frame) input = run.Step({5.0f, 0.0f, 5.0f});
  EXPECT_TRUE(input);
  for (int i = 0; i <= 20; ++i) {
    SCOPED_TRACE(i);
    const float w = static_cast<float>(i) / 20.0f;
    // At full speed the samples span 4 m, but the path ends after 2 m. Sample 5 (w = 0.25) lies at
    // 1 m, sample 10 at 2 m, and the later samples stay at the end.
    const float z = w <= 0.5f ? 4.0f * w : 2.0f;
    EXPECT_NEAR(run.positions[static_cast<size_t>(i)].x, 0.0f, 1e-3f);
    EXPECT_NEAR(run.positions[static_cast<size_t>(i)].z, z, 1e-3f);
    // From the path's end on the samples share one point and have no direction of travel, so their
    // facings are not checked.
    if (w < 0.5f) {
      EXPECT_NEAR(run.facings[static_cast<size_t>(i)], 0.0f, 1e-3f);
    }
  }
  // A corner to the right: the facings of the moving samples turn toward it.
  run.agent.corners = {{5.0f, 0.0f, 5.0f}, {9.0f, 0.0f, 5.0f}};
  // Goes on from the settled straight prediction without a reset, so the old samples have to swing
  // over to the new path.
  for (int frame = 0; frame < 4000; ++frame) run.Step({5.0f, 0.0f, 5.0f});
  // Yaw is 0 along +z and 90 along +x. Sample 5 is a quarter of the way along the 4 m path, hence
  // 1 m to the right.
  EXPECT_NEAR(run.facings[5], 90.0f, 0.5f);
  EXPECT_NEAR(run.positions[5].x, 1.0f, 1e-3f);
}

TEST(AIPathPrediction, ShorterHorizonsCoverLessPathAndFacingsKeepTheCharactersWinding) {
  PathRun run;
  run.agent.remaining = 5.0f;
  // A path ahead and to the left: world yaw -30, i.e. 330 in the winding of a character at 333.
  const glm::vec3 left(-std::sin(glm::radians(30.0f)), 0.0f, std::cos(glm::radians(30.0f)));
  // At 5 m the path is much longer than the 0.72 m covered, so its end does not cut the prediction
  // short.
  run.agent.corners = {glm::vec3(0.0f), left * 5.0f};
  run.settings.pathSpeed = 1.2f;
  run.settings.horizon = 0.6f;  // the last sample is 0.6 s ahead: 0.72 m at 1.2 m/s
  run.settings.referenceYaw = 333.0f;
  for (int frame = 0; frame < 4000; ++frame) run.Step();
  EXPECT_NEAR(glm::length(run.positions.back()), 0.72f, 1e-3f);
  // Sample 0 is the character's own facing and is taken over exactly. The others point at -30,
  // written as 330 because that is 3 degrees from 333 and not 363; a jump of a full turn would
  // spoil any blending between neighbouring samples.
  EXPECT_FLOAT_EQ(run.facings[0], 333.0f);
  for (size_t i = 1; i < run.facings.size(); ++i) EXPECT_NEAR(run.facings[i], 330.0f, 0.05f) << i;
}

TEST(AIPathPrediction, StoppedPredictionShrinksTowardTheCharacterAndKeepsFacings) {
  PathRun run;
  run.agent.remaining = 0.5f;  // below the stopping distance 1
  // Stands in for an earlier prediction: samples 0 to 4 m straight ahead, facing 30 degrees.
  for (size_t i = 0; i < run.positions.size(); ++i) {
    run.positions[i] = {0.0f, 0.0f, 0.2f * static_cast<float>(i)};
    run.facings[i] = 30.0f;
  }
  for (int frame = 0; frame < 5; ++frame) {
    const std::vector<glm::vec3> before = run.positions;
    EXPECT_FALSE(run.Step());
    // Sample 0 already lies on the character and cannot shrink, so the loop starts at 1. The
    // others must come closer each frame without reaching zero at once, and their facings must
    // stay exactly as they were.
    for (size_t i = 1; i < run.positions.size(); ++i) {
      EXPECT_LT(run.positions[i].z, before[i].z) << i;
      EXPECT_GT(run.positions[i].z, 0.0f) << i;
      EXPECT_EQ(run.facings[i], 30.0f) << i;
    }
  }
  // No corners while moving: every sample aims at the character itself, nothing breaks.
  run.agent.remaining = 5.0f;
  run.agent.corners.clear();
  // Moving is decided by the remaining distance, 5 m against a stopping distance of 1, and not by
  // whether corners exist.
  EXPECT_TRUE(run.Step());
  // With no corners the offsets have zero length; normalizing or dividing by them would show up
  // here as NaN.
  for (const glm::vec3& p : run.positions) EXPECT_TRUE(std::isfinite(p.z));
}

// The expected speed is the root motion projected on the agent's direction, divided by dt and
// raised to at least 0.5. For the third case that is 0.04 / 0.02 = 2.0: the 0.06 sideways is
// dropped, and the agent's own 3 m/s gives a direction but does not scale the result.
TEST(AIRootSpeedFeedback, RootMotionAlongTheAgentBecomesItsSpeed) {
  struct Case {
    const char* name;
    glm::vec3 velocity;
    glm::vec3 root;
    float dt;
    float expected;  // the agent's speed afterwards (it starts at 3.5)
  };
  const Case cases[] = {
      {"0.005 m in 0.02 s: the 0.5 floor, not 0.25", {0, 0, 2}, {0, 0, 0.005f}, 0.02f, 0.5f},
      {"0.05 m in 0.02 s along the agent", {0, 0, 2}, {0, 0, 0.05f}, 0.02f, 2.5f},
      {"only the component along the agent counts", {0, 0, 3}, {0.06f, 0, 0.04f}, 0.02f, 2.0f},
      {"agent standing: speed left as it was", {0, 0, 0}, {0, 0, 0.05f}, 0.02f, 3.5f},
      {"frame without duration: left as it was", {0, 0, 2}, {0, 0, 0.05f}, 0.0f, 3.5f},
      {"root motion against the agent: the floor", {0, 0, 2}, {0.01f, 0, -0.05f}, 0.02f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAgent agent;
    agent.velocity = c.velocity;
    Zuv::FeedRootSpeedToAgent(agent, c.root, c.dt);
    EXPECT_NEAR(agent.speed, c.expected, 1e-4f);
  }
}

TEST(AIGenerators, PlayerGeneratorStreamsTheAgentInBothAIModes) {
  for (ETrajectoryControlMode mode : {ETrajectoryControlMode::AI_Basic, ETrajectoryControlMode::AI_Complex}) {
    SCOPED_TRACE(static_cast<int>(mode));
    GeneratorWorld w;
    auto* agent = w.object->AddComponent<ScriptedAgent>();
    // At 1.5 m the basic mode slows to 1.5 m/s, while the complex mode runs out of path at the
    // same distance, so one agent serves both branches below.
    agent->destination = {0.0f, 0.0f, 1.5f};
    agent->steeringTarget = {0.0f, 0.0f, 1.5f};
    agent->remaining = 1.5f;
    agent->corners = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.5f}};
    w.generator->m_controlMode = mode;
    w.generator->SetGoalRequirements(kTimes);
    w.Tick(600);
    EXPECT_EQ(w.generator->ControlMode(), mode);
    EXPECT_TRUE(w.generator->HasMovementInput());
    w.generator->CompletePrediction();
    const auto& p = w.generator->TrajectoryPositions();
    if (mode == ETrajectoryControlMode::AI_Basic) {
      // 1.5 m/s: 0.075 m per sample.
      EXPECT_NEAR(p[2].z - p[1].z, 0.075f, 1e-3f);
    } else {
      // Samples reach along the path up to its end 1.5 m ahead.
      EXPECT_NEAR(p[p.Length() - 1].z, 1.5f, 1e-2f);
    }
  }
}

TEST(AIGenerators, BasicAIComponentSteersAndTheAIComponentFollowsCorners) {
  {
    engine::World world;
    engine::GameObject& object = world.CreateGameObject("Basic");
    auto* agent = object.AddComponent<ScriptedAgent>();
    // Far enough away that the speed is capped at 4 m/s, which makes 0.2 m per sample of 1/20 s.
    agent->destination = {10.0f, 0.0f, 0.0f};
    agent->steeringTarget = {10.0f, 0.0f, 0.0f};
    auto* generator = object.AddComponent<Zuv::ZuvTrajectoryGenerator_BasicAI>();
    generator->SetGoalRequirements(kTimes);
    for (int i = 0; i < 600; ++i) world.Tick(1.0f / 60.0f);
    generator->CompletePrediction();
    EXPECT_TRUE(generator->HasMovementInput());
    EXPECT_NEAR(generator->DesiredOrientation(), 90.0f, 1e-3f);
    const auto& p = generator->TrajectoryPositions();
    EXPECT_NEAR(p[2].x - p[1].x, 4.0f / 20.0f, 1e-3f);
    EXPECT_NEAR(generator->TrajectoryFacingAngles()[10], 90.0f, 1.0f);
  }
  {
    engine::World world;
    engine::GameObject& object = world.CreateGameObject("Path");
    auto* agent = object.AddComponent<ScriptedAgent>();
    // The length of the whole path, 1 m ahead plus 5 m to the left.
    agent->remaining = 6.0f;
    agent->corners = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-5.0f, 0.0f, 1.0f}};
    auto* generator = object.AddComponent<Zuv::ZuvTrajectoryGenerator_AI>();
    generator->SetGoalRequirements(kTimes);
    for (int i = 0; i < 2000; ++i) world.Tick(1.0f / 60.0f);
    EXPECT_TRUE(generator->HasMovementInput());
    const auto& p = generator->TrajectoryPositions();
    // 4 m of path: 1 m ahead, then 3 m to the left.
    EXPECT_NEAR(p[p.Length() - 1].x, -3.0f, 0.05f);
    EXPECT_NEAR(p[p.Length() - 1].z, 1.0f, 0.05f);
    // Sample 15 is already past the corner at 1 m, so it faces along the second stretch, toward
    // -x.
    EXPECT_NEAR(generator->TrajectoryFacingAngles()[15], -90.0f, 1.0f);
  }
}

TEST(AIGenerators, ComponentsWithoutAnAgentReportAndDisableThemselves) {
  engine::LogCapture log;
  engine::World world;
  engine::GameObject& object = world.CreateGameObject("NoAgent");
  auto* basic = object.AddComponent<Zuv::ZuvTrajectoryGenerator_BasicAI>();
  auto* path = object.AddComponent<Zuv::ZuvTrajectoryGenerator_AI>();
  basic->SetGoalRequirements(kTimes);
  path->SetGoalRequirements(kTimes);
  // Several frames, so that a component repeating its message each frame would fail the exact
  // comparison below. The messages come in the order in which the components were added.
  for (int i = 0; i < 3; ++i) world.Tick(1.0f / 60.0f);
  EXPECT_FALSE(basic->GetEnabled());
  EXPECT_FALSE(path->GetEnabled());
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            (std::vector<std::string>{std::string(Zuv::ZuvTrajectoryGenerator_BasicAI::k_noAgentError),
                                      std::string(Zuv::ZuvTrajectoryGenerator_AI::k_noAgentError)}));
}

}  // namespace
