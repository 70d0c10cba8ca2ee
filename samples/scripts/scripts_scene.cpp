/*
 * Builds the demonstration world in two stages. The ScriptsSceneAssets constructor prepares the
 * clip data, event definitions and vault set-up; BuildScriptsScene then creates the ground, the
 * characters, the stress spawner and, if asked, the UI. The scene holds plain pointers into the
 * assets, and the spawner's callback refers to them too, so they have to outlive its use. Order
 * matters: the ground's boxes come before the navigation mesh, and components that read their
 * settings on waking are added while their object is inactive.
 */
#include "samples/scripts/scripts_scene.h"

#include <string>
#include <vector>

#include "animator/zuv_animator.h"
#include "engine/app/render/camera_rig.h"
#include "engine/app/ui/widgets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "locomotion/locomotion_speed_ramp.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/motion/zuv_animation_decoupler.h"
#include "locomotion/motion/zuv_decouple_motion_applicator.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "locomotion/trajectory/zuv_trajectory_generator_ai.h"
#include "locomotion/vault/vault_detector.h"
#include "samples/scripts/ai_destination_setter.h"
#include "samples/scripts/example_decouple_movement_control.h"
#include "samples/scripts/example_demo_input.h"
#include "samples/scripts/help_ui_control.h"
#include "samples/scripts/stress_test_spawner.h"
#include "samples/synthetic/synthetic_clips.h"

namespace ZuvSamples {

namespace {

constexpr float kBodyHeight = 1.8f;  // metres
constexpr float kBodyRadius = 0.3f;  // metres
// The platform the jump lands on: 1 m high, ahead of the player's start.
const glm::vec3 kPlatformCentre(0.0f, 0.5f, 4.0f);
// With its centre at y 0.5 the top is at 1 m, and in z the platform reaches from 3 to 5.
const glm::vec3 kPlatformSize(3.0f, 1.0f, 2.0f);
// The kerb the player steps over: 0.4 m high and deep, behind its start.
const glm::vec3 kKerbCentre(0.0f, 0.2f, -4.2f);
// The top is at 0.4 m, and in z the kerb reaches from -4.4 to -4.0.
const glm::vec3 kKerbSize(3.0f, 0.4f, 0.4f);
// The player's capsule is on a layer of its own that the vault probes leave out (they start inside it).
constexpr int kPlayerLayer = 8;

// Turns a stress actor's heading at a steady rate, so its goal keeps changing.
class StressWander final : public engine::Component {
 public:
  // The phase is the starting heading, so actors given different phases walk in different
  // directions from their first frame.
  StressWander(FixedGoalSource* goal, float phase) : m_goal(goal), m_heading(phase) {}
  void Update() override {
    // Scaling by the frame time keeps the turning rate the same at any frame rate. The heading is
    // never wrapped here; it simply grows.
    m_heading += 24.0f * engine::Time::DeltaTime();
    // The handle is resolved every frame, so an actor whose goal is gone just stops sending
    // headings.
    if (FixedGoalSource* goal = m_goal.Get()) goal->SetHeadingGoal(1.2f, m_heading);
  }

