/*
 * Drives the animator's public controls and checks both their effect and what they do with bad
 * input. The fixture prepares two databases that differ in pose count and prediction times, and
 * Start lists them with a null entry, so a swap by id can succeed, fail with an error or be
 * ignored. Other tests cover calibration sets, speeds and blend times, pausing, and the choice of
 * trajectory generator. Searching is switched off where a new match would disturb the slots being
 * watched.
 */
#include <cmath>
#include <memory>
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

using Zuv::ZuvAnimator;
using ZuvSamples::AnimatorCharacter;

// Holds the databases, the world and the character factory for the control tests. The databases
// are declared before the world, so they outlive the characters that refer to them by raw pointer.
class AnimatorControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d0 = ZuvTest::MakeAnimatorTestDatabase();
    ZuvTest::AnimatorTestDatabaseDesc layout;
    // One past and three future times: after a swap the goal must have 4 points, with the first
    // future one at index 1.
    layout.predictionTimes = {-0.3f, 0.3f, 0.6f, 0.9f};
    layout.poseInterval = 0.1f;
    // Gives the second data a start pose that the swap test can recognise in the chosen pose and
    // in the callback.
    layout.startPoseId = 3;
    layout.clips = {{"walk", 1.0f, true}, {"run", 2.0f, true}, {"idle", 1.0f, true}, {"turn", 1.0f, false}};
    layout.seed = 11;
    d1 = ZuvTest::MakeAnimatorTestDatabase(layout);
    // A second named calibration set in the first data.
    auto fast = std::make_shared<Zuv::CalibrationData>(*d0.data->CalibrationSets[0]);
    // The new set is a copy of set 0, so only the name and this multiplier tell the two apart.
    fast->CalibrationName = "Fast";
    fast->TrajPosMultiplier = 9.0f;
    d0.data->CalibrationSets.push_back(fast);
  }
  // Lists d0 as data 0, d1 as data 1 and a null entry as data 2. The extra entries go in before
  // the first tick, so they are present when the animator starts up.
  AnimatorCharacter Start() {
    AnimatorCharacter c = factory.Build(world, d0.data.get());
    c.zuv->m_animData.emplace_back(d1.data.get());
    c.zuv->m_animData.emplace_back(nullptr);
    world.Tick(0.016f);
    return c;
  }

  ZuvTest::AnimatorTestDatabase d0, d1;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
};

// A swap has to replace everything sized or chosen from the old data at once: the generator's
// prediction times, the goal, the chosen pose and the native data. No tick runs between the call
// and the first checks.
TEST_F(AnimatorControlsTest, SwapAnimDataNowAndBadIds) {
  AnimatorCharacter c = Start();
  EXPECT_EQ(d1.data->RefCount(), 1);  // every listed data counts the animator as a user
  std::vector<int> changes;
  c.zuv->m_onPoseChanged.AddListener([&](const ZuvAnimator::PoseChangeData& d) { changes.push_back(d.PoseId); });
  engine::LogCapture log;

  c.zuv->SwapAnimData(1, -1);
  EXPECT_EQ(c.zuv->CurrentAnimData(), d1.data.get());
  EXPECT_EQ(c.zuv->CurrentAnimDataId(), 1);
  // The generator must learn the new times, or it would go on producing goals for the old layout.
  EXPECT_EQ(c.goal->predictionTimes, d1.data->PosePredictionTimes);
  EXPECT_EQ(c.zuv->DesiredGoal().size(), 4u);
  EXPECT_EQ(c.zuv->StartFutureTrajIndex(), 1);
  EXPECT_EQ(c.zuv->ChosenPose().PoseId, 3);
  // The swap reports its jump to the start pose through the same callback as a transition, and
  // just once.
  EXPECT_EQ(changes, std::vector<int>{3});
  EXPECT_FLOAT_EQ(c.zuv->TimeSinceMotionUpdate(), 0.1f);
  ASSERT_NE(c.zuv->CurrentNativeAnimData(), nullptr);
  EXPECT_EQ(c.zuv->CurrentNativeAnimData()->PoseCount(), static_cast<int>(d1.data->Poses.size()));
  EXPECT_TRUE(log.Lines().empty());

  // A null entry: the error, nothing changed. An id outside the list: nothing at all.
  c.zuv->SwapAnimData(2, 0);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"Attempting to switch to null animation data. Aborted operation"});
  c.zuv->SwapAnimData(7, 0);
  // The one line is the error of the null entry; the id outside the list added none.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(c.zuv->CurrentAnimData(), d1.data.get());

  // The new data searches with its own counts, in the frame loop.
  const int searches = c.zuv->SearchCount();
  // Ten frames let the search run on the swapped data, and its winner must be a valid pose id
  // there.
  for (int i = 0; i < 10; ++i) world.Tick(0.016f);
  EXPECT_GT(c.zuv->SearchCount(), searches);
  EXPECT_GE(c.zuv->LastSearchWinner(), 0);
  EXPECT_LT(c.zuv->LastSearchWinner(), static_cast<int>(d1.data->Poses.size()));
  EXPECT_EQ(log.Lines().size(), 1u);
}

