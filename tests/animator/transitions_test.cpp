/*
 * Drives a character's animator by hand through TransitionToPose, ResetPose and
 * ResetPlayableGraph, then compares its blend slots with the playable graph behind them. The tests
 * share a fixture that builds a small pose database, a world and a character factory. The usual
 * path is to edit database records, build and tick the character, request a transition, then read
 * slot weights, clip times and speeds either at once or after more ticks. Searching is switched
 * off before the transitions under test, since a search could start one of its own. Expected
 * values are worked out from the tick lengths passed to the world.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::EBlendStatus;
using Zuv::EZuvAnimtype;
using Zuv::ZuvAnimator;
using ZuvSamples::AnimatorCharacter;

// Googletest constructs a fresh fixture for each test, so a test may rewrite poses, composites or
// blend spaces in the database without affecting the next one.
class AnimatorTransitionsTest : public ::testing::Test {
 protected:
  // The descriptor already holds clips 0 to 2, so the pushed jog becomes clip 3. Its 1.5 s length
  // differs from the 1.0 s walk, which the time-normalised blend space test depends on.
  void SetUp() override {
    ZuvTest::AnimatorTestDatabaseDesc layout;
    layout.clips.push_back({"jog", 1.5f, true});  // clip 3
    db = ZuvTest::MakeAnimatorTestDatabase(layout);
  }
  // A started character that never searches, so only the test's transitions happen.
  AnimatorCharacter Start(float dt = 0.05f) {
    // Searching is disabled between Build and the first Tick. Done after the tick, the first
    // update could already have searched and moved the character off its start pose.
    AnimatorCharacter c = factory.Build(world, db.data.get());
    c.zuv->m_doNotSearch = true;
    world.Tick(dt);
    return c;
  }
  // Turns a clip index and a pose offset inside that clip into a database pose id. Poses lie 0.05
  // s apart, so PoseOf(2, 6) is the vault at 0.3 s. Nothing checks k against the clip's pose
  // count, and a k that is too large lands on another clip's poses or past the end.
  int PoseOf(int clip, int k) const { return db.firstPose[static_cast<size_t>(clip)] + k; }
  const Zuv::PoseData& Pose(int id) const { return db.data->Poses[static_cast<size_t>(id)]; }
  // Gives write access to the record the animator itself reads. An edit made after the character
  // was built still counts: the successor walk test clears NextPoseId after Start and the next
  // transition stops there.
  Zuv::PoseData& EditPose(int id) { return db.data->Poses[static_cast<size_t>(id)]; }

  // Declared before the world because members are destroyed in reverse order. The character
  // receives the database as a raw pointer from data.get(), so the owner has to outlive the world
  // and the factory.
  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
};

// The incoming weight is sin(90° * age / 0.3) and the outgoing one is 1 - sin(90° * decay age /
// 0.3). With 0.05 s ticks each frame adds 15°, giving sin 15° = 0.2588, sin 30° = 0.5 and so on up
// to 1.
TEST_F(AnimatorTransitionsTest, CrossFadeFollowsTheQuarterSineCurves) {
  AnimatorCharacter c = Start(0.05f);
  ASSERT_FLOAT_EQ(c.zuv->MatchBlendTime(), 0.3f);
  const int target = PoseOf(1, 4);
  c.zuv->TransitionToPose(target, 1.0f, 0.0f);
  EXPECT_EQ(c.zuv->PrimaryBlendChannel(), 1);
  // Held by reference on purpose: the loop below reads the slots again after each tick and expects
  // the current weights, which a copied vector would not show.
  const std::vector<Zuv::ZuvPlayableState>& slots = c.zuv->AnimationState();
  EXPECT_EQ(slots[1].BlendStatus, EBlendStatus::Chosen);
  EXPECT_EQ(slots[1].StartPoseId, target);

  const float incoming[] = {0.2588f, 0.5f, 0.7071f, 0.8660f, 0.9659f, 1.0f};
  // The outgoing curve runs one frame behind the incoming one, because the old slot's decay age is
  // still 0 on the first tick. Frame 1 is therefore 1 - 0.2588 = 0.7412 and frame 5 is 1 - 0.9659
  // = 0.0341.
  const float outgoing[] = {1.0f, 0.7412f, 0.5f, 0.2929f, 0.1340f, 0.0341f};
  engine::PlayableHandle mixer = c.zuv->MixerPlayable();
  for (int frame = 0; frame < 6; ++frame) {
    world.Tick(0.05f);
    EXPECT_NEAR(slots[1].Weight, incoming[frame], 1e-4f) << frame;
    EXPECT_NEAR(slots[0].Weight, outgoing[frame], 1e-4f) << frame;
    // Slot weights are raw and can add up to more than 1, while the mixer inputs are divided by
    // their sum. On frame 2 that is 0.7071 / 1.2071 = 0.586 for the new pose and 0.414 for the old
    // one.
    const float sum = incoming[frame] + outgoing[frame];
    EXPECT_NEAR(mixer.GetInputWeight(1), incoming[frame] / sum, 1e-4f) << frame;
    EXPECT_NEAR(mixer.GetInputWeight(0), outgoing[frame] / sum, 1e-4f) << frame;
    // The new slot dominates from the frame its weight passes the old one's.
    EXPECT_EQ(c.zuv->DominantPoseId(), frame >= 2 ? target : 5) << frame;
    EXPECT_EQ(c.zuv->DominantBlendChannel(), frame >= 2 ? 1 : 0) << frame;
  }
  EXPECT_EQ(slots[0].BlendStatus, EBlendStatus::Decaying);
  world.Tick(0.05f);  // decay age reaches the blend time: released
  EXPECT_EQ(slots[0].BlendStatus, EBlendStatus::None);
  EXPECT_FLOAT_EQ(slots[0].Weight, 0.0f);
  EXPECT_FLOAT_EQ(mixer.GetInputWeight(0), 0.0f);
  EXPECT_FLOAT_EQ(mixer.GetInputWeight(1), 1.0f);
  EXPECT_EQ(slots[1].BlendStatus, EBlendStatus::Dominant);
  // The released slot's node stays connected (reused by a later transition).
  EXPECT_TRUE(mixer.GetInput(0).IsValid());
}

// When no slot is free, a new transition takes over the one that contributes least, which keeps
// the visible jump small. The slot's old clip node has to be replaced along with its state.
TEST_F(AnimatorTransitionsTest, WithEverySlotInUseTheLowestWeightIsReplaced) {
  AnimatorCharacter c = Start(0.01f);
  // Seven ticks of 0.01 s are far short of a 5 s blend, so no decaying slot is released while the
  // others are being filled. With the default 0.3 s the margin would be much smaller.
  c.zuv->SetMatchBlendTime(5.0f);
  for (int k = 0; k < 7; ++k) {
    c.zuv->TransitionToPose(PoseOf(1, k), 1.0f, 0.0f);
    world.Tick(0.01f);
  }
  const std::vector<Zuv::ZuvPlayableState>& slots = c.zuv->AnimationState();
  for (const Zuv::ZuvPlayableState& slot : slots) ASSERT_NE(slot.BlendStatus, EBlendStatus::None);
  int lowest = -1;
  // Starts above the largest possible weight of 1 so that the first slot is accepted. The strict
  // comparison keeps the lowest index when two weights are equal.
  float lowestWeight = 1.1f;
  for (int i = 0; i < static_cast<int>(slots.size()); ++i)
    if (slots[static_cast<size_t>(i)].Weight < lowestWeight) {
      lowestWeight = slots[static_cast<size_t>(i)].Weight;
      lowest = i;
    }
  const int old = PoseOf(2, 3);
  c.zuv->TransitionToPose(old, 1.0f, 0.0f);
  EXPECT_EQ(c.zuv->PrimaryBlendChannel(), lowest);
  EXPECT_EQ(slots[static_cast<size_t>(lowest)].StartPoseId, old);
  EXPECT_EQ(slots[static_cast<size_t>(lowest)].BlendStatus, EBlendStatus::Chosen);
  // The mixer input must point at the new clip too. Updating the slot record alone would leave the
  // replaced clip playing.
  EXPECT_EQ(c.zuv->MixerPlayable().GetInput(lowest).GetClip(), db.clips[2].get());
}

TEST_F(AnimatorTransitionsTest, MethodNoneCutsToSlotZero) {
  // Built by hand instead of through Start so that the transition method is already None on the
  // first tick.
  AnimatorCharacter c = factory.Build(world, db.data.get());
  c.zuv->m_doNotSearch = true;
  c.zuv->m_transitionMethod = Zuv::ETransitionMethod::None;
  world.Tick(0.05f);
  const int target = PoseOf(2, 6);  // vault at 0.3 s
  int callbacks = 0;
  c.zuv->m_onPoseChanged.AddListener([&](const ZuvAnimator::PoseChangeData&) { ++callbacks; });
  c.zuv->TransitionToPose(target, 2.0f, 0.0f);
  // The listener has run by the time TransitionToPose returns; no tick is needed in between.
  EXPECT_EQ(callbacks, 1);
  const std::vector<Zuv::ZuvPlayableState>& slots = c.zuv->AnimationState();
  EXPECT_EQ(c.zuv->PrimaryBlendChannel(), 0);
  EXPECT_EQ(c.zuv->DominantPoseId(), target);
  EXPECT_EQ(slots[0].StartPoseId, target);
  EXPECT_EQ(slots[0].BlendStatus, EBlendStatus::Dominant);
  // A slot whose age equals the blend time has finished fading in, so later updates have no ramp
  // left to apply and the weight stays at 1.
  EXPECT_FLOAT_EQ(slots[0].Age, c.zuv->MatchBlendTime());
  EXPECT_FLOAT_EQ(slots[0].Weight, 1.0f);
  EXPECT_EQ(slots[0].TargetPlayable.GetClip(), db.clips[2].get());
  EXPECT_NEAR(slots[0].TargetPlayable.GetTime(), Pose(target).Time, 1e-6);
  EXPECT_NEAR(slots[0].TargetPlayable.GetSpeed(), 2.0, 1e-6);
  EXPECT_FLOAT_EQ(slots[0].Time(), Pose(target).Time);
  for (size_t i = 1; i < slots.size(); ++i) EXPECT_EQ(slots[i].BlendStatus, EBlendStatus::None);
  // Without cross-fades the slot's playback position still follows its node (curves and pausing
  // read it).
  for (int frame = 0; frame < 4; ++frame) world.Tick(0.05f);
  // Four ticks of 0.05 s at speed 2 advance the clip by 0.4 s, from 0.3 s to 0.7 s.
  EXPECT_NEAR(slots[0].Time(), Pose(target).Time + 4 * 0.05f * 2.0f, 1e-5f);
  EXPECT_NEAR(slots[0].Time(), slots[0].TargetPlayable.GetTime(), 1e-5);
  EXPECT_FLOAT_EQ(slots[0].Weight, 1.0f);
}

// Resetting removes whatever was connected above the two built-in layers, including nested nodes,
// and brings the mixer back to three inputs with full weight on the base layer.
TEST_F(AnimatorTransitionsTest, ResetPlayableGraphStripsTheExtraLayers) {
  AnimatorCharacter c = Start(0.05f);
  engine::PlayableGraph graph = c.zuv->ZuvPlayableGraph();
  engine::PlayableHandle layers = c.zuv->LayerMixerPlayable();
  ASSERT_TRUE(layers.IsValid());
  const engine::PlayableHandle base = layers.GetInput(0);
  ASSERT_TRUE(base.IsValid());
  // Five inputs leave number 3 unconnected between the extra layers at 2 and 4, so the reset has
  // to carry on past an empty input to reach the last one.
  layers.SetInputCount(5);
  engine::PlayableHandle extraMixer = graph.CreateMixer(1, true);
  engine::PlayableHandle extraClip = graph.CreateClip(db.clips[1].get());
  // The clip hangs below the extra mixer rather than directly on a layer. It becomes invalid after
  // the reset because the whole subtree is destroyed, not just the node attached to the layer.
  graph.Connect(extraClip, 0, extraMixer, 0);
  graph.Connect(extraMixer, 0, layers, 2);
  engine::PlayableHandle farLayer = graph.CreateClip(db.clips[2].get());
  graph.Connect(farLayer, 0, layers, 4);
  // None of these weights is the expected result, so the checks after the reset cannot pass on
  // leftover values.
  layers.SetInputWeight(0, 0.2f);
  layers.SetInputWeight(1, 0.7f);
  layers.SetInputWeight(2, 0.5f);

  c.zuv->ResetPlayableGraph();
  EXPECT_FLOAT_EQ(layers.GetInputWeight(0), 1.0f);
  EXPECT_FLOAT_EQ(layers.GetInputWeight(1), 0.0f);  // the controller layer
  EXPECT_EQ(layers.GetInputCount(), 3);
  // The same handle as before: the base layer is kept, not rebuilt, so playback goes on where it
  // was.
  EXPECT_EQ(layers.GetInput(0), base);
  EXPECT_FALSE(layers.GetInput(2).IsValid());
  EXPECT_FALSE(extraMixer.IsValid());
  EXPECT_FALSE(extraClip.IsValid());
  EXPECT_FALSE(farLayer.IsValid());
  // The motion-matching chain still plays.
  world.Tick(0.05f);
  EXPECT_TRUE(c.zuv->MixerPlayable().IsValid());
}

// Covers the early exits of a manual transition and the way a time offset is spent. Whole pose
// intervals are used up by following NextPoseId, and the remainder goes to the listeners as
// TimeOffset and into the clip's start time.
TEST_F(AnimatorTransitionsTest, ManualTransitionMessagesAndSuccessorWalk) {
  AnimatorCharacter c = Start(0.05f);
  // Capturing begins after Start, so messages from building the character do not enter the exact
  // comparisons below.
  engine::LogCapture log;
  int callbacks = 0;
  std::vector<float> offsets;
  c.zuv->m_onPoseChanged.AddListener([&](const ZuvAnimator::PoseChangeData& d) {
    ++callbacks;
    offsets.push_back(d.TimeOffset);
  });

  // The pose already reached.
  c.zuv->TransitionToPose(c.zuv->ChosenPoseId(), 1.0f, 0.0f);
  EXPECT_EQ(log.Texts(engine::LogLevel::Info),
            std::vector<std::string>{"ZuvAnimator: Manual pose change - No need for correction"});
  EXPECT_EQ(callbacks, 0);

  // Not a pose: nothing at all.
  c.zuv->TransitionToPose(9999, 1.0f, 0.0f);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(log.Lines().size(), 1u);

  // An offset of 2.5 intervals walks two successors; the database is not changed.
  const int id = PoseOf(1, 2);
  // A copy, not a reference; comparing the record with a reference to itself could never show a
  // change.
  const Zuv::PoseData before = Pose(id);
  // With an interval of 0.05 s the offset is 0.125 s. Two steps use 0.1 s and leave 0.025 s, so
  // the clip starts 0.025 s after pose id + 2.
  c.zuv->TransitionToPose(id, 1.0f, 2.5f * db.data->PoseInterval);
  EXPECT_EQ(callbacks, 1);
  EXPECT_NEAR(offsets.back(), 0.5f * db.data->PoseInterval, 1e-6f);
  const Zuv::ZuvPlayableState& slot = c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())];
  EXPECT_EQ(slot.StartPoseId, id + 2);
  EXPECT_NEAR(slot.TargetPlayable.GetTime(), Pose(id + 2).Time + 0.5f * db.data->PoseInterval, 1e-6);
  EXPECT_EQ(Pose(id).Time, before.Time);
  EXPECT_EQ(Pose(id).NextPoseId, before.NextPoseId);

  // Walking past the end of an animation.
  const int last = PoseOf(2, 20);
  // A NextPoseId of -1 marks the end of the chain, which gives the walk a place where it must
  // stop.
  EditPose(last).NextPoseId = -1;
  // The offset is 0.175 s, but there is just one successor to step to. That step uses 0.05 s and
  // 0.125 s is left over, which is 2 * 0.05 + 0.025.
  c.zuv->TransitionToPose(last - 1, 1.0f, 3.0f * db.data->PoseInterval + 0.025f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Pose time offset is greater than animation length."));
  EXPECT_EQ(c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())].StartPoseId, last);
  // The walk stops at the last pose and passes the rest of the offset on.
  EXPECT_NEAR(offsets.back(), 2.0f * db.data->PoseInterval + 0.025f, 1e-6f);
}

// ChosenPose() belongs to the search. ResetPose and manual transitions change what plays without
// overwriting it, so code reading it after a manual change still sees the last searched pose.
TEST_F(AnimatorTransitionsTest, ManualTransitionsAndResetPoseKeepTheSearchedChosenPose) {
  // A search chooses the vault at 0.1 s (trajectory costs only, goal on it); then only the test acts.
  db.data->CalibrationSets[0]->PoseTrajectoryRatio = 1.0f;
  const int searched = PoseOf(2, 2);
  const int start = db.data->StartPoseId;
  // Start is not used here because it turns searching off before the first tick, and this test
  // needs one real search.
  AnimatorCharacter c = factory.Build(world, db.data.get());
  // The goal is the target pose's own trajectory, so that pose matches it exactly and wins on
  // trajectory cost.
  c.goal->goal = Pose(searched).Trajectory;
  world.Tick(0.016f);
  ASSERT_EQ(c.zuv->ChosenPose().PoseId, searched);
  c.zuv->m_doNotSearch = true;
  // Lets both timers rise above zero. Otherwise the later checks could not tell a timer that was
  // kept from one that was reset.
  for (int frame = 0; frame < 3; ++frame) world.Tick(0.016f);
  const float chosenTimer = c.zuv->TimeSinceMotionChosen();
  const float updateTimer = c.zuv->TimeSinceMotionUpdate();
  ASSERT_GT(chosenTimer, 0.0f);
  ASSERT_GT(updateTimer, 0.0f);

  // The cut to the start pose plays it alone; the chosen pose and both timers stay.
  c.zuv->ResetPose();
  EXPECT_EQ(c.zuv->DominantPoseId(), start);
  EXPECT_EQ(c.zuv->AnimationState()[0].StartPoseId, start);
  EXPECT_EQ(c.zuv->ChosenPose().PoseId, searched);
  EXPECT_FLOAT_EQ(c.zuv->TimeSinceMotionChosen(), chosenTimer);
  EXPECT_FLOAT_EQ(c.zuv->TimeSinceMotionUpdate(), updateTimer);

  // A manual transition plays its pose in the primary slot and restarts both timers; the chosen
  // pose still stays the searched one.
  const int manual = PoseOf(1, 4);
  c.zuv->TransitionToPose(manual, 1.0f, 0.0f);
  EXPECT_EQ(c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())].StartPoseId, manual);
  EXPECT_EQ(c.zuv->ChosenPose().PoseId, searched);
  EXPECT_FLOAT_EQ(c.zuv->TimeSinceMotionChosen(), 0.0f);
  EXPECT_FLOAT_EQ(c.zuv->TimeSinceMotionUpdate(), 0.0f);
}

// A composite plays two clips in a row through a two-input mixer. When the time passes the end of
// A, the weight jumps to B instead of fading, and B starts at the overshoot so that no time is
// lost.
TEST_F(AnimatorTransitionsTest, CompositeSlotsPlayAThenSwitchToB) {
  // Composite 0: walk (1.0 s) then vault; its poses at 0.9 s and 1.2 s.
  db.data->Composites.emplace_back(0, 0, 1, 2, 1.0f, 1.0f, 1.0f);
  const int early = PoseOf(0, 10), late = PoseOf(0, 11);
  // Two poses of clip 0 are turned into composite poses. AnimId then indexes Composites rather
  // than the clips, and their times count from the start of the composite.
  for (int id : {early, late}) {
    EditPose(id).AnimType = EZuvAnimtype::Composite;
    EditPose(id).AnimId = 0;
    EditPose(id).PrimaryClipId = 1;
  }
  EditPose(early).Time = 0.9f;
  EditPose(late).Time = 1.2f;
  AnimatorCharacter c = Start(0.05f);

  c.zuv->TransitionToPose(early, 1.0f, 0.0f);
  const int slotIndex = c.zuv->PrimaryBlendChannel();
  const Zuv::ZuvPlayableState& slot = c.zuv->AnimationState()[static_cast<size_t>(slotIndex)];
  engine::PlayableHandle node = slot.TargetPlayable;
  ASSERT_EQ(node.GetKind(), engine::EPlayableKind::Mixer);
  ASSERT_EQ(node.GetInputCount(), 2);
  EXPECT_TRUE(node.GetNormalizeWeights());
  EXPECT_EQ(node.GetInput(0).GetClip(), db.clips[1].get());
  EXPECT_EQ(node.GetInput(1).GetClip(), db.clips[2].get());
  EXPECT_NEAR(node.GetInput(0).GetTime(), 0.9, 1e-6);
  EXPECT_FLOAT_EQ(node.GetInputWeight(0), 1.0f);
  EXPECT_FLOAT_EQ(node.GetInputWeight(1), 0.0f);
  world.Tick(0.05f);  // 0.95: still A
  EXPECT_FLOAT_EQ(node.GetInputWeight(0), 1.0f);
  // This tick lands on 1.00 s, exactly the switch time, and nothing is asserted until the next one
  // has clearly passed it.
  world.Tick(0.05f);
  world.Tick(0.05f);  // 1.05 > 1.0: B from the excess
  EXPECT_FLOAT_EQ(node.GetInputWeight(0), 0.0f);
  EXPECT_FLOAT_EQ(node.GetInputWeight(1), 1.0f);
  // Set to the excess (0.05) in phase 2, then advanced by this frame's evaluation.
  EXPECT_NEAR(node.GetInput(1).GetTime(), 0.05 + 0.05, 1e-5);
  // B keeps the composite's speed.
  EXPECT_NEAR(node.GetInput(1).GetSpeed(), node.GetInput(0).GetSpeed(), 1e-6);

  c.zuv->TransitionToPose(late, 1.0f, 0.0f);
  const Zuv::ZuvPlayableState& b = c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())];
  EXPECT_EQ(b.TargetPlayable.GetKind(), engine::EPlayableKind::Clip);
  EXPECT_EQ(b.TargetPlayable.GetClip(), db.clips[2].get());
  // Entering at 1.2 s is already past A, so the slot holds a plain clip node for B at 1.2 - 1.0 =
  // 0.2 s and needs no mixer.
  EXPECT_NEAR(b.TargetPlayable.GetTime(), 0.2, 1e-6);
}

// Checks how the clips of a multi-clip slot get their time, speed and weight. A normalised blend
// space scales time and speed by clip length, while the blend clip here gives both clips the
// pose's time and the record's speed.
TEST_F(AnimatorTransitionsTest, BlendSpaceAndBlendClipSlotsTimeAndWeighTheirClips) {
  // Blend space 0: walk (1.0 s) at the origin and jog (1.5 s) at (1, 0), time normalised, speed 2.
  Zuv::BlendSpaceData space;
  space.ClipIds = {1, 3};
  space.Positions = {glm::vec2(0.0f), glm::vec2(1.0f, 0.0f)};
  space.NormalizeTime = true;
  space.Length = 1.0f;
  space.PlaybackSpeed = 2.0f;
  db.data->BlendSpaces.push_back(space);
  // Blend clip 0: walk and jog at 0.3 / 0.7, not normalised, speed 0.5; blend clip 1: walk alone.
  Zuv::BlendClipData blend;
  blend.ClipIds = {1, 3};
  blend.Weightings = {0.3f, 0.7f};
  blend.Length = 1.0f;
  blend.PlaybackSpeed = 0.5f;
  db.data->BlendClips.push_back(blend);
  // The first record was copied by push_back, so reusing the variable leaves it alone. Length 1.0
  // and speed 0.5 carry over to this second record, which is why the single clip is later expected
  // to run at 0.5.
  blend.ClipIds = {1};
  blend.Weightings = {1.0f};
  db.data->BlendClips.push_back(blend);
  const int spacePose = PoseOf(1, 4), blendPose = PoseOf(1, 6), singlePose = PoseOf(1, 8);  // 0.2, 0.3, 0.4 s
  EditPose(spacePose).AnimType = EZuvAnimtype::BlendSpace;
  EditPose(spacePose).AnimId = 0;
  EditPose(blendPose).AnimType = EZuvAnimtype::BlendClip;
  EditPose(blendPose).AnimId = 0;
  EditPose(singlePose).AnimType = EZuvAnimtype::BlendClip;
  EditPose(singlePose).AnimId = 1;
  // The blend-space position follows only a chosen blend-space pose: the start pose is chosen at
  // start-up (a manual transition does not choose).
  db.data->StartPoseId = spacePose;
  AnimatorCharacter c = Start(0.05f);
  ASSERT_EQ(c.zuv->ChosenPose().PoseId, spacePose);

  c.zuv->TransitionToPose(spacePose, 1.0f, 0.0f);
  engine::PlayableHandle node =
      c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())].TargetPlayable;
  ASSERT_EQ(node.GetInputCount(), 2);
  EXPECT_FALSE(node.GetNormalizeWeights());
  EXPECT_EQ(c.zuv->CurrentBlendSpaceChannel(), c.zuv->PrimaryBlendChannel());
  EXPECT_NEAR(node.GetInput(0).GetTime(), 0.2, 1e-6);
  EXPECT_NEAR(node.GetInput(0).GetSpeed(), 2.0, 1e-6);
  // Normalised time 0.2 falls at 0.3 s in the 1.5 s jog. Its speed rises by the same factor to
  // 3.0, so walk and jog finish a cycle together and their steps stay aligned.
  EXPECT_NEAR(node.GetInput(1).GetTime(), 1.5 * 0.2, 1e-6);
  EXPECT_NEAR(node.GetInput(1).GetSpeed(), 2.0 * 1.5, 1e-5);
  // At the origin the clip there plays alone.
  EXPECT_FLOAT_EQ(node.GetInputWeight(0), 1.0f);
  EXPECT_FLOAT_EQ(node.GetInputWeight(1), 0.0f);
  // Half-way to the second clip: the gradient band gives half each.
  c.zuv->SetBlendSpacePosition(0.5f, 0.0f, true);
  EXPECT_NEAR(node.GetInputWeight(0), 0.5f, 1e-6f);
  EXPECT_NEAR(node.GetInputWeight(1), 0.5f, 1e-6f);
  c.zuv->SetBlendSpacePosition(2.0f, 0.0f, true);  // clamped to 1: on the second clip
  EXPECT_FLOAT_EQ(c.zuv->DesiredBlendSpacePosition().x, 1.0f);
  EXPECT_NEAR(node.GetInputWeight(1), 1.0f, 1e-6f);

  c.zuv->TransitionToPose(blendPose, 1.0f, 0.0f);
  node = c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())].TargetPlayable;
  ASSERT_EQ(node.GetInputCount(), 2);
  EXPECT_FLOAT_EQ(node.GetInputWeight(0), 0.3f);
  EXPECT_FLOAT_EQ(node.GetInputWeight(1), 0.7f);
  // Without normalisation the jog starts at the pose's own 0.3 s; scaling by its length would have
  // given 0.45 s.
  EXPECT_NEAR(node.GetInput(1).GetTime(), 0.3, 1e-6);
  EXPECT_NEAR(node.GetInput(1).GetSpeed(), 0.5, 1e-6);

  c.zuv->TransitionToPose(singlePose, 1.0f, 0.0f);
  node = c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())].TargetPlayable;
  EXPECT_EQ(node.GetKind(), engine::EPlayableKind::Clip);
  EXPECT_NEAR(node.GetTime(), 0.4, 1e-6);
  EXPECT_NEAR(node.GetSpeed(), 0.5, 1e-6);  // the record's speed, as with several clips
}

// With false as the last argument, SetBlendSpacePosition stores a clamped target and each
// UpdateBlendSpaces call covers a fixed share of the remaining distance. Lerp uses the animator's
// rate; Unique uses the record's Smoothing value.
TEST_F(AnimatorTransitionsTest, BlendSpacePositionIsSmoothedTowardItsTarget) {
  Zuv::BlendSpaceData space;
  space.ClipIds = {1, 3};
  space.Positions = {glm::vec2(0.0f), glm::vec2(1.0f, 0.0f)};
  space.Smoothing = glm::vec2(0.5f, 0.5f);
  db.data->BlendSpaces.push_back(space);
  const int spacePose = PoseOf(1, 4);
  EditPose(spacePose).AnimType = EZuvAnimtype::BlendSpace;
  EditPose(spacePose).AnimId = 0;
  db.data->StartPoseId = spacePose;  // chosen at start-up
  AnimatorCharacter c = Start(1.0f / 60.0f);
  // Played on past the chosen pose, so the manual transition to it is not "already reached".
  for (int frame = 0; frame < 3; ++frame) world.Tick(1.0f / 60.0f);
  ASSERT_NE(c.zuv->ChosenPoseId(), spacePose);
  c.zuv->TransitionToPose(spacePose, 1.0f, 0.0f);
  c.zuv->m_blendSpaceSmoothing = Zuv::EBlendSpaceSmoothing::Lerp;
  c.zuv->SetBlendSpacePosition(2.0f, 0.0f, false);  // clamped to 1; follows over frames
  EXPECT_FLOAT_EQ(c.zuv->DesiredBlendSpacePosition().x, 1.0f);
  EXPECT_FLOAT_EQ(c.zuv->BlendSpacePosition().x, 0.0f);
  // Rate 0.25 per 60 fps frame: 0.25, 0.4375, 0.578125, ...
  const float expected[] = {0.25f, 0.4375f, 0.578125f};
  for (float x : expected) {
    c.zuv->UpdateBlendSpaces();
    EXPECT_NEAR(c.zuv->BlendSpacePosition().x, x, 1e-5f);
  }
  engine::PlayableHandle node =
      c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())].TargetPlayable;
  // The clips sit at x = 0 and x = 1, so the second clip's weight equals the smoothed x.
  // UpdateBlendSpaces must therefore refresh the mixer weights as well as the position.
  EXPECT_NEAR(node.GetInputWeight(1), 0.578125f, 1e-5f);
  // The blend space's own rate.
  c.zuv->m_blendSpaceSmoothing = Zuv::EBlendSpaceSmoothing::Unique;
  c.zuv->UpdateBlendSpaces();
  // The record's rate of 0.5 covers half of the remaining 0.421875 and gives 0.7890625.
  EXPECT_NEAR(c.zuv->BlendSpacePosition().x, 0.578125f + (1.0f - 0.578125f) * 0.5f, 1e-5f);
}

// Feeds positions straight into the weighting function, with no blend space slot playing, and
// compares the stored result with values worked out by hand.
TEST_F(AnimatorTransitionsTest, BlendSpaceWeightsTable) {
  AnimatorCharacter c = Start(0.05f);
  const std::vector<glm::vec2> square = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  struct Case {
    glm::vec2 position;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {{0.0f, 0.0f}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {{1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
      {{0.5f, 0.0f}, {1.0f / 6.0f, 1.0f / 3.0f, 1.0f / 6.0f, 1.0f / 3.0f}},
  };
  Zuv::BlendSpaceData space;
  space.Positions = square;
  space.ClipIds = {0, 1, 2, 3};
  for (const Case& k : cases) {
    c.zuv->SetBlendSpacePositionForTest(k.position);
    c.zuv->CalculateBlendSpaceWeightings(space.Positions);
    ASSERT_EQ(c.zuv->BlendSpaceWeightings().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(c.zuv->BlendSpaceWeightings()[i], k.expected[i], 1e-5f) << i;
  }
  // Two clips at one position: no division by zero, weights still sum to 1.
  c.zuv->SetBlendSpacePositionForTest(glm::vec2(0.3f, 0.0f));
  // The first two positions coincide, so the squared distance used as a divisor between them is
  // zero.
  c.zuv->CalculateBlendSpaceWeightings({{0, 0}, {0, 0}, {1, 0}});
  float sum = 0.0f;
  for (float w : c.zuv->BlendSpaceWeightings()) {
    EXPECT_TRUE(std::isfinite(w));
    sum += w;
  }
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
}

}  // namespace
