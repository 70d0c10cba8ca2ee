/*
 * Covers the life of a ZuvAnimator from Initialize or a caller-supplied graph through to
 * destruction: the playable chain it builds, the collaborators it picks, the buffers it sizes, and
 * what it does when something is absent or unsupported. Tests build a character, change the
 * animator's public fields while it is still unstarted, then start it directly, by a world tick or
 * through CreateMotionMatchingPlayable. Three things are followed throughout: the setup callback,
 * the static animator count and the reference count on the shared data, which should move once per
 * animator however it was started. Log output is captured where a failure path should report
 * itself.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/playback/motion_matching_playable.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_recording_root_motion.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::EBlendStatus;
using Zuv::ZuvAnimator;
using ZuvSamples::AnimatorCharacter;
using ZuvSamples::AnimatorCharacterFactory;
using ZuvSamples::FixedGoalSource;

// Compared with the captured text in full, so the wording here has to match the animator's message
// exactly.
const char* kApplicatorWarning =
    "ZuvAnimator: Initialize - Root Motion is set to use a root motion applicator but a root motion applicator "
    "cannot be found. A basic root motion applicator has been added at runtime.";
// The counterpart for when no applicator type is registered under the expected name and so none
// can be created.
const char* kNoApplicatorWarning =
    "ZuvAnimator: Initialize - Root Motion is set to use a root motion applicator but a root motion applicator "
    "cannot be found, and none could be added. Root motion is applied to the animation root directly.";

class AnimatorStartupTest : public ::testing::Test {
 protected:
  void SetUp() override { db = ZuvTest::MakeAnimatorTestDatabase(); }
  // Returns an unstarted character. Fields that start-up reads, such as the root motion mode or
  // the start pose override, have to be set between this call and Initialize.
  AnimatorCharacter Build(const ZuvSamples::AnimatorCharacterOptions& options = {}) {
    return factory.Build(world, db.data.get(), options);
  }
  // Declared before the world so that it is destroyed after it: characters still in the world hold
  // a raw pointer to this data.
  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  AnimatorCharacterFactory factory;
};

TEST_F(AnimatorStartupTest, BuildsTheGraphChainAndStartSlot) {
  engine::LogCapture log;
  AnimatorCharacter c = Build();
  int setupCalls = 0;
  c.zuv->m_onSetupComplete.AddListener([&] { ++setupCalls; });
  // The count is static and shared by all animators in the process, so the tests compare it with
  // an earlier reading rather than with a fixed number.
  const int countBefore = ZuvAnimator::ZuvAnimatorCount();
  c.zuv->Initialize();

  ASSERT_TRUE(c.zuv->IsInitialized());
  EXPECT_EQ(setupCalls, 1);
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), countBefore + 1);
  // The streamed text is evaluated only when the check fails, and then there is at least one line,
  // so front() is never called on an empty list.
  EXPECT_TRUE(log.Lines().empty()) << log.Texts().front();

  engine::PlayableGraph graph = c.zuv->ZuvPlayableGraph();
  ASSERT_TRUE(graph.IsValid());
  EXPECT_EQ(graph.GetName(), "Hero_MotionMatching");
  EXPECT_EQ(graph.GetTimeUpdateMode(), engine::EGraphUpdateMode::GameTime);
  EXPECT_TRUE(graph.IsPlaying());
  ASSERT_EQ(graph.GetOutputCount(), 1);
  EXPECT_EQ(graph.GetOutput(0).GetSourcePlayable(), c.zuv->MotionMatchPlayable());
  EXPECT_EQ(graph.GetOutput(0).GetTarget(), c.engineAnimator);

  // From here the chain is walked inwards from the graph's output: script playable, layer mixer,
  // motion mixer, then the clip in slot 0. Each link must be the input of the one before it,
  // otherwise the clip's pose never reaches the engine animator.
  engine::PlayableHandle script = c.zuv->MotionMatchPlayable();
  EXPECT_EQ(script.GetKind(), engine::EPlayableKind::Script);
  EXPECT_EQ(script.GetInputCount(), 1);
  EXPECT_EQ(script.GetTraversalMode(), engine::EPlayableTraversalMode::Passthrough);
  EXPECT_FLOAT_EQ(script.GetInputWeight(0), 1.0f);
  ASSERT_NE(script.GetBehaviour<Zuv::MotionMatchingPlayable>(), nullptr);
  EXPECT_EQ(script.GetBehaviour<Zuv::MotionMatchingPlayable>()->GetZuvAnimator(), c.zuv);

  engine::PlayableHandle layers = c.zuv->LayerMixerPlayable();
  EXPECT_EQ(script.GetInput(0), layers);
  EXPECT_EQ(layers.GetKind(), engine::EPlayableKind::LayerMixer);
  ASSERT_EQ(layers.GetInputCount(), 3);
  // Only layer 0, which carries the motion mixer, is heard at start. The other inputs exist but
  // are silent.
  EXPECT_FLOAT_EQ(layers.GetInputWeight(0), 1.0f);
  EXPECT_FLOAT_EQ(layers.GetInputWeight(1), 0.0f);
  EXPECT_FLOAT_EQ(layers.GetInputWeight(2), 0.0f);
  EXPECT_FALSE(c.zuv->AnimControllerPlayable().IsValid());  // the engine animator has no controller

  engine::PlayableHandle mixer = c.zuv->MixerPlayable();
  EXPECT_EQ(layers.GetInput(0), mixer);
  EXPECT_EQ(mixer.GetKind(), engine::EPlayableKind::Mixer);
  // One mixer input per animation state slot, matching the eight slots checked below.
  EXPECT_EQ(mixer.GetInputCount(), 8);
  EXPECT_TRUE(mixer.GetNormalizeWeights());

  // Slot 0: the start pose's primary clip from the start pose's time.
  const Zuv::PoseData& start = db.data->Poses[5];
  const std::vector<Zuv::ZuvPlayableState>& slots = c.zuv->AnimationState();
  ASSERT_EQ(slots.size(), 8u);
  const Zuv::ZuvPlayableState& slot = slots[0];
  ASSERT_TRUE(slot.TargetPlayable.IsValid());
  EXPECT_EQ(mixer.GetInput(0), slot.TargetPlayable);
  // The clip is looked up through the pose's PrimaryClipId, so this holds only while the clips in
  // the test database are in id order.
  EXPECT_EQ(slot.TargetPlayable.GetClip(), db.clips[static_cast<size_t>(start.PrimaryClipId)].get());
  EXPECT_FLOAT_EQ(static_cast<float>(slot.TargetPlayable.GetTime()), start.Time);
  EXPECT_FLOAT_EQ(static_cast<float>(slot.TargetPlayable.GetSpeed()), 1.0f);
  EXPECT_TRUE(slot.TargetPlayable.GetApplyFootIK());
  EXPECT_FLOAT_EQ(mixer.GetInputWeight(0), 1.0f);
  EXPECT_EQ(slot.AnimType, Zuv::EZuvAnimtype::IdleSet);
  EXPECT_FLOAT_EQ(slot.Age, 1000.0f);
  EXPECT_EQ(slot.BlendStatus, EBlendStatus::Dominant);
  EXPECT_EQ(slot.StartPoseId, 5);
  EXPECT_FLOAT_EQ(slot.Time(), start.Time);  // playback position, not start time + fade age
  for (size_t i = 1; i < slots.size(); ++i) {
    EXPECT_EQ(slots[i].BlendStatus, EBlendStatus::None) << i;
    // Empty slots already know their mixer input, so a later blend can take one over without
    // working out where to connect it.
    EXPECT_EQ(slots[i].InputIndex, static_cast<int>(i));
  }
  EXPECT_EQ(c.zuv->DominantPoseId(), 5);
  EXPECT_EQ(c.zuv->ChosenPose().PoseId, 5);
  EXPECT_EQ(c.zuv->CurrentInterpolatedPose().PoseId, 0);  // a copy of pose 0 until the first frame

  // Generators, state machine, buffers, binding, calibration.
  EXPECT_EQ(c.goal->predictionTimes, db.data->PosePredictionTimes);
  EXPECT_EQ(c.zuv->TrajectoryGenerator(), c.goal);
  EXPECT_EQ(c.zuv->StartFutureTrajIndex(), 2);
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
  for (unsigned id : {1u, 2u, 3u, 4u}) EXPECT_TRUE(c.zuv->StateMachine().StateExists(id)) << id;
  const int poses = static_cast<int>(db.data->Poses.size());
  EXPECT_EQ(c.zuv->PoseCosts().Length(), poses);
  EXPECT_EQ(c.zuv->TrajCosts().Length(), poses);
  // One entry per batch of 64 poses, rounded up so that a partly filled last batch still has a
  // place: 64 poses give 127 / 64 = 1, and 65 give 128 / 64 = 2.
  EXPECT_EQ(c.zuv->ChosenPoseIds().Length(), (poses + 63) / 64);
  EXPECT_EQ(c.zuv->ChosenPoseCosts().Length(), (poses + 63) / 64);
  // The largest finite float, so the first real cost compared with an entry replaces it.
  for (float cost : c.zuv->ChosenPoseCosts()) EXPECT_EQ(cost, 3.4028235e38f);
  EXPECT_TRUE(c.zuv->HasTrajectoryJob());
  EXPECT_TRUE(c.zuv->HasPoseJob());
  ASSERT_NE(c.zuv->CurrentNativeAnimData(), nullptr);
  EXPECT_EQ(c.zuv->CurrentNativeAnimData()->PoseCount(), poses);
  EXPECT_EQ(c.zuv->CurrentCalibration().CalibrationName, "Calibration 0");
  EXPECT_EQ(db.data->RefCount(), 1);

  // A second Initialize changes nothing.
  c.zuv->Initialize();
  EXPECT_EQ(setupCalls, 1);
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), countBefore + 1);
  // Still 1: a second use counted here would never be given back when the animator is destroyed,
  // and the data would stay initialised.
  EXPECT_EQ(db.data->RefCount(), 1);
}

// Building alone must not start the animator, since the other tests rely on that gap to set
// fields. The first tick does it without any call to Initialize.
TEST_F(AnimatorStartupTest, StartsInTheWorldsStartStage) {
  AnimatorCharacter c = Build();
  EXPECT_FALSE(c.zuv->IsInitialized());
  world.Tick(0.016f);
  EXPECT_TRUE(c.zuv->IsInitialized());
}

TEST_F(AnimatorStartupTest, PicksTheFirstEnabledGeneratorElseTheFirst) {
  struct Case {
    bool firstEnabled, secondEnabled;
    int expected;
  };
  // An enabled generator beats an earlier disabled one, as in {false, true}, which picks index 1.
  // With both disabled the first is still taken, so the animator is not left without a generator.
  // With both enabled, component order decides.
  for (const Case& k : {Case{false, true, 1}, Case{false, false, 0}, Case{true, true, 0}}) {
    // A world of its own for each case, so that generators and animators from earlier cases play
    // no part.
    engine::World w;
    AnimatorCharacter c = factory.Build(w, db.data.get(), {.name = "Hero", .addGoalSource = false});
    // Generators before the animator in component order (the animator finds them at start-up).
    FixedGoalSource* g1 = c.object->AddComponent<FixedGoalSource>();
    FixedGoalSource* g2 = c.object->AddComponent<FixedGoalSource>();
    g1->enabled = k.firstEnabled;
    g2->enabled = k.secondEnabled;
    c.zuv->Initialize();
    FixedGoalSource* expected = k.expected == 0 ? g1 : g2;
    EXPECT_EQ(c.zuv->TrajectoryGenerator(), expected) << k.firstEnabled << k.secondEnabled;
    // Every generator is told the prediction times.
    EXPECT_EQ(g1->predictionTimes.size(), 5u);
    EXPECT_EQ(g2->predictionTimes.size(), 5u);
  }
}

TEST_F(AnimatorStartupTest, ApplicatorModeWithoutHandlerWarnsAndCarriesOn) {
  engine::LogCapture log;
  AnimatorCharacter c = Build();
  // Set before Initialize, because it is during start-up that the handler is looked for and its
  // absence reported.
  c.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
  c.zuv->Initialize();
  // No applicator type is registered in this program: the warning says so instead of claiming one.
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning), std::vector<std::string>{kNoApplicatorWarning});
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  EXPECT_TRUE(c.zuv->IsInitialized());
  // Start-up still succeeds here, so code that uses the handler has to allow for null even in
  // applicator mode.
  EXPECT_EQ(c.zuv->RootMotionHandler(), nullptr);
}

TEST_F(AnimatorStartupTest, ApplicatorModeAddsTheRegisteredApplicatorByTypeName) {
  // The applicator is created by its registered name, so the animator needs no compile-time
  // knowledge of the type. That lets a recording class be registered in its place.
  ASSERT_TRUE(engine::ComponentRegistry::Register<ZuvTest::RecordingRootMotion>("ZuvRootMotionApplicator"));
  engine::LogCapture log;
  AnimatorCharacter c = Build();
  c.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
  c.zuv->Initialize();
  // The registry is shared by the whole process. The name is removed before any check can end the
  // test early, because the test above expects to find no applicator registered.
  engine::ComponentRegistry::Unregister("ZuvRootMotionApplicator");
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning), std::vector<std::string>{kApplicatorWarning});
  auto* added = c.object->GetComponent<ZuvTest::RecordingRootMotion>();
  ASSERT_NE(added, nullptr);
  // The handler is the very component that was added, not a second instance.
  EXPECT_EQ(c.zuv->RootMotionHandler(), added);
}

TEST_F(AnimatorStartupTest, ApplicatorModeFindsAHandlerBelowTheRoot) {
  engine::LogCapture log;
  AnimatorCharacter c = Build();
  // Parented to the character's transform, so the handler sits on a descendant and not on the
  // object that holds the animator.
  engine::GameObject& child = world.CreateGameObject("Mover", &c.object->GetTransform());
  auto* handler = child.AddComponent<ZuvTest::RecordingRootMotion>();
  c.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator_AngularErrorWarpingOnly;
  c.zuv->Initialize();
  EXPECT_EQ(c.zuv->RootMotionHandler(), handler);
  // An existing handler also means that nothing is added at runtime, hence no warning.
  EXPECT_FALSE(log.Contains(kApplicatorWarning));
}

TEST_F(AnimatorStartupTest, StartPoseOverrideAndOutOfRangeStartPose) {
  {
    AnimatorCharacter c = Build();
    // Takes precedence over the start pose stored in the data, which the first test shows to be 5.
    c.zuv->m_startPoseOverride = 42;
    c.zuv->Initialize();
    EXPECT_EQ(c.zuv->ChosenPose().PoseId, 42);
    EXPECT_EQ(c.zuv->AnimationState()[0].StartPoseId, 42);
  }
  {
    engine::World w;
    // Changes the shared data after the first character has started. SetUp makes a fresh database
    // for each test, so the value does not carry over.
    db.data->StartPoseId = 9999;  // not a pose: the first pose is used instead of reading past the array
    AnimatorCharacter c = factory.Build(w, db.data.get());
    c.zuv->Initialize();
    EXPECT_EQ(c.zuv->ChosenPose().PoseId, 0);
  }
}

TEST_F(AnimatorStartupTest, UnsupportedPointCountBindsNoTrajectoryJobAndNeverSearches) {
  ZuvTest::AnimatorTestDatabaseDesc layout;
  layout.predictionTimes.clear();
  // Thirteen evenly spaced times: i = 0 gives -0.6, i = 6 about 0 and i = 12 about 0.6. That is
  // more points than the animator has a trajectory job for.
  for (int i = 0; i < 13; ++i) layout.predictionTimes.push_back(-0.6f + 0.1f * static_cast<float>(i));
  ZuvTest::AnimatorTestDatabase wide = ZuvTest::MakeAnimatorTestDatabase(layout);
  engine::LogCapture log;
  AnimatorCharacter c = factory.Build(world, wide.data.get());
  c.zuv->Initialize();
  EXPECT_FALSE(c.zuv->HasTrajectoryJob());
  // The two jobs are bound independently: the joint layout is still the default one, so the pose
  // job is found.
  EXPECT_TRUE(c.zuv->HasPoseJob());
  const int errorsAtStart = log.Count(engine::LogLevel::Error);
  EXPECT_GE(errorsAtStart, 1);
  // Enough frames to show that the missing job neither starts a search nor logs again while the
  // animator keeps running.
  for (int frame = 0; frame < 10; ++frame) world.Tick(0.016f);
  EXPECT_EQ(c.zuv->SearchCount(), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), errorsAtStart);  // reported once, not per search
}

TEST_F(AnimatorStartupTest, UnsupportedJointCountBindsNoPoseJob) {
  ZuvTest::AnimatorTestDatabaseDesc layout;
  // The mirror image of the test above: the trajectory layout is supported and the joint count is
  // not. Either job missing is enough to keep the search count at 0.
  layout.jointCount = 9;
  ZuvTest::AnimatorTestDatabase wide = ZuvTest::MakeAnimatorTestDatabase(layout);
  engine::LogCapture log;
  AnimatorCharacter c = factory.Build(world, wide.data.get());
  c.zuv->Initialize();
  EXPECT_FALSE(c.zuv->HasPoseJob());
  EXPECT_TRUE(c.zuv->HasTrajectoryJob());
  for (int frame = 0; frame < 4; ++frame) world.Tick(0.016f);
  EXPECT_EQ(c.zuv->SearchCount(), 0);
}

TEST_F(AnimatorStartupTest, CostBuffersAreSizedForTheLargestDataSet) {
  // A second, larger data set later in the list (and a null entry): the buffers are sized once, for
  // the most poses any of them searches, and each asset counts this animator once.
  ZuvTest::AnimatorTestDatabaseDesc layout;
  layout.clips.push_back({"jog", 2.5f, true});
  layout.clips.push_back({"run", 1.4f, true});
  ZuvTest::AnimatorTestDatabase big = ZuvTest::MakeAnimatorTestDatabase(layout);
  AnimatorCharacter c = Build();
  // A null entry in the middle of the list has to be skipped while sizing and counting, without
  // hiding the larger set behind it.
  c.zuv->m_animData.emplace_back(nullptr);
  c.zuv->m_animData.emplace_back(big.data.get());
  c.zuv->Initialize();
  ASSERT_TRUE(c.zuv->IsInitialized());
  // Sized by the poses that can be searched, as MaxPoseUseCount reports them, rather than by the
  // length of the pose array.
  const int n = big.data->MaxPoseUseCount();
  ASSERT_GT(n, static_cast<int>(db.data->Poses.size()));
  // Guards the test itself: from 131 poses on there are at least (131 + 63) / 64 = 3 batches, so a
  // buffer sized for the small data set would be too short.
  ASSERT_GT(n, 130);  // more than two minima batches
  EXPECT_EQ(c.zuv->PoseCosts().Length(), n);
  EXPECT_EQ(c.zuv->TrajCosts().Length(), n);
  EXPECT_EQ(c.zuv->ChosenPoseIds().Length(), (n + 63) / 64);
  EXPECT_EQ(c.zuv->ChosenPoseCosts().Length(), (n + 63) / 64);
  for (float cost : c.zuv->ChosenPoseCosts()) EXPECT_EQ(cost, 3.4028235e38f);
  EXPECT_EQ(c.zuv->CurrentAnimData(), db.data.get());  // entry 0 is played
  EXPECT_EQ(db.data->RefCount(), 1);
  EXPECT_EQ(big.data->RefCount(), 1);
  // Destroying the character has to release every data set in the list, including the one that was
  // never played.
  world.DestroyImmediate(c.object);
  EXPECT_EQ(db.data->RefCount(), 0);
  EXPECT_EQ(big.data->RefCount(), 0);
  // The count reached 0, so the asset has dropped its initialised state along with its last user.
  EXPECT_FALSE(big.data->IsInitialized());
}

TEST_F(AnimatorStartupTest, MissingEngineAnimatorOrDataDisablesTheComponent) {
  {
    engine::LogCapture log;
    AnimatorCharacter c = Build({.name = "Hero", .addGoalSource = true, .addEngineAnimator = false});
    c.zuv->Initialize();
    EXPECT_FALSE(c.zuv->IsInitialized());
    // Start-up switches the component off when it cannot go on, so later frames do not run into
    // the missing engine animator.
    EXPECT_FALSE(c.zuv->GetEnabled());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  }
  {
    engine::World w;
    engine::LogCapture log;
    AnimatorCharacter c = factory.Build(w, nullptr);
    // Taken before Initialize to show that a failed start leaves the count alone. An animator
    // counted here would never be matched by a working one.
    const int count = ZuvAnimator::ZuvAnimatorCount();
    c.zuv->Initialize();
    EXPECT_FALSE(c.zuv->IsInitialized());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), count);
    for (int frame = 0; frame < 3; ++frame) w.Tick(0.016f);  // no crash
  }
}

TEST_F(AnimatorStartupTest, DiyGraphNeedsTheFlagAndAValidGraph) {
  {
    engine::LogCapture log;
    AnimatorCharacter c = Build();
    engine::PlayableGraph graph = engine::PlayableGraph::Create("Caller");
    // The flag is still off, so the call is refused although the graph is valid, and an invalid
    // handle comes back.
    EXPECT_FALSE(c.zuv->CreateMotionMatchingPlayable(graph).IsValid());
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"Attempting to use a DIYPlayableGraph feature without checking DIYPlayableGraph "
                                       "in the ZuvAnimator. Aborting Operation"});
    // A refused call does not start the animator as a side effect either.
    EXPECT_FALSE(c.zuv->IsInitialized());
    // The graph was created by the test, so the test has to destroy it.
    graph.Destroy();
  }
  {
    engine::World w;
    engine::LogCapture log;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    c.zuv->p_DIYPlayableGraph = true;
    // The flag is on this time, so the call gets as far as the graph check. A default-constructed
    // graph refers to nothing and is invalid.
    EXPECT_FALSE(c.zuv->CreateMotionMatchingPlayable(engine::PlayableGraph()).IsValid());
    EXPECT_EQ(
        log.Texts(engine::LogLevel::Error),
        std::vector<std::string>{"Trying to create a MotionMatchingPlayable, but the passed PlayableGraph is invalid"});
    // Nothing was connected, so a later call with a valid graph would still have the chain to
    // build.
    EXPECT_FALSE(c.zuv->AnimMixerConnected());
  }
}

TEST_F(AnimatorStartupTest, DiyGraphBuildsInTheCallersGraphOnce) {
  AnimatorCharacter c = Build();
  c.zuv->p_DIYPlayableGraph = true;
  int setupCalls = 0;
  c.zuv->m_onSetupComplete.AddListener([&] { ++setupCalls; });
  world.Tick(0.016f);  // Start: nothing is built without p_manualInitialize
  EXPECT_FALSE(c.zuv->IsInitialized());
  engine::PlayableGraph graph = engine::PlayableGraph::Create("Caller");
  const int count = ZuvAnimator::ZuvAnimatorCount();
  engine::PlayableHandle top = c.zuv->CreateMotionMatchingPlayable(graph);
  ASSERT_TRUE(top.IsValid());
  EXPECT_EQ(top.GetGraph(), graph);
  // The animator builds into the caller's graph but does not start it; playing it is left to the
  // caller. Its own graph, by contrast, is already playing after Initialize.
  EXPECT_FALSE(graph.IsPlaying());
  EXPECT_EQ(setupCalls, 1);
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), count + 1);
  engine::PlayableHandle layers = c.zuv->LayerMixerPlayable();
  EXPECT_FLOAT_EQ(layers.GetInputWeight(0), 1.0f);
  EXPECT_FLOAT_EQ(layers.GetInputWeight(1), 0.0f);
  EXPECT_FLOAT_EQ(layers.GetInputWeight(2), 0.0f);
  EXPECT_TRUE(c.zuv->AnimationState()[0].TargetPlayable.IsValid());
  // A second call returns the same chain and counts nothing twice.
  EXPECT_EQ(c.zuv->CreateMotionMatchingPlayable(graph), top);
  EXPECT_EQ(setupCalls, 1);
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), count + 1);
  EXPECT_EQ(db.data->RefCount(), 1);
  world.DestroyImmediate(c.object);
  EXPECT_TRUE(graph.IsValid());  // the caller's graph is the caller's to destroy
  graph.Destroy();
}

// Here initialisation and graph building happen at different times: Start does the first,
// CreateMotionMatchingPlayable the second. Each has its own bookkeeping, and the call must not
// repeat what Start has already done.
TEST_F(AnimatorStartupTest, DiyGraphWithManualInitializeCountsOnce) {
  AnimatorCharacter c = Build();
  c.zuv->p_DIYPlayableGraph = true;
  c.zuv->p_manualInitialize = true;
  int setupCalls = 0;
  c.zuv->m_onSetupComplete.AddListener([&] { ++setupCalls; });
  const int count = ZuvAnimator::ZuvAnimatorCount();
  world.Tick(0.016f);  // Start initialises, but builds no graph
  EXPECT_TRUE(c.zuv->IsInitialized());
  EXPECT_FALSE(c.zuv->AnimMixerConnected());
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), count);  // runs no phase 1 until its chain exists
  engine::PlayableGraph graph = engine::PlayableGraph::Create("Caller");
  EXPECT_TRUE(c.zuv->CreateMotionMatchingPlayable(graph).IsValid());
  // One initialisation: one callback, one count, one use of the data.
  EXPECT_EQ(setupCalls, 1);
  // The animator is counted once its chain exists, which is why the count rises here and not at
  // Start.
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), count + 1);
  EXPECT_EQ(db.data->RefCount(), 1);
  world.DestroyImmediate(c.object);
  EXPECT_EQ(db.data->RefCount(), 0);
  graph.Destroy();
}

TEST_F(AnimatorStartupTest, TheEngineControllerGetsItsOwnLayerInput) {
  engine::AnimatorController controller("Controller");
  struct Case {
    bool diy, autoCreate;
    bool expectNode;
  };
  // The own graph always takes the controller; a caller's graph only with m_autoCreateAnimatorController.
  for (const Case& k : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
    engine::World w;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    c.engineAnimator->SetController(&controller);
    // A layer above the default range, so the mixer has to grow: max(3, 4 + 1) = 5 inputs. The
    // controller's node goes to input 4 itself, not to the next free one.
    c.zuv->m_animControllerLayer = 4;
    c.zuv->p_DIYPlayableGraph = k.diy;
    c.zuv->m_autoCreateAnimatorController = k.autoCreate;
    engine::PlayableGraph caller;
    if (k.diy) {
      caller = engine::PlayableGraph::Create("Caller");
      ASSERT_TRUE(c.zuv->CreateMotionMatchingPlayable(caller).IsValid());
    } else {
      c.zuv->Initialize();
    }
    engine::PlayableHandle layers = c.zuv->LayerMixerPlayable();
    ASSERT_EQ(layers.GetInputCount(), 5) << k.diy << k.autoCreate;  // max(3, layer + 1)
    EXPECT_EQ(c.zuv->AnimControllerPlayable().IsValid(), k.expectNode) << k.diy << k.autoCreate;
    // Without a node the mixer still has its five inputs. Input 4 is merely unconnected, so the
    // input count alone does not tell whether the controller is there.
    if (k.expectNode) {
      EXPECT_EQ(c.zuv->AnimControllerPlayable().GetKind(), engine::EPlayableKind::AnimatorController);
      EXPECT_EQ(layers.GetInput(4), c.zuv->AnimControllerPlayable());
    }
    EXPECT_FLOAT_EQ(layers.GetInputWeight(0), 1.0f);
    // The controller's own input starts at 0 as well, so connecting it does not change the pose
    // until something raises its weight.
    for (int i = 1; i < 5; ++i) EXPECT_FLOAT_EQ(layers.GetInputWeight(i), 0.0f) << i;
    // The character goes first, while the caller's graph still exists, and only then is the graph
    // destroyed.
    w.DestroyImmediate(c.object);
    if (caller.IsValid()) caller.Destroy();
  }
}

TEST_F(AnimatorStartupTest, DestroyReleasesTheDataOnce) {
  AnimatorCharacter a = Build();
  AnimatorCharacter b = factory.Build(world, db.data.get(), {.name = "Second"});
  a.zuv->Initialize();
  b.zuv->Initialize();
  EXPECT_EQ(db.data->RefCount(), 2);
  const int count = ZuvAnimator::ZuvAnimatorCount();
  // A copy of the handle, kept because the animator is gone after the destroy below. An invalid
  // handle then shows that the graph was destroyed with it.
  const engine::PlayableGraph ownGraph = a.zuv->ZuvPlayableGraph();
  ASSERT_TRUE(ownGraph.IsValid());
  world.DestroyImmediate(a.object);
  EXPECT_FALSE(ownGraph.IsValid());
  EXPECT_EQ(db.data->RefCount(), 1);
  // The second animator still uses the data, so it must outlive the first one. Only the release
  // that brings the count from 1 to 0 ends the initialised state.
  EXPECT_TRUE(db.data->IsInitialized());
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), count - 1);
  world.DestroyImmediate(b.object);
  EXPECT_EQ(db.data->RefCount(), 0);
  EXPECT_FALSE(db.data->IsInitialized());
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), count - 2);
}

}  // namespace
