// The player script of the demonstration scene, key by key, on the scene's player: what each key
// changes on the animator, the generator and the body, that the dance shuts every other key out,
// and where the jump's contact lands for the ray distances that qualify.

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "locomotion/motion/generic_controller_wrapper.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "locomotion/vault/vault_detector.h"
#include "samples/scripts/example_demo_input.h"
#include "samples/scripts/help_ui_control.h"
#include "samples/scripts/scripts_scene.h"

namespace {

using engine::KeyCode;
using ZuvGameplay::ExampleDemoInput;
using EState = ZuvGameplay::ExampleDemoInput::EState;

constexpr float kDt = 1.0f / 60.0f;

struct PlayerWorld {
  PlayerWorld() {
    world.SetInputSource(&input);
    scene = ZuvSamples::BuildScriptsScene(world, assets, {.patrols = 0, .ui = false, .mesh = false});
    Tick(30);  // everything started, the player standing on the floor
  }
  void Tick(int frames) {
    for (int i = 0; i < frames; ++i) world.Tick(kDt);
  }
  // One frame with the key tapped (down and up within it) or pressed.
  void Tap(KeyCode key) {
    input.Tap(key);
    Tick(1);
  }
  Zuv::ZuvAnimator& animator() { return *scene.player.zuv; }
  Zuv::ZuvTrajectoryGenerator& generator() { return *scene.player.generator; }
  ExampleDemoInput& script() { return *scene.input; }
  const std::string& calibration() { return animator().CurrentCalibration().CalibrationName; }

