// Layered events on the animator fixture database: the blend ramps over clip time, the slot choice
// when every slot is taken, cancelling, the weights inside the extension's mixer and on the animator
// layer, the event phases, the start-pose choice, and the refusals.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/events/zuv_event_definition.h"
#include "animator/layers/zuv_layer.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/avatar_mask.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "locomotion/overlays/overlays_registration.h"
#include "locomotion/overlays/zuv_blend_space_layers.h"
#include "locomotion/overlays/zuv_event_layers.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::EEventLayerStatus;
using Zuv::EEventState;
using Zuv::ZuvEventDefinition;
using Zuv::ZuvEventLayers;

// One frame at 60 Hz. The frame counts expected below, 7 for the middle of a blend-in and about 61
// for a whole event, hold only for this step.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWave = 2;  // the fixture's "Dance" id, given a 1 s record here

// Drives one character through chosen clip times. A test first changes db if it needs special
// data, then calls Build, starts events with Start, moves a slot's clip with At and runs
// UpdatePhase2 to turn the new time into weights and status. Setting the time directly makes the
// expected weights exact fractions rather than sums of frame steps.
class EventLayersTest : public ::testing::Test {
 protected:
  // Appends the wave record behind the records the fixture database already has, so its index in
  // Events is not its event id.
  void SetUp() override {
    ZuvTest::AnimatorTestDatabaseDesc layout;
    layout.events = true;
    db = ZuvTest::MakeAnimatorTestDatabase(layout);
    // A 1 s event on the 1 s "vault" clip: wind-up 0.2 s, one action 0.3 s, follow-through 0.2 s,
    // recovery 0.3 s, three wind-up poses (0, 0.05 and 0.1 s).
    const int first = db.firstPose[2];
    // One contact per wind-up pose: the three entries make the three consecutive poses from first
    // on possible starts. Only the timing test makes use of a later one.
    std::vector<Zuv::EventContact> windup(3, Zuv::EventContact(glm::vec3(0.0f), 0.0f));
    // The phases add up to 0.2 + 0.3 + 0.2 + 0.3 = 1.0 s, the full clip, and change at 0.2, 0.5
    // and 0.7 s. The end times and event states expected below are derived from these sums.
    db.data->Events.emplace_back(kWave, 0.2f, std::vector<float>{0.3f}, 0.2f, 0.3f, first,
                                 std::vector<Zuv::EventContact>{Zuv::EventContact()}, windup,
                                 std::vector<Zuv::EventFrameData>{}, std::vector<Zuv::EventContact>{});
    waveRecord = static_cast<int>(db.data->Events.size()) - 1;
  }

  // Uses the default slot count. Anything the component must see when it initialises has to be set
  // before this call, because the tick inside it does the initialising.
  ZuvEventLayers& Build() {
    character = factory.Build(world, db.data.get());
    layers = character.object->AddComponent<ZuvEventLayers>();
    // Slots, layer and mixer exist only after this first tick; the accessors below depend on them.
    world.Tick(kDt);
    return *layers;
  }

  // Uses the by-id overload that takes separate blend-in and blend-out times. Returns false when
  // the request is refused.
  bool Start(float blendIn, float blendOut) {
    return layers->BeginEvent(kWave, nullptr, blendIn, blendOut, false, false, 1.0f);
  }
  // Puts slot s at clip time t (a jump) and runs the extension's update.
  void At(int s, float t) {
    // Only the clip's time changes here. Weight, status and layer weight follow when the caller
    // runs UpdatePhase2, while CurrentEventState can be read straight away.
    const engine::PlayableHandle clip = layers->EventLayers()[static_cast<size_t>(s)].ClipPlayable;
    clip.SetTime(t);
    clip.SetTime(t);
  }
  // The weight inside the extension's own mixer is relative to the strongest slot; LayerWeight
  // gives the strength of the whole extension on the animator. A slot's real share is the product
  // of the two.
  float MixerWeight(int s) const { return layers->LayerMixer().GetInputWeight(s); }
  float LayerWeight() const { return character.zuv->LayerMixerPlayable().GetInputWeight(layers->LayerId()); }
  // Refers to the component's own slot, so a later read through it shows the state after the
  // latest update. Copy the clip handle first if it is needed after the slot ends.
  const Zuv::EventLayerData& Slot(int s) const { return layers->EventLayers()[static_cast<size_t>(s)]; }

