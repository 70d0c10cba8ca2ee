/*
 * Builds characters in a small world and ticks it by hand to check how ZuvAnimator instances share
 * process-wide batching state and how a single one moves through its update. A static flush
 * observer stores how many phase-1 runs had happened when a flush came, so one frame turns into a
 * list such as 8, 16, 20. The tests pause, disable and destroy animators or jump the state machine
 * directly, then compare counts, timers and speeds. The first tick after building is start-up, so
 * the batch lists are taken from later ticks.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/interfaces/i_zuv_extension.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::ZuvAnimator;
using ZuvSamples::AnimatorCharacter;

// Counts the phase-1 runs of every animator it sits on (a phase-1 extension runs first in phase 1).
class PhaseCounter : public engine::Component, public Zuv::IZuvExtension {
 public:
  // Borrowed pointers, both optional: a test sets the one it wants to read, and a null one is
  // skipped.
  int* phase1Runs = nullptr;
  std::vector<std::string>* journal = nullptr;
  // Backs IsEnabled, so a test can switch the extension off between frames without removing the
  // component.
  bool enabled = true;
  bool IsEnabled() const override { return enabled; }
  bool DoUpdatePhase1() const override { return true; }
  bool DoUpdatePhase2() const override { return true; }
  bool DoUpdatePost() const override { return true; }
  void Initialize() override { Note("Initialize"); }
  void UpdatePhase1() override {
    if (phase1Runs) ++*phase1Runs;
    Note("Phase1");
  }
  void UpdatePhase2() override { Note("Phase2"); }
  void UpdatePost() override { Note("Post"); }
  void Terminate() override { Note("Terminate"); }

 private:
  void Note(const char* what) {
    if (journal) journal->push_back(what);
  }
};

// Collects flush points for the batching tests. The animators of a test share one phase1Runs
// counter, so its value at a flush tells after how many of them the flush came.
class AnimatorBatchingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = ZuvTest::MakeAnimatorTestDatabase();
    ZuvAnimator::SetJobFlushObserver([this] { flushedAfter.push_back(phase1Runs); });
  }
  // The observer is static and its lambda holds this fixture, so it has to be cleared before the
  // fixture is destroyed or a later flush would call into a dead object.
  void TearDown() override { ZuvAnimator::SetJobFlushObserver(nullptr); }
  std::vector<AnimatorCharacter> BuildMany(int count) {
    std::vector<AnimatorCharacter> out;
    for (int i = 0; i < count; ++i) {
      AnimatorCharacter c = factory.Build(world, db.data.get(), {.name = "Hero" + std::to_string(i)});
      c.object->AddComponent<PhaseCounter>()->phase1Runs = &phase1Runs;
      out.push_back(c);
    }
    return out;
  }
  // One frame after start-up; returns the phase-1 count at each flush of that frame.
  std::vector<int> OneFrame() {
    // Both are cleared before the tick, so the result holds this frame's flushes alone and
    // start-up does not leak into it.
    phase1Runs = 0;
    flushedAfter.clear();
    world.Tick(0.016f);
    return flushedAfter;
  }

  // Declared before the world and therefore destroyed after it: the characters are built on a raw
  // pointer to this data.
  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  int phase1Runs = 0;
  std::vector<int> flushedAfter;
};

TEST_F(AnimatorBatchingTest, FlushesAfterEveryEighthAndTheLastAnimator) {
  // The count is shared by the whole process, so it is compared with a base and not with zero.
  const int base = ZuvAnimator::ZuvAnimatorCount();
  std::vector<AnimatorCharacter> many = BuildMany(20);
  world.Tick(0.016f);  // start-up
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), base + 20);
  // Animators left over from elsewhere would shift the batch boundaries, so exact flush lists mean
  // something only when the base is zero. The count check above holds either way.
  if (base != 0) GTEST_SKIP() << "other animators alive in this process";
  // Twenty animators make two full batches of 8 and a rest of 4, which the last animator flushes
  // at 20.
  EXPECT_EQ(OneFrame(), (std::vector<int>{8, 16, 20}));
  EXPECT_EQ(OneFrame(), (std::vector<int>{8, 16, 20}));  // the counters start afresh each frame
  EXPECT_EQ(ZuvAnimator::CurZuvAnimatorId(), 0);
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorStack(), 0);

  // A paused animator runs no phase 1 and is not counted: the last flush follows the 19th.
  many[3].zuv->Pause();
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), 19);
  EXPECT_EQ(OneFrame(), (std::vector<int>{8, 16, 19}));
}

TEST_F(AnimatorBatchingTest, ThreeAnimatorsFlushOnceAfterTheThird) {
  if (ZuvAnimator::ZuvAnimatorCount() != 0) GTEST_SKIP() << "other animators alive in this process";
  std::vector<AnimatorCharacter> few = BuildMany(3);
  world.Tick(0.016f);
  // Three never fill a batch of 8, so the only flush is the one after the last animator.
  EXPECT_EQ(OneFrame(), std::vector<int>{3});
}

TEST_F(AnimatorBatchingTest, PauseAndEnableKeepTheCountTruthful) {
  std::vector<AnimatorCharacter> two = BuildMany(2);
  world.Tick(0.016f);
  const int running = ZuvAnimator::ZuvAnimatorCount();
  ZuvAnimator* a = two[0].zuv;
  a->Pause();
  // The second call must be a no-op: if it lowered the count again, the last-animator flush would
  // be expected too early.
  a->Pause();
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running - 1);
  a->UnPause();
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running);
  EXPECT_FALSE(a->IsPaused());

  // Disable / enable cycles leave the count where it was.
  for (int i = 0; i < 3; ++i) {
    a->SetEnabled(false);
    EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running - 1);
    a->SetEnabled(true);
    EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running);
  }
  // Disabling silences the chain at the script node's input; enabling restores it.
  a->SetEnabled(false);
  EXPECT_FLOAT_EQ(a->MotionMatchPlayable().GetInputWeight(0), 0.0f);
  a->SetEnabled(true);
  EXPECT_FLOAT_EQ(a->MotionMatchPlayable().GetInputWeight(0), 1.0f);
  // Pausing a disabled animator changes nothing; un-pausing it does not count it while disabled.
  a->SetEnabled(false);
  a->UnPause();
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running - 1);
  a->Pause();
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running - 1);
  a->UnPause();
  // The animator counts again only now that it is both enabled and not paused; either condition
  // alone kept it out above.
  a->SetEnabled(true);
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running);

  // The generator is paused with the animator; disabling also resets its motion.
  EXPECT_GE(two[0].goal->pauses, 1);
  // At least the three disables of the loop must have reached the generator. The bounds are lower
  // limits, so further resets from the later disables do not matter.
  EXPECT_GE(two[0].goal->resets, 3);
  // Destruction uncounts it.
  world.DestroyImmediate(two[0].object);
  EXPECT_EQ(ZuvAnimator::ZuvAnimatorCount(), running - 1);
}

TEST_F(AnimatorBatchingTest, PausedAnimatorsKeepTimeAndSkipBothPhases) {
  std::vector<AnimatorCharacter> one = BuildMany(1);
  world.Tick(0.016f);
  ZuvAnimator* a = one[0].zuv;
  // A reference into the animator's own slots, so the later reads see the live playback time and
  // not a copy.
  const Zuv::ZuvPlayableState& slot = a->AnimationState()[0];
  world.Tick(0.016f);
  const double before = slot.TargetPlayable.GetTime();
  const int searches = a->SearchCount();
  a->Pause();
  phase1Runs = 0;
  for (int i = 0; i < 5; ++i) world.Tick(0.016f);
  EXPECT_EQ(phase1Runs, 0);
  EXPECT_EQ(a->SearchCount(), searches);
  // Five ticks of 0.016 s would have moved the node by about 0.08 s at normal speed, far more than
  // the tolerance.
  EXPECT_NEAR(slot.TargetPlayable.GetTime(), before, 1e-6);
  a->UnPause();
  world.Tick(0.016f);
  EXPECT_EQ(phase1Runs, 1);
  EXPECT_GT(slot.TargetPlayable.GetTime(), before);
}

TEST_F(AnimatorBatchingTest, ExtensionsRunInTheirPhasesInOrder) {
  std::vector<std::string> journal;
  AnimatorCharacter c = factory.Build(world, db.data.get());
  PhaseCounter* ext = c.object->AddComponent<PhaseCounter>();
  ext->journal = &journal;
  world.Tick(0.016f);
  EXPECT_EQ(journal, (std::vector<std::string>{"Initialize", "Phase1", "Phase2", "Post"}));
  ext->enabled = false;
  world.Tick(0.016f);
  // Still the four entries of the first frame: a disabled extension is skipped in phase 1, phase 2
  // and post alike.
  EXPECT_EQ(journal.size(), 4u);
}

TEST_F(AnimatorBatchingTest, StateEntriesAndExitsSetTheirTimers) {
  std::vector<AnimatorCharacter> one = BuildMany(1);
  world.Tick(0.016f);
  ZuvAnimator* a = one[0].zuv;
  Zuv::FSM& fsm = a->StateMachine();
  const float interval = a->m_updateInterval;
  // Puts values into both warp fields that no state entry would leave there. It is called again
  // before the entries into Event, LoopBlend and Idle, since otherwise the reset made by the
  // previous entry would satisfy the next check.
  auto dirty = [a] {
    a->LatErrorWarpAngle = 5.0f;
    a->LongErrorWarpScale = 3.0f;
  };
  dirty();
  fsm.GoToState(Zuv::EZuvStates::Event, true);
  EXPECT_EQ(a->CurrentStateId(), 2u);
  EXPECT_FLOAT_EQ(a->LatErrorWarpAngle, 0.0f);
  EXPECT_FLOAT_EQ(a->LongErrorWarpScale, 1.0f);
  // No tick lies between the state change and this read, so the entry itself must have set the
  // timer to a full interval.
  EXPECT_FLOAT_EQ(a->TimeSinceMotionUpdate(), interval);
  dirty();
  fsm.GoToState(Zuv::EZuvStates::LoopBlend, true);
  EXPECT_FLOAT_EQ(a->LatErrorWarpAngle, 0.0f);
  EXPECT_FLOAT_EQ(a->LongErrorWarpScale, 3.0f);  // a loop blend keeps the longitudinal scale
  EXPECT_FLOAT_EQ(a->TimeSinceMotionUpdate(), interval);
  dirty();
  fsm.GoToState(Zuv::EZuvStates::Idle, true);
  EXPECT_FLOAT_EQ(a->LatErrorWarpAngle, 0.0f);
  EXPECT_FLOAT_EQ(a->LongErrorWarpScale, 1.0f);
  EXPECT_FLOAT_EQ(a->TimeSinceMotionUpdate(), interval);
  fsm.GoToState(Zuv::EZuvStates::Matching, true);  // leaving Idle sets the chosen timer
  EXPECT_FLOAT_EQ(a->TimeSinceMotionChosen(), interval + 0.00001f);
  EXPECT_FLOAT_EQ(a->TimeSinceMotionUpdate(), interval + 0.0001f);
}

TEST_F(AnimatorBatchingTest, PlaybackSpeedMovesTowardItsTargetTwiceAFrameInAnEvent) {
  std::vector<AnimatorCharacter> one = BuildMany(1);
  ZuvAnimator* a = one[0].zuv;
  a->m_doNotSearch = true;
  // Start-up happens with a target of 1, so the speed is still 1 when the target is raised below.
  world.Tick(0.1f);
  // Rate 1 per second, 0.1 s frames: 0.1 a frame while matching, 0.2 in an event (its own phase 2
  // moves it too).
  a->DesiredPlaybackSpeed = 2.0f;
  world.Tick(0.1f);
  EXPECT_NEAR(a->PlaybackSpeed(), 1.1f, 1e-6f);
  a->StateMachine().GoToState(Zuv::EZuvStates::Event, true);
  world.Tick(0.1f);
  // One frame in the event adds two steps of 0.1 to the 1.1 reached before.
  EXPECT_NEAR(a->PlaybackSpeed(), 1.3f, 1e-6f);
  // The user multiplier scales the target; within 0.001 of it nothing moves.
  a->StateMachine().GoToState(Zuv::EZuvStates::Matching, true);
  a->DesiredPlaybackSpeed = 1.3f;
  a->UserPlaybackSpeedMultiplier = 1.0005f;
  world.Tick(0.1f);
  // The target is 1.3 * 1.0005 = 1.30065, only 0.00065 away, so the speed stays at 1.3.
  EXPECT_NEAR(a->PlaybackSpeed(), 1.3f, 1e-6f);
  a->UserPlaybackSpeedMultiplier = 0.5f;
  world.Tick(0.1f);
  // Now the target is 1.3 * 0.5 = 0.65 and the speed goes down by one step of 0.1.
  EXPECT_NEAR(a->PlaybackSpeed(), 1.2f, 1e-6f);
}

TEST_F(AnimatorBatchingTest, AnEngineAnimatorOnThePhysicsStepRunsPhaseOneThere) {
  world.SetFixedDeltaTime(0.02f);
  std::vector<AnimatorCharacter> one = BuildMany(1);
  one[0].engineAnimator->SetUpdateMode(engine::EAnimatorUpdateMode::AnimatePhysics);
  world.Tick(0.05f);
  phase1Runs = 0;
  world.Tick(0.04f);  // two physics steps, one frame
  EXPECT_EQ(phase1Runs, 2);
  // Phase 1 must see the length of the physics step, 0.02 s, and not the 0.04 s of the frame.
  EXPECT_FLOAT_EQ(one[0].zuv->CurrentDeltaTime(), 0.02f);
  one[0].engineAnimator->SetUpdateMode(engine::EAnimatorUpdateMode::Normal);
  phase1Runs = 0;
  world.Tick(0.04f);  // the frame update only
  EXPECT_EQ(phase1Runs, 1);
  EXPECT_FLOAT_EQ(one[0].zuv->CurrentDeltaTime(), 0.04f);
}

}  // namespace
