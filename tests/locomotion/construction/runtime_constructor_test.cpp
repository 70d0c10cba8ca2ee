// The run-time constructor: its steps and messages, where it puts the model, which components it
// adds and how they are wired, the overrides it writes into the pre-process asset, and the one-shot
// lifecycle (enable again: a second character).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "authoring/modules/animation_module.h"
#include "authoring/modules/motion_match_config_module.h"
#include "authoring/modules/naming_modules.h"
#include "engine/animation/animator.h"
#include "engine/animation/skeleton_hierarchy.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/character_controller.h"
#include "locomotion/construction/runtime_zuv_constructor.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "samples/demo/preprocessed_synthetic_database.h"
#include "samples/synthetic/synthetic_humanoid.h"
#include "tests/support/glm_expect.h"

namespace {

// The messages are compared as whole strings, spelling and punctuation included. This one is
// logged before the setup is tried and differs from kSetupFailed, logged after it, just by the
// final full stop.
const std::string kNoModelFirst = "RuntimeZuvConstructor [OnEnable] - Failed to setup character correctly";
const std::string kPreProcessFailed = "RuntimeZuvConstructor [OnEnable] - Failed to pre-process MM animation data.";
const std::string kSetupFailed = "RuntimeZuvConstructor [OnEnable] - Failed to setup character correctly.";
const std::string kModelNull =
    "RuntimeZuvConstructor [SetupCharacter] - Failed to setup character. Character Modelis null";
const std::string kNoAnimator =
    "RuntimeZuvConstructor [SetupCharacter] - Failed to setup character. Could not find animator component on "
    "character";
const std::string kNoController =
    "RuntimeZuvConstructor [OnEnable] - Failed to setup character. There is no CharacterController on the "
    "constructor's object 'Character'";

// The synthetic database and its authored sources, pre-processed once for the suite.
const ZuvSamples::PreprocessedSyntheticDatabase& Database() {
  // Built on the first call and kept until the program ends, so the raw pointers that tests hand
  // to their constructors outlive each scene. The tests share it and must not change it.
  static const ZuvSamples::PreprocessedSyntheticDatabase database = ZuvSamples::MakePreprocessedSyntheticDatabase();
  return database;
}

// A world with a model template (the synthetic humanoid's bones with an engine animator, kept as an
// active child of an inactive holder so that only its copies run) and a character root object.
struct ConstructorScene {
  // Builds the scene in the order the construction relies on: the template and the controller have
  // to be complete before Add, because the construction runs inside that call. The flags leave out
  // one part each, for the failure cases.
  explicit ConstructorScene(bool modelAnimator = true, bool controller = true, float height = 1.8f) {
    engine::GameObject& holder = world.CreateGameObject("Templates");
    // Switched off before the model is put below it, so the template's own animator does not run.
    holder.SetActive(false);
    model = &world.CreateGameObject("HumanoidModel", &holder.GetTransform());
    engine::BuildSkeletonHierarchy(world, avatar.GetSkeleton(), &model->GetTransform());
    if (modelAnimator) model->AddComponent<engine::Animator>()->SetAvatar(&avatar);
    root = &world.CreateGameObject("Character");
    // 0.9 is half the default controller height, which puts the bottom of the capsule at y = 0.
    root->GetTransform().SetPosition(glm::vec3(3.0f, 0.9f, -2.0f));
    // Turned so that a model placed with world instead of local rotation would be noticed.
    root->GetTransform().SetRotation(engine::math::AngleAxis(90.0f, engine::math::kUp));
    if (controller) {
      auto* body = root->AddComponent<engine::CharacterController>();
      body->SetHeight(height);
      body->SetRadius(0.3f);
    }
  }
  // Adds the constructor, already configured, so that its enable handler runs the construction.
  template <class T = RuntimeZuvConstructor> T* Add(std::unique_ptr<T> constructor) {
    // The root takes ownership, and by the time AddComponent returns the construction has already
    // run and the component has disabled itself. Settings made through the returned pointer
    // therefore count only for a later enable. The cast is sound because the component passed in
    // is a T.
    return static_cast<T*>(root->AddComponent(std::move(constructor)));
  }

