// Events on the hand-written fixture database (clips without root motion, so the only motion is the
// events' own warping and snapping): definitions, the start-pose choice, phases and callbacks,
// loops and sequences, the exits, every start form, the priority gates, the warping rows and steps.

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "animator/events/zuv_event_definition.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::EEventState;
using Zuv::EEventWarpType;
using Zuv::EventContact;
using Zuv::ZuvAnimator;
using Zuv::ZuvEventDefinition;
using ZuvSamples::AnimatorCharacter;

constexpr float kDt = 1.0f / 60.0f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// ---- The definition --------------------------------------------------------------------------------

TEST(EventDefinitionTest, ValidateEventIdByNameAndId) {
  Zuv::ZuvAnimData data;
  data.EventNames = {"Vault", "Jump", "Dance"};
  struct Case {
    int id;
    std::string name;
    int expectedId;
    std::string expectedName;
  };
  const Case cases[] = {
      {0, "Jump", 1, "Jump"},   // the name wins over a valid id
      {1, "jump", -1, "jump"},  // case-sensitive: no match
      {0, "Sit", -1, "Sit"},    // unknown name, the valid id is lost
      {2, "", 2, "Dance"},      // the id names the event
      {3, "", -1, ""},          // out of range
      {-1, "", -1, ""},
  };
  for (const Case& k : cases) {
    ZuvEventDefinition def;
    def.m_targetAnimData.Set(&data);
    def.Id = k.id;
    def.EventName = k.name;
    def.ValidateEventId();
    EXPECT_EQ(def.Id, k.expectedId) << k.id << " " << k.name;
    EXPECT_EQ(def.EventName, k.expectedName) << k.id << " " << k.name;
  }
  ZuvEventDefinition loose;  // no target: nothing is validated
  loose.Id = 7;
  loose.ValidateEventId();
  EXPECT_EQ(loose.Id, 7);
}

TEST(EventDefinitionTest, ContactsKeepOnlyTheYaw) {
  ZuvEventDefinition def;
  const glm::quat yaw90 = glm::angleAxis(glm::radians(90.0f), kUp);
  const glm::quat pitched = yaw90 * glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
  def.AddEventContact(glm::vec3(1, 2, 3), yaw90);
  def.AddEventContact(glm::vec3(0, 0, 1), pitched);
  def.AddDummyContacts(3);
  ASSERT_EQ(def.EventContacts().size(), 5u);
  EXPECT_NEAR(def.EventContacts()[0].RotationY, 90.0f, 1e-3f);
  EXPECT_NEAR(def.EventContacts()[1].RotationY, 90.0f, 1e-3f);
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(def.EventContacts()[i], EventContact());
  EXPECT_EQ(def.EventContactsArray(), def.EventContacts());
  def.ClearContacts();
  EXPECT_TRUE(def.EventContacts().empty());
}

// ---- The animator ----------------------------------------------------------------------------------

class AnimatorEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZuvTest::AnimatorTestDatabaseDesc layout;
    layout.events = true;
    db = ZuvTest::MakeAnimatorTestDatabase(layout);
    Zuv::ZuvAnimData& data = *db.data;
    // Clip 0 ("idle", 2 s) becomes an idle set, as the pre-processor stores one.
    for (Zuv::PoseData& pose : data.Poses) {
      if (pose.PrimaryClipId == 2) pose.LocalVelocity = glm::vec3(0.0f);  // the events end at rest
      if (pose.PrimaryClipId != 0) continue;
      pose.Tags = Zuv::ETags::DoNotUse;
      pose.AnimType = Zuv::EZuvAnimtype::IdleSet;
      pose.AnimId = 0;
      pose.LocalVelocity = glm::vec3(0.0f);
    }
    Zuv::IdleSetData set;
    set.PrimaryClipId = 0;
    set.PrimaryPoseIds = {db.firstPose[0]};
    data.IdleSets.push_back(set);
  }
  AnimatorCharacter Build(bool movementInput = true) {
    AnimatorCharacter c = factory.Build(world, db.data.get());
    c.goal->movementInput = movementInput;
    c.engineAnimator->SetApplyRootMotion(true);
    c.zuv->m_onEventStateChanged.AddListener([this, z = c.zuv](EEventState s) {
      calls.push_back("state " + std::to_string(static_cast<int>(s)));
      times.push_back(z->TimeSinceEventTriggered());
    });
    c.zuv->m_onEventContactReached.AddListener([this, z = c.zuv](int k) {
      calls.push_back("contact " + std::to_string(k));
      times.push_back(z->TimeSinceEventTriggered());
    });
    c.zuv->m_onEventComplete.AddListener([this, z = c.zuv] {
      calls.push_back("complete");
      times.push_back(z->TimeSinceEventTriggered());
    });
    c.zuv->m_onIdleTriggered.AddListener([this] {
      calls.push_back("idle");
      times.push_back(0.0f);
    });
    world.Tick(kDt);
    calls.clear();
    times.clear();
    return c;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Tick(kDt);
  }
  // Ticks until the event ends (at most `limit` frames).
  void PlayOut(const AnimatorCharacter& c, int limit = 400) {
    for (int i = 0; i < limit && c.zuv->IsEventPlaying(); ++i) world.Tick(kDt);
  }
  ZuvEventDefinition Definition(int id, int priority = -1) {
    ZuvEventDefinition def;
    def.Id = id;
    def.Priority = priority;
    def.MatchPose = def.MatchTrajectory = false;  // every wind-up pose costs 0: the first wins
    def.ExitWithMotion = false;
    return def;
  }
  // Checks the callback at `index`: its name and that the event clock stood within one frame after
  // `at` seconds when it was raised.
  void ExpectCall(size_t index, const std::string& name, float at) {
    ASSERT_LT(index, calls.size()) << name;
    EXPECT_EQ(calls[index], name) << index;
    EXPECT_GE(times[index], at - 1e-4f) << name;
    EXPECT_LT(times[index], at + kDt + 1e-4f) << name;
  }

  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  std::vector<std::string> calls;
  std::vector<float> times;
};

TEST_F(AnimatorEventTest, TwoContactEventRunsItsPhasesAndExitsToMatchingOrIdle) {
  for (const bool input : {true, false}) {
    SCOPED_TRACE(input ? "movement input: Matching" : "no input: Idle");
    AnimatorCharacter c = Build(input);
    ZuvEventDefinition def = Definition(0);
    ASSERT_TRUE(c.zuv->BeginEvent(&def));
    EXPECT_TRUE(c.zuv->IsEventPlaying());
    EXPECT_TRUE(c.zuv->CheckEventPlaying(0));
    EXPECT_TRUE(c.zuv->CheckEventPlaying("Vault"));
    EXPECT_EQ(c.zuv->CurrentEventState(), EEventState::Windup);
    EXPECT_EQ(c.zuv->ChosenPoseId(), c.zuv->CurrentEvent().StartPoseId);
    EXPECT_FLOAT_EQ(c.zuv->CurrentEventDuration(), 1.5f);
    EXPECT_FLOAT_EQ(c.zuv->CurrentEventRecovery(), 0.4f);
    EXPECT_FLOAT_EQ(c.zuv->TimeToLastContact(), 1.0f);
    PlayOut(c);
    ASSERT_EQ(calls.size(), input ? 6u : 7u);
    ExpectCall(0, "state 1", 0.5f);
    ExpectCall(1, "contact 1", 0.7f);
    ExpectCall(2, "contact 0", 1.0f);
    ExpectCall(3, "state 2", 1.0f);
    ExpectCall(4, "state 3", 1.1f);
    ExpectCall(5, "complete", 1.5f);
    if (!input) {
      EXPECT_EQ(calls[6], "idle");
    }
    EXPECT_FALSE(c.zuv->IsEventPlaying());
    EXPECT_EQ(c.zuv->CurrentStateId(), input ? 1u : 3u);
    EXPECT_FLOAT_EQ(c.zuv->CurrentEventDuration(), 0.0f);
    EXPECT_EQ(c.zuv->CurrentEventPriority(), -1);
    calls.clear();
    times.clear();
    world.Destroy(c.object);
    world.Tick(kDt);
  }
}