// During an event the swap is only remembered, and leaving the event carries it out.
TEST_F(AnimatorControlsTest, QueuedSwapWaitsForTheEndOfAnEvent) {
  AnimatorCharacter c = Start();
  Zuv::FSM& fsm = c.zuv->StateMachine();
  fsm.GoToState(Zuv::EZuvStates::Event, true);
  c.zuv->QueueAnimDataSwap(0, -1);  // ids below 1 are not queued
  EXPECT_EQ(c.zuv->QueuedAnimDataSwapId(), -1);
  c.zuv->QueueAnimDataSwap(1, -1);
  EXPECT_EQ(c.zuv->QueuedAnimDataSwapId(), 1);
  EXPECT_EQ(c.zuv->CurrentAnimData(), d0.data.get());
  fsm.GoToState(Zuv::EZuvStates::Matching, true);
  // The swap happens inside the state change itself, with no tick needed, and it empties the
  // queue.
  EXPECT_EQ(c.zuv->CurrentAnimData(), d1.data.get());
  EXPECT_EQ(c.zuv->QueuedAnimDataSwapId(), -1);

  // Outside an event: swapped at once, and also queued.
  c.zuv->QueueAnimDataSwap(1, 2);
  // The immediate swap leaves the request in the queue, so the test has to cancel it explicitly.
  EXPECT_EQ(c.zuv->QueuedAnimDataSwapId(), 1);
  c.zuv->CancelAnimDataSwapQueue();
  EXPECT_EQ(c.zuv->QueuedAnimDataSwapId(), -1);
}

TEST_F(AnimatorControlsTest, CalibrationByNameIdAndBadId) {
  AnimatorCharacter c = Start();
  engine::LogCapture log;
  c.zuv->SetCalibrationData("Fast");
  EXPECT_EQ(c.zuv->CurrentCalibration().CalibrationName, "Fast");
  EXPECT_FLOAT_EQ(c.zuv->CurrentCalibration().TrajPosMultiplier, 9.0f);
  c.zuv->SetCalibrationData(0);
  EXPECT_EQ(c.zuv->CurrentCalibration().CalibrationName, "Calibration 0");
  c.zuv->SetCalibrationData(1);
  EXPECT_EQ(c.zuv->CurrentCalibration().CalibrationName, "Fast");
  // An unknown name and an id past the end are ignored without a log line, while a negative id is
  // ignored with a warning. In all three cases the current set stays.
  c.zuv->SetCalibrationData("Missing");
  c.zuv->SetCalibrationData(5);
  EXPECT_EQ(c.zuv->CurrentCalibration().CalibrationName, "Fast");
  EXPECT_TRUE(log.Lines().empty());
  c.zuv->SetCalibrationData(-1);
  EXPECT_EQ(
      log.Texts(engine::LogLevel::Warning),
      std::vector<std::string>{"Trying to Set calibration data but the passed calibration id is not valid (negative)"});
  EXPECT_EQ(c.zuv->CurrentCalibration().CalibrationName, "Fast");
}