  // Declared before the world, so it is destroyed after it: the template's animator holds a
  // pointer to this avatar.
  engine::Avatar avatar = engine::CreateSyntheticHumanoid();
  engine::World world;
  engine::GameObject* model = nullptr;
  engine::GameObject* root = nullptr;
};

// Looks at direct children only, which is where the construction puts its copies. A copy keeps the
// template's name, so the count tells how many characters were built.
int CountChildrenNamed(const engine::GameObject& object, const std::string& name) {
  int count = 0;
  const engine::Transform& transform = object.GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i)
    if (transform.GetChild(i)->GetGameObject().GetName() == name) ++count;
  return count;
}

enum class EModel { None, WithAnimator, WithoutAnimator };
// Off leaves run-time pre-processing unset, Blank asks for it without giving an asset, and
// Authored asks for it with the synthetic sources.
enum class EPreProcess { Off, Blank, Authored };

struct StepCase {
  const char* name;
  EModel model;
  bool controller;
  bool givenData;
  EPreProcess preProcess;
  std::vector<std::string> errors;  // in order
  // Separate from `instanced`, because a model without an engine animator is copied first and
  // found unusable afterwards: a copy exists, but no components.
  bool built;                       // the components were added
  bool instanced;                   // a model copy exists below the root
};

class ConstructorSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(ConstructorSteps, LogsItsMessagesAndBuildsOnlyWhatItCan) {
  const StepCase& c = GetParam();
  // A case with EModel::None also gets a template without an animator, but the constructor is not
  // told about it.
  ConstructorScene scene(c.model == EModel::WithAnimator, c.controller);
  ZuvSamples::PreprocessedSyntheticDatabase authored;
  auto constructor = std::make_unique<RuntimeZuvConstructor>();
  if (c.model != EModel::None) constructor->m_characterModel.Reset(scene.model);
  if (c.givenData) constructor->m_animData.Set(Database().data.get());
  if (c.preProcess != EPreProcess::Off) constructor->m_runtimePreProcess = true;
  if (c.preProcess == EPreProcess::Authored) {
    authored = ZuvSamples::AuthorSyntheticSetup();
    constructor->m_preProcessData.Set(authored.setup.get());
  }
  // Starts just before the construction, so the list compared below holds the messages of this run
  // and none from preparing the data.
  engine::LogCapture log;
  RuntimeZuvConstructor* added = scene.Add(std::move(constructor));

  EXPECT_EQ(log.Texts(engine::LogLevel::Error), c.errors);
  EXPECT_FALSE(added->GetEnabled()) << "one shot: disabled after every run";
  EXPECT_EQ(CountChildrenNamed(*scene.root, "HumanoidModel"), c.instanced ? 1 : 0);
  // Also set when the setup fails after the copy was made, so a non-null result does not mean that
  // the character is complete.
  EXPECT_EQ(added->LastCharacter() != nullptr, c.instanced);
  EXPECT_EQ(scene.root->GetComponent<ZuvGameplay::EngineControllerWrapper>() != nullptr, c.built);
  EXPECT_EQ(scene.root->GetComponentInChildren<Zuv::ZuvAnimator>() != nullptr, c.built);
  // A pre-process asset exists after every run that got past the controller check (a blank one
  // when none was given).
  EXPECT_EQ(added->m_preProcessData.Get() != nullptr, c.controller);
  if (c.preProcess == EPreProcess::Blank) {
    // Pre-processing a blank asset fails with its reasons kept in the component, and no database
    // is left in m_animData that a later step could take for a result.
    EXPECT_FALSE(added->PreProcessProblems().empty());
    EXPECT_EQ(added->m_animData.Get(), nullptr);
    EXPECT_GT(log.Count(engine::LogLevel::Warning), 0) << "the reasons are reported";
  }
  if (c.preProcess == EPreProcess::Authored) {
    EXPECT_EQ(added->ProducedDataCount(), 1u);
    // The produced database replaces the empty m_animData, which is how the animator gets it in
    // the same run.
    ASSERT_NE(added->m_animData.Get(), nullptr);
    EXPECT_FALSE(added->m_animData->Poses.empty());
    // The template's avatar is what the pre-processor sampled, not the asset's earlier model.
    EXPECT_NE(authored.setup->Prefab(), nullptr);
    EXPECT_NE(authored.setup->Prefab(), authored.model.get());
  }
  if (c.built) {
    const auto* zuv = scene.root->GetComponentInChildren<Zuv::ZuvAnimator>();
    // The animator receives exactly one database, the very object the constructor holds and not a
    // copy.
    ASSERT_EQ(zuv->m_animData.size(), 1u);
    EXPECT_EQ(zuv->m_animData[0].Get(), added->m_animData.Get());
    // The animator is checked after one frame, since the construction only adds and wires it.
    scene.world.Tick(1.0f / 60.0f);
    EXPECT_TRUE(zuv->IsInitialized());
  }
}