TEST_F(AnimatorEventTest, OneContactEventAndALaterWindupPose) {
  AnimatorCharacter c = Build();
  // The timing cost picks wind-up pose 2 (0.1 s in): |0.6 - 0.7 + 0.05 x 2| = 0.
  ZuvEventDefinition def = Definition(0);
  def.MatchTiming = true;
  def.TimingWeight = 1.0f;
  def.SetDesiredDelay(0.6f);
  ASSERT_TRUE(c.zuv->BeginEvent(&def));
  EXPECT_FLOAT_EQ(c.zuv->EventStartTimeOffset(), 0.1f);
  EXPECT_EQ(c.zuv->ChosenPoseId(), c.zuv->CurrentEvent().StartPoseId + 2);
  EXPECT_FLOAT_EQ(c.zuv->CurrentEventDuration(), 1.4f);
  PlayOut(c);
  ExpectCall(0, "state 1", 0.4f);
  ExpectCall(5, "complete", 1.4f);

  calls.clear();
  times.clear();
  ZuvEventDefinition jump = Definition(1);
  ASSERT_TRUE(c.zuv->BeginEvent(&jump));
  PlayOut(c);
  ASSERT_EQ(calls.size(), 5u);
  ExpectCall(0, "state 1", 0.3f);
  ExpectCall(1, "contact 0", 0.7f);
  ExpectCall(2, "state 2", 0.7f);
  ExpectCall(3, "state 3", 0.9f);
  ExpectCall(4, "complete", 1.2f);
}

// The chosen wind-up pose against a brute-force minimum over every record and wind-up pose.
TEST_F(AnimatorEventTest, StartPoseIsTheBruteForceMinimum) {
  // A second record of id 0 on the walk clip, its contacts further left.
  Zuv::EventData variant = db.data->Events[0];
  variant.StartPoseId = db.firstPose[1];
  for (EventContact& w : variant.WindupPoseContactOffsets) w.Position.x -= 0.35f;
  db.data->Events.push_back(variant);
  AnimatorCharacter c = Build();
  engine::Transform& root = c.object->GetTransform();
  struct Case {
    glm::vec3 contact;
    float positionWeight, rotationWeight, contactYaw;
  };
  const Case cases[] = {{{0.2f, 0, 1}, 5.0f, 0.0f, 0.0f},
                        {{-0.3f, 0, 1}, 5.0f, 0.0f, 0.0f},
                        {{0.45f, 0, 1}, 0.5f, 0.0f, 0.0f},
                        {{0.0f, 0, 1}, 0.1f, 0.02f, 40.0f}};
  for (const Case& k : cases) {
    ZuvEventDefinition def = Definition(0);
    def.MatchPose = def.MatchTrajectory = true;
    def.MatchPosition = true;
    def.PositionWeight = k.positionWeight;
    def.MatchRotation = k.rotationWeight > 0.0f;
    def.RotationWeight = k.rotationWeight;
    def.AddEventContact(root.TransformPoint(k.contact), k.contactYaw);
    c.zuv->ComputeCurrentPose();
    float best = std::numeric_limits<float>::max();
    int bestPose = -1;
    float bestOffset = 0.0f;
    for (const Zuv::EventData& record : db.data->Events) {
      if (record.EventId != 0) continue;
      for (size_t i = 0; i < record.WindupPoseContactOffsets.size(); ++i) {
        const Zuv::PoseData& pose = db.data->Poses[static_cast<size_t>(record.StartPoseId) + i];
        const EventContact& w = record.WindupPoseContactOffsets[i];
        float cost = (c.zuv->ComputePoseCost(pose) + c.zuv->ComputeTrajectoryCost(pose)) * pose.Favour;
        cost +=
            glm::distance(root.InverseTransformPoint(def.EventContacts()[0].Position), w.Position) * k.positionWeight;
        if (def.MatchRotation)
          cost +=
              std::fabs(engine::math::DeltaAngle(k.contactYaw, engine::math::Yaw(root.GetRotation()) + w.RotationY)) *
              k.rotationWeight;
        if (cost < best) {
          best = cost;
          bestPose = pose.PoseId;
          bestOffset = db.data->PoseInterval * static_cast<float>(i);
        }
      }
    }
    ASSERT_TRUE(c.zuv->BeginEvent(&def));
    EXPECT_EQ(c.zuv->ChosenPoseId(), bestPose) << k.contact.x;
    EXPECT_FLOAT_EQ(c.zuv->EventStartTimeOffset(), bestOffset) << k.contact.x;
    c.zuv->ForceExitEvent();
    EXPECT_FALSE(c.zuv->IsEventPlaying());
  }
  // Equal costs: the earlier record's earlier pose.
  ZuvEventDefinition tie = Definition(0);
  ASSERT_TRUE(c.zuv->BeginEvent(&tie));
  EXPECT_EQ(c.zuv->ChosenPoseId(), db.data->Events[0].StartPoseId);
  EXPECT_FLOAT_EQ(c.zuv->EventStartTimeOffset(), 0.0f);
}

