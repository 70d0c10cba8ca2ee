// Vault detection on built geometry: a character standing on a floor, facing +z, in front of boxes
// and ledges made of box colliders.

#include "locomotion/vault/vault_detector.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/events/zuv_event_definition.h"
#include "animator/zuv_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/demo_vault.h"
#include "samples/demo/synthetic_clip_database.h"
#include "tests/support/vault_test_setup.h"

namespace {

using ZuvGameplay::EVaultType;
using ZuvGameplay::VaultableProfile;
using ZuvGameplay::VaultDefinition;
using ZuvGameplay::VaultDetectionConfig;
using ZuvGameplay::VaultDetector;

using zuv_test::MakeVaultDefinition;

// The detection set-up of the worked example: probe radius 0.2 m, advance time 0.5 s, spacing
// 0.25 m; step-over (rise 0.3-1, depth 0-1, drop 0.3-1), step-up (depth from 0.5, rise 0.3-1),
// step-off (depth from 0.5, drop 0.3-1); smallest step-up depth 0.5 m.
struct VaultSetup {
  VaultSetup() {
    config.ConfigName = "Default";
    zuv_test::SetStandardVaultDetection(config, 0.25f);
    zuv_test::AddStandardVaultDefinitions(definitions);
    // The events of the vault clips (ids in the order AddSyntheticVaultEvents names them), warped
    // linearly onto the contacts; contacts shifted onto the clips' own foot plants.
    const char* names[] = {"step_over", "step_up", "step_off"};
    const int ids[] = {1, 0, 2};
    for (size_t i = 0; i < definitions.size(); ++i) {
      auto e = std::make_unique<Zuv::ZuvEventDefinition>();
      e->EventName = names[i];
      e->Id = ids[i];
      e->MatchPosition = true;
      e->PositionWeight = 2.0f;
      e->MotionWarpType = e->RotationWarpType = Zuv::EEventWarpType::Linear;
      e->ContactCountToWarp = i == 0 ? 2 : 1;
      definitions[i]->EventDefinition.Set(e.get());
      events.push_back(std::move(e));
    }
    definitions[0]->OffsetMethod_Contact1 = ZuvGameplay::EVaultContactOffsetMethod::Offset;
    definitions[0]->Offset_Contact1 = {-0.09f, 0.0f, 0.15f};
    definitions[0]->OffsetMethod_Contact2 = ZuvGameplay::EVaultContactOffsetMethod::Offset;
    definitions[0]->Offset_Contact2 = {0.09f, 0.0f, 0.25f};
  }
  VaultDetectionConfig config;
  std::vector<std::unique_ptr<VaultDefinition>> definitions;
  std::vector<std::unique_ptr<Zuv::ZuvEventDefinition>> events;
};

// A character (capsule 1.8 m x 0.3 m on a wrapper, applicator with gravity, animator on the
// synthetic database, player generator) on a floor whose top is y = 0, at the origin facing +z.
struct VaultWorld {
  explicit VaultWorld(VaultSetup& setup, bool withWrapper = true, bool floor = true) {
    if (floor) AddBox(world.CreateGameObject("Ground"), {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f});
    hero = factory.Build(world, database.data.get(), {.addGoalSource = false, .addTrajectoryGenerator = true});
    engine::GameObject& body = *hero.object;
    body.SetActive(false);
    controller = body.AddComponent<engine::CharacterController>();
    controller->SetHeight(1.8f);
    controller->SetRadius(0.3f);
    controller->SetCenter(glm::vec3(0.0f, 0.9f, 0.0f));
    if (withWrapper) wrapper = body.AddComponent<ZuvGameplay::EngineControllerWrapper>();
    applicator = body.AddComponent<Zuv::ZuvRootMotionApplicator>();
    applicator->SetEnableGravity(true);
    hero.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
    hero.generator->m_customInput = true;
    hero.generator->m_maxSpeed = 1.2f;
    detector = body.AddComponent<VaultDetector>();
    // The probes leave the character's own capsule out.
    body.SetLayer(8);
    detector->m_layerMask = engine::PhysicsLayers::kDefaultRaycastLayers & ~(1u << 8);
    zuv_test::AttachStandardVaultSetup(*detector, setup.config, setup.definitions);
  }
  // Wakes the detector (and the rest of the character).
  void Wake() { hero.object->SetActive(true); }
  // Walks forward (full stick along +z) for `frames` frames or until the detector begins a vault.
  bool WalkUntilVault(int frames) {
    for (int i = 0; i < frames; ++i) {
      hero.generator->SetInput(0.0f, 1.0f);
      world.Tick(1.0f / 60.0f);
      if (detector->IsVaulting()) return true;
    }
    return false;
  }
  engine::BoxCollider* Box(const glm::vec3& centre, const glm::vec3& size) {
    return AddBox(world.CreateGameObject("Obstacle"), centre, size);
  }
  static engine::BoxCollider* AddBox(engine::GameObject& object, const glm::vec3& centre, const glm::vec3& size) {
    auto* box = object.AddComponent<engine::BoxCollider>();
    box->SetCenter(centre);
    box->SetSize(size);
    return box;
  }