// The cases trace where a run stops. Without a controller it ends first: no asset, no copy. Failed
// pre-processing comes next, still before the model is copied. A missing model is reported up
// front, yet the run goes on to SetupCharacter, which logs its own message, and then the overall
// failure follows, hence three messages. A model without an animator is noticed last, with the
// copy already below the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstructorSteps,
    ::testing::Values(
        StepCase{"GivenDataNoPreProcessAsset", EModel::WithAnimator, true, true, EPreProcess::Off, {}, true, true},
        StepCase{"NoModel",
                 EModel::None,
                 true,
                 true,
                 EPreProcess::Off,
                 {kNoModelFirst, kModelNull, kSetupFailed},
                 false,
                 false},
        StepCase{"ModelWithoutEngineAnimator",
                 EModel::WithoutAnimator,
                 true,
                 true,
                 EPreProcess::Off,
                 {kNoAnimator, kSetupFailed},
                 false,
                 true},
        StepCase{"PreProcessYieldsNothing",
                 EModel::WithAnimator,
                 true,
                 false,
                 EPreProcess::Blank,
                 {kPreProcessFailed},
                 false,
                 false},
        StepCase{"PreProcessAtStartUp", EModel::WithAnimator, true, false, EPreProcess::Authored, {}, true, true},
        StepCase{"NoCharacterController",
                 EModel::WithAnimator,
                 false,
                 true,
                 EPreProcess::Off,
                 {kNoController},
                 false,
                 false}),
    [](const ::testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

TEST(RuntimeZuvConstructor, PlacesTheModelAtHalfTheControllerHeightAndWiresTheComponents) {
  ConstructorScene scene;
  Zuv::CalibrationModule calibration;
  Zuv::TrajectoryGeneratorModule generatorModule;
  // Read back from the generator at the end, to show that the module's values reach it.
  generatorModule.MaxSpeed = 2.5f;
  auto constructor = std::make_unique<RuntimeZuvConstructor>();
  constructor->m_characterModel.Reset(scene.model);
  constructor->m_animData.Set(Database().data.get());
  constructor->m_calibrationModule.Set(&calibration);
  constructor->m_trajGenModule.Set(&generatorModule);
  RuntimeZuvConstructor* added = scene.Add(std::move(constructor));

  engine::GameObject* character = added->LastCharacter();
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->GetTransform().GetParent(), &scene.root->GetTransform());
  // Half of the 1.8 m controller height downward, because the root sits at the capsule's centre
  // and the model's origin at its feet.
  EXPECT_VEC3_NEAR(character->GetTransform().GetLocalPosition(), glm::vec3(0.0f, -0.9f, 0.0f), 1e-6f);
  // The root's height of 0.9 minus the offset of 0.9 puts the model on y = 0, while x and z stay
  // the root's.
  EXPECT_VEC3_NEAR(character->GetTransform().GetPosition(), glm::vec3(3.0f, 0.0f, -2.0f), 1e-5f);
  const glm::quat local = character->GetTransform().GetLocalRotation();
  // No rotation relative to the root. The absolute value is needed because w = 1 and w = -1 stand
  // for the same rotation; a model that kept its world rotation under the root, which is turned by
  // 90 degrees, would give about 0.707.
  EXPECT_NEAR(std::abs(local.w), 1.0f, 1e-6f);
  // The template is inactive through its holder; the copy sits below the active root and so runs.
  EXPECT_TRUE(character->ActiveInHierarchy());

  auto* wrapper = scene.root->GetComponent<ZuvGameplay::EngineControllerWrapper>();
  ASSERT_NE(wrapper, nullptr);
  EXPECT_TRUE(wrapper->GetEnabled()) << "the root carries the controller the wrapper needs";
  // The animated object is the model copy itself here: the engine animator sits on the model root.
  auto* applicator = character->GetComponent<Zuv::ZuvRootMotionApplicator>();
  auto* zuv = character->GetComponent<Zuv::ZuvAnimator>();
  auto* generator = character->GetComponent<Zuv::ZuvTrajectoryGenerator>();
  // These stop the test before the pointers are used below.
  ASSERT_NE(applicator, nullptr);
  ASSERT_NE(zuv, nullptr);
  ASSERT_NE(generator, nullptr);
  EXPECT_TRUE(applicator->EnableGravity());
  EXPECT_EQ(applicator->ControllerWrapper(), wrapper);
  // The applicator sits on the model but has to move the root, which carries the controller. The
  // same transform is the animator's root, so both work on one object.
  EXPECT_EQ(applicator->RootTransform(), &scene.root->GetTransform());
  EXPECT_EQ(zuv->AnimationRoot(), &scene.root->GetTransform());
  EXPECT_EQ(zuv->OverrideCalibration(), &calibration);
  EXPECT_FLOAT_EQ(generator->MaxSpeed(), 2.5f);
  // Added in the order applicator, generator, animator (after the engine animator the copy brought):
  // components update in that order, and the generator must predict before the animator reads the
  // goal in the same frame.
  const std::vector<engine::Component*> components = character->GetComponents<engine::Component>();
  // Holds the index of each component in the object's list, in the order applicator, generator,
  // animator. All three were found on this object above, so each index is a real position.
  std::vector<size_t> at;
  for (engine::Component* component :
       {static_cast<engine::Component*>(applicator), static_cast<engine::Component*>(generator),
        static_cast<engine::Component*>(zuv)})
    at.push_back(static_cast<size_t>(std::find(components.begin(), components.end(), component) - components.begin()));
  EXPECT_LT(at[0], at[1]);
  EXPECT_LT(at[1], at[2]);

  // The link from animator to generator is checked after the first frame, together with the
  // initialization.
  scene.world.Tick(1.0f / 60.0f);
  EXPECT_TRUE(zuv->IsInitialized());
  EXPECT_EQ(zuv->TrajectoryGenerator(), generator) << "the generator made itself current";
}