TEST_F(AnimatorEventTest, PriorityGates) {
  enum class Form { Definition, ById, Delay, Contact, Looped };
  struct Case {
    int playing;   // priority of the playing event (record 0)
    int framesIn;  // frames played before the request (Recovery from 1.1 s)
    Form form;
    int priority;
    bool starts;
  };
  const Case cases[] = {
      {2, 10, Form::Definition, 2, false}, {2, 45, Form::Definition, 2, false}, {2, 62, Form::Definition, 2, false},
      {2, 70, Form::Definition, 2, true},  // recovery lowered it to 1
      {2, 10, Form::Definition, -1, true}, {2, 10, Form::Definition, 3, true},  {2, 10, Form::ById, 2, true},
      {2, 10, Form::ById, 1, false},       {-1, 10, Form::ById, -1, true},      {0, 10, Form::ById, -1, false},
      {2, 10, Form::Delay, 2, false},      {2, 10, Form::Contact, 2, false},    {2, 10, Form::Contact, -1, true},
      {2, 10, Form::Looped, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(k.form)) + " at frame " + std::to_string(k.framesIn) + " priority " +
                 std::to_string(k.priority));
    AnimatorCharacter c = Build();
    ZuvEventDefinition first = Definition(0, k.playing);
    ASSERT_TRUE(c.zuv->BeginEvent(&first));
    Frames(k.framesIn);
    ASSERT_TRUE(c.zuv->IsEventPlaying());
    bool started = false;
    switch (k.form) {
      case Form::Definition: {
        ZuvEventDefinition second = Definition(1, k.priority);
        started = c.zuv->BeginEvent(&second);
        break;
      }
      case Form::ById:
        started = c.zuv->BeginEvent(1, k.priority, false);
        break;
      case Form::Delay:
        started = c.zuv->BeginEvent(1, 0.5f, 1.0f, k.priority, EEventWarpType::None, false);
        break;
      case Form::Contact:
        started = c.zuv->BeginEvent(1, EventContact(glm::vec3(0, 0, 1), 0.0f), 1.0f, k.priority, EEventWarpType::None,
                                    EEventWarpType::None, false);
        break;
      case Form::Looped:
        started = c.zuv->BeginLoopedEvent(1, k.priority, false);
        break;
    }
    EXPECT_EQ(started, k.starts);
    EXPECT_EQ(c.zuv->CurrentEvent().EventId, k.starts ? 1 : 0);
    // A refused looped request still turns the playing event into a loop.
    if (k.form == Form::Looped) {
      EXPECT_EQ(c.zuv->CurrentEventType(), Zuv::EZuvEventType::Loop);
    }
    world.Destroy(c.object);
    world.Tick(kDt);
  }
}

TEST_F(AnimatorEventTest, LoopsRestartAndSequencesReplayTheAction) {
  AnimatorCharacter c = Build();
  ASSERT_TRUE(c.zuv->BeginLoopedEvent("Jump", -1, false));
  // Recovery ends at 1.2 s less the start offset: the loop restarts from the first pose.
  const int restart = static_cast<int>(std::ceil((1.2f - c.zuv->EventStartTimeOffset()) / kDt)) + 2;
  Frames(restart);
  EXPECT_TRUE(c.zuv->IsEventPlaying());
  EXPECT_EQ(c.zuv->CurrentEventState(), EEventState::Windup);
  EXPECT_FLOAT_EQ(c.zuv->EventStartTimeOffset(), 0.0f);
  EXPECT_EQ(c.zuv->ChosenPose().PoseId, c.zuv->CurrentEvent().StartPoseId);
  EXPECT_EQ(c.zuv->CurrentEventPriority(), -1);  // -1 stays -1 through recovery and restart
  EXPECT_LT(c.zuv->TimeSinceEventTriggered(), 0.1f);
  const std::vector<std::string> firstRound = {"state 1", "contact 0", "state 2", "state 3"};
  EXPECT_EQ(calls, firstRound);  // no state change for the new wind-up
  c.zuv->EndLoopEvent();
  PlayOut(c);
  EXPECT_EQ(calls.back(), "complete");
  EXPECT_EQ(calls.size(), 9u);

  calls.clear();
  times.clear();
  ASSERT_TRUE(c.zuv->BeginLoopedSequence(1, -1, false));
  Frames(55);  // follow-through ends at 0.9 s: back to the start of the action at 0.3 s
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[3], "state 1");
  EXPECT_EQ(c.zuv->CurrentEventState(), EEventState::Action);
  EXPECT_NEAR(c.zuv->TimeSinceEventTriggered(), 0.3f, 2 * kDt);
  c.zuv->EndEventLoopSequence();
  PlayOut(c);
  EXPECT_EQ(calls.back(), "complete");
}

