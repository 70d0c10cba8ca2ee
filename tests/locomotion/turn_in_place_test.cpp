// The turn-in-place extension on an idle character of the synthetic clips (idle set and the four
// turn events), and the playback synchronisation extension.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/events/zuv_event_definition.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "locomotion/extensions/zuv_animator_playback_sync.h"
#include "locomotion/extensions/zuv_tip_extension.h"
#include "locomotion/locomotion_registration.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"

namespace {

using Zuv::ZuvTIPExtension;

Zuv::TurnInPlaceProfile Profile(std::string name, float from, float to, bool warp) {
  Zuv::TurnInPlaceProfile profile;
  profile.EventName = std::move(name);
  profile.TriggerRange = {from, to};
  profile.Warp = warp;
  return profile;
}

// The hero standing idle (after 1 s without input), a turn-in-place extension beside its player
// generator. The generator keeps its last desired facing when the stick is let go, so a one-frame
// flick of the stick asks for a facing.
class TurnInPlaceTest : public ::testing::Test {
 protected:
  void Build(std::vector<Zuv::TurnInPlaceProfile> profiles) {
    hero = factory.Build(world, db.data.get(), {.addGoalSource = false, .addTrajectoryGenerator = true});
    hero.engineAnimator->SetApplyRootMotion(true);
    hero.generator->m_customInput = true;
    hero.generator->m_resetDirectionOnOnInput = false;
    tip = hero.object->AddComponent<ZuvTIPExtension>();
    tip->m_turnInPlaceProfiles = std::move(profiles);
    Frames(60);
    ASSERT_TRUE(hero.zuv->IsIdle());
  }
  void Frames(int count, glm::vec3 input = glm::vec3(0.0f)) {
    for (int i = 0; i < count; ++i) {
      hero.generator->SetInputVector(input);
      world.Tick(1.0f / 60.0f);
    }
  }
  // One frame of stick toward a world facing (degrees).
  void Flick(float facing) {
    const float r = glm::radians(facing);
    Frames(1, 0.5f * glm::vec3(std::sin(r), 0.0f, std::cos(r)));
  }
  float Yaw() { return engine::math::Yaw(hero.object->GetTransform().GetRotation()); }
  int EventId(const std::string& name) const { return db.data->EventIdFromName(name); }

  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase(
      {.clipNames = {"idle", "walk_forward"}, .idleSet = true, .turnEvents = true});
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter hero;
  ZuvTIPExtension* tip = nullptr;
};

TEST(TurnAngle, WrapsIntoTheHalfOpenCircle) {
  struct Case {
    float desired, current, expected;
  };
  const Case cases[] = {
      {350.0f, 10.0f, -20.0f}, {10.0f, 350.0f, 20.0f}, {190.0f, 10.0f, 180.0f}, {10.0f, 190.0f, 180.0f},
      {-90.0f, 0.0f, -90.0f},  {720.0f, 0.0f, 0.0f},   {0.0f, 180.5f, 179.5f},  {0.0f, 179.5f, -179.5f},
      {45.0f, 0.0f, 45.0f},    {-1e-6f, 0.0f, -1e-6f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ZuvTIPExtension::TurnAngle(c.desired, c.current), c.expected, 1e-4f) << c.desired << " " << c.current;
}

TEST_F(TurnInPlaceTest, DetectionTakesTheFirstProfileWhoseRangeStrictlyHoldsTheTurn) {
  Build({Profile("Turn90", 45.0f, 135.0f, true), Profile("Turn180", 15.0f, 181.0f, false)});
  EXPECT_FLOAT_EQ(tip->MinAngleToTrigger(), 15.0f);
  // Resolved in the extension's own list, not in copies of its records.
  EXPECT_EQ(tip->m_turnInPlaceProfiles[0].LeftEventHandle, EventId("Turn90_Left"));
  EXPECT_EQ(tip->m_turnInPlaceProfiles[1].RightEventHandle, EventId("Turn180_Right"));
  ASSERT_GE(EventId("Turn90_Left"), 0);

  struct Case {
    float desired, current;
    const char* event;  // nullptr: no turn
    bool linearWarp;
  };
  const Case cases[] = {
      {350.0f, 10.0f, "Turn180_Left", false},  // a left turn of 20
      {55.0f, 10.0f, "Turn180_Right", false},  // exactly 45: not the first profile
      {100.0f, 10.0f, "Turn90_Right", true},   {-80.0f, 10.0f, "Turn90_Left", true},
      {145.0f, 10.0f, "Turn180_Right", false},  // exactly 135: not the first profile either
      {190.0f, 10.0f, "Turn180_Right", false},  // 180 is a right turn
      {24.0f, 10.0f, nullptr, false},           // 14, below the smallest minimum
      {25.0f, 10.0f, nullptr, false},           // exactly the smallest minimum: no range holds it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.desired) + " from " + std::to_string(c.current));
    hero.zuv->ForceExitEvent();
    tip->EndTurn();
    ASSERT_FALSE(hero.zuv->IsEventPlaying());
    const bool began = tip->TryBeginTurn(c.desired, c.current);
    EXPECT_EQ(began, c.event != nullptr);
    if (!c.event) {
      EXPECT_EQ(tip->CurrentTurnProfileId(), -1);
      EXPECT_FALSE(hero.zuv->IsEventPlaying());
      EXPECT_FLOAT_EQ(hero.zuv->MatchBlendTime(), tip->AnimatorBlendTime());
      continue;
    }
    const int id = EventId(c.event);
    EXPECT_EQ(tip->CurrentTurnProfileId(), std::string(c.event).rfind("Turn90", 0) == 0 ? 0 : 1);
    EXPECT_EQ(tip->CurrentTurnEventHandle(), id);
    EXPECT_TRUE(hero.zuv->CheckEventPlaying(id));
    EXPECT_FLOAT_EQ(hero.zuv->MatchBlendTime(), 0.5f);
    const Zuv::ZuvEventDefinition& def = *tip->TurnEventDefinition();
    EXPECT_EQ(def.Id, id);
    EXPECT_EQ(def.RotationWarpType, c.linearWarp ? Zuv::EEventWarpType::Linear : Zuv::EEventWarpType::None);
    ASSERT_EQ(def.EventContacts().size(), 1u);
    const Zuv::EventContact& contact = def.EventContacts()[0];
    EXPECT_NEAR(engine::math::DeltaAngle(contact.RotationY, c.desired), 0.0f, 1e-3f);
    EXPECT_EQ(contact.Position, hero.object->GetTransform().GetPosition());
  }
}

TEST_F(TurnInPlaceTest, TheFlickedFacingIsReachedWithinTwoDegreesAndInputCancelsInTheSameUpdate) {
  Build({Profile("Turn90", 30.0f, 135.0f, true), Profile("Turn180", 135.0f, 181.0f, true)});
  const float blend = tip->AnimatorBlendTime();
  EXPECT_FLOAT_EQ(blend, 0.3f);  // the animator's default, read at initialisation
  Flick(90.0f);
  EXPECT_EQ(tip->CurrentTurnEventHandle(), EventId("Turn90_Right"));
  EXPECT_TRUE(hero.zuv->CheckEventPlaying(EventId("Turn90_Right")));
  int frames = 0;
  while (tip->CurrentTurnProfileId() >= 0 && frames < 300) {
    Frames(1);
    ++frames;
  }
  EXPECT_LT(frames, 300);
  EXPECT_NEAR(frames / 60.0f, 1.4f, 0.1f);  // the clip's length
  EXPECT_FLOAT_EQ(hero.zuv->MatchBlendTime(), blend);
  EXPECT_LT(std::fabs(engine::math::DeltaAngle(Yaw(), 90.0f)), 2.0f);
  // The turn's exit reset the trajectory to the facing the character stands at, not to world yaw 0
  // (which would pull the search back round).
  hero.generator->CompletePrediction();
  for (float facing : hero.generator->RecordedPastFacingAngles())
    EXPECT_LT(std::fabs(engine::math::DeltaAngle(facing, 90.0f)), 2.0f) << "recorded";
  // The prediction since (sample 0, "now", is the job's own).
  const engine::NativeArray<float>& predicted = hero.generator->TrajectoryFacingAngles();
  for (int i = 1; i < predicted.Length(); ++i)
    EXPECT_LT(std::fabs(engine::math::DeltaAngle(predicted[i], 90.0f)), 2.0f) << "predicted " << i;

  // A left 180 from there, cancelled by the stick half-way: the event is left and the blend time
  // restored by the update that saw the input.
  Frames(30);
  ASSERT_TRUE(hero.zuv->IsIdle());
  Flick(-89.9f);
  ASSERT_EQ(tip->CurrentTurnEventHandle(), EventId("Turn180_Left"));
  Frames(40);
  ASSERT_TRUE(hero.zuv->CheckEventPlaying(EventId("Turn180_Left")));
  EXPECT_FLOAT_EQ(hero.zuv->MatchBlendTime(), 0.5f);
  // Drift inside the generator's dead zone (0.0004 squared) is no movement: the turn plays on.
  Frames(10, glm::vec3(0.02f, 0.0f, 0.0f));
  ASSERT_TRUE(hero.zuv->CheckEventPlaying(EventId("Turn180_Left")));
  EXPECT_EQ(tip->CurrentTurnProfileId(), 1);
  EXPECT_EQ(hero.zuv->CurrentEventState(), Zuv::EEventState::Action);
  Frames(1, glm::vec3(0.3f, 0.0f, 0.0f));
  EXPECT_FALSE(hero.zuv->IsEventPlaying());
  EXPECT_EQ(tip->CurrentTurnProfileId(), -1);
  EXPECT_FLOAT_EQ(hero.zuv->MatchBlendTime(), blend);
}

TEST_F(TurnInPlaceTest, AnUnwarpedTurnChainsIntoAnotherDuringItsFollowThrough) {
  // Only 90-degree clips and no warping: asked for 180, the first turn leaves about 90 to go, and
  // its follow-through starts the second.
  Build({Profile("Turn90", 45.0f, 181.0f, false)});
  const int right = EventId("Turn90_Right");
  std::vector<Zuv::EEventState> states;
  hero.zuv->m_onEventStateChanged.AddListener([&](Zuv::EEventState s) { states.push_back(s); });
  Flick(180.0f);
  ASSERT_EQ(tip->CurrentTurnEventHandle(), right);
  int followThroughs = 0, restarts = 0;
  Zuv::EEventState last = hero.zuv->CurrentEventState();
  for (int i = 0; i < 360 && tip->CurrentTurnProfileId() >= 0; ++i) {
    Frames(1);
    const Zuv::EEventState now = hero.zuv->CurrentEventState();
    if (now == Zuv::EEventState::FollowThrough && last != now) ++followThroughs;
    if (last == Zuv::EEventState::FollowThrough && now == Zuv::EEventState::Windup) {
      ++restarts;
      EXPECT_TRUE(hero.zuv->CheckEventPlaying(right));
      EXPECT_FLOAT_EQ(hero.zuv->MatchBlendTime(), 0.5f);
    }
    last = now;
  }
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(followThroughs, 2);
  EXPECT_EQ(tip->CurrentTurnProfileId(), -1);
  // Each clip turns by its own 90 degrees less what the cross-fades take: past 135 only when both
  // turns played.
  EXPECT_GT(Yaw(), 135.0f);
  EXPECT_LT(Yaw(), 185.0f);
}

TEST_F(TurnInPlaceTest, AProfileWhoseEventsTheDataLacksStartsNothing) {
  engine::LogCapture log;
  Build({Profile("Spin", 30.0f, 181.0f, true)});
  EXPECT_EQ(tip->m_turnInPlaceProfiles[0].LeftEventHandle, -1);
  EXPECT_EQ(tip->m_turnInPlaceProfiles[0].RightEventHandle, -1);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);  // one per missing event name
  log.Clear();
  for (int i = 0; i < 3; ++i) Flick(90.0f);
  EXPECT_EQ(tip->CurrentTurnProfileId(), -1);
  EXPECT_FALSE(hero.zuv->IsEventPlaying());
  EXPECT_FLOAT_EQ(hero.zuv->MatchBlendTime(), tip->AnimatorBlendTime());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);  // not reported again every frame
}