TEST(RuntimeZuvConstructor, ModelOffsetFollowsTheControllerHeight) {
  // Guards against a fixed offset: 1.8 gives -0.9, 1.0 gives -0.5 and 2.4 gives -1.2. Each height
  // gets a scene of its own, as a constructor runs once when added.
  for (const float height : {1.8f, 1.0f, 2.4f}) {
    ConstructorScene scene(true, true, height);
    auto constructor = std::make_unique<RuntimeZuvConstructor>();
    constructor->m_characterModel.Reset(scene.model);
    constructor->m_animData.Set(Database().data.get());
    const RuntimeZuvConstructor* added = scene.Add(std::move(constructor));
    ASSERT_NE(added->LastCharacter(), nullptr) << height;
    EXPECT_FLOAT_EQ(added->LastCharacter()->GetTransform().GetLocalPosition().y, -0.5f * height);
  }
}

TEST(RuntimeZuvConstructor, ModulesBecomeOverridesAndEnablingAgainBuildsASecondCharacter) {
  ConstructorScene scene;
  ZuvEditor::ZuvPreProcessData preProcess("Shared");
  // Called by hand, as the asset is created directly on the stack here.
  preProcess.OnEnable();
  ZuvEditor::MotionMatchConfigModule config("Config");
  ZuvEditor::TagNamingModule tags("Tags");
  ZuvEditor::EventNamingModule events("Events");
  ZuvEditor::AnimationModule walk("Walk"), run("Run");
  auto constructor = std::make_unique<RuntimeZuvConstructor>();
  constructor->m_characterModel.Reset(scene.model);
  // With a database given and run-time pre-processing left off, the modules below are still
  // written into the asset, so the overrides do not depend on a pre-process run.
  constructor->m_animData.Set(Database().data.get());
  constructor->m_preProcessData.Set(&preProcess);
  constructor->m_configModule.Set(&config);
  constructor->m_tagNamingModule.Set(&tags);
  constructor->m_eventNamingModule.Set(&events);
  constructor->m_animationModules = {&walk, &run};
  engine::LogCapture log;
  RuntimeZuvConstructor* added = scene.Add(std::move(constructor));

  EXPECT_EQ(added->m_preProcessData.Get(), &preProcess) << "a given asset is used, not replaced";
  EXPECT_EQ(preProcess.OverrideConfigModule(), &config);
  EXPECT_EQ(preProcess.OverrideTagModule(), &tags);
  EXPECT_EQ(preProcess.OverrideEventModule(), &events);
  // The model's avatar becomes the target model of both the asset and the configuration module.
  ASSERT_NE(config.Prefab(), nullptr);
  // The same object in both places, so the asset and the module cannot disagree about the target
  // model. It holds one bone for each bone of the skeleton.
  EXPECT_EQ(preProcess.m_targetPrefab.Get(), config.Prefab());
  EXPECT_EQ(config.Prefab()->m_bones.size(), scene.avatar.GetSkeleton().BoneCount());
  ASSERT_EQ(preProcess.AnimationModules().size(), 2u);
  // The modules keep the order in which the constructor lists them.
  EXPECT_EQ(preProcess.AnimationModules()[0].Get(), &walk);
  EXPECT_EQ(preProcess.AnimationModules()[1].Get(), &run);
  EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
  // Remembered before the second run, because LastCharacter then moves on to the new copy.
  engine::GameObject* first = added->LastCharacter();

  // Runs the whole construction again inside this call, as the flag is already off on the next
  // line.
  added->SetEnabled(true);
  EXPECT_FALSE(added->GetEnabled());
  // A second run adds a copy and leaves the first one in place; removing an earlier character is
  // up to the caller.
  EXPECT_EQ(CountChildrenNamed(*scene.root, "HumanoidModel"), 2);
  EXPECT_NE(added->LastCharacter(), first);
  EXPECT_EQ(preProcess.AnimationModules().size(), 2u) << "modules already held are not added twice";
  EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
}