TEST_F(AnimatorEventTest, ExitWithMotionOnlyDuringRecovery) {
  AnimatorCharacter c = Build(true);
  ZuvEventDefinition def = Definition(0);
  def.ExitWithMotion = true;
  ASSERT_TRUE(c.zuv->BeginEvent(&def));
  Frames(64);  // into follow-through (1.0 ... 1.1 s): input does not end it
  EXPECT_EQ(c.zuv->CurrentEventState(), EEventState::FollowThrough);
  Frames(8);  // recovery from 1.1 s: the input ends it at once
  EXPECT_FALSE(c.zuv->IsEventPlaying());
  EXPECT_EQ(calls.back(), "complete");
  EXPECT_LT(times.back(), 1.1f + 2 * kDt);
}

TEST_F(AnimatorEventTest, ForcedExitsAndNoIdleSet) {
  AnimatorCharacter c = Build(false);
  ZuvEventDefinition def = Definition(0);
  def.PostEventTrajectoryMode = Zuv::EPostEventTrajectoryMode::Pause;
  ASSERT_TRUE(c.zuv->BeginEvent(&def));
  Frames(1);
  EXPECT_EQ(c.goal->pauses, 1);
  c.zuv->ForceExitEventToIdle();
  EXPECT_TRUE(c.zuv->IsIdle());
  EXPECT_EQ(calls.back(), "idle");
  EXPECT_EQ(c.goal->unpauses, 1);  // a forced exit does not leave the generator paused
  c.zuv->ForceExitEvent();         // nothing outside an event
  EXPECT_TRUE(c.zuv->IsIdle());

  // Without an idle set the event ends in Matching instead of replaying itself.
  db.data->IdleSets.clear();
  ASSERT_TRUE(c.zuv->BeginEvent(&def));
  PlayOut(c);
  EXPECT_EQ(c.zuv->CurrentStateId(), 1u);
  const int completes = static_cast<int>(std::count(calls.begin(), calls.end(), std::string("complete")));
  Frames(120);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("complete")), completes);
}

// Messages and refusals: nothing of a playing event changes when a request finds no start pose.
TEST_F(AnimatorEventTest, RefusedRequestsChangeNothingAndSayWhy) {
  AnimatorCharacter c = Build();
  engine::LogCapture log;
  ZuvEventDefinition none = Definition(2);
  none.EventName = "Dance";
  EXPECT_FALSE(c.zuv->BeginEvent(&none));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "Could not find an event to match event definition: Dance (id 2, Standard)"));
  EXPECT_FALSE(c.zuv->IsEventPlaying());
  EXPECT_FALSE(c.zuv->BeginEvent(nullptr));

  ZuvEventDefinition vault = Definition(0, 1);
  vault.MotionWarpType = EEventWarpType::Linear;
  vault.AddEventContact(glm::vec3(0.3f, 0, 1.2f), 0.0f);
  ASSERT_TRUE(c.zuv->BeginEvent(&vault));
  Frames(20);
  const float clock = c.zuv->TimeSinceEventTriggered();
  ZuvEventDefinition unresolved = Definition(-1);
  unresolved.EventType = Zuv::EZuvEventType::Loop;
  unresolved.MatchRequireTags = true;
  EXPECT_FALSE(c.zuv->BeginEvent(&unresolved));
  EXPECT_FALSE(c.zuv->BeginEvent("Sit", -1, false));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "Trying to get EventIdFrom name from ZuvAnimData but the event "
                           "name could not be found.Returned event id -1."));
  EXPECT_FALSE(c.zuv->BeginEvent(2, 5, false));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "ZuvAnimator: Trying to begin event id 2 but the current data "
                           "has no event record with a start pose for it. Aborting."));
  EXPECT_FALSE(c.zuv->BeginEvent(0, std::span<const EventContact>(), 1.0f, -1, EEventWarpType::Linear,
                                 EEventWarpType::None, false));
  EXPECT_FLOAT_EQ(c.zuv->TimeSinceEventTriggered(), clock);
  EXPECT_EQ(c.zuv->CurrentEventPriority(), 1);
  EXPECT_EQ(c.zuv->WarpType, EEventWarpType::Linear);
  EXPECT_EQ(c.zuv->CurrentEventType(), Zuv::EZuvEventType::Standard);
  EXPECT_EQ(c.zuv->CurEventContacts().size(), 1u);

  // Lookups: an unknown id falls back to the first record, with a warning.
  EXPECT_EQ(&c.zuv->GetEventData(1), &db.data->Events[1]);
  EXPECT_EQ(&c.zuv->GetEventData(7), &db.data->Events[0]);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "ZuvAnimator: Trying to get event data for event id 7 but no "
                           "event record has it. Returning the first event record."));
  engine::Transform& root = c.object->GetTransform();
  EXPECT_NEAR(glm::distance(c.zuv->SampleEventContactPoint("Jump"), root.TransformPoint(glm::vec3(0, 0, 1))), 0.0f,
              1e-5f);
}

