/*
 * Runs a complete animator character in a ticking world and checks when it enters idle, what it
 * plays there and what makes it leave. The fixture turns a small test database into one with a
 * single idle set, and the tests then adjust that data, the movement goal or the animator's
 * settings. Data edits come before the character is built, and results are read after whole frames
 * of 0.05 s. State id 1 is matching, to which the animator returns when idle ends or is refused.
 */
#include <algorithm>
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

using Zuv::EIdleState;
using Zuv::ZuvAnimator;
using ZuvSamples::AnimatorCharacter;

// Clips: 0 idle (2 s, looping: the primary), 1 walk, 2 vault, 3 and 4 fidgets (0.5 s, the
// secondaries). The idle and fidget poses are idle-set poses (DoNotUse, kind IdleSet) at rest; the
// start pose is idle pose 5.
class AnimatorIdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZuvTest::AnimatorTestDatabaseDesc layout;
    layout.clips.push_back({"fidget_a", 0.5f, false});
    layout.clips.push_back({"fidget_b", 0.5f, false});
    db = ZuvTest::MakeAnimatorTestDatabase(layout);
    Zuv::ZuvAnimData& data = *db.data;
    for (Zuv::PoseData& pose : data.Poses) {
      // Walk and vault keep their poses as they are, so matching still has something to search
      // once idle ends.
      if (pose.PrimaryClipId == 1 || pose.PrimaryClipId == 2) continue;
      pose.Tags = Zuv::ETags::DoNotUse;
      pose.AnimType = Zuv::EZuvAnimtype::IdleSet;
      pose.AnimId = 0;
      pose.LocalVelocity = glm::vec3(0.0f);
    }
    Zuv::IdleSetData set;
    set.PrimaryClipId = 0;
    // Four primary poses, at offsets 0, 10, 20 and 30 from the clip's first pose.
    for (int k = 0; k < 40; k += 10) set.PrimaryPoseIds.push_back(PoseOf(0, k));
    set.SecondaryClipIds = {3, 4};
    // Runs parallel to SecondaryClipIds: the entry at an index is the start pose of the clip at
    // that index.
    set.SecondaryPoseIds = {PoseOf(3, 0), PoseOf(4, 0)};
    set.MinLoops = 2;
    set.MaxLoops = 4;
    data.IdleSets.push_back(set);
  }
  AnimatorCharacter Build() {
    AnimatorCharacter c = factory.Build(world, db.data.get());
    c.goal->movementInput = false;
    // A fixed seed makes the random idle draws the same on each run.
    c.zuv->SeedIdleRandom(11);
    c.zuv->m_onIdleTriggered.AddListener([this] { ++idleTriggers; });
    return c;
  }
  // Turns a clip and an offset within it into an index into the database's poses; the offset is
  // not checked against the clip's length.
  int PoseOf(int clip, int k) const { return db.firstPose[static_cast<size_t>(clip)] + k; }
  void Frames(int count, float dt = 0.05f) {
    for (int i = 0; i < count; ++i) world.Tick(dt);
  }

  // Declared before world, so the pose data outlives the characters built on it.
  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  int idleTriggers = 0;
};

TEST_F(AnimatorIdleTest, EntersIdleOnAPrimaryPoseAndLeavesWithMovementInput) {
  AnimatorCharacter c = Build();
  Frames(1);
  ASSERT_TRUE(c.zuv->IsIdle());
  EXPECT_EQ(idleTriggers, 1);
  EXPECT_TRUE(c.zuv->IdleSetPlaying());
  EXPECT_EQ(c.zuv->CurrentIdleState(), EIdleState::Primary);
  EXPECT_EQ(c.zuv->ChosenIdleLoopCount(), 4);  // the first primary plays MaxLoops
  const std::vector<int>& primaries = db.data->IdleSets[0].PrimaryPoseIds;
  EXPECT_NE(std::find(primaries.begin(), primaries.end(), c.zuv->ChosenPoseId()), primaries.end());
  EXPECT_EQ(c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())].AnimType,
            Zuv::EZuvAnimtype::IdleSet);
  // The count is taken once idle has begun, so the search made before it does not matter; only a
  // rise during the next ten frames would fail.
  const int searches = c.zuv->SearchCount();
  Frames(10);
  EXPECT_EQ(c.zuv->SearchCount(), searches);  // no searching while idle
  EXPECT_EQ(idleTriggers, 1);

  c.goal->movementInput = true;
  Frames(1);
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
  // Leaving idle shows after one frame, while the search count is read after a second one in
  // matching.
  Frames(1);
  EXPECT_GT(c.zuv->SearchCount(), searches);
}