TEST(TurnInPlaceSetUp, MissingCollaboratorsOrProfilesDisableTheExtension) {
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {"idle"}});
  struct Case {
    bool animator, generator, profiles;
    const char* error;
  };
  const Case cases[] = {
      {false, true, true, "Could not find ZuvAnimator component, Zuv TIP Extensioncomponent disabled."},
      {true, false, true, "Could not find ZuvTrajectoryGeneratorBase component, Zuv TIP Extension component disabled"},
      {true, true, false, "There are no turn in place profiles specified in the Zuv TIP Extension. Component Disabled"},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    engine::World world;
    ZuvSamples::AnimatorCharacterFactory factory;
    engine::GameObject* object = nullptr;
    if (c.animator) {
      object =
          factory.Build(world, db.data.get(), {.addGoalSource = !c.generator, .addTrajectoryGenerator = c.generator})
              .object;
    } else {
      object = &world.CreateGameObject("Lone");
      object->AddComponent<Zuv::ZuvTrajectoryGenerator>();
    }
    auto* tip = object->AddComponent<ZuvTIPExtension>();
    if (c.profiles) tip->m_turnInPlaceProfiles = {Profile("Turn90", 30.0f, 135.0f, true)};
    world.Tick(1.0f / 60.0f);  // the animator initialises its extensions
    if (!c.animator) tip->Initialize();
    EXPECT_FALSE(tip->GetEnabled()) << c.error;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error)) << c.error;
    tip->UpdatePhase1();  // harmless after the refusal
  }
}

