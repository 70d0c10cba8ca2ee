// The stress test's grid, its row and column fields and its frame-rate average; the patrol timer;
// the help overlay's toggle and character switcher; the decoupled character's set-up messages.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "engine/app/render/camera_rig.h"
#include "engine/app/ui/widgets.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/motion/zuv_animation_decoupler.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "samples/scripts/ai_destination_setter.h"
#include "samples/scripts/example_decouple_movement_control.h"
#include "samples/scripts/help_ui_control.h"
#include "samples/scripts/scripts_scene.h"
#include "samples/scripts/stress_test_spawner.h"

namespace {

// One frame at 60 Hz, for tests where only the passing of a tick matters; tests that check timers
// or frame rates pass their own step.
constexpr float kDt = 1.0f / 60.0f;

// Rows run along x and columns along z, and the grid grows evenly about a fixed centre, so a
// larger count or spacing moves both corners outwards. Checking the first and last cell pins the
// whole span.
TEST(StressTestSpawner, GridOfTenByTenSpansTheSpecifiedSquare) {
  struct Case {
    int rows, cols;
    float spacing;
    glm::vec2 xRange, zRange;  // first and last row's x, first and last column's z
  };
  // The single cell gives the centre, (11.8, 16.5). Ten rows at spacing 1 reach 9 / 2 = 4.5 to
  // each side, so x runs from 7.3 to 16.3; four rows at spacing 2 reach 3, from 8.3 to 14.3, while
  // two columns reach 1, from 15 to 17.
  const Case cases[] = {
      {10, 10, 1.0f, {7.3f, 16.3f}, {12.0f, 21.0f}},
      {1, 1, 1.0f, {11.8f, 11.8f}, {16.5f, 16.5f}},
      {4, 2, 2.0f, {8.3f, 14.3f}, {15.0f, 17.0f}},
  };
  for (const Case& c : cases) {
    const glm::vec3 first = StressTestSpawner::GridPosition(c.rows, c.cols, c.spacing, 0, 0);
    const glm::vec3 last = StressTestSpawner::GridPosition(c.rows, c.cols, c.spacing, c.rows - 1, c.cols - 1);
    EXPECT_NEAR(first.x, c.xRange.x, 1e-5f) << c.rows << "x" << c.cols;
    EXPECT_NEAR(last.x, c.xRange.y, 1e-5f) << c.rows << "x" << c.cols;
    EXPECT_NEAR(first.z, c.zRange.x, 1e-5f) << c.rows << "x" << c.cols;
    EXPECT_NEAR(last.z, c.zRange.y, 1e-5f) << c.rows << "x" << c.cols;
    EXPECT_EQ(first.y, 0.0f);
  }
}

TEST(StressTestSpawner, CountFieldsTakeOnlyWholeNumbersFromOneToTheCap) {
  struct Case {
    const char* text;
    bool accepted;
    int value;
  };
  // Blanks around a number are accepted, but a trailing letter, a fraction or an empty text is
  // refused. The last text is too large even for a 64-bit integer, so an overflow has to count as
  // a refusal and not wrap into the range.
  const Case cases[] = {
      {"10", true, 10}, {" 7 ", true, 7}, {"100", true, 100}, {"1", true, 1},
      {"0", false, 0},  {"-3", false, 0}, {"101", false, 0},  {"ten", false, 0},
      {"", false, 0},   {"4x", false, 0}, {"2.5", false, 0},  {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // The -1 lies outside the accepted range, so a parse that reports success without writing its
    // result is caught. What a refused parse leaves here is not checked.
    int value = -1;
    EXPECT_EQ(StressTestSpawner::ParseGridCount(c.text, value), c.accepted) << "'" << c.text << "'";
    if (c.accepted) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // Through the fields: a refused text keeps the count and says why.
  engine::LogCapture log;
  engine::World world;
  engine::GameObject& object = world.CreateGameObject("Stress");
  auto* spawner = object.AddComponent<StressTestSpawner>();
  auto* rows = world.CreateGameObject("Rows").AddComponent<engine::InputField>();
  auto* cols = world.CreateGameObject("Cols").AddComponent<engine::InputField>();
  spawner->RowsInputField.Reset(rows);
  spawner->ColumnsInputField.Reset(cols);
  // The fields are attached before the first tick because that tick writes the spawner's default
  // counts into them.
  world.Tick(kDt);
  EXPECT_EQ(rows->m_text, "10");
  EXPECT_EQ(cols->m_text, "10");
  rows->m_text = "abc";
  spawner->SetRows();
  cols->m_text = "-4";
  spawner->SetColums();
  EXPECT_EQ(spawner->Rows, 10);
  EXPECT_EQ(spawner->Cols, 10);
  // The whole list is compared, so a warning during start-up or a second one for the same text
  // would fail here too. The order is that of the two calls above.
  EXPECT_EQ(
      log.Texts(engine::LogLevel::Warning),
      (std::vector<std::string>{"StressTestSpawner: rows 'abc' is not a whole number from 1 to 100; keeping 10",
                                "StressTestSpawner: columns '-4' is not a whole number from 1 to 100; keeping 10"}));
  // An earlier refusal does not block the field: the next valid text is taken up.
  rows->m_text = "3";
  spawner->SetRows();
  EXPECT_EQ(spawner->Rows, 3);
}

TEST(StressTestSpawner, SpawnReplacesTheGridAndSetsEveryIntervalFromTheSlider) {
  engine::World world;
  ZuvSamples::ScriptsSceneAssets assets;
  auto* spawner = world.CreateGameObject("Stress").AddComponent<StressTestSpawner>();
  auto* slider = world.CreateGameObject("Slider").AddComponent<engine::Slider>();
  auto* label = world.CreateGameObject("Label").AddComponent<engine::Text>();
  // Set before the first tick, which has to show this value on the label with three decimals.
  slider->m_value = 0.05f;
  spawner->UpdateIntervalSlider.Reset(slider);
  spawner->UpdateIntervalValue.Reset(label);
  // The lambda holds the assets by reference, so they must be alive whenever Spawn builds an
  // actor.
  spawner->SpawnPrefab = [&assets](engine::World& w) { return ZuvSamples::BuildStressActor(w, assets); };
  world.Tick(kDt);
  EXPECT_EQ(label->m_text, "0.050");
  spawner->Rows = 3;
  spawner->Cols = 2;
  spawner->Spawn();
  // Fatal on a mismatch, since the lines below index actors 0, 3 and 5.
  ASSERT_EQ(spawner->m_actors.size(), 6u);
  EXPECT_FLOAT_EQ(spawner->m_actors[0]->UpdateInterval(), 0.05f);
  // Actor 5 is the last of 3 x 2 and so belongs in the far corner, row 2 and column 1, at x = 11.8
  // + 1 = 12.8 and z = 16.5 + 0.5 = 17.
  const glm::vec3 corner = spawner->m_actors[5]->GetGameObject()->GetTransform().GetPosition();
  EXPECT_NEAR(corner.x, StressTestSpawner::GridPosition(3, 2, 1.0f, 2, 1).x, 1e-5f);
  EXPECT_NEAR(corner.z, StressTestSpawner::GridPosition(3, 2, 1.0f, 2, 1).z, 1e-5f);
  slider->m_value = 0.02f;
  // Both handlers are called by hand after the slider moves: one passes the interval on to the
  // actors already spawned, the other rewrites the label.
  spawner->SetActorUpdateInterval();
  spawner->SetUpdateIntervalValue();
  EXPECT_FLOAT_EQ(spawner->m_actors[3]->UpdateInterval(), 0.02f);
  EXPECT_EQ(label->m_text, "0.020");
  world.Tick(kDt);
  // The count with six actors alive. It has to fall after the empty spawn, which shows that the
  // old actors left the world and not merely the spawner's list.
  const int objects = world.ObjectCount();
  // A grid of 0 (or less) destroys the old one and spawns nothing.
  spawner->Rows = 0;
  spawner->Spawn();
  world.Tick(kDt);
  EXPECT_TRUE(spawner->m_actors.empty());
  EXPECT_LT(world.ObjectCount(), objects);
  // One a frame: a second Spawn while the first is under way starts over instead of mixing grids.
  spawner->Rows = 2;
  spawner->Cols = 2;
  spawner->OffsetUpdates = true;
  spawner->Spawn();
  world.Tick(kDt);
  world.Tick(kDt);
  EXPECT_EQ(spawner->m_actors.size(), 2u);
  spawner->Spawn();
  // Six ticks are more than the four actors need, so a leftover first run would have time to add
  // its own and push the size past four.
  for (int i = 0; i < 6; ++i) world.Tick(kDt);
  EXPECT_EQ(spawner->m_actors.size(), 4u);
}

TEST(StressTestSpawner, FrameRateAverageKeepsTheLastSixtyFrames) {
  FrameRateAverage average;
  for (int i = 1; i <= 60; ++i) average.Add(static_cast<float>(i));
  EXPECT_FLOAT_EQ(average.Average(), 30.5f);  // mean of 1..60
  average.Add(121.0f);                        // 1 drops out: mean of 2..60 and 121
  EXPECT_EQ(average.Count(), 60u);
  // The sum of 1 to 60 is 1830; dropping 1 and adding 121 gives 1950, and 1950 / 60 = 32.5. The
  // count stays at 60 because the new value replaces the oldest.
  EXPECT_FLOAT_EQ(average.Average(), (1830.0f - 1.0f + 121.0f) / 60.0f);
  FrameRateAverage few;
  few.Add(30.0f);
  few.Add(60.0f);
  EXPECT_FLOAT_EQ(few.Average(), 45.0f);  // fewer than 60: the mean of what there is
}

TEST(StressTestSpawner, TextsShowTheFrameRateAndItsAverageWithoutDecimals) {
  engine::World world;
  auto* spawner = world.CreateGameObject("Stress").AddComponent<StressTestSpawner>();
  auto* fps = world.CreateGameObject("FPS").AddComponent<engine::Text>();
  auto* average = world.CreateGameObject("Ave").AddComponent<engine::Text>();
  spawner->FPS.Reset(fps);
  spawner->AveFPS.Reset(average);
  // Two frames at 50 and 30 per second. The average is the mean of the rates, (50 + 30) / 2 = 40,
  // not frames over elapsed time, which would give 37.5.
  world.Tick(1.0f / 50.0f);
  world.Tick(1.0f / 30.0f);
  EXPECT_EQ(fps->m_text, "30");
  EXPECT_EQ(average->m_text, "40");
  // A frame of no time (a paused clock) changes nothing rather than showing infinity.
  world.Tick(0.0f);
  EXPECT_EQ(fps->m_text, "30");
  // The zero-length frame must not enter the average either, so the count is still that of the two
  // real frames.
  EXPECT_EQ(spawner->FrameRates().Count(), 2u);
}

TEST(AIDestinationSetter, NewDestinationOnlyAfterTheTimerPassesItsLimit) {
  engine::World world;
  engine::GameObject& ground = world.CreateGameObject("Ground");
  auto* floor = ground.AddComponent<engine::BoxCollider>();
  // Centre and height put the top of the box at y = 0, and it reaches 40 m to each side, well
  // beyond the patrol radius of 10.
  floor->SetCenter({0.0f, -0.5f, 0.0f});
  floor->SetSize({80.0f, 1.0f, 80.0f});
  // Built once the floor exists and before the agent is added, so the agent has a mesh to find
  // destinations on.
  ASSERT_TRUE(engine::NavigationWorld::Of(world).BuildFromScene({}));
  engine::GameObject& walker = world.CreateGameObject("Walker");
  auto* agent = walker.AddComponent<engine::NavMeshAgent>();
  engine::GameObject& marker = world.CreateGameObject("Marker");
  marker.GetTransform().SetPosition({3.0f, 0.0f, 4.0f});
  auto* setter = walker.AddComponent<ZuvGameplay::AIDestinationSetter>();
  setter->m_destinationTransform.Reset(&marker.GetTransform());
  setter->m_timeToChangeTarget = 1.0f;
  setter->m_patrolRadius = 10.0f;
  // The first tick already sends the agent to the marker's starting place, without waiting for the
  // timer.
  world.Tick(0.25f);
  EXPECT_NEAR(agent->GetDestination().x, 3.0f, 0.05f);
  EXPECT_NEAR(agent->GetDestination().z, 4.0f, 0.05f);
  world.Tick(0.5f);
  world.Tick(0.25f);  // exactly 1 s: not past the limit yet
  EXPECT_NEAR(agent->GetDestination().x, 3.0f, 0.05f);
  // 0.25 + 0.5 + 0.25 is exact in binary, so the timer equals the limit here and the test can tell
  // "greater than" from "at least".
  EXPECT_FLOAT_EQ(setter->m_moveTimer, 1.0f);
  world.Tick(0.25f);
  // At 1.25 the limit is passed. The timer restarts from 0 and does not carry over the 0.25 left.
  EXPECT_FLOAT_EQ(setter->m_moveTimer, 0.0f);
  // The new point is written to the marker itself, and the agent's destination has to agree with
  // it.
  const glm::vec3 destination = marker.GetTransform().GetPosition();
  EXPECT_NE(destination, glm::vec3(3.0f, 0.0f, 4.0f));
  EXPECT_LE(std::hypot(destination.x, destination.z), 10.0f + 1e-3f);
  EXPECT_NEAR(agent->GetDestination().x, destination.x, 0.05f);
  EXPECT_NEAR(agent->GetDestination().z, destination.z, 0.05f);
  // Without its marker it stops choosing (the timer still runs).
  setter->m_destinationTransform.Reset(nullptr);
  world.Tick(2.0f);
  // 2 is past the limit of 1 and still stands: the reset goes with choosing a point, not with the
  // timer alone.
  EXPECT_FLOAT_EQ(setter->m_moveTimer, 2.0f);
}

TEST(HelpUIControl, HTogglesTheOverlayAndButtonsSwitchCharacters) {
  engine::World world;
  engine::ScriptedInput input;
  world.SetInputSource(&input);
  engine::GameObject& panel = world.CreateGameObject("Panel");
  engine::GameObject& a = world.CreateGameObject("A");
  engine::GameObject& b = world.CreateGameObject("B");
  auto* buttonA = world.CreateGameObject("ButtonA").AddComponent<engine::Button>();
  auto* buttonB = world.CreateGameObject("ButtonB").AddComponent<engine::Button>();
  auto* rig = world.CreateGameObject("Camera").AddComponent<engine::CameraRig>();
  auto* help = world.CreateGameObject("Help").AddComponent<ZuvExamples::HelpUIControl>();
  help->m_objectsToHide = {engine::Handle<engine::GameObject>(&panel)};
  // Characters and buttons are matched by index, so id 1 below means object B and ButtonB.
  help->m_characters = {engine::Handle<engine::GameObject>(&a), engine::Handle<engine::GameObject>(&b)};
  help->m_profileButtons = {engine::Handle<engine::Button>(buttonA), engine::Handle<engine::Button>(buttonB)};
  help->m_freeLookCamera.Reset(rig);
  // A tick without any key lets the component start before the first tap.
  world.Tick(kDt);
  // One tap followed by one tick must flip the overlay exactly once; the second pair below flips
  // it back.
  input.Tap(engine::KeyCode::H);
  world.Tick(kDt);
  EXPECT_TRUE(help->m_uiHidden);
  EXPECT_FALSE(panel.ActiveSelf());
  input.Tap(engine::KeyCode::H);
  world.Tick(kDt);
  EXPECT_FALSE(help->m_uiHidden);
  EXPECT_TRUE(panel.ActiveSelf());

  // Takes effect within the call, as no tick comes before the checks. Camera targets and button
  // colours change along with the active object.
  help->SetActiveCharacter(1);
  EXPECT_FALSE(a.ActiveSelf());
  EXPECT_TRUE(b.ActiveSelf());
  EXPECT_EQ(rig->GetFollowTarget(), &b.GetTransform());
  EXPECT_EQ(rig->GetLookAtTarget(), &b.GetTransform());
  EXPECT_EQ(buttonB->m_color, glm::vec4(1.0f, 0.92f, 0.016f, 1.0f));
  EXPECT_EQ(buttonA->m_color, glm::vec4(1.0f));
  // Ids outside the list change nothing.
  for (int id : {-1, 2, 99}) {
    // -1 is below the list, 2 is one past its end and 99 far beyond; B stays the active character
    // from the call above.
    help->SetActiveCharacter(id);
    EXPECT_TRUE(b.ActiveSelf()) << id;
    EXPECT_FALSE(a.ActiveSelf()) << id;
  }
}

TEST(ExampleDecoupleMovementControl, MissingPartsDisableItWithTheFirstMissingOnesMessage) {
  const std::string prefix = "ExampleDecoupleMovementControl ";
  struct Case {
    bool generator, decoupler, wrapper;
    std::string message;  // empty: set up, enabled
  };
  // The second row lacks all three parts and expects the generator's message, which fixes that
  // part as the first one looked for. Messages are compared as whole strings, so their spelling
  // here must match the component's letter for letter.
  const Case cases[] = {
      {false, true, true, prefix + "cannot find a trajectory generator component. Disabling component"},
      {false, false, false, prefix + "cannot find a trajectory generator component. Disabling component"},
      {true, false, true, prefix + "cannot find a ZuvAnimationDecoupler component. Disabling component"},
      {true, true, false, prefix + "canno find a GenericControllerWrapper component. Disabling component"},
      {true, true, true, ""},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    engine::World world;
    engine::GameObject& body = world.CreateGameObject("Body");
    if (c.wrapper) {
      body.AddComponent<engine::CharacterController>();
      body.AddComponent<ZuvGameplay::EngineControllerWrapper>();
    }
    if (c.decoupler) body.AddComponent<Zuv::ZuvAnimationDecoupler>();
    // The generator sits on a child object while the other parts are on the body, so the control
    // has to look below its own object for it.
    if (c.generator) world.CreateGameObject("Model", &body.GetTransform()).AddComponent<Zuv::ZuvTrajectoryGenerator>();
    // Added last because it looks for its parts during this call: the log and the enabled flag are
    // read straight afterwards, without a tick.
    auto* control = body.AddComponent<ZuvExamples::ExampleDecoupleMovementControl>();
    const std::vector<std::string> errors = log.Texts(engine::LogLevel::Error);
    if (c.message.empty()) {
      EXPECT_TRUE(control->GetEnabled());
      EXPECT_TRUE(std::find(errors.begin(), errors.end(), c.message) == errors.end());
    } else {
      EXPECT_FALSE(control->GetEnabled()) << c.message;
      // Counted, not just found, so that a message logged twice fails as well.
      EXPECT_EQ(std::count(errors.begin(), errors.end(), c.message), 1) << c.message;
    }
  }
}

}  // namespace
