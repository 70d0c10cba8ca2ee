// Mixer slots as a whole: slot choice, cross-fade weights over time, decay and release, the
// dominant slot, and the cut of the None transition method.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "animator/playback/complex_anim_playback.h"
#include "animator/playback/zuv_playable_state.h"
#include "animator/playback/zuv_slot_blending.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/graph/playable_graph.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace {

using Zuv::EBlendStatus;
using Zuv::EZuvAnimtype;
using Zuv::PoseData;
using Zuv::SlotBlendSettings;
using Zuv::ZuvPlayableState;
using Zuv::ZuvSlotBlending;

// Eight slots on a normalising mixer that an output evaluates on the synthetic humanoid, and a data
// set of track-less clips (32 frames a second, so that lengths and times are exact binary values).
class SlotBlending : public ::testing::Test {
 protected:
  void SetUp() override {
    avatar = engine::CreateSyntheticHumanoid();
    graph = engine::PlayableGraph::Create("Slots");
    mixer = graph.CreateMixer(8, true);
    engine::PlayableOutput output = graph.CreateAnimationOutput("Out", &avatar);
    output.SetSourcePlayable(mixer);
    for (int i = 0; i < 8; ++i) slots.emplace_back(i, mixer);
    data = std::make_unique<Zuv::ZuvAnimData>();
    for (int c = 0; c < 3; ++c) AddClip(2.0f, true);
    data->ClipsData.emplace_back(0, 9, 0, true, 2.0f, 1.0f);
    data->ClipsData.emplace_back(10, 19, 1, true, 2.0f, 2.0f);
    data->ClipsData.emplace_back(20, 29, 2, true, 2.0f, 1.0f);
  }
  void TearDown() override { graph.Destroy(); }

  void AddClip(float length, bool loop) {
    auto clip = std::make_unique<engine::AnimationClip>("clip" + std::to_string(clips.size()));
    clip->SetFrames(static_cast<int>(std::lround(length * 32.0f)) + 1, 32.0f);
    clip->SetLooping(loop);
    data->Clips.emplace_back(clip.get());
    clips.push_back(std::move(clip));
  }

  static PoseData ClipPose(int poseId, int clipId, float time) {
    PoseData pose;
    pose.PoseId = poseId;
    pose.AnimType = EZuvAnimtype::Clip;
    pose.AnimId = clipId;
    pose.PrimaryClipId = clipId;
    pose.Time = time;
    return pose;
  }

  Zuv::SlotSetupContext Context() const {
    Zuv::SlotSetupContext context;
    context.Data = data.get();
    context.AnimDataId = 0;
    context.TimeSinceMotionChosen = 0.0f;
    context.PlaybackSpeed = 1.0f;
    context.CurrentDeltaTime = 0.05f;
    return context;
  }

  engine::Avatar avatar;
  engine::PlayableGraph graph;
  engine::PlayableHandle mixer;
  std::vector<ZuvPlayableState> slots;
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
  std::unique_ptr<Zuv::ZuvAnimData> data;
};

TEST(SlotFadeCurves, QuarterSineInAndComplementOut) {
  struct Case {
    float age, decayAge, highest, blendTime, fadeIn, fadeOut;
  };
  const Case cases[] = {
      {0.15f, 0.15f, 0.8f, 0.3f, 0.70710678f, 0.23431458f},  // half-way in and out
      {0.0f, 0.0f, 1.0f, 0.3f, 0.0f, 1.0f},                  // start of both
      {0.3f, 0.3f, 1.0f, 0.3f, 1.0f, 0.0f},                  // end of both
      {7.0f, 7.0f, 0.5f, 0.3f, 1.0f, 0.0f},                  // clamped past the end
      {-0.1f, -0.1f, 0.5f, 0.3f, 0.0f, 0.5f},                // a negative carried-over age
      {0.05f, 0.05f, 1.0f, 0.0f, 1.0f, 0.0f},                // blend time 0 reads as 0.0001
      {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},                  // 0 / 0 must not give NaN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "age " << c.age << " T " << c.blendTime);
    EXPECT_NEAR(ZuvSlotBlending::FadeInWeight(c.age, c.blendTime), c.fadeIn, 1e-6f);
    EXPECT_NEAR(ZuvSlotBlending::FadeOutWeight(c.highest, c.decayAge, c.blendTime), c.fadeOut, 1e-6f);
  }
}