  // Declared before world and so destroyed after it: the character is built on a raw pointer to
  // this data.
  ZuvTest::AnimatorTestDatabase db;
  // Index into Events, which is what CurrentEventId reports; kWave is the id passed to BeginEvent.
  int waveRecord = -1;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter character;
  // Null until Build runs or a test adds the component itself. The fixture does not delete it.
  ZuvEventLayers* layers = nullptr;
};

// Four slots are the default. With no event running, the current id reads -1 and the state reads
// Recovery, so the state alone cannot tell an idle component from an event that is recovering.
TEST_F(EventLayersTest, InitialisationAddsAnEmptyLayerAfterTheController) {
  ZuvEventLayers& l = Build();
  EXPECT_EQ(l.LayerId(), 2);
  ASSERT_NE(l.BaseLayer(), nullptr);
  EXPECT_EQ(l.LayerMixer().GetInputCount(), 4);
  EXPECT_EQ(l.EventLayers().size(), 4u);
  for (const Zuv::EventLayerData& slot : l.EventLayers()) EXPECT_EQ(slot.LayerStatus, EEventLayerStatus::Inactive);
  EXPECT_FLOAT_EQ(LayerWeight(), 0.0f);
  EXPECT_EQ(l.CurrentEventId(), -1);
  EXPECT_EQ(l.CurrentEventState(), EEventState::Recovery);
}

TEST_F(EventLayersTest, BlendRampsOverClipTimeThenTheSlotEnds) {
  Build();
  ASSERT_TRUE(Start(0.2f, 0.3f));
  EXPECT_EQ(layers->CurrentEventId(), waveRecord);
  EXPECT_EQ(layers->CurrentEventSlotId(), 0);
  EXPECT_FLOAT_EQ(Slot(0).StartTime, 0.0f);
  EXPECT_FLOAT_EQ(Slot(0).EndTime, 1.0f);
  // A fresh slot gets a tiny weight in the mixer instead of 0, although its own Weight is still 0
  // until the first update.
  EXPECT_FLOAT_EQ(MixerWeight(0), 0.001f);
  EXPECT_FLOAT_EQ(LayerWeight(), 1.0f);  // the by-id start, until the next update
  struct Case {
    float t, weight;
  };
  // Blending in, the weight is t / 0.2, so 0.1 s gives 0.5. Blending out, it is (1.0 - t) / 0.3:
  // 0.7 s still gives 1, 0.85 s gives 0.15 / 0.3 = 0.5 and 0.97 s gives 0.1.
  const Case cases[] = {{0.0f, 0.0f}, {0.1f, 0.5f},  {0.2f, 1.0f}, {0.5f, 1.0f},
                        {0.7f, 1.0f}, {0.85f, 0.5f}, {0.97f, 0.1f}};
  for (const Case& k : cases) {
    At(0, k.t);
    layers->UpdatePhase2();
    EXPECT_NEAR(Slot(0).Weight, k.weight, 1e-5f) << k.t;
    EXPECT_NEAR(LayerWeight(), k.weight, 1e-5f) << k.t;
    // Alone, the slot shows at full strength inside the mixer once it has any weight.
    EXPECT_NEAR(MixerWeight(0), k.weight > 0.0f ? 1.0f : 0.0f, 1e-5f) << k.t;
  }
  // Copied before the slot ends, so that the test can still ask whether the clip was destroyed.
  const engine::PlayableHandle clip = Slot(0).ClipPlayable;
  // Reaching EndTime exactly is enough: the same update frees the slot, destroys its clip and
  // clears the current event.
  At(0, 1.0f);
  layers->UpdatePhase2();
  EXPECT_EQ(Slot(0).LayerStatus, EEventLayerStatus::Inactive);
  EXPECT_FALSE(clip.IsValid());
  EXPECT_EQ(layers->CurrentEventId(), -1);
  EXPECT_EQ(layers->CurrentEventSlotId(), -1);
  EXPECT_EQ(layers->CurrentEventState(), EEventState::Recovery);
  // The layer weight is checked after one more update, which runs with no live slot left.
  layers->UpdatePhase2();
  EXPECT_FLOAT_EQ(LayerWeight(), 0.0f);
}