TEST(RuntimeZuvConstructor, EnablingAgainWithPreProcessingBuildsASecondDatabase) {
  ConstructorScene scene;
  ZuvSamples::PreprocessedSyntheticDatabase authored = ZuvSamples::AuthorSyntheticSetup();
  auto constructor = std::make_unique<RuntimeZuvConstructor>();
  constructor->m_characterModel.Reset(scene.model);
  constructor->m_preProcessData.Set(authored.setup.get());
  // Unlike the test above, each run produces a database of its own here instead of reusing a given
  // one.
  constructor->m_runtimePreProcess = true;
  RuntimeZuvConstructor* added = scene.Add(std::move(constructor));
  // Data and animator of the first run are noted now, since the second run points m_animData and
  // LastCharacter at its own results.
  const Zuv::ZuvAnimData* firstData = added->m_animData.Get();
  const auto* firstAnimator = added->LastCharacter()->GetComponent<Zuv::ZuvAnimator>();
  added->SetEnabled(true);
  // The count grows with each run: the constructor keeps the first database along with the second,
  // which the first animator still needs.
  EXPECT_EQ(added->ProducedDataCount(), 2u);
  EXPECT_NE(added->m_animData.Get(), firstData);
  // The first character keeps its own database.
  EXPECT_EQ(firstAnimator->m_animData[0].Get(), firstData);
  // One frame initializes both characters, each from its own database.
  scene.world.Tick(1.0f / 60.0f);
  EXPECT_TRUE(firstAnimator->IsInitialized());
  EXPECT_TRUE(added->LastCharacter()->GetComponent<Zuv::ZuvAnimator>()->IsInitialized());
}