 private:
  engine::Handle<FixedGoalSource> m_goal;
  float m_heading;
};

void AddBody(engine::GameObject& object) {
  auto* controller = object.AddComponent<engine::CharacterController>();
  controller->SetHeight(kBodyHeight);
  controller->SetRadius(kBodyRadius);
  controller->SetCenter(glm::vec3(0.0f, kBodyHeight * 0.5f, 0.0f));
  object.AddComponent<ZuvGameplay::EngineControllerWrapper>();
}

// Fills in one event definition. ValidateEventId comes last because the name, type and data have
// to be in place when it runs.
void SetDefinition(Zuv::ZuvEventDefinition& def, Zuv::ZuvAnimData* data, const char* name, Zuv::EZuvEventType type) {
  def.EventName = name;
  def.EventType = type;
  def.m_targetAnimData = data;
  def.ValidateEventId();
}

engine::GameObject& UiObject(engine::World& world, const char* name, engine::Transform* parent) {
  return world.CreateGameObject(name, parent);
}

// Creates a label under the given parent and returns it, so that callers can hand it to a spawner
// handle; the fixed captions ignore the result.
engine::Text* AddText(engine::World& world, const char* name, engine::Transform* parent, const std::string& text,
                      glm::vec2 at, glm::vec2 size) {
  auto* widget = UiObject(world, name, parent).AddComponent<engine::Text>();
  widget->m_text = text;
  widget->m_rect = {{0.0f, 0.0f}, {0.0f, 0.0f}, at, size};
  widget->m_fontSize = 24.0f;
  widget->m_color = {0.08f, 0.10f, 0.14f, 1.0f};
  return widget;
}

// The generator's default set.
std::vector<std::string> SharedClipNames() {
  // The clips are created only to read their names. Since info is a data member, the loop keeps
  // even a temporary result alive until it ends.
  std::vector<std::string> names;
  for (const engine::SyntheticClipInfo& info : engine::CreateSyntheticClips().info) names.push_back(info.name);
  return names;
}

// Names the data's calibration set three times over for the sets the player script switches
// between by name.
void NameCalibrationSets(Zuv::ZuvAnimData& data) {
  // Data without a usable first set is left as it is.
  if (data.CalibrationSets.empty() || !data.CalibrationSets[0]) return;
  // This has to be a copy by value: clearing the list may destroy the set it came from.
  const Zuv::CalibrationData base = *data.CalibrationSets[0];
  // Only the first set survives as the base; further sets the data had are dropped.
  data.CalibrationSets.clear();
  for (const char* name : {"General", "Sprint", "Strafe"}) {
    // Each name gets a set of its own, so a change to one does not reach the others. Their indices
    // are 0 General, 1 Sprint and 2 Strafe.
    auto set = std::make_shared<Zuv::CalibrationData>(base);
    set->CalibrationName = name;
    data.CalibrationSets.push_back(std::move(set));
  }
}

}  // namespace

// The dance, action and vault flags belong with the definitions the ScriptsSceneAssets constructor
// sets up on this data; switching one off takes away the events those definitions name.
PreprocessedSyntheticDatabaseDesc ScriptsPlayerDatabaseDesc() {
  PreprocessedSyntheticDatabaseDesc desc;
  desc.danceEvent = true;
  desc.aimBlendSpace = true;
  desc.strafeBlendSpace = true;
  desc.vaultEvents = true;
  desc.actionEvents = true;
  return desc;
}

// Prepares both databases, then settles which one the player uses. The choice in playerData has to
// be final before the definitions and the vault set-up are made, since all of them are bound to
// it.
ScriptsSceneAssets::ScriptsSceneAssets()
    : database(MakeSyntheticClipDatabase({.clipNames = SharedClipNames(), .runFavourTag = true, .events = true})),
      playerSource(MakePreprocessedSyntheticDatabase(ScriptsPlayerDatabaseDesc())) {
  ExcludeClipEnds(*database.data);
  NameCalibrationSets(*database.data);
  // A borrowed pointer: playerSource, or database after the fallback, keeps the ownership.
  playerData = playerSource.data.get();
  if (!playerData) {
    std::string why;
    // Each problem is put after a space, so the whole list fits in one log message.
    for (const std::string& problem : playerSource.problems) why += " " + problem;
    engine::Log::Error("The player's database could not be pre-processed; it plays the shared one:" + why);
    // The shared data already had its calibration sets named above, so only the other branch names
    // them.
    playerData = database.data.get();
  } else {
    NameCalibrationSets(*playerData);
  }
  // The dance is a looped event, unlike the slide and jump, so it plays on until it is ended.
  SetDefinition(dance, playerData, "dance", Zuv::EZuvEventType::Loop);
  // The slide and the jump are the player data's own; the shared data stands in with its "touch".
  const bool actions = playerData != database.data.get();
  // Comparing the pointers tells whether the fallback was taken. If so, both slide and jump play
  // "touch", so the keys still have an event to start.
  SetDefinition(slide, playerData, actions ? "slide" : "touch", Zuv::EZuvEventType::Standard);
  SetDefinition(jump, playerData, actions ? "jump" : "touch", Zuv::EZuvEventType::Standard);
  jump.MotionWarpType = Zuv::EEventWarpType::Linear;
  // Built from whichever data was chosen, so it also exists after the fallback.
  vault = std::make_unique<SyntheticVaultSetup>(*playerData);
}

// Makes one actor for the stress grid. It sets no position; the spawner places the actor after
// this returns.
Zuv::ZuvAnimator* BuildStressActor(engine::World& world, ScriptsSceneAssets& assets) {
  AnimatorCharacter actor = assets.factory.Build(world, assets.database.data.get(), {.name = "StressActor"});
  // In place: the grid keeps its shape while every character walks its turning goal.
  actor.engineAnimator->SetApplyRootMotion(false);
  // The starting heading depends on the last digit of the world's object count: a count of 123
  // gives 3 x 37 = 111. This spreads the headings without a random generator, so equal runs start
  // alike.
  actor.object->AddComponent<StressWander>(actor.goal, 37.0f * static_cast<float>(world.ObjectCount() % 10));
  return actor.zuv;
}

// Builds the whole scene and returns plain pointers to objects the world owns. With options.ui off
// it returns early, after the characters, the spawner and the help component, but before any
// widget.
ScriptsScene BuildScriptsScene(engine::World& world, ScriptsSceneAssets& assets, const ScriptsSceneOptions& options) {
  ScriptsScene scene;
  engine::GameObject& ground = world.CreateGameObject("Ground");
  // All the boxes are colliders on the one ground object, which stays at the origin, so their
  // centres can be given as world positions.
  auto addBox = [&ground](const glm::vec3& centre, const glm::vec3& size) {
    auto* box = ground.AddComponent<engine::BoxCollider>();
    box->SetCenter(centre);
    box->SetSize(size);
  };
  // The floor is 1 m thick and centred half a metre down, which puts its surface at y 0.
  addBox({0.0f, -0.5f, 0.0f}, {80.0f, 1.0f, 80.0f});
  addBox(kPlatformCentre, kPlatformSize);
  addBox(kKerbCentre, kKerbSize);
  // Built once the floor, platform and kerb exist and before any character does, so no character's
  // capsule can end up in the mesh.
  if (options.mesh) {
    engine::NavMeshBuildSettings settings;
    // The same radius as the patrols' agents below, and a little more than the 0.3 m capsule,
    // which leaves some clearance at edges.
    settings.agentRadius = 0.4f;
    engine::NavigationWorld::Of(world).BuildFromScene(settings);
  }

  // The player.
  scene.player = assets.factory.Build(world, assets.playerData,
                                      {.name = "Player", .addGoalSource = false, .addTrajectoryGenerator = true});
  engine::GameObject& player = *scene.player.object;
  player.SetTag("Player");
  scene.player.engineAnimator->SetApplyRootMotion(true);
  AddBody(player);
  player.AddComponent<Zuv::ZuvRootMotionApplicator>()->SetEnableGravity(true);
  // The mode has to match the applicator component added just above, as it names the one that
  // moves the character.
  scene.player.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
  auto* ramp = player.AddComponent<LocomotionSpeedRamp>();
  ramp->m_playerTransform.Reset(&player.GetTransform());
  scene.input = player.AddComponent<ZuvGameplay::ExampleDemoInput>();
  // The script only borrows the definitions and profiles; they stay owned by the assets.
  scene.input->m_danceDefinition = &assets.dance;
  scene.input->m_slideDefinition = &assets.slide;
  scene.input->m_jumpDefinition = &assets.jump;
  scene.input->m_generalLocomotion = &assets.general;
  scene.input->m_strafeLocomotion = &assets.strafe;
  scene.input->m_sprintLocomotion = &assets.sprint;
  // The detector takes its set-up when it wakes: added while the player sleeps.
  player.SetActive(false);
  auto* detector = player.AddComponent<ZuvGameplay::VaultDetector>();
  player.SetLayer(kPlayerLayer);
  // Clears bit 8 of the default mask, the layer the player was just put on, and keeps the other
  // default layers.
  detector->m_layerMask = engine::PhysicsLayers::kDefaultRaycastLayers & ~(1u << kPlayerLayer);
  detector->m_vaultConfigurations.emplace_back(&assets.vault->config);
  // Plain pointers again: the vault set-up in the assets owns the definitions.
  for (auto& definition : assets.vault->definitions) detector->m_vaultDefinitions.emplace_back(definition.get());
  // This lies between the two obstacles: the kerb is 0.4 m deep and the platform 2 m.
  detector->m_minStepUpDepth = 0.75f;
  // Waking comes after the mask, configurations and definitions are set, so the detector finds
  // them all.
  player.SetActive(true);

  // The decoupled character: a capsule object with the decoupler, its animated model below it.
  engine::GameObject& body = world.CreateGameObject("Decoupled");
  body.GetTransform().SetPosition({-4.0f, 0.0f, 2.0f});
  AddBody(body);
  auto* decoupler = body.AddComponent<Zuv::ZuvAnimationDecoupler>();
  AnimatorCharacter model =
      assets.factory.Build(world, assets.database.data.get(),
                           {.name = "DecoupledModel", .addGoalSource = false, .addTrajectoryGenerator = true});
  engine::GameObject& modelObject = *model.object;
  modelObject.GetTransform().SetParent(&body.GetTransform(), false);
  model.engineAnimator->SetApplyRootMotion(true);
  model.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
  modelObject.SetActive(false);  // the applicator is set up before it wakes
  auto* applicator = modelObject.AddComponent<Zuv::ZuvDecoupleMotionApplicator>();
  // The applicator sits on the model but drives the capsule on the parent body, so it needs the
  // parent's wrapper.
  applicator->m_charController.Reset(body.GetComponent<ZuvGameplay::EngineControllerWrapper>());
  applicator->m_decoupler.Reset(decoupler);
  modelObject.SetActive(true);
  body.AddComponent<ZuvExamples::ExampleDecoupleMovementControl>();
  scene.decoupled = &body;

  // Patrols.
  for (int i = 0; i < options.patrols; ++i) {
    const std::string name = "Patrol" + std::to_string(i + 1);
    AnimatorCharacter walker =
        assets.factory.Build(world, assets.database.data.get(), {.name = name, .addGoalSource = false});
    engine::GameObject& object = *walker.object;
    // Walkers line up along x, 3 m apart: with the default two they stand at x 6 and x 9, both at
    // z -6.
    object.GetTransform().SetPosition({6.0f + 3.0f * static_cast<float>(i), 0.0f, -6.0f});
    walker.engineAnimator->SetApplyRootMotion(true);
    AddBody(object);
    object.AddComponent<Zuv::ZuvRootMotionApplicator>()->SetEnableGravity(true);
    walker.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
    auto* agent = object.AddComponent<engine::NavMeshAgent>();
    agent->SetUpdatePosition(false);  // root motion moves the walker; the agent follows it
    agent->SetUpdateRotation(false);
    agent->SetRadius(0.4f);
    agent->SetSpeed(1.2f);
    // Kept equal to the agent's speed, so the predicted path and the agent do not ask for
    // different paces.
    object.AddComponent<Zuv::ZuvTrajectoryGenerator_AI>()->m_maxSpeed = 1.2f;
    engine::GameObject& marker = world.CreateGameObject(name + "Destination");
    // Each walker has a marker of its own, starting 6 m from it along z.
    marker.GetTransform().SetPosition(object.GetTransform().GetPosition() + glm::vec3(0.0f, 0.0f, 6.0f));
    auto* setter = object.AddComponent<ZuvGameplay::AIDestinationSetter>();
    setter->m_destinationTransform.Reset(&marker.GetTransform());
    setter->m_patrolRadius = 12.0f;
    // A fixed seed per walker (17, 18 and so on) makes the patrols repeatable yet different from
    // each other.
    setter->m_random.SetSeed(static_cast<std::uint64_t>(17 + i));
    scene.patrols.push_back(&object);
  }

  // The stress test (its panel below).
  engine::GameObject& stressObject = world.CreateGameObject("StressTest");
  scene.stress = stressObject.AddComponent<StressTestSpawner>();
  // The assets are captured by reference, so they have to live as long as the spawner can still
  // spawn.
  scene.stress->SpawnPrefab = [&assets](engine::World& w) { return BuildStressActor(w, assets); };

  engine::GameObject& helpObject = world.CreateGameObject("HelpUI");
  scene.help = helpObject.AddComponent<ZuvExamples::HelpUIControl>();
  // The order fixes the ids: 0 is the player and 1 the decoupled character. The button names below
  // have to follow it. SetActiveCharacter is not called here, so both characters start active.
  scene.help->m_characters = {engine::Handle<engine::GameObject>(&player), engine::Handle<engine::GameObject>(&body)};
  // The camera may be null; switching characters then works without moving a camera.
  scene.help->m_freeLookCamera.Reset(options.camera);
  if (!options.ui) return scene;

  engine::GameObject& canvas = world.CreateGameObject("ScriptsCanvas");
  canvas.AddComponent<engine::Canvas>();
  engine::GameObject& panel = UiObject(world, "HelpPanel", &canvas.GetTransform());
  const char* lines[] = {
      "W A S D walk, left Shift sprints, right mouse strafes (and orbits), K dances (K again ends it)",
      "left Control slides, Space jumps (onto the platform ahead), L loop blend, J / H blend-space X",
      "H hides this help; the buttons switch between the player and the decoupled character",
  };
  for (int i = 0; i < 3; ++i)
    AddText(world, "HelpLine", &panel.GetTransform(), lines[i], {24.0f, 20.0f + 34.0f * static_cast<float>(i)},
            {1500.0f, 32.0f});
  // Only the help text is listed. The character buttons hang from the canvas and the stress panel
  // is separate, so H leaves both on screen.
  scene.help->m_objectsToHide = {engine::Handle<engine::GameObject>(&panel)};
  const char* buttonNames[] = {"Player", "Decoupled"};
  for (int i = 0; i < 2; ++i) {
    auto* button = UiObject(world, buttonNames[i], &canvas.GetTransform()).AddComponent<engine::Button>();
    button->m_label = buttonNames[i];
    // Buttons are 170 wide and placed 180 apart, at x 24 and 204, which leaves a gap of 10.
    button->m_rect = {{0.0f, 0.0f}, {0.0f, 0.0f}, {24.0f + 180.0f * static_cast<float>(i), 130.0f}, {170.0f, 40.0f}};
    ZuvExamples::HelpUIControl* help = scene.help;
    // The pointer and the index are captured by value because scene and i are locals, gone by the
    // time a click arrives.
    button->AddClickListener([help, i] { help->SetActiveCharacter(i); });
    scene.help->m_profileButtons.emplace_back(button);
  }

  engine::GameObject& stressPanel = UiObject(world, "StressPanel", &canvas.GetTransform());
  engine::Transform* sp = &stressPanel.GetTransform();
  // Makes a number entry box for the stress panel. Capturing by reference is fine since the lambda
  // is only called within this function.
  auto field = [&](const char* name, glm::vec2 at) {
    auto* input = UiObject(world, name, sp).AddComponent<engine::InputField>();
    input->m_contentType = engine::InputField::ContentType::IntegerNumber;
    input->m_rect = {{1.0f, 0.0f}, {1.0f, 0.0f}, at, {120.0f, 40.0f}};
    return input;
  };
  AddText(world, "RowsLabel", sp, "Rows", {1340.0f, 24.0f}, {150.0f, 32.0f});
  scene.stress->RowsInputField.Reset(field("Rows", {-300.0f, 20.0f}));
  AddText(world, "ColumnsLabel", sp, "Columns", {1340.0f, 74.0f}, {150.0f, 32.0f});
  scene.stress->ColumnsInputField.Reset(field("Columns", {-300.0f, 70.0f}));
  auto* slider = UiObject(world, "UpdateInterval", sp).AddComponent<engine::Slider>();
  // At 60 frames per second a frame lasts about 0.017 s, so the lowest setting is due every frame
  // and the highest, 0.1 s, about every sixth.
  slider->m_minValue = 0.012f;
  slider->m_maxValue = 0.1f;
  slider->m_value = 0.012f;  // the animator's default: a search about every frame
  slider->m_rect = {{1.0f, 0.0f}, {1.0f, 0.0f}, {-300.0f, 120.0f}, {260.0f, 30.0f}};
  scene.stress->UpdateIntervalSlider.Reset(slider);
  AddText(world, "IntervalLabel", sp, "Update interval (s)", {1340.0f, 160.0f}, {330.0f, 32.0f});
  AddText(world, "FPSLabel", sp, "FPS", {1340.0f, 200.0f}, {330.0f, 32.0f});
  AddText(world, "AveFPSLabel", sp, "Average FPS", {1340.0f, 240.0f}, {330.0f, 32.0f});
  // The three value labels start empty; the spawner writes the interval when it starts and the
  // frame rates as it updates.
  scene.stress->UpdateIntervalValue.Reset(
      AddText(world, "UpdateIntervalValue", sp, "", {1700.0f, 160.0f}, {200.0f, 32.0f}));
  scene.stress->FPS.Reset(AddText(world, "FPS", sp, "", {1700.0f, 200.0f}, {200.0f, 32.0f}));
  scene.stress->AveFPS.Reset(AddText(world, "AveFPS", sp, "", {1700.0f, 240.0f}, {200.0f, 32.0f}));
  StressTestSpawner* stress = scene.stress;
  // The text passed in is ignored because SetRows and SetColums read their fields themselves. A
  // new count does not spawn anything by itself.
  scene.stress->RowsInputField->onEndEdit.AddListener([stress](const std::string&) { stress->SetRows(); });
  scene.stress->ColumnsInputField->onEndEdit.AddListener([stress](const std::string&) { stress->SetColums(); });
  // Dragging the slider changes the actors already standing as well as the label; both calls read
  // the slider's value again.
  slider->onValueChanged.AddListener([stress](float) {
    stress->SetActorUpdateInterval();
    stress->SetUpdateIntervalValue();
  });
  auto* spawn = UiObject(world, "Spawn", sp).AddComponent<engine::Button>();
  spawn->m_label = "Spawn";
  spawn->m_rect = {{1.0f, 0.0f}, {1.0f, 0.0f}, {-160.0f, 20.0f}, {140.0f, 40.0f}};
  spawn->AddClickListener([stress] { stress->Spawn(); });
  return scene;
}

}  // namespace ZuvSamples