  engine::LogCapture log;
  engine::World world;
  engine::ScriptedInput input;
  ZuvSamples::ScriptsSceneAssets assets;
  ZuvSamples::ScriptsScene scene;
};

TEST(DemoInput, StartTakesTheBodyAndTheGeneralProfile) {
  PlayerWorld w;
  EXPECT_EQ(w.script().m_curState, EState::General);
  EXPECT_FLOAT_EQ(w.script().m_defaultControllerHeight, 1.8f);
  EXPECT_FLOAT_EQ(w.script().m_defaultControllerCenter, 0.9f);
  EXPECT_EQ(w.generator().InputProfile(), &w.assets.general);
  EXPECT_TRUE(w.script().m_controller);
  EXPECT_TRUE(w.script().m_rootMotionAplicator);
  EXPECT_TRUE(w.script().m_locomotionSpeedRamp);
}

TEST(DemoInput, SprintAndStrafeFollowTheirKeysDownAndUp) {
  PlayerWorld w;
  // Sprint while Shift is held.
  w.input.Press(KeyCode::LeftShift);
  w.Tick(2);
  EXPECT_FLOAT_EQ(w.generator().MaxSpeed(), 6.7f);
  EXPECT_FLOAT_EQ(w.generator().PositionBias(), 6.0f);
  EXPECT_FLOAT_EQ(w.generator().DirectionBias(), 6.0f);
  EXPECT_EQ(w.generator().InputProfile(), &w.assets.sprint);
  EXPECT_EQ(w.calibration(), "Sprint");
  w.input.Release(KeyCode::LeftShift);
  w.Tick(1);
  EXPECT_FLOAT_EQ(w.generator().MaxSpeed(), 4.3f);
  EXPECT_FLOAT_EQ(w.generator().PositionBias(), 10.0f);
  EXPECT_FLOAT_EQ(w.generator().DirectionBias(), 10.0f);
  EXPECT_EQ(w.generator().InputProfile(), &w.assets.general);
  EXPECT_EQ(w.calibration(), "General");

  // Strafe while the right mouse button is held.
  w.input.PressMouseButton(1);
  w.Tick(2);
  EXPECT_EQ(w.generator().TrajectoryMode(), Zuv::ETrajectoryMoveMode::Strafe);
  EXPECT_EQ(w.generator().InputProfile(), &w.assets.strafe);
  EXPECT_EQ(w.calibration(), "Strafe");
  EXPECT_FLOAT_EQ(w.animator().m_angularErrorWarpRate, 360.0f);
  EXPECT_FLOAT_EQ(w.animator().m_angularErrorWarpAngleThreshold, 270.0f);
  EXPECT_EQ(w.animator().m_angularWarpMethod, Zuv::EAngularErrorWarpMethod::TrajectoryFacing);
  EXPECT_EQ(w.animator().m_pastTrajectoryMode, Zuv::EPastTrajectoryMode::CopyFromCurrentPose);
  EXPECT_TRUE(w.animator().m_favourCurrentPose);
  EXPECT_FLOAT_EQ(w.animator().m_currentPoseFavour, 0.95f);
  w.input.ReleaseMouseButton(1);
  w.Tick(1);
  EXPECT_EQ(w.generator().TrajectoryMode(), Zuv::ETrajectoryMoveMode::Normal);
  EXPECT_EQ(w.generator().InputProfile(), &w.assets.general);
  EXPECT_EQ(w.calibration(), "General");  // set index 0
  EXPECT_FLOAT_EQ(w.animator().m_angularErrorWarpRate, 60.0f);
  EXPECT_FLOAT_EQ(w.animator().m_angularErrorWarpAngleThreshold, 90.0f);
  EXPECT_EQ(w.animator().m_angularWarpMethod, Zuv::EAngularErrorWarpMethod::CurrentHeading);
  EXPECT_EQ(w.animator().m_pastTrajectoryMode, Zuv::EPastTrajectoryMode::ActualHistory);
  EXPECT_FALSE(w.animator().m_favourCurrentPose);
}

TEST(DemoInput, DanceTogglesWithKAndShutsOutEveryOtherKey) {
  PlayerWorld w;
  const float maxSpeed = w.generator().MaxSpeed();
  w.Tap(KeyCode::K);
  EXPECT_TRUE(w.script().bIsDancing);
  w.Tick(1);
  EXPECT_TRUE(w.animator().IsEventPlaying());
  EXPECT_EQ(w.animator().CurrentEventType(), Zuv::EZuvEventType::Loop);
  // While dancing: Shift, the mouse button, Control and Space change nothing.
  w.input.Press(KeyCode::LeftShift);
  w.input.PressMouseButton(1);
  w.input.Tap(KeyCode::LeftControl);
  w.input.Tap(KeyCode::Space);
  w.Tick(3);
  EXPECT_FLOAT_EQ(w.generator().MaxSpeed(), maxSpeed);
  EXPECT_EQ(w.generator().TrajectoryMode(), Zuv::ETrajectoryMoveMode::Normal);
  EXPECT_EQ(w.script().m_curState, EState::General);
  EXPECT_EQ(w.generator().InputProfile(), &w.assets.general);
  w.input.Release(KeyCode::LeftShift);
  w.input.ReleaseMouseButton(1);
  w.Tick(30);
  // The dance clip plays, looping past its event's length (1.3 s of wind-up, action and follow-through).
  ASSERT_NE(w.animator().GetDominantClip(), nullptr);
  EXPECT_EQ(w.animator().GetDominantClip()->GetName(), "dance");
  w.Tick(120);
  EXPECT_TRUE(w.animator().IsEventPlaying());
  EXPECT_EQ(w.animator().GetDominantClip()->GetName(), "dance");
  // K again: the loop is let go and the dance ends; keys count again.
  w.Tap(KeyCode::K);
  EXPECT_FALSE(w.script().bIsDancing);
  EXPECT_EQ(w.animator().CurrentEventType(), Zuv::EZuvEventType::Standard);
  int frames = 0;
  while (w.animator().IsEventPlaying() && frames < 300) {
    w.Tick(1);
    ++frames;
  }
  EXPECT_FALSE(w.animator().IsEventPlaying()) << "the dance plays out once let go";
  w.input.Press(KeyCode::LeftShift);
  w.Tick(1);
  EXPECT_FLOAT_EQ(w.generator().MaxSpeed(), 6.7f);
}

// L plays the player data's blend space 1 (the walking strafe) as a loop blend from (0, 0); J and
// H then steer its X by 0.1 a frame while held, within [-1, 1] (L going down again restarts it at 0,
// and J / H move nothing while L is held); the dance (an event) ends the loop blend.
TEST(DemoInput, LLoopBlendsTheStrafeBlendSpaceThatJAndHSteer) {
  PlayerWorld w;
  const auto loopBlend = [&w] {
    return w.animator().CurrentStateId() == static_cast<unsigned>(Zuv::EZuvStates::LoopBlend);
  };
  ASSERT_NE(w.assets.playerSource.data, nullptr) << "the player's data was pre-processed";
  ASSERT_EQ(w.assets.playerData->BlendSpaceIdFromName(ZuvSamples::kSyntheticStrafeBlendSpaceName), 1);
  // Outside a blend-space pose J moves nothing.
  w.input.Press(KeyCode::J);
  w.Tick(3);
  w.input.Release(KeyCode::J);
  w.Tick(1);
  EXPECT_FLOAT_EQ(w.animator().DesiredBlendSpacePositionX(), 0.0f);

  w.Tap(KeyCode::L);
  ASSERT_TRUE(loopBlend());
  EXPECT_FLOAT_EQ(w.animator().BlendSpacePositionX(), 0.0f);
  w.Tick(10);
  // At (0, 0) the forward walk alone plays.
  const Zuv::BlendSpaceData& space = w.assets.playerData->BlendSpaces[1];
  const auto weightOf = [&](const std::string& clip) {
    const std::vector<float>& weights = w.animator().BlendSpaceWeightings();
    for (size_t i = 0; i < space.ClipIds.size() && i < weights.size(); ++i)
      if (w.assets.playerData->Clips[static_cast<size_t>(space.ClipIds[i])]->GetName() == clip) return weights[i];
    return -1.0f;
  };
  EXPECT_NEAR(weightOf("walk_forward"), 1.0f, 1e-4f);

  struct Step {
    const char* label;
    KeyCode key;
    int frames;
    bool holdL;
    float desiredX;
  };
  const Step steps[] = {
      {"J three frames", KeyCode::J, 3, false, 0.3f},
      {"H one frame", KeyCode::H, 1, false, 0.2f},
      {"L again restarts at 0; J with L held moves nothing", KeyCode::J, 4, true, 0.0f},
      {"J past the edge", KeyCode::J, 12, false, 1.0f},
  };
  for (const Step& step : steps) {
    if (step.holdL) w.input.Press(KeyCode::L);
    w.input.Press(step.key);
    w.Tick(step.frames);
    w.input.Release(step.key);
    if (step.holdL) w.input.Release(KeyCode::L);
    w.Tick(1);
    EXPECT_NEAR(w.animator().DesiredBlendSpacePositionX(), step.desiredX, 1e-4f) << step.label;
    EXPECT_TRUE(loopBlend()) << step.label;
  }
  // The position follows to the right edge: the strafe to the right plays.
  w.Tick(60);
  EXPECT_NEAR(w.animator().BlendSpacePositionX(), 1.0f, 1e-3f);
  EXPECT_NEAR(weightOf("walk_right"), 1.0f, 1e-4f);

  w.Tap(KeyCode::K);
  w.Tick(1);
  EXPECT_FALSE(loopBlend());
  EXPECT_TRUE(w.animator().IsEventPlaying());
}

TEST(DemoInput, SlideCrouchesTheBodyUntilTheEventEnds) {
  PlayerWorld w;
  auto& body = *w.script().m_controller;
  ASSERT_TRUE(w.script().m_vaultDetector) << "found on the player when the script started";
  ZuvGameplay::VaultDetector& detector = *w.script().m_vaultDetector;
  EXPECT_TRUE(detector.GetEnabled());
  const glm::vec3 start = w.scene.player.object->GetTransform().GetPosition();
  w.Tap(KeyCode::LeftControl);
  EXPECT_EQ(w.script().m_curState, EState::Sliding);
  EXPECT_FALSE(detector.GetEnabled()) << "no vault while sliding";
  ASSERT_NE(w.animator().GetChosenClip(), nullptr);
  EXPECT_EQ(w.animator().GetChosenClip()->GetName(), "slide");
  EXPECT_FLOAT_EQ(body.Height(), 0.9f);
  EXPECT_FLOAT_EQ(body.Center().y, 0.05f + 0.45f);
  // Space does nothing while sliding.
  w.Tap(KeyCode::Space);
  EXPECT_EQ(w.script().m_curState, EState::Sliding);
  int frames = 0;
  while (w.script().m_curState == EState::Sliding && frames < 600) {
    w.Tick(1);
    ++frames;
  }
  EXPECT_EQ(w.script().m_curState, EState::General);
  EXPECT_GT(frames, 30) << "the slide event played";
  // The slide carries the player ahead (+z): the clip's 2.6 m less what the blend out of the idle
  // takes from its fast start.
  const glm::vec3 end = w.scene.player.object->GetTransform().GetPosition();
  EXPECT_GT(end.z - start.z, 2.0f);
  EXPECT_LT(end.z - start.z, 2.8f);
  EXPECT_NEAR(end.x, start.x, 0.2f);
  EXPECT_FLOAT_EQ(body.Height(), 1.8f);
  EXPECT_FLOAT_EQ(body.Center().y, 0.9f);
  EXPECT_TRUE(detector.GetEnabled());
}

// Walking back from its start the player meets the kerb behind it and its vault detector steps it
// over: the step-over event of the player's own data plays, and the player ends beyond the kerb on
// the floor.
TEST(DemoInput, WalkingIntoTheKerbTheVaultDetectorStepsThePlayerOverIt) {
  PlayerWorld w;
  ZuvGameplay::VaultDetector& detector = *w.script().m_vaultDetector;
  // Turned to face the kerb (-z) and walking on toward it.
  w.scene.player.object->GetTransform().SetRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f)));
  w.Tick(10);
  w.input.SetAxis("Vertical", -1.0f);
  int frames = 0;
  while (detector.VaultsBegun() == 0 && frames < 900) {
    w.Tick(1);
    ++frames;
  }
  ASSERT_EQ(detector.VaultsBegun(), 1) << "no vault after " << frames << " frames, at z "
                                       << w.scene.player.object->GetTransform().GetPosition().z;
  ASSERT_NE(detector.LastDefinition(), nullptr);
  ASSERT_NE(detector.LastDefinition()->EventDefinition.Get(), nullptr);
  EXPECT_EQ(detector.LastDefinition()->EventDefinition.Get()->EventName, "step_over");
  EXPECT_TRUE(w.animator().IsEventPlaying());
  w.Tick(10);
  ASSERT_NE(w.animator().GetDominantClip(), nullptr);
  EXPECT_EQ(w.animator().GetDominantClip()->GetName(), "step_over");
  frames = 0;
  while (detector.IsVaulting() && frames < 600) {
    w.Tick(1);
    ++frames;
  }
  EXPECT_FALSE(detector.IsVaulting());
  w.Tick(30);
  const glm::vec3 at = w.scene.player.object->GetTransform().GetPosition();
  EXPECT_LT(at.z, -4.4f) << "beyond the kerb's far face";
  EXPECT_NEAR(at.y, 0.0f, 0.05f) << "on the floor";
}