// Overridden steps are the ones that run, in the order the construction calls them.
class RecordingConstructor final : public RuntimeZuvConstructor {
 public:
  // Keeps a reference to the caller's list, so that list has to stay alive while the steps run.
  explicit RecordingConstructor(std::vector<std::string>& calls, engine::GameObject* model)
      : m_calls(calls), m_model(model) {}
  // Returning true reports that a model is available. The base class then finds it in
  // m_characterModel, which the test leaves unset, so this step alone provides it.
  bool GenerateCharacterModel() override {
    m_calls.emplace_back("GenerateCharacterModel");
    m_characterModel.Reset(m_model);  // the model is made on demand
    return true;
  }
  bool SetupCharacter() override {
    // Like the other overrides, notes the call first and then runs the base step, so the list
    // shows the order in which steps are entered and the character is still really built.
    m_calls.emplace_back("SetupCharacter");
    return RuntimeZuvConstructor::SetupCharacter();
  }
  void SetupControllerWrapper(engine::GameObject* object) override {
    m_calls.emplace_back("SetupControllerWrapper");
    RuntimeZuvConstructor::SetupControllerWrapper(object);
  }
  void SetupRootMotionApplicator(engine::GameObject* model, engine::GameObject* control) override {
    m_calls.emplace_back("SetupRootMotionApplicator");
    RuntimeZuvConstructor::SetupRootMotionApplicator(model, control);
  }
  void SetupZuvAnimator(engine::GameObject* object) override {
    m_calls.emplace_back("SetupZuvAnimator");
    RuntimeZuvConstructor::SetupZuvAnimator(object);
    // Has to follow the base step, which adds the animator; before it GetComponent would have
    // nothing to return. The mode is set before the first frame, when the animator initializes.
    object->GetComponent<Zuv::ZuvAnimator>()->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
  }
  void SetupTrajectoryGenerator(engine::GameObject* object) override {
    m_calls.emplace_back("SetupTrajectoryGenerator");
    RuntimeZuvConstructor::SetupTrajectoryGenerator(object);
  }

 private:
  std::vector<std::string>& m_calls;
  engine::GameObject* m_model;
};

TEST(RuntimeZuvConstructor, RunsOverriddenStepsInOrder) {
  ConstructorScene scene;
  std::vector<std::string> calls;
  auto constructor = std::make_unique<RecordingConstructor>(calls, scene.model);
  constructor->m_animData.Set(Database().data.get());
  engine::LogCapture log;
  RecordingConstructor* added = scene.Add(std::move(constructor));
  // The generator comes before the animator, which gives the component order that the wiring test
  // requires. An exact comparison also catches a step that is skipped or run twice.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"GenerateCharacterModel", "SetupCharacter", "SetupControllerWrapper",
                                      "SetupRootMotionApplicator", "SetupTrajectoryGenerator", "SetupZuvAnimator"}));
  // No complaint about a missing model: the one made on demand arrives early enough.
  EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
  ASSERT_NE(added->LastCharacter(), nullptr);
  EXPECT_EQ(added->LastCharacter()->GetComponent<Zuv::ZuvAnimator>()->RootMotion(),
            Zuv::EZuvRootMotion::RootMotionApplicator);
}

TEST(RuntimeZuvConstructor, SetupOperationsReportNullObjects) {
  ConstructorScene scene;
  auto constructor = std::make_unique<RuntimeZuvConstructor>();
  // Disabled before it is added, so AddComponent does not start a run and the steps can be called
  // one by one.
  constructor->SetEnabled(false);  // added without running the construction
  RuntimeZuvConstructor* added = scene.Add(std::move(constructor));
  engine::LogCapture log;
  added->SetupControllerWrapper(nullptr);
  // Only the model is null here; a valid control object is not enough for the step to go ahead.
  added->SetupRootMotionApplicator(nullptr, scene.root);
  added->SetupZuvAnimator(nullptr);
  added->SetupTrajectoryGenerator(nullptr);
  // One message for each call, in call order, and the null object is reported instead of being
  // used.
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            (std::vector<std::string>{
                "RuntimeZuvConstructor [SetupControllerWrapper] - failed to setup the controller wrapper, the "
                "specified game objects are null.",
                "RuntimeZuvConstructor [SetupRootMotionApplicator] - failed to setup the root motion applicatorthe "
                "specified game object is null.",
                "RuntimeZuvConstructor [SetupZuvAnimator] - failed to setup the ZuvAnimatorthe specified game object "
                "is null.",
                "RuntimeZuvConstructor [SetupTrajectoryGenerator] - failed to setup the trajectory generatorthe "
                "specified game object is null."}));
  // The failed calls left no animator behind on the root or below it.
  EXPECT_EQ(scene.root->GetComponentInChildren<Zuv::ZuvAnimator>(), nullptr);
}

}  // namespace