TEST_F(EventLayersTest, PlayedByTheFramesTheWeightStaysInRangeAndTheSlotEndsAfterTheEvent) {
  Build();
  ASSERT_TRUE(Start(0.2f, 0.3f));
  float peak = 0.0f;
  int frames = 0;
  // The cap of 200 frames ends the loop if the slot never becomes inactive; the frame count
  // expectation then fails instead of the test hanging.
  while (Slot(0).LayerStatus != EEventLayerStatus::Inactive && frames < 200) {
    world.Tick(kDt);
    ++frames;
    const float w = LayerWeight();
    EXPECT_GE(w, 0.0f);
    EXPECT_LE(w, 1.0f);
    peak = std::max(peak, w);
    // Half-way through the blend-in (clip time 0.1 s after six frames, read before the frame's advance).
    if (frames == 7) {
      EXPECT_NEAR(w, 0.5f, 1e-3f);
    }
  }
  EXPECT_FLOAT_EQ(peak, 1.0f);
  // The 1 s event takes 60 frames, and the update that sees the end time comes one frame later.
  // The tolerance of one frame absorbs rounding in the summed steps.
  EXPECT_NEAR(frames, 61, 1);
}

TEST_F(EventLayersTest, FiveStartsWithFourSlotsReplaceTheSlotOfLeastWeight) {
  Build();
  // Clip times giving the weights 0.5, 0.25, 1 and 0.75 with a 0.2 s blend-in.
  const float times[] = {0.1f, 0.05f, 0.5f, 0.15f};
  // Free slots are filled in index order, so slot s belongs to start s and times[s] can be applied
  // to it below.
  for (int s = 0; s < 4; ++s) {
    ASSERT_TRUE(Start(0.2f, 0.3f));
    EXPECT_EQ(layers->CurrentEventSlotId(), s);
  }
  // With a 0.2 s blend-in, 0.05 s gives 0.25, the least of the four. It sits in slot 1, so the
  // choice cannot be mistaken for taking the first or the last slot.
  for (int s = 0; s < 4; ++s) At(s, times[s]);
  layers->UpdatePhase2();
  const engine::PlayableHandle replaced = Slot(1).ClipPlayable;
  const engine::PlayableHandle kept = Slot(0).ClipPlayable;
  ASSERT_TRUE(Start(0.2f, 0.3f));
  EXPECT_EQ(layers->CurrentEventSlotId(), 1);
  EXPECT_FALSE(replaced.IsValid());
  EXPECT_TRUE(kept.IsValid());
  // The new clip must be connected to the input of the slot it took over, or the mixer would go on
  // using another one.
  EXPECT_EQ(layers->LayerMixer().GetInput(1), Slot(1).ClipPlayable);
  EXPECT_EQ(Slot(1).LayerStatus, EEventLayerStatus::Active);
  EXPECT_FLOAT_EQ(Slot(1).Weight, 0.0f);
  // Before any update every slot weighs 0: the first is taken.
  ASSERT_TRUE(Start(0.2f, 0.3f));
  EXPECT_EQ(layers->CurrentEventSlotId(), 1);  // slot 1 now weighs 0, the least
}

// The end time after a cancel is the current time plus weight times fade time: 0.12 + 0.6 * 0.5 =
// 0.42. The fade therefore goes on from 0.6 without a jump and ends sooner than the full 0.5 s.
TEST_F(EventLayersTest, CancelAtWeightSixTenthsFadesFromThereAndEndsThreeTenthsLater) {
  Build();
  ASSERT_TRUE(Start(0.2f, 0.3f));
  At(0, 0.12f);
  layers->UpdatePhase2();
  ASSERT_NEAR(Slot(0).Weight, 0.6f, 1e-5f);
  layers->CancelAllEvents(0.5f);
  EXPECT_EQ(Slot(0).LayerStatus, EEventLayerStatus::Cancelled);
  EXPECT_NEAR(Slot(0).EndTime, 0.42f, 1e-5f);
  EXPECT_FLOAT_EQ(Slot(0).BlendInTime, 0.5f);
  EXPECT_FLOAT_EQ(Slot(0).BlendOutTime, 0.5f);
  // The current event is forgotten at once, although its slot goes on fading out.
  EXPECT_EQ(layers->CurrentEventId(), -1);
  EXPECT_EQ(layers->CurrentEventSlotId(), -1);
  EXPECT_EQ(layers->CurrentEventState(), EEventState::Recovery);
  struct Case {
    float t, weight;
  };
  // The weight is now (0.42 - t) / 0.5: 0.27 s gives 0.15 / 0.5 = 0.3. The blend-in must no longer
  // limit it, since 0.12 / 0.5 would pull the first case down to 0.24.
  for (const Case& k : {Case{0.12f, 0.6f}, Case{0.27f, 0.3f}, Case{0.37f, 0.1f}}) {
    At(0, k.t);
    layers->UpdatePhase2();
    EXPECT_NEAR(Slot(0).Weight, k.weight, 1e-5f) << k.t;
    EXPECT_NEAR(LayerWeight(), k.weight, 1e-5f) << k.t;
  }
  At(0, 0.42f);
  layers->UpdatePhase2();
  EXPECT_EQ(Slot(0).LayerStatus, EEventLayerStatus::Inactive);
  // A cancel without a time keeps the slot's own blend-out.
  ASSERT_TRUE(Start(0.2f, 0.3f));
  At(0, 0.5f);
  layers->UpdatePhase2();
  layers->CancelAllEvents();
  // At full weight the slot's own 0.3 s applies: 0.5 + 1 * 0.3 = 0.8. The blend-in time stays as
  // it was, unlike after a cancel with a given time.
  EXPECT_NEAR(Slot(0).EndTime, 0.8f, 1e-5f);
  EXPECT_FLOAT_EQ(Slot(0).BlendInTime, 0.2f);
}