// Loops, variations and their order over a long idle (seeded draws).
TEST_F(AnimatorIdleTest, SecondariesAlternateAfterTheChosenLoopCounts) {
  AnimatorCharacter c = Build();
  Frames(1);
  ASSERT_TRUE(c.zuv->IsIdle());
  std::vector<int> secondaries;
  std::vector<int> loopCounts;
  // Entry 0 belongs to the first primary, whose count is not in loopCounts. Entry i therefore
  // pairs with loopCounts[i - 1].
  std::vector<float> primaryTimes;  // seconds the primary played before each secondary
  float primaryTime = 0.0f;
  EIdleState last = EIdleState::Primary;
  for (int frame = 0; frame < 2400; ++frame) {  // 120 s
    world.Tick(0.05f);
    const EIdleState state = c.zuv->CurrentIdleState();
    if (state == EIdleState::Primary) primaryTime += 0.05f;
    if (state != last) {
      if (state == EIdleState::Secondary) {
        secondaries.push_back(c.zuv->LastSecondaryIdleClipId());
        primaryTimes.push_back(primaryTime);
      } else {
        loopCounts.push_back(c.zuv->ChosenIdleLoopCount());
        // Also discards the 0.05 s just added for the frame in which the primary returned.
        primaryTime = 0.0f;
      }
      last = state;
    }
  }
  // The longest cycle is about 10 s of primary and a 0.5 s fidget, so 120 s leaves ample room for
  // six.
  ASSERT_GE(secondaries.size(), 6u);
  // The first primary: floor(t / 2 s) must exceed MaxLoops = 4, so at least 10 s (well, 5 loops).
  EXPECT_GE(primaryTimes[0], 9.9f) << primaryTimes[0];
  EXPECT_LE(primaryTimes[0], 10.2f);
  // With two secondaries, never repeating the last one means strict alternation.
  for (size_t i = 1; i < secondaries.size(); ++i) EXPECT_NE(secondaries[i], secondaries[i - 1]) << i;
  for (int loops : loopCounts) {
    EXPECT_GE(loops, 2);
    EXPECT_LE(loops, 4);
  }
  for (size_t i = 1; i < primaryTimes.size(); ++i) {
    const int loops = loopCounts[i - 1];
    // A count of 2 ends after floor(t / 2 s) reaches 3, at 6 s, and a count of 4 at 10 s. The
    // tolerance covers about two frames.
    EXPECT_NEAR(primaryTimes[i], 2.0f * static_cast<float>(loops + 1), 0.11f) << i;
  }
  EXPECT_EQ(idleTriggers, 1);
  EXPECT_TRUE(c.zuv->IsIdle());
}

TEST_F(AnimatorIdleTest, OneSecondaryPlaysEveryTime) {
  db.data->IdleSets[0].SecondaryClipIds = {3};
  db.data->IdleSets[0].SecondaryPoseIds = {PoseOf(3, 0)};
  // Zero loops still plays the primary once, because the loop number must exceed the count. A
  // cycle is then about 2.5 s, giving around eight variations in the 20 s below.
  db.data->IdleSets[0].MinLoops = 0;
  db.data->IdleSets[0].MaxLoops = 0;
  AnimatorCharacter c = Build();
  int variations = 0;
  EIdleState last = EIdleState::Primary;
  for (int frame = 0; frame < 400; ++frame) {
    world.Tick(0.05f);
    if (c.zuv->CurrentIdleState() == EIdleState::Secondary && last != EIdleState::Secondary) {
      ++variations;
      // The value is the position in SecondaryClipIds, not the clip id, which would be 3.
      EXPECT_EQ(c.zuv->LastSecondaryIdleClipId(), 0);
    }
    last = c.zuv->CurrentIdleState();
  }
  EXPECT_GE(variations, 6);
}

// At playback speed 0 nothing plays on, so the secondary never comes near its end.
TEST_F(AnimatorIdleTest, ASecondaryAtPlaybackSpeedZeroHolds) {
  // MinLoops stays 2, but the first primary uses MaxLoops, so the secondary is due after about 2
  // s, well within the 200 frames allowed.
  db.data->IdleSets[0].MaxLoops = 0;
  AnimatorCharacter c = Build();
  for (int frame = 0; frame < 200 && c.zuv->CurrentIdleState() != EIdleState::Secondary; ++frame) world.Tick(0.05f);
  ASSERT_EQ(c.zuv->CurrentIdleState(), EIdleState::Secondary);
  c.zuv->SetPlaybackSpeed(0.0f, false);
  int changes = 0;
  c.zuv->m_onPoseChanged.AddListener([&](const ZuvAnimator::PoseChangeData&) { ++changes; });
  // 2 s, four times the fidget's length, so at normal speed it would have ended.
  Frames(40);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(c.zuv->CurrentIdleState(), EIdleState::Secondary);
}