// Checks the limits of the setters and which of them reach a node that is already playing.
TEST_F(AnimatorControlsTest, PlaybackSpeedSearchRateAndBlendTime) {
  AnimatorCharacter c = Start();
  c.zuv->m_doNotSearch = true;
  // Negative speeds are clamped to 0. The next call then shows that a stopped node gets its speed
  // of 1 back, although nothing can be scaled up from 0.
  c.zuv->SetPlaybackSpeed(-2.0f, false);
  EXPECT_FLOAT_EQ(c.zuv->PlaybackSpeed(), 0.0f);
  c.zuv->SetPlaybackSpeed(1.0f, false);
  EXPECT_FLOAT_EQ(c.zuv->PlaybackSpeed(), 1.0f);
  const Zuv::ZuvPlayableState& slot = c.zuv->AnimationState()[0];
  EXPECT_NEAR(slot.TargetPlayable.GetSpeed(), 1.0, 1e-6);

  // Smoothed: 0.1 per 0.1 s frame at rate 1, reaching 2 after ten frames. Only the field moves: the
  // node already playing keeps its speed, a slot set up afterwards takes the new one.
  c.zuv->SetPlaybackSpeed(2.0f, true);
  // Runs two frames longer than the ten needed, to show that the speed stops at 2 and does not
  // overshoot.
  for (int frame = 1; frame <= 12; ++frame) {
    world.Tick(0.1f);
    const float expected = std::min(2.0f, 1.0f + 0.1f * static_cast<float>(frame));
    EXPECT_NEAR(c.zuv->PlaybackSpeed(), expected, 1e-5f) << frame;
    EXPECT_NEAR(slot.TargetPlayable.GetSpeed(), 1.0, 1e-6) << frame;
  }
  c.zuv->TransitionToPose(d0.firstPose[1] + 4, 1.0f, 0.0f);
  const Zuv::ZuvPlayableState& fresh = c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())];
  // The transition uses another slot and leaves the old one in place, so this node was set up
  // after the speed had reached 2.
  EXPECT_NE(&fresh, &slot);
  EXPECT_NEAR(fresh.TargetPlayable.GetSpeed(), 2.0, 1e-6);

  // 0.72 comes out as 0.72 / 60 = 0.012 s.
  c.zuv->SetUpdateRate(0.72f);
  EXPECT_NEAR(c.zuv->UpdateInterval(), 0.012f, 1e-7f);
  c.zuv->SetUpdateInterval(5.0f);
  // The interval is capped at 3 s, so the 5 is cut.
  EXPECT_FLOAT_EQ(c.zuv->UpdateInterval(), 3.0f);
  c.zuv->SetMatchBlendTime(10.0f);
  EXPECT_FLOAT_EQ(c.zuv->MatchBlendTime(), 5.0f);
  c.zuv->SetMatchBlendTime(0.0f);
  // The lower limit of the blend time is a small positive value, not 0.
  EXPECT_FLOAT_EQ(c.zuv->MatchBlendTime(), 0.0001f);
  // The other blend times are the same setting, clamped alike.
  c.zuv->SetIdleBlendTime(10.0f);
  EXPECT_FLOAT_EQ(c.zuv->MatchBlendTime(), 5.0f);
  c.zuv->SetEventBlendTime(-1.0f);
  EXPECT_FLOAT_EQ(c.zuv->MatchBlendTime(), 0.0001f);
  c.zuv->SetBlendTime(0.25f);
  EXPECT_FLOAT_EQ(c.zuv->MatchBlendTime(), 0.25f);
  EXPECT_FLOAT_EQ(c.zuv->BlendTime(), 0.25f);
  EXPECT_FLOAT_EQ(c.zuv->IdleBlendTime(), 0.25f);
  EXPECT_FLOAT_EQ(c.zuv->EventBlendTime(), 0.25f);
}

TEST_F(AnimatorControlsTest, PauseFreezesTheSlotsAndTheFlagSetterWritesOnlyTheFlag) {
  AnimatorCharacter c = Start();
  c.zuv->m_doNotSearch = true;
  c.zuv->TransitionToPose(d0.firstPose[1] + 4, 1.0f, 0.0f);
  // Three short frames leave the cross-fade unfinished, so two slots are still in use when the
  // pause comes.
  for (int i = 0; i < 3; ++i) world.Tick(0.016f);
  const std::vector<Zuv::ZuvPlayableState>& slots = c.zuv->AnimationState();
  // Nodes that drifted from their slot's playback position are put back on it by the pause.
  for (const Zuv::ZuvPlayableState& slot : slots)
    if (slot.BlendStatus != Zuv::EBlendStatus::None) slot.TargetPlayable.SetTime(7.0);
  const int running = ZuvAnimator::ZuvAnimatorCount();

  c.zuv->Pause();
  // A second pause must change nothing: the generator is told once and the running count falls by
  // one, not two.
  c.zuv->Pause();
  EXPECT_TRUE(c.zuv->IsPaused());
  EXPECT_EQ(c.goal->pauses, 1);
  EXPECT_TRUE(c.zuv->MixerPlayable().IsPaused());
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running - 1);
  int used = 0;
  for (const Zuv::ZuvPlayableState& slot : slots) {
    if (slot.BlendStatus == Zuv::EBlendStatus::None) continue;
    ++used;
    EXPECT_NEAR(slot.TargetPlayable.GetTime(), slot.Time(), 1e-6);
  }
  // Confirms that the loop really checked both slots of the cross-fade and did not pass by
  // skipping them.
  EXPECT_EQ(used, 2);
  c.zuv->TogglePause();
  EXPECT_FALSE(c.zuv->IsPaused());
  EXPECT_EQ(c.goal->unpauses, 1);
  EXPECT_FALSE(c.zuv->MixerPlayable().IsPaused());
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running);

  // The flag alone: no generator or mixer change; the count still follows what runs.
  c.zuv->SetIsPaused(true);
  // Compare with Pause above: the generator's pause count stays at 1 and the mixer keeps playing,
  // yet the animator leaves the running count.
  EXPECT_TRUE(c.zuv->IsPaused());
  EXPECT_EQ(c.goal->pauses, 1);
  EXPECT_FALSE(c.zuv->MixerPlayable().IsPaused());
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running - 1);
  c.zuv->SetIsPaused(false);
  EXPECT_EQ(c.goal->unpauses, 1);
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running);
}