// Weights are divided by the largest one and not by their sum: 0.4 / 0.4 = 1 and 0.2 / 0.4 = 0.5.
// Multiplied by the layer weight of 0.4, they give 0.4 and 0.2 again.
TEST_F(EventLayersTest, TwoLiveSlotsShowNormalisedInsideTheMixerAndTheLayerCarriesTheStrongest) {
  Build();
  ASSERT_TRUE(Start(0.2f, 0.3f));
  ASSERT_TRUE(Start(0.2f, 0.3f));
  At(0, 0.08f);  // 0.4
  At(1, 0.04f);  // 0.2
  layers->UpdatePhase2();
  EXPECT_NEAR(MixerWeight(0), 1.0f, 1e-5f);
  EXPECT_NEAR(MixerWeight(1), 0.5f, 1e-5f);
  EXPECT_NEAR(LayerWeight(), 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(MixerWeight(2), 0.0f);
}

TEST_F(EventLayersTest, EventStateFollowsTheTimeSinceTheFirstPose) {
  Build();
  // The timing term picks wind-up step 2 (0.1 s in) for a desired delay of 0.4 s to the 0.5 s hit.
  ZuvEventDefinition def;
  def.Id = kWave;
  // With pose and trajectory matching off, timing alone decides the start pose. The hit lies at
  // 0.2 + 0.3 = 0.5 s, so the three poses leave 0.5, 0.45 and 0.4 s until it, and the third fits
  // the desired delay exactly.
  def.MatchPose = def.MatchTrajectory = false;
  def.MatchTiming = true;
  def.TimingWeight = 1.0f;
  def.SetDesiredDelay(0.4f);
  ASSERT_TRUE(layers->BeginEvent(&def, nullptr, 0.1f, 1.0f));
  EXPECT_FLOAT_EQ(Slot(0).StartTime, 0.1f);
  EXPECT_FLOAT_EQ(Slot(0).StartOffset, 0.1f);
  EXPECT_NEAR(Slot(0).EndTime, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(Slot(0).BlendOutTime, 0.1f);  // blend-out = blend-in
  struct Case {
    float t;
    EEventState state;
  };
  // Phases count from the event's first pose and not from the chosen start: at clip time 0.21 s
  // the state is Action, although the event has played for only 0.11 s.
  const Case cases[] = {{0.1f, EEventState::Windup},        {0.19f, EEventState::Windup},
                        {0.21f, EEventState::Action},       {0.49f, EEventState::Action},
                        {0.6f, EEventState::FollowThrough}, {0.71f, EEventState::Recovery}};
  for (const Case& k : cases) {
    At(0, k.t);
    EXPECT_EQ(layers->CurrentEventState(), k.state) << k.t;
  }
}

// The refusals must leave the slots and the current event untouched. The same definition then
// starts once its tag test is switched off, which shows that the tags alone caused the refusal.
TEST_F(EventLayersTest, StartsFromTheDefinitionOnlyOnPosesWithTheRequiredTagsWhenAsked) {
  // The event's poses carry tag 1 (besides DoNotUse, which does not count); the animator requires none.
  for (int p = db.firstPose[2]; p < db.firstPose[2] + 3; ++p)
    db.data->Poses[static_cast<size_t>(p)].Tags = Zuv::ETags::Tag1 | Zuv::ETags::DoNotUse;
  Build();
  ZuvEventDefinition def;
  def.Id = kWave;
  def.EventName = "Dance";
  def.MatchPose = def.MatchTrajectory = false;
  def.MatchRequireTags = true;
  engine::LogCapture log;
  EXPECT_FALSE(layers->BeginEvent(&def, nullptr, 0.2f, 1.0f));
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Warning, "Could not find an event to match event definition: " + def.ToString()));
  EXPECT_FALSE(Start(0.2f, 0.3f));  // the by-id start always tests the tags
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Could not find an event to match event Id: 2"));
  for (const Zuv::EventLayerData& slot : layers->EventLayers())
    EXPECT_EQ(slot.LayerStatus, EEventLayerStatus::Inactive);
  EXPECT_EQ(layers->CurrentEventId(), -1);
  def.MatchRequireTags = false;
  EXPECT_TRUE(layers->BeginEvent(&def, nullptr, 0.2f, 1.0f));
}

