// The player generator: input to desired velocity and facing, the prediction job, input profiles,
// settings modules, the AI-mode fallback and the update stage.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/jobs/jobs.h"
#include "engine/math/quaternion.h"
#include "locomotion/settings/trajectory_generator_module.h"
#include "locomotion/settings/zuv_input_profile.h"
#include "locomotion/trajectory/trajectory_generator_job.h"
#include "tests/locomotion/locomotion_fixture.h"
#include "tests/support/glm_expect.h"

namespace {

using Zuv::ETrajectoryControlMode;
using Zuv::ETrajectoryMoveMode;
using Zuv::ZuvTrajectoryGenerator;
using ZuvLocomotionTest::GeneratorWorld;
using ZuvLocomotionTest::kTimes;

// Compared as a complete log line, so spacing and punctuation must match what the generator logs.
const char* kNoAgentInfo =
    "Trajectory generator was set to an AI control mode but a NavAgent could not be found.The trajectory has been "
    "reverted to user control mode.";

// The desired displacement per sample once the prediction has converged: every step equals it.
glm::vec3 ConvergedStep(const ZuvTrajectoryGenerator& g) {
  // Sample 0 is pinned to the origin, so the step is taken between samples 1 and 2. Call
  // CompletePrediction first, as the job writes these positions; multiply by p_sampleRate to get
  // metres per second.
  return g.TrajectoryPositions()[2] - g.TrajectoryPositions()[1];
}

// The rows below fill this by position, so a field added or moved here shifts the values in each
// of them.
struct InputCase {
  const char* name;
  glm::vec3 input;                 // custom input
  std::optional<float> cameraYaw;  // degrees; none: no camera
  ETrajectoryMoveMode mode = ETrajectoryMoveMode::Normal;
  bool faceOnIdle = false;
  bool resetDirection = true;
  glm::vec3 strafeDirection{0.0f, 0.0f, 1.0f};
  // Expected.
  glm::vec3 velocity;  // metres per second, world
  // Compared through DeltaAngle, so -90 and 270 count as the same facing.
  float facing;        // degrees
  bool hasInput;
};

// The character starts at yaw 30 and is turned to yaw 60 after its start: "current yaw" reads 60,
// the facing kept from start 30.
TEST(PlayerGenerator, InputBecomesDesiredVelocityAndFacing) {
  const float s = 4.0f;  // default maximum speed
  // Full input on both axes has length 1.41 but must not exceed the maximum speed: each component
  // becomes 0.71 * 4 = 2.83, which gives 4 in total.
  const float d = std::sqrt(0.5f) * s;
  // Input is turned by the camera's yaw and scaled by the speed of 4. Half forward input at yaw
  // 180 gives 0.5 * 4 = 2 along -z. Right input at yaw 30 gives (4 * cos 30, 0, -4 * sin 30) =
  // (3.46, 0, -2). Input of 0.02 on both axes falls into the dead zone and counts as none, so the
  // facing comes from the idle rules.
  const InputCase cases[] = {
      {"diagonal full input is normalised",
       {1, 0, 1},
       {},
       ETrajectoryMoveMode::Normal,
       false,
       true,
       {0, 0, 1},
       {d, 0, d},
       45.0f,
       true},
      {"dead zone, facing the current yaw",
       {0.02f, 0, 0.02f},
       {},
       ETrajectoryMoveMode::Normal,
       false,
       true,
       {0, 0, 1},
       {0, 0, 0},
       60.0f,
       false},
      {"dead zone, facing kept",
       {0.02f, 0, 0.02f},
       {},
       ETrajectoryMoveMode::Normal,
       false,
       false,
       {0, 0, 1},
       {0, 0, 0},
       30.0f,
       false},
      {"camera turned right",
       {0, 0, 1},
       90.0f,
       ETrajectoryMoveMode::Normal,
       false,
       true,
       {0, 0, 1},
       {s, 0, 0},
       90.0f,
       true},
      {"camera behind the character",
       {0, 0, 0.5f},
       180.0f,
       ETrajectoryMoveMode::Normal,
       false,
       true,
       {0, 0, 1},
       {0, 0, -2.0f},
       180.0f,
       true},
      {"strafe faces the camera",
       {1, 0, 0},
       30.0f,
       ETrajectoryMoveMode::Strafe,
       false,
       true,
       {0, 0, 1},
       {s * std::cos(glm::radians(30.0f)), 0, -s * std::sin(glm::radians(30.0f))},
       30.0f,
       true},
      {"strafe without a camera faces StrafeDirection",
       {1, 0, 0},
       {},
       ETrajectoryMoveMode::Strafe,
       false,
       true,
       {-1, 0, 0},
       {s, 0, 0},
       -90.0f,
       true},
      {"climb reads input as normal",
       {0, 0, 1},
       {},
       ETrajectoryMoveMode::Climb,
       false,
       true,
       {0, 0, 1},
       {0, 0, s},
       0.0f,
       true},
      {"idle facing the camera",
       {0, 0, 0},
       30.0f,
       ETrajectoryMoveMode::Normal,
       true,
       true,
       {0, 0, 1},
       {0, 0, 0},
       30.0f,
       false},
      {"idle without face-direction-on-idle",
       {0, 0, 0},
       30.0f,
       ETrajectoryMoveMode::Normal,
       false,
       true,
       {0, 0, 1},
       {0, 0, 0},
       60.0f,
       false},
      {"camera looking straight down leaves world axes",
       {0, 0, 1},
       std::nullopt,
       ETrajectoryMoveMode::Normal,
       false,
       true,
       {0, 0, 1},
       {0, 0, s},
       0.0f,
       true},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    GeneratorWorld w;
    // Set before the first tick, because the facing kept during idle is taken at the start.
    w.transform().SetRotation(engine::math::Euler(0.0f, 30.0f, 0.0f));
    ZuvTrajectoryGenerator& g = *w.generator;
    engine::GameObject& camera = w.world.CreateGameObject("Camera");
    if (c.cameraYaw) {
      // The pitch must not shorten the movement: only the horizontal direction of the camera
      // counts, so full input still gives 4 m/s.
      camera.GetTransform().SetRotation(engine::math::Euler(20.0f, *c.cameraYaw, 0.0f));  // pitched down a little
      g.SetRelativeCameraTransform(&camera.GetTransform());
    }
    // This case is picked by its name, so renaming the row would run it without a camera, and it
    // would still pass. Looking straight down, the camera has no horizontal forward direction to
    // turn the input by.
    if (std::string(c.name).find("straight down") != std::string::npos) {
      camera.GetTransform().SetRotation(engine::math::Euler(90.0f, 0.0f, 0.0f));
      g.SetRelativeCameraTransform(&camera.GetTransform());
    }
    g.m_customInput = true;
    g.m_trajectoryMode = c.mode;
    g.m_faceDirectionOnIdle = c.faceOnIdle;
    g.m_resetDirectionOnOnInput = c.resetDirection;
    g.SetGoalRequirements(kTimes);
    w.Tick(1);  // start: facing kept = 30, StrafeDirection = forward
    // Has to follow the first tick, which sets the strafe direction to forward and would overwrite
    // an earlier value.
    g.SetStrafeDirection(c.strafeDirection);
    w.transform().SetRotation(engine::math::Euler(0.0f, 60.0f, 0.0f));
    g.SetInputVector(c.input);
    // Long enough for the smoothed prediction to settle on the desire, since the checks below
    // compare it with the final velocity and not with a stage on the way.
    w.Tick(600);
    // Waits for the prediction job, so the arrays are not read while it may still write them.
    g.CompletePrediction();
    EXPECT_EQ(g.HasMovementInput(), c.hasInput);
    EXPECT_NEAR(engine::math::DeltaAngle(g.DesiredOrientation(), c.facing), 0.0f, 1e-3f) << g.DesiredOrientation();
    EXPECT_VEC3_NEAR(ConvergedStep(g) * g.p_sampleRate, c.velocity, 1e-3f);
    // The goal's future facings (samples 3 and beyond turn fastest) have reached the desire.
    const std::vector<Zuv::TrajectoryPoint>& goal = g.GetCurrentGoal();
    for (size_t i = 2; i < goal.size(); ++i)
      EXPECT_NEAR(engine::math::DeltaAngle(goal[i].FacingAngle, c.facing), 0.0f, 0.5f) << i;
  }
}

// The desired facing jumps to 90 degrees with the input, while the predicted facings approach it
// gradually, faster the further out the sample lies.
TEST(PlayerGenerator, AxesDriveTheGeneratorAndItsFacingsTurnWithin5Seconds) {
  GeneratorWorld w;
  ZuvTrajectoryGenerator& g = *w.generator;
  g.SetGoalRequirements(kTimes);
  w.input.SetAxis("Horizontal", 1.0f);
  w.Tick(300);
  EXPECT_TRUE(g.HasMovementInput());
  EXPECT_VEC3_NEAR(g.InputVector(), glm::vec3(1.0f, 0.0f, 0.0f), 1e-6f);
  EXPECT_FLOAT_EQ(g.DesiredOrientation(), 90.0f);
  g.CompletePrediction();
  EXPECT_FLOAT_EQ(g.TrajectoryFacingAngles()[0], 0.0f);  // sample 0 is always 0
  // Further-out samples turn faster; the goal's (3, 7, 11, 19) are there within 5 s.
  EXPECT_LT(g.TrajectoryFacingAngles()[1], g.TrajectoryFacingAngles()[3]);
  const std::vector<Zuv::TrajectoryPoint>& goal = g.GetCurrentGoal();
  for (size_t i = 2; i < goal.size(); ++i) EXPECT_NEAR(goal[i].FacingAngle, 90.0f, 0.5f) << i;
  // Custom input ignores the axes.
  g.m_customInput = true;
  // The horizontal axis is still held at 1, so a facing of exactly 180 shows that it is not read.
  // One tick is enough because the desire itself is not smoothed.
  g.SetInput(0.0f, -1.0f);
  w.Tick(1);
  EXPECT_FLOAT_EQ(g.DesiredOrientation(), 180.0f);
}

// The job against the formula computed plainly, sample by sample.
TEST(PlayerGenerator, JobBlendsThePreviousPredictionTowardTheDesire) {
  struct Case {
    int n;
    glm::vec3 displacement;
    float orientation, moveRate, turnRate;
    float previousFacing;
  };
  // With rates of 0 the blend factors are 1 - exp(0) = 0, so positions and facings from sample 1
  // on keep their previous values. With n = 2, sample 1 is also the last one and gets the full
  // weight of 1.
  const Case cases[] = {
      {2, {0.1f, 0.0f, 0.2f}, 45.0f, 0.25f, 0.1667f, 0.0f},     // Q[1] pulled with w = 1
      {5, {-0.05f, 0.01f, 0.0f}, -170.0f, 2.0f, 3.0f, 170.0f},  // turns through 180, not through 0
      {20, {0.0f, 0.0f, 0.2f}, 90.0f, 0.25f, 0.1667f, 10.0f},
      {20, {0.3f, 0.0f, -0.1f}, 359.0f, 0.0f, 0.0f, 1.0f},  // rates 0 (paused game): nothing moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<glm::vec3> P(size_t(c.n)), Q(size_t(c.n));
    std::vector<float> R(size_t(c.n));
    for (int i = 0; i < c.n; ++i) {
      // The quadratic x makes the steps differ, 0.03 and then 0.09, so a step taken from the wrong
      // pair of samples shows up in the result.
      P[size_t(i)] = glm::vec3(0.03f * float(i * i), 0.01f * float(i), -0.02f * float(i));
      R[size_t(i)] = c.previousFacing;
    }
    std::vector<glm::vec3> expectedP = P;
    std::vector<float> expectedR = R;
    for (int i = 1; i < c.n; ++i) {
      // The weight grows from 1 / (n - 1) to 1 along the trajectory, so far samples follow the
      // desire faster. At rate 0.25 the last sample moves by 1 - exp(-0.25) = 0.22 of the
      // difference; sample 1 of 20 moves by only 0.013.
      const double w = double(i) / double(c.n - 1);
      const double a = 1.0 - std::exp(-w * c.moveRate);
      const double b = 1.0 - std::exp(-w * c.turnRate);
      // The step comes from the previous prediction P, but is added to the new position of the
      // sample before. Reading the step from already blended positions would apply the blend
      // twice.
      const glm::dvec3 step = glm::dvec3(P[size_t(i)]) - glm::dvec3(P[size_t(i - 1)]);
      const glm::dvec3 previous = i == 1 ? glm::dvec3(0.0) : glm::dvec3(expectedP[size_t(i - 1)]);
      expectedP[size_t(i)] = glm::vec3(previous + step + (glm::dvec3(c.displacement) - step) * a);
      // Takes the shorter way round: from 170 to -170 the difference is -340, which becomes +20.
      // The facing then rises beyond 180 and is not wrapped back.
      double delta = std::fmod(double(c.orientation) - double(R[size_t(i)]), 360.0);
      if (delta > 180.0) delta -= 360.0;
      if (delta < -180.0) delta += 360.0;
      expectedR[size_t(i)] = float(double(R[size_t(i)]) + delta * b);
    }
    // Sample 0 is the character itself: its position and facing are set to 0 whatever the previous
    // prediction held.
    expectedP[0] = glm::vec3(0.0f);
    expectedR[0] = 0.0f;

    Zuv::TrajectoryGeneratorJob job;
    // The job works on these vectors in place: the results are read back from P and R, so all
    // three must stay alive and keep their size until Complete returns.
    job.TrajectoryPositions = P;
    job.TrajectoryRotations = R;
    job.NewTrajectoryPositions = Q;
    job.DesiredLinearDisplacement = c.displacement;
    job.DesiredOrientation = c.orientation;
    job.MoveRate = c.moveRate;
    job.TurnRate = c.turnRate;
    engine::Jobs::Schedule(job).Complete();
    for (int i = 0; i < c.n; ++i) {
      EXPECT_VEC3_NEAR(P[size_t(i)], expectedP[size_t(i)], 1e-5f);
      EXPECT_NEAR(R[size_t(i)], expectedR[size_t(i)], 1e-3f) << i;
      // Picks the case that crosses 180 and checks the direction of the turn on its own. Sample 0
      // is left out because it is reset to 0.
      if (c.previousFacing == 170.0f && i > 0) {
        EXPECT_GT(R[size_t(i)], 170.0f);
      }
    }
  }
}

TEST(PlayerGenerator, InputProfileScalesInputAndWarpScale) {
  Zuv::ZuvInputProfile profile;
  // Input above 0.5 and up to 1.0 is replaced by 0.4; the 2.0 is the position bias multiplier
  // checked below.
  profile.m_viableInputs.push_back({0.5f, 1.0f, 0.4f, 2.0f, 3.0f});
  struct Case {
    float input;
    float speed;
    float warpScale;
    float posMultiplier;
  };
  // Input 0.8 lies in the band: the speed is 0.4 * 4 = 1.6 and the warp scale 0.8 / 0.4 = 2. Input
  // 0.5 sits on the lower edge, which does not belong to the band, so it gives 0.5 * 4 = 2 with
  // neutral scales.
  const Case cases[] = {{0.8f, 1.6f, 2.0f, 2.0f}, {0.5f, 2.0f, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    engine::LogCapture mute;  // the animator has no data and disables itself
    GeneratorWorld w;
    Zuv::ZuvAnimator& animator = *w.object->AddComponent<Zuv::ZuvAnimator>();
    ZuvTrajectoryGenerator& g = *w.generator;
    g.SetInputProfile(&profile);
    g.m_customInput = true;
    g.SetGoalRequirements(kTimes);
    g.SetInput(0.0f, c.input);
    w.Tick(600);
    g.CompletePrediction();
    EXPECT_EQ(g.Animator(), &animator);
    EXPECT_FLOAT_EQ(animator.LongErrorWarpScale, c.warpScale);
    EXPECT_FLOAT_EQ(g.PosBiasMultiplier(), c.posMultiplier);
    EXPECT_NEAR(glm::length(ConvergedStep(g)) * g.p_sampleRate, c.speed, 1e-3f);
  }
  // A band that maps its inputs to nothing: no speed, and no infinite warp scale.
  profile.m_viableInputs[0].viableInput = 0.0f;
  engine::LogCapture mute;
  GeneratorWorld w;
  Zuv::ZuvAnimator& animator = *w.object->AddComponent<Zuv::ZuvAnimator>();
  w.generator->SetInputProfile(&profile);
  w.generator->m_customInput = true;
  w.generator->SetGoalRequirements(kTimes);
  w.generator->SetInput(0.0f, 0.8f);
  // Two ticks are enough, because the input flag and the warp scale do not depend on a converged
  // prediction.
  w.Tick(2);
  EXPECT_FALSE(w.generator->HasMovementInput());
  EXPECT_FLOAT_EQ(animator.LongErrorWarpScale, 1.0f);
}

TEST(PlayerGenerator, ModuleSettingsAreCopiedAtStart) {
  Zuv::ZuvInputProfile profile;
  Zuv::TrajectoryGeneratorModule module;
  // These checks pin the module's defaults. The maximum speed of 4.3 differs from the generator's
  // own default of 4, so assigning a module changes the speed even if none of its fields are
  // edited.
  EXPECT_FLOAT_EQ(module.MaxSpeed, 4.3f);
  EXPECT_FLOAT_EQ(module.PosBias, 9.0f);
  EXPECT_FLOAT_EQ(module.DirBias, 9.0f);
  EXPECT_FALSE(module.ResetDirectionOnNoInput);
  EXPECT_FLOAT_EQ(module.StoppingDistance, 1.0f);
  EXPECT_TRUE(module.ApplyRootSpeedToNavAgent);
  module.MaxSpeed = 2.5f;
  module.PosBias = 5.0f;
  module.DirBias = 6.0f;
  module.TrajectoryMode = ETrajectoryMoveMode::Strafe;
  module.FlattenTrajectory = true;
  module.CustomInput = true;
  module.StoppingDistance = 3.0f;
  module.ApplyRootSpeedToNavAgent = false;
  module.FaceDirectionOnIdle = true;
  module.ScaleAdjustment = 0.5f;
  module.InputProfile.Set(&profile);

  GeneratorWorld w;
  engine::GameObject& camera = w.world.CreateGameObject("Camera");
  module.CamTransform.Reset(&camera.GetTransform());
  ZuvTrajectoryGenerator& g = *w.generator;
  // The module has to be assigned before the first tick, which copies its values into the
  // generator.
  g.m_trajectoryGeneratorModule.Set(&module);
  w.Tick(1);
  EXPECT_FLOAT_EQ(g.MaxSpeed(), 2.5f);
  EXPECT_FLOAT_EQ(g.PositionBias(), 5.0f);
  EXPECT_FLOAT_EQ(g.DirectionBias(), 6.0f);
  EXPECT_TRUE(g.Strafing());
  EXPECT_TRUE(g.p_flattenTrajectory);
  EXPECT_TRUE(g.m_customInput);
  EXPECT_FALSE(g.m_resetDirectionOnOnInput);
  EXPECT_FLOAT_EQ(g.StoppingDistance(), 3.0f);
  EXPECT_FALSE(g.ApplyRootSpeedToNavAgent());
  EXPECT_TRUE(g.FaceDirectionOnIdle());
  EXPECT_FLOAT_EQ(g.ScaleAdjustment(), 0.5f);
  EXPECT_EQ(g.RelativeCameraTransform(), &camera.GetTransform());
  EXPECT_EQ(g.InputProfile(), &profile);
  // A null module is ignored: the values copied earlier stay in force and are not set back to
  // defaults.
  g.SetTrajectoryModule(nullptr);  // nothing
  EXPECT_FLOAT_EQ(g.MaxSpeed(), 2.5f);
}

TEST(PlayerGenerator, AIModesWithoutANavigationAgentKeepToUserInput) {
  {
    engine::LogCapture log;
    GeneratorWorld w;
    // Set directly before the start, so the first tick has to find that there is no agent, fall
    // back to user input and log it once.
    w.generator->m_controlMode = ETrajectoryControlMode::AI_Complex;
    w.Tick(1);
    EXPECT_EQ(w.generator->ControlMode(), ETrajectoryControlMode::UserInput);
    EXPECT_EQ(log.Texts(engine::LogLevel::Info), std::vector<std::string>{kNoAgentInfo});
    // Later requests are ignored without a word.
    w.generator->SetControlMode(ETrajectoryControlMode::AI_Basic);
    EXPECT_EQ(w.generator->ControlMode(), ETrajectoryControlMode::UserInput);
    // Counts lines of all levels, so the ignored request may not log a warning either.
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  {
    // A module cannot bring in an AI mode either.
    engine::LogCapture log;
    Zuv::TrajectoryGeneratorModule module;
    module.ControlMode = ETrajectoryControlMode::AI_Basic;
    GeneratorWorld w;
    w.generator->m_trajectoryGeneratorModule.Set(&module);
    w.generator->SetGoalRequirements(kTimes);
    w.input.SetAxis("Vertical", 1.0f);
    // Axis input must work after the fallback, which shows that the generator really runs in user
    // mode and does not merely report it.
    w.Tick(3);
    EXPECT_EQ(w.generator->ControlMode(), ETrajectoryControlMode::UserInput);
    EXPECT_EQ(log.Texts(engine::LogLevel::Info), std::vector<std::string>{kNoAgentInfo});
    EXPECT_TRUE(w.generator->HasMovementInput());
  }
}

TEST(PlayerGenerator, UpdatesInThePhysicsStepWhenTheEngineAnimatorDoes) {
  engine::LogCapture mute;
  GeneratorWorld w;
  engine::Animator& engineAnimator = *w.object->AddComponent<engine::Animator>();
  w.object->AddComponent<Zuv::ZuvAnimator>();
  ZuvTrajectoryGenerator& g = *w.generator;
  g.SetGoalRequirements(kTimes);
  engineAnimator.SetUpdateMode(engine::EAnimatorUpdateMode::AnimatePhysics);
  w.input.SetAxis("Vertical", 1.0f);
  // A tick of 0.01 s is shorter than the fixed step of 0.02 s, so the generator starts but does
  // not update. A default handle means that no prediction has been scheduled yet.
  w.Tick(1, 0.01f);  // start, no fixed step yet
  EXPECT_EQ(g.EngineAnimator(), &engineAnimator);
  EXPECT_EQ(g.PredictionJob(), engine::JobHandle());
  w.Tick(1, 0.01f);  // 0.02 s in all: one fixed step
  EXPECT_NE(g.PredictionJob(), engine::JobHandle());
  EXPECT_TRUE(g.HasMovementInput());
  engineAnimator.SetUpdateMode(engine::EAnimatorUpdateMode::Normal);
  g.ResetMotion(0.0f);
  // The total is now 0.025 s, short of the next fixed step at 0.04 s, so only the per-frame update
  // can run in this tick.
  w.Tick(1, 0.005f);
  EXPECT_TRUE(g.HasMovementInput());
}

}  // namespace