TEST(DemoInput, JumpSwitchesGravityOffUntilTheEventEnds) {
  PlayerWorld w;
  Zuv::ZuvRootMotionApplicator& applicator = *w.script().m_rootMotionAplicator;
  ASSERT_TRUE(applicator.EnableGravity());
  w.Tap(KeyCode::Space);
  EXPECT_EQ(w.script().m_curState, EState::Jumping);
  EXPECT_FALSE(applicator.EnableGravity());
  EXPECT_TRUE(w.animator().IsEventPlaying());
  // The contact moved straight down onto the floor (3.5 m below the ray's start), past the
  // character's own capsule, which the ray passes through first (it used to land on its top).
  const glm::vec3 actual = w.animator().NextEventContactRoot_Actual_World().Position;
  ASSERT_EQ(w.animator().CurEventContacts().size(), 1u);
  const glm::vec3 desired = w.animator().CurEventContacts()[0].Position;
  // (The animation's contact root is read again after the frame's update: a little apart.)
  EXPECT_NEAR(desired.x, actual.x, 0.05f);
  EXPECT_NEAR(desired.z, actual.z, 0.05f);
  EXPECT_NEAR(desired.y, 0.0f, 1e-3f);
  // The definition's contacts were replaced by one placeholder.
  EXPECT_EQ(w.assets.jump.EventContacts().size(), 1u);
  int frames = 0;
  while (w.script().m_curState == EState::Jumping && frames < 600) {
    w.Tick(1);
    ++frames;
  }
  EXPECT_EQ(w.script().m_curState, EState::General);
  EXPECT_TRUE(applicator.EnableGravity());
  EXPECT_EQ(w.script().m_curVelocity, glm::vec3(0.0f));
}