TEST_F(AnimatorIdleTest, TurnThresholdIsHarderToEnterThanToKeep) {
  // Every pose at rest, so that only the turn decides while matching.
  for (Zuv::PoseData& pose : db.data->Poses) pose.LocalVelocity = glm::vec3(0.0f);
  AnimatorCharacter c = Build();
  c.goal->movementInput = true;
  Frames(1);
  // Set while movement input still holds the animator in matching, so the turn is already in place
  // when the input stops.
  c.goal->SetTurningGoal(0.0f, 30.0f);  // final facing 30 degrees: above 22.5, below 45
  Frames(1);
  c.goal->movementInput = false;
  Frames(3);
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
  EXPECT_EQ(idleTriggers, 0);
  c.goal->SetTurningGoal(0.0f, 0.0f);
  Frames(2);  // the test reads the goal of the frame before
  ASSERT_TRUE(c.zuv->IsIdle());
  // The same 30 degrees that prevented entry must not end an idle already playing; 60 degrees,
  // above the upper limit, does.
  c.goal->SetTurningGoal(0.0f, 30.0f);
  Frames(5);
  EXPECT_TRUE(c.zuv->IsIdle());
  c.goal->SetTurningGoal(0.0f, 60.0f);
  Frames(1);
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
}

TEST_F(AnimatorIdleTest, EnableIdleOffHandsOverAndForceBeginIdleStartsIt) {
  AnimatorCharacter c = Build();
  Frames(1);
  ASSERT_TRUE(c.zuv->IsIdle());
  c.zuv->SetEnableIdle(false);
  EXPECT_FALSE(c.zuv->DetectIdle());
  Frames(1);
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
  Frames(5);
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
  // Starts idle within the call, without a tick, even though idle is still disabled. That is the
  // second trigger.
  c.zuv->ForceBeginIdle();
  EXPECT_TRUE(c.zuv->IsIdle());
  EXPECT_EQ(idleTriggers, 2);
}

// Required tags without search data park the animator in idle, movement input or not, until they
// have data again.
TEST_F(AnimatorIdleTest, RequiredTagsWithoutSearchDataKeepTheIdle) {
  AnimatorCharacter c = Build();
  // Movement input stays on throughout, so it alone would keep the animator out of idle; this is
  // also why clearing the tags returns it to matching within a frame.
  c.goal->movementInput = true;
  Frames(2);
  ASSERT_EQ(c.zuv->CurrentStateId(), 1u);
  c.zuv->SetRequiredTags(Zuv::ETags::Tag7);
  Frames(1);
  EXPECT_TRUE(c.zuv->IsIdle());
  EXPECT_TRUE(c.zuv->IdleSetPlaying());  // the set of other tags: the first one plays
  EXPECT_EQ(idleTriggers, 1);            // begun once, not again by the suitability check
  Frames(10);
  EXPECT_TRUE(c.zuv->IsIdle());
  c.zuv->ClearRequiredTags();
  Frames(1);
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
}

TEST_F(AnimatorIdleTest, WithoutAUsableIdleSetIdleIsRefused) {
  struct Case {
    const char* what;
    void (*edit)(Zuv::ZuvAnimData&);
  };
  const Case cases[] = {
      {"no idle set", [](Zuv::ZuvAnimData& d) { d.IdleSets.clear(); }},
      {"no primary poses", [](Zuv::ZuvAnimData& d) { d.IdleSets[0].PrimaryPoseIds.clear(); }},
      {"primary poses out of range",
       [](Zuv::ZuvAnimData& d) {
         d.IdleSets[0].PrimaryPoseIds = {-1, 9999};
       }},
      {"primary clip missing", [](Zuv::ZuvAnimData& d) { d.IdleSets[0].PrimaryClipId = 77; }},
  };
  for (const Case& k : cases) {
    // Rebuilds the database so that one case's edit does not carry into the next. The world is
    // local to the loop body, so the previous character is gone before its data is replaced.
    SetUp();
    k.edit(*db.data);
    engine::World w;
    AnimatorCharacter c = factory.Build(w, db.data.get());
    c.goal->movementInput = false;
    w.Tick(0.05f);
    EXPECT_EQ(c.zuv->CurrentStateId(), 1u) << k.what;
    // Neither the normal request nor the forced one may enter idle when no primary pose can be
    // played.
    EXPECT_FALSE(c.zuv->BeginIdle()) << k.what;
    c.zuv->ForceBeginIdle();
    EXPECT_EQ(c.zuv->CurrentStateId(), 1u) << k.what;
    // Required tags without data: the animator waits in Idle, playing on, and says so once.
    engine::LogCapture log;
    // Lack of search data leaves matching nothing to play from, so Idle is entered here although
    // no set can play. The two ticks show that the warning is not repeated each frame.
    c.zuv->SetRequiredTags(Zuv::ETags::Tag7);
    w.Tick(0.05f);
    w.Tick(0.05f);
    EXPECT_TRUE(c.zuv->IsIdle()) << k.what;
    EXPECT_FALSE(c.zuv->IdleSetPlaying()) << k.what;
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"ZuvAnimator: The required tags have no search data and no idle set can "
                                       "play. The animator waits in the Idle state, playing on, until they have."})
        << k.what;
  }
}

}  // namespace