TEST(PlaybackSync, FollowsTheEngineAnimatorsSpeedAndWritesOnlyOnChange) {
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {"idle"}});
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter hero = factory.Build(world, db.data.get());
  auto* sync = hero.object->AddComponent<ZuvAnimatorPlaybackSync>();
  world.Tick(1.0f / 60.0f);
  ASSERT_TRUE(sync->GetEnabled());
  EXPECT_EQ(sync->EngineAnimator(), hero.engineAnimator);
  Zuv::ZuvAnimator& zuv = *hero.zuv;

  // Equal speeds: nothing is written (the desired speed, which a write would set too, stays).
  ASSERT_FLOAT_EQ(zuv.PlaybackSpeed(), 1.0f);
  zuv.DesiredPlaybackSpeed = 0.7f;
  sync->UpdatePhase1();
  EXPECT_FLOAT_EQ(zuv.DesiredPlaybackSpeed, 0.7f);
  EXPECT_FLOAT_EQ(zuv.PlaybackSpeed(), 1.0f);

  struct Case {
    float engineSpeed;
  };
  for (const Case c : {Case{0.0f}, Case{0.5f}, Case{1.25f}}) {
    hero.engineAnimator->SetSpeed(c.engineSpeed);
    world.Tick(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(zuv.PlaybackSpeed(), c.engineSpeed);
    EXPECT_FLOAT_EQ(zuv.DesiredPlaybackSpeed, c.engineSpeed);
  }
}