// Switches between two generators on one object, then feeds known goals to the motion queries.
TEST_F(AnimatorControlsTest, GeneratorSelectionAndMotionQueries) {
  AnimatorCharacter c = Start();
  auto* other = c.object->AddComponent<ZuvSamples::FixedGoalSource>();
  c.zuv->SetCurrentTrajectoryGenerator(other);
  EXPECT_EQ(c.zuv->TrajectoryGenerator(), other);
  EXPECT_EQ(other->predictionTimes, d0.data->PosePredictionTimes);  // told the counts first
  c.zuv->SetCurrentTrajectoryGenerator(nullptr);
  // Passing null is ignored, so the animator keeps the generator it had.
  EXPECT_EQ(c.zuv->TrajectoryGenerator(), other);
  c.zuv->FetchTrajectoryGenerator();
  // Fetching goes back to the generator the character was built with, although the second one is
  // still on the object.
  EXPECT_EQ(c.zuv->TrajectoryGenerator(), c.goal);

  c.goal->SetStraightGoal(2.0f);
  world.Tick(0.016f);
  EXPECT_TRUE(c.zuv->DetectMovement(0.5f));
  EXPECT_FALSE(c.zuv->DetectAngularMovement(10.0f));
  // One part over its limit is enough: the goal moves faster than 0.5 but does not turn. With the
  // limit at 100 neither part passes.
  EXPECT_TRUE(c.zuv->DetectMotion(0.5f, 10.0f));
  EXPECT_FALSE(c.zuv->DetectMotion(100.0f, 10.0f));
  // Turning on the spot, so the linear queries must fail and only the angular ones can pass.
  c.goal->SetTurningGoal(0.0f, 90.0f);
  world.Tick(0.016f);
  EXPECT_FALSE(c.zuv->DetectMovement(0.01f));
  EXPECT_TRUE(c.zuv->DetectAngularMovement(10.0f));
  const float facing = c.zuv->DesiredGoalBase().back().FacingAngle;
  // Makes sure the goal turns further than the limit of 10 used below; otherwise the next check
  // would prove nothing.
  ASSERT_GT(std::fabs(facing), 10.0f);
  // The root is unturned (rotation y 0): the angular part compares 0 with the goal's facing.
  EXPECT_TRUE(c.zuv->DetectMotion(0.01f, 10.0f));
  // A limit one degree above the facing must fail, which shows that the comparison uses this
  // angle.
  EXPECT_FALSE(c.zuv->DetectMotion(0.01f, std::fabs(facing) + 1.0f));
  EXPECT_EQ(c.zuv->BodyVelocity(), c.zuv->CurrentInterpolatedPose().LocalVelocity);

  c.zuv->SetFavourCurrentPose(true, 0.5f);
  EXPECT_TRUE(c.zuv->m_favourCurrentPose);
  EXPECT_FLOAT_EQ(c.zuv->m_favourMultiplier, 0.5f);
  // The chosen and the dominant clip come from different poses, so they are looked up separately
  // and may differ during a cross-fade.
  EXPECT_EQ(c.zuv->GetChosenClip(), d0.clips[static_cast<size_t>(c.zuv->ChosenPose().PrimaryClipId)].get());
  EXPECT_EQ(c.zuv->GetDominantClip(), d0.clips[static_cast<size_t>(c.zuv->DominantPose().PrimaryClipId)].get());
}

}  // namespace