TEST_F(EventLayersTest, RefusedRequestsLogOneLineAndStartNothing) {
  Build();
  struct Case {
    std::string what;
    std::function<bool()> start;
    engine::LogLevel level;
    std::string line;
  };
  // An unknown name is turned into id -1, so it gives the same message as passing -1 directly.
  const std::vector<Case> cases = {
      {"null definition", [&] { return layers->BeginEvent(nullptr, nullptr, 0.2f, 1.0f); }, engine::LogLevel::Error,
       "Trying to play a layered event but the passed event definition is null."},
      {"id 99", [&] { return layers->BeginEvent(99, nullptr, 0.2f, false, false, 1.0f); }, engine::LogLevel::Error,
       "Trying to play a layered event but the Id: 99 is out of bounds"},
      {"id -1", [&] { return layers->BeginEvent(-1, nullptr, 0.2f, false, false, 1.0f); }, engine::LogLevel::Error,
       "Trying to play a layered event but the Id: -1 is out of bounds"},
      {"unknown name", [&] { return layers->BeginEvent("Sit", nullptr, 0.2f, false, false, 1.0f); },
       engine::LogLevel::Error, "Trying to play a layered event but the Id: -1 is out of bounds"},
  };
  for (const Case& k : cases) {
    // A fresh capture for each case, so a line logged by an earlier case cannot satisfy this one.
    engine::LogCapture log;
    EXPECT_FALSE(k.start()) << k.what;
    EXPECT_TRUE(log.Contains(k.level, k.line)) << k.what;
  }
  for (const Zuv::EventLayerData& slot : layers->EventLayers())
    EXPECT_EQ(slot.LayerStatus, EEventLayerStatus::Inactive);
  // The by-name form reaches the same start as the id.
  EXPECT_TRUE(layers->BeginEvent("Dance", nullptr, 0.2f, false, false, 1.0f));
  EXPECT_EQ(layers->CurrentEventId(), waveRecord);
}

TEST_F(EventLayersTest, DataWithoutEventRecordsRefusesEveryStartWithAWarning) {
  db.data->Events.clear();
  Build();
  ZuvEventDefinition def;
  // Id 0 is an ordinary event id, so the refusal comes from the empty record list and not from the
  // bounds check.
  def.Id = 0;
  const std::string line =
      "ZuvEventLayers: Trying to play a layered event but the current animation data holds no event records. No "
      "event was started.";
  engine::LogCapture log;
  EXPECT_FALSE(layers->BeginEvent(&def, nullptr, 0.2f, 1.0f));
  EXPECT_FALSE(layers->BeginEvent(0, nullptr, 0.2f, false, false, 1.0f));
  // Compares the complete list of warnings: one line per refused start, the same for both forms,
  // and no further warning.
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning), (std::vector<std::string>{line, line}));
  for (const Zuv::EventLayerData& slot : layers->EventLayers())
    EXPECT_EQ(slot.LayerStatus, EEventLayerStatus::Inactive);
}