// The engine animator's speed reaches motion-matching playback once, and only through the extension:
// per second of frames, the playing clip, the slot's own time and the animator's timer advance alike
// (by the engine speed with sync, by 1 without). No search and no idle, so one slot plays throughout.
TEST(PlaybackSync, ClipsAndTheAnimatorsClockAdvanceTogetherAtTheSyncedSpeed) {
  struct Case {
    float engineSpeed;
    bool sync;
    float perSecond;  // clip seconds and animator seconds per second of frames
  };
  const Case cases[] = {
      {1.0f, true, 1.0f},  {0.5f, true, 0.5f},  {0.0f, true, 0.0f},
      {1.0f, false, 1.0f}, {0.5f, false, 1.0f}, {0.0f, false, 1.0f},
  };
  ZuvSamples::SyntheticClipDatabase db =
      ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {"walk_forward"}, .startClip = "walk_forward"});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "engine speed " << c.engineSpeed << (c.sync ? ", sync" : ", no sync"));
    engine::World world;
    ZuvSamples::AnimatorCharacterFactory factory;
    ZuvSamples::AnimatorCharacter hero = factory.Build(world, db.data.get());
    if (c.sync) hero.object->AddComponent<ZuvAnimatorPlaybackSync>();
    Zuv::ZuvAnimator& zuv = *hero.zuv;
    zuv.m_doNotSearch = true;
    zuv.SetEnableIdle(false);
    hero.engineAnimator->SetSpeed(c.engineSpeed);
    world.Tick(1.0f / 60.0f);  // initialises; the extension takes the engine speed in its phase 1
    ASSERT_FALSE(zuv.AnimationState().empty());
    const Zuv::ZuvPlayableState& slot = zuv.AnimationState()[0];
    ASSERT_TRUE(slot.TargetPlayable.IsValid());
    EXPECT_FLOAT_EQ(zuv.PlaybackSpeed(), c.sync ? c.engineSpeed : 1.0f);

    const double clip0 = slot.TargetPlayable.GetTime();
    const float slot0 = slot.ElapsedTime;
    const float clock0 = zuv.TimeSinceMotionChosen();
    for (int i = 0; i < 60; ++i) world.Tick(1.0f / 60.0f);
    EXPECT_NEAR(slot.TargetPlayable.GetTime() - clip0, c.perSecond, 1e-4);
    EXPECT_NEAR(slot.ElapsedTime - slot0, c.perSecond, 1e-4f);
    EXPECT_NEAR(zuv.TimeSinceMotionChosen() - clock0, c.perSecond, 1e-4f);
  }
}