TEST(SlotChoice, FirstFreeSlotElseLowestWeight) {
  struct Case {
    const char* name;
    std::vector<EBlendStatus> status;
    std::vector<float> weights;
    int expected;
  };
  const EBlendStatus N = EBlendStatus::None, C = EBlendStatus::Chosen, D = EBlendStatus::Dominant,
                     X = EBlendStatus::Decaying;
  const Case cases[] = {
      {"all free", {N, N, N, N}, {0, 0, 0, 0}, 0},
      {"first free after used", {D, X, N, N}, {0.7f, 0.3f, 0, 0}, 2},
      {"free slot beats lower weight", {D, X, C, N}, {0.7f, 0.01f, 0.2f, 0}, 3},
      {"all used: lowest", {D, X, C, X}, {0.6f, 0.2f, 0.1f, 0.05f}, 3},
      {"all used: first on ties", {D, X, X, C}, {0.6f, 0.2f, 0.2f, 0.3f}, 1},
      {"the dominant slot when it is lowest", {D, C, C, C}, {0.1f, 0.9f, 0.9f, 0.9f}, 0},
      {"all fully weighted: the first", {D, D, D, D}, {1, 1, 1, 1}, 0},
      {"nothing below 1.1", {D, C}, {1.2f, 1.5f}, -1},
      {"no slots", {}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ZuvPlayableState> slots(c.status.size());
    for (size_t i = 0; i < slots.size(); ++i) {
      slots[i].BlendStatus = c.status[i];
      slots[i].Weight = c.weights[i];
    }
    EXPECT_EQ(ZuvSlotBlending::ChooseSlot(slots), c.expected);
  }
}

TEST(SlotChoice, DecayStartKeepsDominantAndFreeSlots) {
  ZuvPlayableState dominant, chosen, free;
  dominant.BlendStatus = EBlendStatus::Dominant;
  dominant.DecayAge = chosen.DecayAge = 0.4f;
  chosen.BlendStatus = EBlendStatus::Chosen;
  ZuvSlotBlending::BeginDecay(dominant, 2);
  ZuvSlotBlending::BeginDecay(chosen, 2);
  ZuvSlotBlending::BeginDecay(free, 2);
  EXPECT_EQ(dominant.BlendStatus, EBlendStatus::Dominant);
  EXPECT_EQ(dominant.DecayAge, 0.0f);
  EXPECT_EQ(chosen.BlendStatus, EBlendStatus::Decaying);
  EXPECT_EQ(chosen.DecayAge, 0.0f);
  // The decaying slot is marked with the data id it is given (the current data's).
  EXPECT_EQ(dominant.AnimDataId, 2);
  EXPECT_EQ(chosen.AnimDataId, 2);
  // A released slot must stay free, or it would block the free-slot choice with weight 0.
  EXPECT_EQ(free.BlendStatus, EBlendStatus::None);
}

TEST_F(SlotBlending, ABlendMarksTheOldPrimaryWithTheCurrentDataId) {
  // Slots 0 and 1 set up from data 0, slot 1 primary; then a blend from data 1 (as after a swap).
  ASSERT_TRUE(ZuvSlotBlending::CutToPose(Context(), ClipPose(1, 0, 0.0f), slots, 0.3f, 1.0f, 0.0f).Played());
  ASSERT_EQ(ZuvSlotBlending::BlendToPose(Context(), ClipPose(21, 2, 0.0f), slots, 0, 1.0f, 0.0f).Slot, 1);
  Zuv::SlotSetupContext swapped = Context();
  swapped.AnimDataId = 1;
  const Zuv::SlotTransitionResult blend =
      ZuvSlotBlending::BlendToPose(swapped, ClipPose(13, 1, 0.0f), slots, 1, 1.0f, 0.0f);
  ASSERT_EQ(blend.Slot, 2);
  EXPECT_EQ(slots[1].AnimDataId, 1);  // the old primary takes the current data's id
  EXPECT_EQ(slots[1].BlendStatus, EBlendStatus::Decaying);
  EXPECT_EQ(slots[2].AnimDataId, 1);  // the incoming slot too
  EXPECT_EQ(slots[0].AnimDataId, 0);  // a slot that was not primary keeps its own
  EXPECT_EQ(slots[0].BlendStatus, EBlendStatus::Dominant);
}

TEST_F(SlotBlending, CrossFadeWeightsOverTime) {
  ASSERT_TRUE(ZuvSlotBlending::CutToPose(Context(), ClipPose(3, 0, 0.25f), slots, 0.3f, 1.0f, 0.0f).Played());
  const Zuv::SlotTransitionResult blend =
      ZuvSlotBlending::BlendToPose(Context(), ClipPose(22, 2, 0.5f), slots, 0, 1.0f, 0.0f);
  ASSERT_EQ(blend.Slot, 1);
  EXPECT_FALSE(blend.IsBlendChannel);
  EXPECT_EQ(slots[1].BlendStatus, EBlendStatus::Chosen);
  EXPECT_EQ(slots[0].BlendStatus, EBlendStatus::Dominant);  // it decays but stays dominant for now

  struct Frame {
    float primary, old, primaryInput, oldInput;
    int dominant;
  };
  // T = 0.3 s, 0.05 s frames at speed 1: the new slot climbs sin(15 deg k), the old one falls from 1.
  const Frame frames[] = {
      {0.25881905f, 1.0f, 0.20560465f, 0.79439535f, 0},
      {0.5f, 0.74118095f, 0.40284215f, 0.59715785f, 0},
      {0.70710678f, 0.5f, 0.58578644f, 0.41421356f, 1},
      {0.86602540f, 0.29289322f, 0.74727025f, 0.25272975f, 1},
      {0.96592583f, 0.13397460f, 0.87819389f, 0.12180611f, 1},
      {1.0f, 0.03407417f, 0.96704862f, 0.03295138f, 1},
      {1.0f, 0.0f, 1.0f, 0.0f, 1},  // released
  };
  int dominant = 0;
  int released = 0;
  const SlotBlendSettings settings{0.3f, 0.05f, 1.0f};
  for (size_t f = 0; f < std::size(frames); ++f) {
    SCOPED_TRACE(::testing::Message() << "frame " << f + 1);
    const Zuv::SlotBlendResult result =
        ZuvSlotBlending::AdvanceWeights(slots, 1, dominant, settings, [&] { ++released; });
    EXPECT_NEAR(slots[1].Weight, frames[f].primary, 2e-6f);
    EXPECT_NEAR(slots[0].Weight, frames[f].old, 2e-6f);
    EXPECT_NEAR(mixer.GetInputWeight(1), frames[f].primaryInput, 2e-6f);
    EXPECT_NEAR(mixer.GetInputWeight(0), frames[f].oldInput, 2e-6f);
    EXPECT_EQ(result.DominantSlot, frames[f].dominant);
    EXPECT_EQ(result.DominantChanged, f == 2);
    EXPECT_EQ(result.DominantStartPoseId, frames[f].dominant == 1 ? 22 : 3);
    dominant = result.DominantSlot;
  }
  EXPECT_EQ(released, 1);
  EXPECT_EQ(slots[0].BlendStatus, EBlendStatus::None);
  EXPECT_EQ(slots[0].HighestWeight, 0.0f);
  EXPECT_EQ(slots[0].StartPoseId, -1);
  EXPECT_EQ(slots[1].BlendStatus, EBlendStatus::Dominant);
  // The released slot's node stays connected at weight 0 until the slot is taken again.
  EXPECT_TRUE(mixer.GetInput(0).IsValid());
  for (int i = 2; i < 8; ++i) EXPECT_EQ(mixer.GetInputWeight(i), 0.0f);
}

TEST_F(SlotBlending, AllSlotsInUseReplaceTheLowestEvenTheDominantOne) {
  // A long cross-fade (5 s) so that nothing fades out while the slots fill up.
  const SlotBlendSettings settings{5.0f, 0.05f, 1.0f};
  ASSERT_TRUE(ZuvSlotBlending::CutToPose(Context(), ClipPose(1, 0, 0.0f), slots, 5.0f, 1.0f, 0.0f).Played());
  int primary = 0, dominant = 0;
  // Seven more transitions, one a frame: every slot ends up in use, slot 0 still dominant.
  for (int k = 1; k < 8; ++k) {
    const Zuv::SlotTransitionResult r =
        ZuvSlotBlending::BlendToPose(Context(), ClipPose(20 + k, 2, 0.0f), slots, primary, 1.0f, 0.0f);
    ASSERT_EQ(r.Slot, k);
    primary = r.Slot;
    dominant = ZuvSlotBlending::AdvanceWeights(slots, primary, dominant, settings).DominantSlot;
  }
  ASSERT_EQ(dominant, 0);
  for (const ZuvPlayableState& slot : slots) ASSERT_NE(slot.BlendStatus, EBlendStatus::None);
  // Slot 1 reached the least before it started to decay, and has decayed longest: it is replaced.
  EXPECT_EQ(ZuvSlotBlending::ChooseSlot(slots), 1);
  EXPECT_LT(slots[1].Weight, slots[7].Weight);

  // Make the dominant slot the lowest: it is taken, and the next weight step must report it as a
  // dominant slot anew, with the new pose as the dominant pose.
  slots[0].Weight = 0.01f;
  const engine::PlayableHandle oldNode = slots[0].TargetPlayable;
  Zuv::SlotSetupContext otherData = Context();
  otherData.AnimDataId = 2;
  const Zuv::SlotTransitionResult r =
      ZuvSlotBlending::BlendToPose(otherData, ClipPose(15, 1, 0.5f), slots, primary, 1.0f, 0.0f);
  ASSERT_EQ(r.Slot, 0);
  EXPECT_FALSE(oldNode.IsValid());
  EXPECT_EQ(slots[0].StartPoseId, 15);
  // Every other slot is older and decaying; pretend they have all faded to nothing.
  for (int i = 1; i < 8; ++i) slots[static_cast<size_t>(i)].HighestWeight = 0.00005f;
  const Zuv::SlotBlendResult result = ZuvSlotBlending::AdvanceWeights(slots, 0, 0, settings);
  EXPECT_EQ(result.ReleasedCount, 7);
  EXPECT_EQ(result.DominantSlot, 0);
  EXPECT_TRUE(result.DominantChanged);
  EXPECT_EQ(result.DominantStartPoseId, 15);
  EXPECT_EQ(result.DominantAnimDataId, 2);
  EXPECT_EQ(slots[0].BlendStatus, EBlendStatus::Dominant);
}

TEST_F(SlotBlending, NoWeightLeftTheDominantSlotMixesAlone) {
  ASSERT_TRUE(ZuvSlotBlending::CutToPose(Context(), ClipPose(1, 0, 0.0f), slots, 0.3f, 1.0f, 0.0f).Played());
  ASSERT_EQ(ZuvSlotBlending::BlendToPose(Context(), ClipPose(21, 2, 0.0f), slots, 0, 1.0f, 0.0f).Slot, 1);
  // Playback speed 0: the new primary's age stays 0 (weight 0); the old slot has all but faded.
  slots[0].HighestWeight = 0.00001f;
  const Zuv::SlotBlendResult result = ZuvSlotBlending::AdvanceWeights(slots, 1, 0, {0.3f, 0.05f, 0.0f});
  EXPECT_EQ(result.ReleasedCount, 1);
  EXPECT_EQ(result.DominantSlot, 1);
  EXPECT_NEAR(result.WeightSum, 0.1f, 1e-7f);
  EXPECT_NEAR(slots[1].Weight, 0.1f, 1e-7f);
  EXPECT_FLOAT_EQ(mixer.GetInputWeight(1), 1.0f);
  EXPECT_EQ(mixer.GetInputWeight(0), 0.0f);
}

TEST_F(SlotBlending, PlaybackPositionFollowsTheNodeAtRecordSpeedAndSpeedMod) {
  // Clip 1's record plays at 2x; with speed mod 1.5 and playback speed 1 the node runs at 3x.
  Zuv::SlotSetupContext context = Context();
  context.TimeSinceMotionChosen = 0.125f;
  ASSERT_TRUE(ZuvSlotBlending::BlendToPose(context, ClipPose(12, 1, 0.25f), slots, 0, 1.5f, 0.0625f).Played());
  ZuvPlayableState& slot = slots[0];
  EXPECT_EQ(slot.PlaybackRate, 3.0f);
  EXPECT_EQ(slot.Time(), 0.4375f);
  EXPECT_DOUBLE_EQ(slot.TargetPlayable.GetTime(), 0.4375);
  int dominant = 0;
  for (int f = 0; f < 4; ++f) {
    dominant = ZuvSlotBlending::AdvanceWeights(slots, 0, dominant, {0.3f, 0.0625f, 1.0f}).DominantSlot;
    graph.Evaluate(0.0625f);
    EXPECT_FLOAT_EQ(slot.Time(), static_cast<float>(slot.TargetPlayable.GetTime()));
  }
  EXPECT_FLOAT_EQ(slot.Time(), 0.4375f + 4 * 0.1875f);
  // The fade itself runs on playback time, not on animation time.
  EXPECT_FLOAT_EQ(slot.Age, 0.125f + 4 * 0.0625f);
}

TEST_F(SlotBlending, CutClearsEverySlotAndPlaysThePoseInSlotZero) {
  ASSERT_TRUE(ZuvSlotBlending::CutToPose(Context(), ClipPose(1, 0, 0.0f), slots, 0.3f, 1.0f, 0.0f).Played());
  ASSERT_EQ(ZuvSlotBlending::BlendToPose(Context(), ClipPose(21, 2, 0.0f), slots, 0, 1.0f, 0.0f).Slot, 1);
  ASSERT_EQ(ZuvSlotBlending::BlendToPose(Context(), ClipPose(13, 1, 0.0f), slots, 1, 1.0f, 0.0f).Slot, 2);
  ZuvSlotBlending::AdvanceWeights(slots, 2, 0, {0.3f, 0.05f, 1.0f});
  const engine::PlayableHandle oldSlot0 = slots[0].TargetPlayable;
  const engine::PlayableHandle slot1Node = slots[1].TargetPlayable;

  Zuv::SlotSetupContext context = Context();
  context.TimeSinceMotionChosen = 0.125f;
  context.PlaybackSpeed = 2.0f;
  context.AnimDataId = 1;
  // A clip pose of a record that plays at 2x: a cut plays the primary clip alone at speed x mod.
  const Zuv::SlotTransitionResult cut =
      ZuvSlotBlending::CutToPose(context, ClipPose(14, 1, 0.5f), slots, 0.3f, 0.75f, 0.25f);
  ASSERT_TRUE(cut.Played());
  EXPECT_EQ(cut.Slot, 0);
  EXPECT_FALSE(oldSlot0.IsValid());
  // The other slots are free, weightless, and keep their nodes connected.
  for (int i = 1; i < 8; ++i) {
    EXPECT_EQ(slots[static_cast<size_t>(i)].BlendStatus, EBlendStatus::None) << i;
    EXPECT_EQ(slots[static_cast<size_t>(i)].Weight, 0.0f) << i;
    EXPECT_EQ(mixer.GetInputWeight(i), 0.0f) << i;
  }
  EXPECT_TRUE(slot1Node.IsValid());
  EXPECT_EQ(mixer.GetInput(1), slot1Node);

  const ZuvPlayableState& slot = slots[0];
  EXPECT_EQ(slot.TargetPlayable.GetClip(), clips[1].get());
  EXPECT_DOUBLE_EQ(slot.TargetPlayable.GetTime(), 0.875);
  EXPECT_DOUBLE_EQ(slot.TargetPlayable.GetSpeed(), 1.5);
  EXPECT_EQ(mixer.GetInputWeight(0), 1.0f);
  EXPECT_EQ(slot.Weight, 1.0f);
  EXPECT_EQ(slot.HighestWeight, 1.0f);
  EXPECT_EQ(slot.Age, 0.3f);  // fully faded in
  EXPECT_EQ(slot.DecayAge, 0.0f);
  EXPECT_EQ(slot.BlendStatus, EBlendStatus::Dominant);
  EXPECT_EQ(slot.AnimType, EZuvAnimtype::Clip);
  EXPECT_EQ(slot.AnimId, 1);
  EXPECT_EQ(slot.StartPoseId, 14);
  // Start time and elapsed playback describe the node's time, so Time() is right after a cut.
  EXPECT_EQ(slot.StartTime, 0.5f);
  EXPECT_EQ(slot.ElapsedTime, 0.375f);
  EXPECT_EQ(slot.Time(), 0.875f);
  EXPECT_EQ(slot.AnimDataId, 1);

  // The cut slot then plays on fully weighted as the primary slot.
  const Zuv::SlotBlendResult step = ZuvSlotBlending::AdvanceWeights(slots, 0, 0, {0.3f, 0.05f, 2.0f});
  EXPECT_FALSE(step.DominantChanged);
  EXPECT_EQ(slots[0].Weight, 1.0f);
  EXPECT_FLOAT_EQ(slots[0].Time(), 0.875f + 0.1f * 0.75f);
}

TEST_F(SlotBlending, RefusedTransitionsChangeNothing) {
  ASSERT_TRUE(ZuvSlotBlending::CutToPose(Context(), ClipPose(1, 0, 0.0f), slots, 0.3f, 1.0f, 0.0f).Played());
  slots[0].DecayAge = 0.0f;
  const engine::PlayableHandle node = slots[0].TargetPlayable;

  PoseData missingClip = ClipPose(40, 7, 0.0f);
  PoseData sequence = ClipPose(41, 0, 0.0f);
  sequence.AnimType = EZuvAnimtype::Sequence;
  PoseData blendSpace1D = sequence;
  blendSpace1D.AnimType = EZuvAnimtype::BlendSpace1D;
  PoseData missingComposite = ClipPose(42, 0, 0.0f);
  missingComposite.AnimType = EZuvAnimtype::Composite;
  for (const PoseData& pose : {missingClip, sequence, blendSpace1D, missingComposite}) {
    SCOPED_TRACE(static_cast<int>(pose.AnimType));
    EXPECT_FALSE(ZuvSlotBlending::BlendToPose(Context(), pose, slots, 0, 1.0f, 0.0f).Played());
    EXPECT_EQ(slots[0].BlendStatus, EBlendStatus::Dominant);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(slots[static_cast<size_t>(i)].BlendStatus, EBlendStatus::None);
  }
  EXPECT_FALSE(ZuvSlotBlending::CutToPose(Context(), missingClip, slots, 0.3f, 1.0f, 0.0f).Played());
  EXPECT_TRUE(node.IsValid());
  EXPECT_EQ(slots[0].StartPoseId, 1);

  Zuv::SlotSetupContext noData = Context();
  noData.Data = nullptr;
  EXPECT_FALSE(ZuvSlotBlending::CutToPose(noData, ClipPose(2, 0, 0.0f), slots, 0.3f, 1.0f, 0.0f).Played());
  std::vector<ZuvPlayableState> none;
  EXPECT_FALSE(ZuvSlotBlending::BlendToPose(Context(), ClipPose(2, 0, 0.0f), none, 0, 1.0f, 0.0f).Played());
  EXPECT_EQ(ZuvSlotBlending::AdvanceWeights(none, 0, 0, {}).DominantSlot, 0);
}

}  // namespace