  engine::World world;
  // The walk and the vault clips with their events ("step_up", "step_over", "step_off").
  ZuvSamples::SyntheticClipDatabase database = [] {
    ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase(
        {.clipNames = {"idle", "walk_forward", "walk_start", "walk_stop", "step_up", "step_over", "step_off"}});
    ZuvSamples::AddSyntheticVaultEvents(db);
    ZuvSamples::ExcludeClipEnds(*db.data);
    return db;
  }();
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter hero;
  engine::CharacterController* controller = nullptr;
  ZuvGameplay::EngineControllerWrapper* wrapper = nullptr;
  Zuv::ZuvRootMotionApplicator* applicator = nullptr;
  VaultDetector* detector = nullptr;
};

// Ground pieces: each box collider by centre and size (metres).
struct Piece {
  glm::vec3 centre;
  glm::vec3 size;
};

struct ShapeCase {
  const char* name;
  std::vector<Piece> pieces;  // besides the character's own floor piece under z < 0.45
  bool floor = true;          // the full floor (top y = 0) under everything
  float maxStepOverDepth = 1.0f;
  EVaultType type;
  float depth, rise, drop;
  glm::vec3 contact1;  // checked when the kind is not Invalid
  glm::vec3 contact2;  // checked for StepOver
  bool edge = false;
  float heroY = 0.0f;  // the character's height (a controller stands a skin width up)
};

// The analyses on built geometry, probing 0.6 m ahead of a character at the origin facing +z.
TEST(VaultDetector, ShapeAnalysisOutcomesOnBuiltGeometry) {
  const Piece platform{{0.0f, -0.5f, -9.775f}, {10.0f, 1.0f, 20.45f}};  // top y = 0 up to z = 0.45
  const ShapeCase cases[] = {
      // Obstacle top ends between the second and third sample: the third finds the ground behind.
      {"box 0.6 x 0.6",
       {{{0, 0.3f, 1.0f}, {2, 0.6f, 0.6f}}},
       true,
       1.0f,
       EVaultType::StepOver,
       0.5f,
       0.6f,
       0.6f,
       {0, 0.6f, 0.7f},
       {0, 0, 1.45f}},
      // Deeper than every sample: a step-up of (N - 2) x spacing.
      {"box 0.6 x 3",
       {{{0, 0.3f, 2.2f}, {2, 0.6f, 3.0f}}},
       true,
       1.0f,
       EVaultType::StepUp,
       0.75f,
       0.6f,
       0.0f,
       {0, 0.6f, 0.7f},
       {}},
      // Nothing behind the obstacle within reach: the analysis falls off its far side.
      {"box over a cliff",
       {platform, {{0, 0.3f, 0.85f}, {2, 0.6f, 0.3f}}, {{0, -0.5f, 0.5f}, {2, 1.0f, 1.0f}}},
       false,
       1.0f,
       EVaultType::StepOverFall,
       0.25f,
       0.6f,
       1.0f,
       {0, 0.6f, 0.7f},
       {}},
      // Edge at z = 0.45 with the ground 0.8 m lower running on: step-off at the last sample.
      {"ledge 0.8",
       {platform, {{0, -1.3f, 10.0f}, {10, 1.0f, 20.0f}}},
       false,
       1.0f,
       EVaultType::StepOff,
       0.75f,
       0.0f,
       0.8f,
       {0, -0.8f, 1.0f},
       {},
       true},
      // A drop just within the largest accepted one, the character standing 2 cm up (as a controller
      // does): the rays reach it from the edge.
      {"ledge 0.99 from 2 cm up",
       {platform, {{0, -1.49f, 10.0f}, {10, 1.0f, 20.0f}}},
       false,
       1.0f,
       EVaultType::StepOff,
       0.75f,
       0.0f,
       0.99f,
       {0, -0.99f, 1.0f},
       {},
       true,
       0.02f},
      // Nothing below the ledge within reach: nowhere to step to.
      {"ledge over nothing", {platform}, false, 1.0f, EVaultType::Invalid, 0, 0, 0, {}, {}, true},
      // The low ground rises again 1.5 m on (more than 1 m): a step-off with that rise.
      {"pit 1.85 wide",
       {platform, {{0, -1.3f, 1.375f}, {10, 1.0f, 1.85f}}, {{0, -0.5f, 10.0f}, {10, 1.0f, 15.4f}}},
       false,
       2.0f,
       EVaultType::StepOff,
       1.5f,
       0.8f,
       0.8f,
       {0, -0.8f, 1.0f},
       {},
       true},
      // ... and only 0.75 m on: too short a landing.
      {"pit 1.2 wide",
       {platform, {{0, -1.3f, 1.05f}, {10, 1.0f, 1.2f}}, {{0, -0.5f, 10.0f}, {10, 1.0f, 16.7f}}},
       false,
       2.0f,
       EVaultType::Invalid,
       0,
       0,
       0,
       {0, -0.8f, 1.0f},
       {},
       true},
      // No room above the obstacle for the character.
      {"box under a roof",
       {{{0, 0.3f, 1.0f}, {2, 0.6f, 0.6f}}, {{0, 2.0f, 1.2f}, {4, 0.2f, 2.0f}}},
       true,
       1.0f,
       EVaultType::Invalid,
       0,
       0,
       0,
       {},
       {}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    VaultSetup setup;
    setup.definitions[0]->MaxDepth = c.maxStepOverDepth;
    VaultWorld w(setup, true, c.floor);
    w.Wake();
    for (const Piece& p : c.pieces) w.Box(p.centre, p.size);
    w.hero.object->GetTransform().SetPosition({0.0f, c.heroY, 0.0f});
    engine::Physics::SyncTransforms();
    w.detector->SetAdvance(0.6f);
    const VaultDetector::Probe probe = w.detector->ProbeAhead();
    const VaultableProfile& p = probe.profile;
    EXPECT_EQ(p.VaultType, c.type);
    EXPECT_EQ(probe.edge, c.edge);
    if (c.type == EVaultType::Invalid) {
      // No contact at the world's origin (a profile starts all zero) to warp toward.
      EXPECT_NEAR(p.Contact1.y, c.contact1.y, 2e-3);
      EXPECT_NEAR(p.Contact1.z, c.contact1.z, 0.02);
      continue;
    }
    EXPECT_NEAR(p.Depth, c.depth, 1e-4);
    EXPECT_NEAR(p.Rise, c.rise, 2e-3);
    EXPECT_NEAR(p.Drop, c.drop, 2e-3);
    EXPECT_NEAR(p.Contact1.y, c.contact1.y, 2e-3);
    EXPECT_NEAR(p.Contact1.z, c.contact1.z, 0.02);
    if (c.type == EVaultType::StepOver) {
      EXPECT_NEAR(p.Contact2.y, c.contact2.y, 2e-3);
      EXPECT_NEAR(p.Contact2.z, c.contact2.z, 0.02);
    }
  }
}

TEST(VaultDetector, StepUpShallowerThanTheSmallestStepUpDepthIsDropped) {
  VaultSetup setup;
  VaultWorld w(setup);
  w.detector->m_minStepUpDepth = 1.0f;
  w.Wake();
  w.Box({0, 0.3f, 2.2f}, {2, 0.6f, 3.0f});
  engine::Physics::SyncTransforms();
  w.detector->SetAdvance(0.6f);
  // The samples now reach 1 m past the edge (the step-up needs them to): depth 1 passes.
  EXPECT_EQ(w.detector->VaultAnalysisIterations(), 6);
  const VaultDetector::Probe probe = w.detector->ProbeAhead();
  EXPECT_EQ(probe.profile.VaultType, EVaultType::StepUp);
  EXPECT_NEAR(probe.profile.Depth, 1.0f, 1e-4);
  w.detector->m_minStepUpDepth = 1.1f;  // (only read at the probe from here on)
  w.detector->SetAdvance(0.6f);
  EXPECT_EQ(w.detector->ProbeAhead().profile.VaultType, EVaultType::Invalid);
}

// A wall in front of the character turned by `degrees` about up: its face normal is that far from
// the character's heading.
TEST(VaultDetector, ApproachAngleGate) {
  for (const float degrees : {0.0f, 50.0f, -50.0f, 59.0f, 70.0f, -70.0f}) {
    SCOPED_TRACE(degrees);
    VaultSetup setup;
    VaultWorld w(setup);
    w.Wake();
    engine::GameObject& wall = w.world.CreateGameObject("Wall");
    wall.GetTransform().SetPositionAndRotation({0, 0, 2.0f}, engine::math::AngleAxis(degrees, {0, 1, 0}));
    VaultWorld::AddBox(wall, {0, 0.3f, 0}, {6, 0.6f, 0.6f});
    engine::Physics::SyncTransforms();
    w.detector->SetAdvance(2.0f);
    const VaultDetector::Probe probe = w.detector->ProbeAhead();
    EXPECT_NEAR(probe.approachAngle, degrees, 0.5f);
    // Within the limit the wall is measured (a step-over or, crossed obliquely, a step-up).
    if (std::fabs(degrees) > 60.0f)
      EXPECT_EQ(probe.profile.VaultType, EVaultType::Invalid);
    else
      EXPECT_NE(probe.profile.VaultType, EVaultType::Invalid);
  }
}

struct IterationCase {
  float spacing;
  float stepOverDepth;  // < 0: no step-over definition
  int iterations;
};

TEST(VaultDetector, AnalysisIterationCount) {
  const IterationCase cases[] = {
      {0.25f, 1.0f, 5},   // samples at 0.25, 0.5, 0.75 and 1.0 m past the first hit
      {0.3f, 1.0f, 4},    // (int)(1 / 0.3) + 1
      {0.25f, 0.4f, 4},   // the step-up's needs (0.5 m + a spacing) reach past the step-over's
      {0.25f, -1.0f, 4},  // step-up alone still gets the samples it needs
      {1e-9f, 1.0f, VaultDetector::kMaxAnalysisIterations},  // capped, not 2^31 rays a frame
  };
  for (const IterationCase& c : cases) {
    SCOPED_TRACE(c.spacing);
    VaultSetup setup;
    setup.config.ShapeAnalysisSpacing = c.spacing;
    if (c.stepOverDepth < 0.0f)
      setup.definitions.erase(setup.definitions.begin());
    else
      setup.definitions[0]->MaxDepth = c.stepOverDepth;
    VaultWorld w(setup);
    w.Wake();
    EXPECT_EQ(w.detector->VaultAnalysisIterations(), c.iterations);
  }
}

TEST(VaultDetector, ExtremesFoldOverTheDefinitions) {
  {
    VaultSetup setup;
    VaultWorld w(setup);
    w.Wake();
    EXPECT_FLOAT_EQ(w.detector->MinVaultRise(), 0.3f);
    EXPECT_FLOAT_EQ(w.detector->MaxVaultRise(), 1.0f);
    EXPECT_FLOAT_EQ(w.detector->MinVaultDepth(), 0.0f);
    EXPECT_FLOAT_EQ(w.detector->MaxVaultDepth(), 1.0f);
    EXPECT_FLOAT_EQ(w.detector->MinVaultDrop(), 0.3f);
    EXPECT_FLOAT_EQ(w.detector->MaxVaultDrop(), 1.0f);
  }
  {
    // Without a step-off definition the step-over's drops still bound the casts, so a box is still
    // stepped over (folding drops from step-offs only would leave a cast of negative length).
    VaultSetup setup;
    setup.definitions[0]->MinDrop = 0.2f;
    setup.definitions[0]->MaxDrop = 0.7f;
    setup.definitions.pop_back();
    VaultWorld w(setup);
    w.Wake();
    EXPECT_FLOAT_EQ(w.detector->MinVaultDrop(), 0.2f);
    EXPECT_FLOAT_EQ(w.detector->MaxVaultDrop(), 0.7f);
    w.Box({0, 0.3f, 1.0f}, {2, 0.6f, 0.6f});
    engine::Physics::SyncTransforms();
    w.detector->SetAdvance(0.6f);
    EXPECT_EQ(w.detector->ProbeAhead().profile.VaultType, EVaultType::StepOver);
  }
  {
    // Only a step-off: no rise range from anywhere reads 0, not the largest float.
    VaultSetup setup;
    setup.definitions.erase(setup.definitions.begin(), setup.definitions.begin() + 2);
    VaultWorld w(setup);
    w.Wake();
    EXPECT_FLOAT_EQ(w.detector->MinVaultRise(), 0.0f);
    EXPECT_FLOAT_EQ(w.detector->MaxVaultRise(), 0.0f);
    EXPECT_FLOAT_EQ(w.detector->MaxVaultDepth(), 0.0f);
    EXPECT_EQ(w.detector->VaultAnalysisIterations(), 1);
  }
}

struct ChoiceCase {
  const char* name;
  VaultableProfile profile;
  int chosen;  // index into the definitions, -1 for none
};

TEST(VaultDetector, BestDefinitionIsTheFirstWhoseInclusiveRangesHold) {
  VaultSetup setup;
  // A second, wider step-over after the first, and a step-over-fall definition.
  setup.definitions.push_back(MakeVaultDefinition(EVaultType::StepOver, 0.2f, 1.2f, 0.0f, 1.5f, 0.2f, 1.5f));
  setup.definitions.push_back(MakeVaultDefinition(EVaultType::StepOverFall, 5, 6, 5, 6, 5, 6));
  VaultWorld w(setup);
  w.Wake();
  auto profile = [](EVaultType type, float depth, float rise, float drop) {
    VaultableProfile p;
    p.VaultType = type;
    p.Depth = depth;
    p.Rise = rise;
    p.Drop = drop;
    return p;
  };
  const ChoiceCase cases[] = {
      {"step-over at every lower bound", profile(EVaultType::StepOver, 0.0f, 0.3f, 0.3f), 0},
      {"step-over at every upper bound", profile(EVaultType::StepOver, 1.0f, 1.0f, 1.0f), 0},
      {"step-over deeper: the second", profile(EVaultType::StepOver, 1.25f, 0.5f, 0.5f), 3},
      {"step-over rise below both", profile(EVaultType::StepOver, 0.5f, 0.1f, 0.5f), -1},
      {"step-up at its bounds", profile(EVaultType::StepUp, 0.5f, 1.0f, 0.0f), 1},
      {"step-up any depth from the minimum", profile(EVaultType::StepUp, 40.0f, 0.3f, 0.0f), 1},
      {"step-up too shallow", profile(EVaultType::StepUp, 0.49f, 0.5f, 0.0f), -1},
      {"step-up too high", profile(EVaultType::StepUp, 0.75f, 1.01f, 0.0f), -1},
      {"step-off at its bounds", profile(EVaultType::StepOff, 0.5f, 0.0f, 1.0f), 2},
      {"step-off drop too small", profile(EVaultType::StepOff, 0.75f, 0.0f, 0.29f), -1},
      {"other kinds: first of the kind, no ranges", profile(EVaultType::StepOverFall, 0.25f, 0.6f, 1.0f), 4},
      {"no definition of the kind", profile(EVaultType::StepOverGap, 0.25f, 0.6f, 1.0f), -1},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const VaultDefinition* expected = c.chosen < 0 ? nullptr : setup.definitions[static_cast<size_t>(c.chosen)].get();
    EXPECT_EQ(w.detector->BestDefinition(c.profile), expected);
  }
}

struct AwakeCase {
  const char* name;
  std::string error;
};

TEST(VaultDetector, MissingCollaboratorsAreLoggedAndTheDetectorDestroyed) {
  const AwakeCase cases[] = {
      {"no configuration",
       "VaultDetector: Trying to Awake Vault Detector with null or empty vault configurations (m_vaultConfiguration)"},
      {"no definition",
       "VaultDetector: Trying to Awake Vault Detector with null or empty vault definitions (m_vaultDefinitions)"},
      {"no animator", "VaultDetector: Trying to Awake Vault Detector but the ZuvAnimator component cannot be found"},
      {"no generator",
       "VaultDetector: Trying to Awake Vault Detector but there is no Trajectory component found that implements "
       "IZuvTrajectory."},
      {"no wrapper",
       "VaultDetector: Trying to Awake Vault Detector but no GenericControllerWrapper component can be found (it "
       "tells whether the character is grounded and how large it is)"},
      {"zero spacing",
       "VaultDetector: the vault configuration's ShapeAnalysisSpacing must be a finite distance above 0"},
      {"NaN spacing",
       "VaultDetector: the vault configuration's ShapeAnalysisSpacing must be a finite distance above 0"},
  };
  for (const AwakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    VaultSetup setup;
    if (name == "zero spacing") setup.config.ShapeAnalysisSpacing = 0.0f;
    if (name == "NaN spacing") setup.config.ShapeAnalysisSpacing = std::nanf("");
    VaultWorld w(setup, name != "no wrapper");
    if (name == "no configuration") w.detector->m_vaultConfigurations.clear();
    if (name == "no definition") w.detector->m_vaultDefinitions.clear();
    if (name == "no animator") w.world.DestroyImmediate(w.hero.zuv);
    if (name == "no generator") w.world.DestroyImmediate(w.hero.generator);
    engine::Handle<VaultDetector> detector(w.detector);
    engine::LogCapture log;
    w.Wake();
    w.world.Tick(1.0f / 60.0f);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{c.error});
    EXPECT_FALSE(detector);
  }
}

// A 0.4 m box 2 m ahead of a walking character: a step-over whose airborne poses carry user tags 1
// and 2.
TEST(VaultDetector, UserTagsSwitchGravityAndCollisionUntilTheVaultCompletes) {
  for (const bool gravityBefore : {true, false}) {
    SCOPED_TRACE(gravityBefore ? "gravity on before" : "gravity off before");
    VaultSetup setup;
    VaultWorld w(setup);
    w.Box({0, 0.2f, 2.2f}, {3, 0.4f, 0.4f});
    w.Wake();
    w.applicator->SetEnableGravity(gravityBefore);
    ASSERT_TRUE(w.WalkUntilVault(200));
    EXPECT_EQ(w.detector->LastProfile().VaultType, EVaultType::StepOver);
    EXPECT_EQ(w.detector->LastDefinition(), setup.definitions[0].get());
    // The event pauses the generator for its length (paired with the resume at its end).
    EXPECT_EQ(w.hero.zuv->PostEventTrajectoryMode, Zuv::EPostEventTrajectoryMode::Pause);
    // The vault starts with gravity off and, as the definition asks, collision off.
    EXPECT_FALSE(w.applicator->EnableGravity());
    EXPECT_FALSE(w.wrapper->CollisionEnabled());
    int gravityTagFrames = 0, collisionTagFrames = 0, untaggedFrames = 0, frames = 0;
    while (w.detector->IsVaulting() && frames++ < 400) {
      w.hero.generator->SetInput(0.0f, 1.0f);
      w.world.Tick(1.0f / 60.0f);
      if (!w.detector->IsVaulting()) break;
      // Against the pose as it stands now (the detector's own update ran before the animator's).
      w.detector->HandleVault();
      const bool tag1 = w.hero.zuv->QueryUserTag(1);
      const bool tag2 = w.hero.zuv->QueryUserTag(2);
      gravityTagFrames += tag1;
      collisionTagFrames += tag2;
      untaggedFrames += !tag1 && !tag2;
      EXPECT_EQ(w.applicator->EnableGravity(), gravityBefore && !tag1);
      EXPECT_EQ(w.wrapper->CollisionEnabled(), !tag2);
    }
    EXPECT_GT(gravityTagFrames, 30);
    EXPECT_GT(collisionTagFrames, 30);
    EXPECT_GT(untaggedFrames, 10);
    ASSERT_FALSE(w.detector->IsVaulting());
    EXPECT_TRUE(w.hero.zuv->IsEventComplete());
    // Back as before the vault, and the probe starts again from nothing.
    EXPECT_EQ(w.applicator->EnableGravity(), gravityBefore);
    EXPECT_TRUE(w.wrapper->CollisionEnabled());
    EXPECT_FLOAT_EQ(w.detector->Advance(), 0.0f);
  }
}

TEST(VaultDetector, AnEventThatCannotBeginLeavesTheBodyAlone) {
  VaultSetup setup;
  setup.events[0]->Id = 7;  // no such event in the data
  VaultWorld w(setup);
  w.Box({0, 0.2f, 2.2f}, {3, 0.4f, 0.4f});
  w.Wake();
  engine::LogCapture log;
  EXPECT_FALSE(w.WalkUntilVault(200));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "Could not find an event to match event definition: step_over (id 7, Standard)"));
  EXPECT_EQ(w.detector->VaultsBegun(), 0);
  EXPECT_TRUE(w.applicator->EnableGravity());
  EXPECT_TRUE(w.wrapper->CollisionEnabled());
}