TEST_F(AnimatorEventTest, StartFormsSetTheirWarpsContactsAndSpeed) {
  AnimatorCharacter c = Build();
  const EventContact target(glm::vec3(0.4f, 0, 1.3f), 20.0f);
  ASSERT_TRUE(c.zuv->BeginEvent("Vault", target, 1.0f, -1, EEventWarpType::Linear, EEventWarpType::Dynamic));
  EXPECT_EQ(c.zuv->WarpType, EEventWarpType::Linear);
  EXPECT_EQ(c.zuv->RotWarpType, EEventWarpType::Dynamic);
  EXPECT_EQ(c.zuv->TimeWarpType, EEventWarpType::None);
  ASSERT_EQ(c.zuv->CurEventContacts().size(), 1u);
  // Desired contact root: the contact carried by R = (0, 0, -0.5) turned by the contact's yaw.
  const glm::vec3 desired = target.Position + engine::math::AngleAxis(20.0f, kUp) * glm::vec3(0, 0, -0.5f);
  EXPECT_NEAR(glm::distance(c.zuv->NextEventContactRoot_Desired_World().Position, desired), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(c.zuv->NextEventContactRoot_Desired_World().RotationY, 20.0f);

  const std::vector<EventContact> contacts = {target, EventContact(glm::vec3(0, 0, 2), 0.0f)};
  ASSERT_TRUE(c.zuv->BeginEvent(0, std::span<const EventContact>(contacts), 1.0f, -1, EEventWarpType::Snap,
                                EEventWarpType::Snap, false));
  EXPECT_EQ(c.zuv->CurEventContacts(), contacts);
  // Snap: the root is placed (turned first, then moved) so that the contact root is the desired one.
  engine::Transform& root = c.object->GetTransform();
  EXPECT_NEAR(engine::math::DeltaAngle(engine::math::Yaw(root.GetRotation()), 20.0f), 0.0f, 1e-3f);
  const size_t chosen = static_cast<size_t>(std::lround(c.zuv->EventStartTimeOffset() / db.data->PoseInterval));
  const EventContact& W = c.zuv->CurrentEvent().WindupPoseContactOffsets[chosen];
  const glm::vec3 contactRoot = root.TransformPoint(W.Position) + root.GetRotation() * glm::vec3(0, 0, -0.5f);
  EXPECT_NEAR(glm::distance(contactRoot, desired), 0.0f, 1e-4f);

  // Delay form with a time warp: the chosen pose's time to its contact over the delay.
  ASSERT_TRUE(c.zuv->BeginEvent(0, 0.35f, 1.0f, -1, EEventWarpType::Linear, false));
  const float speed = (0.7f - c.zuv->EventStartTimeOffset()) / 0.35f;
  EXPECT_FLOAT_EQ(c.zuv->PlaybackSpeed(), speed);
  EXPECT_EQ(c.zuv->TimeWarpType, EEventWarpType::Linear);
  EXPECT_TRUE(c.zuv->CurEventContacts().empty());
  {
    engine::LogCapture log;
    ASSERT_TRUE(c.zuv->BeginEvent(0, 0.0f, 1.0f, -1, EEventWarpType::Linear, false));
    EXPECT_FLOAT_EQ(c.zuv->PlaybackSpeed(), speed);  // a zero delay warps nothing
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  }
  c.zuv->SetPlaybackSpeedNow(1.0f);
  ASSERT_TRUE(c.zuv->BeginEvent("Vault", 0.5f, 1.0f, target, 1.0f, -1, EEventWarpType::Linear, EEventWarpType::None));
  EXPECT_EQ(c.zuv->RotWarpType, EEventWarpType::None);
  EXPECT_EQ(c.zuv->CurEventContacts().size(), 1u);

  // Moving the requested contact moves the desired contact root with it (its yaw turns R too).
  c.zuv->ModifyDesiredEventContactRotation(90.0f);
  EXPECT_NEAR(
      glm::distance(c.zuv->NextEventContactRoot_Desired_World().Position, target.Position + glm::vec3(-0.5f, 0, 0)),
      0.0f, 1e-5f);
  c.zuv->ModifyDesiredEventContactPosition(glm::vec3(1, 0, 1));
  EXPECT_NEAR(glm::distance(c.zuv->NextEventContactRoot_Desired_World().Position, glm::vec3(0.5f, 0, 1)), 0.0f, 1e-5f);
  c.zuv->ForceExitEvent();
  c.zuv->ModifyDesiredEventContactPosition(glm::vec3(9, 0, 9));  // no event: nothing
  EXPECT_TRUE(c.zuv->CurEventContacts().empty());
}

// ---- Warping --------------------------------------------------------------------------------------

TEST_F(AnimatorEventTest, LookupRowsInterpolateAndHoldTheLastRow) {
  AnimatorCharacter c = Build();
  ZuvEventDefinition def = Definition(0);
  ASSERT_TRUE(c.zuv->BeginEvent(&def));
  const std::vector<Zuv::EventFrameData>& rows = c.zuv->CurrentEvent().WarpingLookupTable;
  ASSERT_EQ(rows.size(), 60u);
  for (int frame = 0; frame < 70; ++frame) {
    const float x = (c.zuv->TimeSinceEventTriggered() + c.zuv->EventStartTimeOffset()) * 60.0f;
    const int a = std::clamp(static_cast<int>(std::floor(x)), 0, 59);
    const Zuv::EventFrameData row = c.zuv->FetchEventLookupData();
    const Zuv::EventFrameData& lo = rows[static_cast<size_t>(a)];
    if (a == 59) {
      EXPECT_FLOAT_EQ(row.Time, lo.Time) << frame;
      EXPECT_FLOAT_EQ(row.RemainingWarpTime, lo.RemainingWarpTime) << frame;
    } else {
      const Zuv::EventFrameData& hi = rows[static_cast<size_t>(a) + 1];
      const float f = x - static_cast<float>(a);
      EXPECT_NEAR(row.Time, lo.Time + (hi.Time - lo.Time) * f, 1e-5f) << frame;
      EXPECT_NEAR(row.RemainingWarpTime, lo.RemainingWarpTime + (hi.RemainingWarpTime - lo.RemainingWarpTime) * f,
                  1e-5f)
          << frame;
    }
    world.Tick(kDt);
  }
  // An empty table: an all-zero row, and no warping.
  db.data->Events[0].WarpingLookupTable.clear();
  ZuvEventDefinition warped = Definition(0);
  warped.MotionWarpType = EEventWarpType::Linear;
  warped.AddEventContact(glm::vec3(1, 0, 3), 0.0f);
  ASSERT_TRUE(c.zuv->BeginEvent(&warped));
  world.Tick(kDt);
  const Zuv::EventFrameData empty = c.zuv->FetchEventLookupData();
  EXPECT_FALSE(empty.WarpPosThisFrame);
  EXPECT_FLOAT_EQ(empty.RemainingWarpTime, 0.0f);
  EXPECT_EQ(c.zuv->PosWarp(), glm::vec3(0.0f));
}

// One frame of Linear and Dynamic warping against the formulas, computed here from the row, the
// root before the frame and the desired contact root (the clips do not move the root).
TEST_F(AnimatorEventTest, WarpStepsFollowTheFormulas) {
  for (const EEventWarpType type : {EEventWarpType::Linear, EEventWarpType::Dynamic}) {
    for (const float speed : {1.0f, 2.0f}) {
      SCOPED_TRACE(std::string(type == EEventWarpType::Linear ? "Linear" : "Dynamic") + " speed " +
                   std::to_string(speed));
      AnimatorCharacter c = Build();
      c.zuv->SetPlaybackSpeedNow(speed);
      engine::Transform& root = c.object->GetTransform();
      const EventContact target(glm::vec3(0.6f, 0.0f, 1.2f), 30.0f);
      ASSERT_TRUE(c.zuv->BeginEvent(0, target, 1.0f, -1, type, type, false));
      for (int frame = 0; frame < 5; ++frame) {
        const glm::vec3 P = root.GetPosition();
        const float r = engine::math::Yaw(root.GetRotation());
        const glm::quat q = root.GetRotation();
        world.Tick(kDt);
        const Zuv::EventFrameData row = c.zuv->FetchEventLookupData();
        const glm::vec3 desired = c.zuv->NextEventContactRoot_Desired_World().Position;
        const glm::vec3 current = P + q * row.relativeContactRoot;
        const float T = row.RemainingWarpTime / speed;
        const glm::vec3 D = desired - current;
        glm::vec3 expected;
        if (type == EEventWarpType::Linear) {
          expected = D / T * kDt;
        } else {
          glm::vec3 m;
          for (int a = 0; a < 3; ++a)  // no animated motion: delta 0, so only the linear fallback moves
            m[a] = std::fabs(current[a] - P[a]) > 0.01f ? 0.0f : (desired[a] - P[a]) / T * kDt;
          const glm::vec3 u = glm::normalize(D);
          expected = glm::vec3(std::fabs(m.x) * u.x, std::fabs(m.y) * u.y, std::fabs(m.z) * u.z);
        }
        EXPECT_NEAR(glm::distance(c.zuv->PosWarp(), expected), 0.0f, 1e-5f) << frame;
        EXPECT_NEAR(glm::distance(root.GetPosition(), P + expected), 0.0f, 1e-5f) << frame;
        // Yaw: the contact root turns with the root (relative yaw 0); need = left for Linear, and
        // the Dynamic form falls back to the linear rate when the animation does not turn.
        const float delta = engine::math::DeltaAngle(r, 30.0f);
        const float expectedTurn = delta / (row.RemainingRotWarpTime / speed) * kDt;
        EXPECT_NEAR(engine::math::DeltaAngle(0.0f, c.zuv->RotWarp()), expectedTurn, 1e-3f) << frame;
      }
      world.Destroy(c.object);
      world.Tick(kDt);
    }
  }
}

}  // namespace