// From 1.5 m before the 1 m platform the jump's landing, 2 m ahead, falls on the platform: the ray
// finds its top 2.5 m down, the contact moves up onto it, and the player ends standing on it.
TEST(DemoInput, JumpBeforeThePlatformLandsOnItsTop) {
  PlayerWorld w;
  engine::Transform& t = w.scene.player.object->GetTransform();
  t.SetPosition({0.0f, 0.0f, 1.5f});
  w.Tick(20);
  w.Tap(KeyCode::Space);
  ASSERT_EQ(w.script().m_curState, EState::Jumping);
  ASSERT_EQ(w.animator().CurEventContacts().size(), 1u);
  const glm::vec3 desired = w.animator().CurEventContacts()[0].Position;
  EXPECT_NEAR(desired.y, 1.0f, 1e-3f) << "on the platform's top";
  EXPECT_GT(desired.z, 3.0f) << "over the platform";
  ASSERT_NE(w.animator().GetChosenClip(), nullptr);
  EXPECT_EQ(w.animator().GetChosenClip()->GetName(), "jump");
  int frames = 0;
  while (w.script().m_curState == EState::Jumping && frames < 600) {
    w.Tick(1);
    ++frames;
  }
  w.Tick(30);
  EXPECT_NEAR(t.GetPosition().y, 1.0f, 0.05f) << "standing on the platform at z " << t.GetPosition().z;
  EXPECT_GT(t.GetPosition().z, 3.0f);
}