TEST_F(EventLayersTest, ARecordStartingOutsideThePosesIsSkipped) {
  Build();
  Zuv::EventData& record = db.data->Events[static_cast<size_t>(waveRecord)];
  const int poses = static_cast<int>(db.data->Poses.size());
  // Covers both sides of the range: below 0, exactly the pose count, and the last valid index. The
  // record is changed after Build, so the start pose has to be checked when an event starts.
  for (int start : {-1, -2, poses, poses - 1}) {
    record.StartPoseId = start;
    engine::LogCapture log;
    // The last pose alone is a valid start (its other wind-up steps lie beyond the poses).
    EXPECT_EQ(Start(0.2f, 0.3f), start == poses - 1) << start;
    if (start != poses - 1) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Could not find an event to match event Id: 2")) << start;
    }
  }
}

TEST_F(EventLayersTest, AnEventIdBeyondTheRecordCountIsStillAnEvent) {
  // Ids index the event names: with only the wave's record left, id 2 is above the record count.
  db.data->Events.erase(db.data->Events.begin(), db.data->Events.begin() + waveRecord);
  Build();
  ASSERT_EQ(db.data->Events.size(), 1u);
  EXPECT_TRUE(Start(0.2f, 0.3f));
  EXPECT_EQ(layers->CurrentEventId(), 0);
}

TEST_F(EventLayersTest, NoSlotsAskedForStillGivesOne) {
  // Build is not used because the slot count has to be set between adding the component and the
  // tick that initialises it.
  character = factory.Build(world, db.data.get());
  layers = character.object->AddComponent<ZuvEventLayers>();
  layers->m_maxActiveEvents = 0;
  engine::LogCapture log;
  world.Tick(kDt);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "ZuvEventLayers: m_maxActiveEvents must be at least 1. One event slot is used."));
  ASSERT_EQ(layers->EventLayers().size(), 1u);
  EXPECT_TRUE(Start(0.2f, 0.3f));
  EXPECT_TRUE(Start(0.2f, 0.3f));  // the only slot is taken over
  EXPECT_EQ(layers->CurrentEventSlotId(), 0);
}

// A zero blend time must not be divided by: 0 / 0 at the start would give NaN. The slot has full
// weight at clip time 0 already, where a 0.2 s blend-in would give 0.
TEST_F(EventLayersTest, ZeroBlendTimesCutInAndOutWithoutNotANumber) {
  Build();
  ASSERT_TRUE(Start(0.0f, 0.0f));
  for (float t : {0.0f, 0.5f, 0.99f}) {
    At(0, t);
    layers->UpdatePhase2();
    EXPECT_FLOAT_EQ(Slot(0).Weight, 1.0f) << t;
  }
  At(0, 1.0f);
  layers->UpdatePhase2();
  EXPECT_EQ(Slot(0).LayerStatus, EEventLayerStatus::Inactive);
}

TEST_F(EventLayersTest, TheSlotMaskGoesToItsInputAndToTheAnimatorLayer) {
  Build();
  engine::AvatarMask upper("UpperBody");
  upper.SetHumanoidBodyPartActive(engine::AvatarMaskBodyPart::LeftLeg, false);
  ASSERT_TRUE(layers->BeginEvent(kWave, &upper, 0.2f, false, false, 1.0f));
  // Compares addresses: the slot and the animator layer refer to the caller's mask itself and not
  // to a copy.
  EXPECT_EQ(Slot(0).Mask, &upper);
  EXPECT_EQ(layers->BaseLayer()->Mask(), &upper);
}

TEST(EventLayersSetUp, WithoutAnAnimatorTheComponentDisablesItself) {
  engine::World world;
  auto* layers = world.CreateGameObject("Lonely").AddComponent<ZuvEventLayers>();
  engine::LogCapture log;
  // Called directly, without a tick, on an object that has no animator.
  layers->Initialize();
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "Could not find ZuvAnimator component, ZuvEventLayers component disabled"));
  EXPECT_FALSE(layers->GetEnabled());
}

TEST(OverlayRegistration, BothExtensionsAreCreatedByTypeName) {
  Zuv::RegisterOverlayComponents();
  // The cast gives null both for a missing component and for one of the wrong type, so this checks
  // the name and the created type together.
  EXPECT_NE(dynamic_cast<ZuvEventLayers*>(engine::ComponentRegistry::Create("ZuvEventLayers").get()), nullptr);
  EXPECT_NE(dynamic_cast<Zuv::ZuvBlendSpaceLayers*>(engine::ComponentRegistry::Create("ZuvBlendSpaceLayers").get()),
            nullptr);
}

}  // namespace