namespace {

// A data swap queued while an event plays waits for the event's end, whichever way it exits.
TEST_F(AnimatorEventTest, QueuedDataSwapWaitsForTheEventsEnd) {
  ZuvTest::AnimatorTestDatabase other = ZuvTest::MakeAnimatorTestDatabase();
  for (const bool forced : {false, true}) {
    SCOPED_TRACE(forced ? "forced exit" : "played out");
    AnimatorCharacter c = factory.Build(world, db.data.get());
    c.zuv->m_animData.emplace_back(other.data.get());
    world.Tick(kDt);
    ZuvEventDefinition def = Definition(0);
    ASSERT_TRUE(c.zuv->BeginEvent(&def));
    Frames(5);
    c.zuv->QueueAnimDataSwap(1, -1);
    EXPECT_EQ(c.zuv->QueuedAnimDataSwapId(), 1);
    Frames(30);
    EXPECT_TRUE(c.zuv->IsEventPlaying());
    EXPECT_EQ(c.zuv->CurrentAnimData(), db.data.get());
    if (forced)
      c.zuv->ForceExitEvent();
    else
      PlayOut(c);
    EXPECT_FALSE(c.zuv->IsEventPlaying());
    EXPECT_EQ(c.zuv->CurrentAnimData(), other.data.get());
    EXPECT_EQ(c.zuv->QueuedAnimDataSwapId(), -1);
    // The swapped data has no events: a request finds none and changes nothing.
    EXPECT_FALSE(c.zuv->BeginEvent(&def));
    world.Destroy(c.object);
    world.Tick(kDt);
  }
}

}  // namespace

#include "tests/support/counting_allocator.h"

namespace {

// The per-frame warping work allocates nothing (a row by value, a few vector operations).
TEST_F(AnimatorEventTest, WarpingAllocatesNothingPerFrame) {
#ifndef ZUV_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "allocation counting is off under sanitizers";
#else
  AnimatorCharacter c = Build();
  ASSERT_TRUE(c.zuv->BeginEvent(0, EventContact(glm::vec3(0.5f, 0, 1.5f), 15.0f), 1.0f, -1, EEventWarpType::Dynamic,
                                EEventWarpType::Linear, false));
  Frames(3);
  // The calling thread only: workers may still be retiring the tasks of the frames above.
  const long long before = zuv_alloc::ThreadCount();
  for (int i = 0; i < 100; ++i) {
    const Zuv::EventFrameData row = c.zuv->FetchEventLookupData();
    (void)c.zuv->UpdateEventWarping(row);
    (void)c.zuv->UpdateEventRotWarping(row);
  }
  EXPECT_EQ(zuv_alloc::ThreadCount() - before, 0);
#endif
}

}  // namespace