TEST(DemoInput, JumpContactMovesOntoSurfacesFromTwoMetresAboveToOneAndAHalfBelow) {
  // The ray starts 3.5 m above the animation's contact and looks 10 m down.
  const glm::vec3 contact(1.0f, 0.2f, 3.0f);
  struct Case {
    const char* label;
    bool hit;
    float surface;  // height of the surface relative to the contact, metres
    bool moved;
  };
  const Case cases[] = {
      {"1 m above: hit at 2.5 m", true, 1.0f, true},
      {"2 m below: hit at 5.5 m", true, -2.0f, false},
      {"just under 2 m above", true, 1.99f, true},
      {"2 m above: hit at exactly 1.5 m", true, 2.0f, false},
      {"1.5 m below: hit at exactly 5 m", true, -1.5f, false},
      {"just above 1.5 m below", true, -1.49f, true},
      {"nothing hit", false, 0.0f, false},
  };
  for (const Case& c : cases) {
    const glm::vec3 hitPoint = contact + glm::vec3(0.0f, c.surface, 0.0f);
    const float distance = ZuvGameplay::kJumpRayRise - c.surface;
    const glm::vec3 result = ZuvGameplay::JumpContactFromRay(contact, c.hit, distance, hitPoint);
    EXPECT_EQ(result, c.moved ? hitPoint : contact) << c.label;
  }
}

TEST(DemoInput, PoseChangeListenerLogsIdSpeedAndOffset) {
  engine::LogCapture log;
  ExampleDemoInput script;
  script.TestOnPoseChange(Zuv::ZuvAnimator::PoseChangeData(12, 1.5f, 0.25f));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "Pose Id: 12 Speed Mod: 1.500000 Time Offset: 0.250000");
}

}  // namespace

namespace {

// The whole scene for a few seconds: the decoupled character, once the switcher makes it the active
// one, follows the stick with its capsule (the movement logic) while the player stands deactivated;
// the patrols walk toward their destinations.
TEST(ScriptsScene, SwitchedToTheDecoupledCharacterTheStickMovesItsCapsule) {
  engine::LogCapture log;
  engine::World world;
  engine::ScriptedInput input;
  world.SetInputSource(&input);
  ZuvSamples::ScriptsSceneAssets assets;
  const ZuvSamples::ScriptsScene scene = ZuvSamples::BuildScriptsScene(world, assets, {.patrols = 1, .ui = false});
  for (int i = 0; i < 10; ++i) world.Tick(kDt);
  scene.help->SetActiveCharacter(1);
  EXPECT_FALSE(scene.player.object->ActiveSelf());
  const glm::vec3 bodyStart = scene.decoupled->GetTransform().GetPosition();
  const glm::vec3 patrolStart = scene.patrols[0]->GetTransform().GetPosition();
  input.SetAxis("Vertical", 1.0f);
  for (int i = 0; i < 180; ++i) world.Tick(kDt);
  const glm::vec3 bodyEnd = scene.decoupled->GetTransform().GetPosition();
  // Forward (world +z with no camera) at walking pace, on the floor.
  EXPECT_GT(bodyEnd.z - bodyStart.z, 1.5f);
  EXPECT_LT(std::fabs(bodyEnd.x - bodyStart.x), 0.5f);
  EXPECT_NEAR(bodyEnd.y, 0.0f, 0.1f);
  // Its model stays near the capsule.
  const glm::vec3 model = scene.decoupled->GetTransform().GetChild(0)->GetPosition();
  EXPECT_LT(std::hypot(model.x - bodyEnd.x, model.z - bodyEnd.z), 0.6f);
  const glm::vec3 patrolEnd = scene.patrols[0]->GetTransform().GetPosition();
  EXPECT_GT(std::hypot(patrolEnd.x - patrolStart.x, patrolEnd.z - patrolStart.z), 1.0f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
}

}  // namespace
