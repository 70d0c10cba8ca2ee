/*
 * Checks the order in which a ZuvAnimator calls its collaborators at start-up, and the frame in
 * which a requested state change takes effect. Small journalling components report through Note
 * into one list behind a global pointer, so calls made on different objects end up in a single
 * sequence. The fixture points that global at its own vector before it builds the character, and
 * clears it in TearDown. The animator looks its collaborators up when it starts, so they must be
 * attached before Initialize or the first tick.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/interfaces/i_longitudinal_warper.h"
#include "animator/interfaces/i_zuv_engine_rigging_integration.h"
#include "animator/interfaces/i_zuv_extension.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::ZuvAnimator;
using ZuvSamples::AnimatorCharacter;

// Not owned here: it points at the running fixture's vector and is null otherwise, which turns
// Note into a no-op.
std::vector<std::string>* g_journal = nullptr;
void Note(const std::string& what) {
  if (g_journal) g_journal->push_back(what);
}

class JournalGoal : public ZuvSamples::FixedGoalSource {
 public:
  void SetGoalRequirements(std::span<const float> times) override {
    Note("generator.SetGoalRequirements");
    // Forwarded so that the base class still receives the prediction times; the journal only
    // listens in.
    FixedGoalSource::SetGoalRequirements(times);
  }
};

class JournalRig : public engine::Component, public Zuv::IZuvEngineRiggingIntegration {
 public:
  void Initialize(engine::PlayableGraph graph, engine::Animator*) override {
    // The graph's state is part of the entry, so comparing the journal also proves that the graph
    // was already playing at this point.
    Note(graph.IsPlaying() ? "rig.Initialize(playing graph)" : "rig.Initialize(stopped graph)");
  }
  // Counted rather than journalled, because it runs every frame and would lengthen the list that
  // the start-up test compares exactly.
  void CacheTransforms() override { ++caches; }
  void FixRigTransforms() override { ++fixes; }
  int caches = 0, fixes = 0;
};

class JournalExtension : public engine::Component, public Zuv::IZuvExtension {
 public:
  bool IsEnabled() const override { return true; }
  bool DoUpdatePhase1() const override { return true; }
  bool DoUpdatePhase2() const override { return true; }
  bool DoUpdatePost() const override { return false; }
  void Initialize() override { Note("extension.Initialize"); }
  void UpdatePhase1() override {}
  void UpdatePhase2() override {
    // Raised from inside phase 2 on purpose, the point after which the new state has to wait. The
    // flag is cleared below, so one request gives one change.
    if (requestIdle && animator) animator->StateMachine().GoToState(Zuv::EZuvStates::Idle, false);
    requestIdle = false;
  }
  void UpdatePost() override {}
  void Terminate() override {}
  ZuvAnimator* animator = nullptr;
  bool requestIdle = false;
};

class JournalWarper : public engine::Component, public Zuv::ILongitudinalWarper {
 public:
  void ApplySpeedScale(float scale) override { scales.push_back(scale); }
  float RootMotionScale() override { return 1.0f; }
  std::vector<float> scales;
};

class AnimatorStartupOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_journal = &journal;
    db = ZuvTest::MakeAnimatorTestDatabase();
    // The usual goal source is left out so that the JournalGoal added below is the generator the
    // animator picks.
    c = factory.Build(world, db.data.get(), {.name = "Hero", .addGoalSource = false});
    goal = c.object->AddComponent<JournalGoal>();
    rig = c.object->AddComponent<JournalRig>();
    extension = c.object->AddComponent<JournalExtension>();
    extension->animator = c.zuv;
    c.zuv->m_onSetupComplete.AddListener([] { Note("OnSetupComplete"); });
  }
  void TearDown() override { g_journal = nullptr; }

  // Members are destroyed in reverse order, so the world and its components go before the database
  // and the journal they refer to.
  std::vector<std::string> journal;
  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  AnimatorCharacter c;
  JournalGoal* goal = nullptr;
  JournalRig* rig = nullptr;
  JournalExtension* extension = nullptr;
};

TEST_F(AnimatorStartupOrderTest, CollaboratorsAreCalledInStartUpOrder) {
  c.zuv->Initialize();
  // Compared as a whole list, so a repeated or additional call fails as surely as a wrong order.
  EXPECT_EQ(journal, (std::vector<std::string>{"generator.SetGoalRequirements", "rig.Initialize(playing graph)",
                                               "extension.Initialize", "OnSetupComplete"}));
  EXPECT_EQ(c.zuv->TrajectoryGenerator(), goal);
  EXPECT_EQ(c.zuv->RiggingIntegration(), rig);
  // Rig transforms are cached before each phase 1.
  world.Tick(0.016f);
  world.Tick(0.016f);
  EXPECT_EQ(rig->caches, 2);
}

TEST_F(AnimatorStartupOrderTest, StrideWarpingNeedsAWarper) {
  c.zuv->m_longErrorWarpType = Zuv::ELongitudinalErrorWarp::Stride;
  c.zuv->Initialize();
  // This character has no warper, so start-up falls back from Stride to None.
  EXPECT_EQ(c.zuv->m_longErrorWarpType, Zuv::ELongitudinalErrorWarp::None);

  engine::World w;
  AnimatorCharacter other = factory.Build(w, db.data.get());
  JournalWarper* warper = other.object->AddComponent<JournalWarper>();
  other.zuv->m_longErrorWarpType = Zuv::ELongitudinalErrorWarp::Stride;
  other.zuv->LongErrorWarpScale = 0.8f;
  // No explicit Initialize: this one tick starts the animator, finds the warper and already passes
  // it a scale.
  w.Tick(0.016f);
  EXPECT_EQ(other.zuv->LongitudinalWarper(), warper);
  EXPECT_EQ(other.zuv->m_longErrorWarpType, Zuv::ELongitudinalErrorWarp::Stride);
  ASSERT_FALSE(warper->scales.empty());
  EXPECT_FLOAT_EQ(warper->scales.back(), 0.8f);
}

TEST_F(AnimatorStartupOrderTest, AChangeRequestedInPhase2WaitsForTheNextPhase1) {
  world.Tick(0.016f);
  world.Tick(0.016f);
  const float interval = c.zuv->m_updateInterval;
  extension->requestIdle = true;
  const int searches = c.zuv->SearchCount();
  world.Tick(0.016f);  // requested in phase 2: still Matching for the rest of the frame
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
  EXPECT_EQ(c.zuv->StateMachine().NextStateId(), 3u);
  // A marker value: only the entry into Idle is expected to reset it, so reading 0 afterwards
  // shows that the entry ran.
  c.zuv->LatErrorWarpAngle = 5.0f;
  world.Tick(0.016f);  // exit Matching, enter Idle (warp angle cleared), Idle phase 1 and phase 2
  EXPECT_FLOAT_EQ(c.zuv->LatErrorWarpAngle, 0.0f);
  // The goal source holds movement input and the search data is there, so Idle's phase 2 hands back
  // to Matching at once, whose entry makes the next phase 1 search.
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
  EXPECT_EQ(c.zuv->StateMachine().NextStateId(), 0u);
  // Just past the update interval, so the next phase 1 finds a search due at once instead of
  // waiting out a full interval.
  EXPECT_FLOAT_EQ(c.zuv->TimeSinceMotionUpdate(), interval + 0.0001f);
  const int searchesInIdle = c.zuv->SearchCount();
  world.Tick(0.016f);
  EXPECT_EQ(c.zuv->SearchCount(), searchesInIdle + 1);
  EXPECT_GE(searchesInIdle, searches);
}

}  // namespace