TEST(VaultDetector, InputAngleGate) {
  struct Case {
    float degrees;
    bool passes;
  };
  for (const Case c :
       {Case{0.0f, true}, Case{40.0f, true}, Case{-40.0f, true}, Case{50.0f, false}, Case{-50.0f, false}}) {
    SCOPED_TRACE(c.degrees);
    VaultSetup setup;
    VaultWorld w(setup);
    w.Wake();
    ASSERT_FALSE(w.WalkUntilVault(90));  // walking along +z at full stick
    const float r = glm::radians(c.degrees);
    w.hero.generator->SetInput(std::sin(r), std::cos(r));
    w.world.Tick(1.0f / 60.0f);
    // Without a camera the input is in world axes; the character still faces about +z.
    EXPECT_NEAR(engine::math::Angle(w.hero.generator->LinearInputVector(), w.hero.object->GetTransform().Forward()),
                std::fabs(c.degrees), 3.0f);
    w.detector->SetAdvance(0.0f);
    EXPECT_EQ(w.detector->CanVault(), c.passes);
    // The probe distance follows the body velocity (1.2 m/s x 0.5 s) only when the gates pass.
    if (c.passes)
      EXPECT_NEAR(w.detector->Advance(), 0.6f, 0.1f);
    else
      EXPECT_FLOAT_EQ(w.detector->Advance(), 0.0f);
  }
}

}  // namespace