TEST(AnimatorExtensions, AreCreatedByTypeName) {
  Zuv::RegisterLocomotionComponents();
  for (const char* name : {"ZuvTIPExtension", "ZuvAnimatorPlaybackSync"}) {
    std::unique_ptr<engine::Component> component = engine::ComponentRegistry::Create(name);
    EXPECT_NE(dynamic_cast<Zuv::IZuvExtension*>(component.get()), nullptr) << name;
  }
}

TEST(PlaybackSync, WithoutAnAnimatorOrAnEngineAnimatorItDisablesItself) {
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {"idle"}});
  {
    engine::LogCapture log;
    engine::World world;
    auto* sync = world.CreateGameObject("Lone").AddComponent<ZuvAnimatorPlaybackSync>();
    sync->Initialize();
    EXPECT_FALSE(sync->GetEnabled());
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"ZuvAnimatorPlaybackSync: Trying to initialize Zuv extension but cannot find "
                                       "ZuvAnimator component. Please make sure the ZuvAnimator is on the same "
                                       "gameobject as the ZuvAnimatorPlaybackSync extension."});
  }
  {
    engine::LogCapture log;
    engine::World world;
    ZuvSamples::AnimatorCharacterFactory factory;
    ZuvSamples::AnimatorCharacter hero = factory.Build(world, db.data.get(), {.addEngineAnimator = false});
    auto* sync = hero.object->AddComponent<ZuvAnimatorPlaybackSync>();
    world.Tick(1.0f / 60.0f);  // an animator without an engine animator does not initialise
    sync->Initialize();
    EXPECT_FALSE(sync->GetEnabled());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "ZuvAnimatorPlaybackSync: Trying to initialize Zuv extension but cannot find Animator "
                             "component."));
  }
}

}  // namespace
