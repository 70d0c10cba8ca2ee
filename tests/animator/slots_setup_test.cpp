// Setting a pose up in a mixer slot, by animation kind: the target tree, clip times and speeds,
// weights, the composite A -> B switch, blend-space weights and the slot's destruction.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/playback/complex_anim_playback.h"
#include "animator/playback/zuv_playable_state.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/graph/playable_graph.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace {

using Zuv::ComplexAnimPlayback;
using Zuv::EBlendStatus;
using Zuv::EZuvAnimtype;
using Zuv::PoseData;
using Zuv::ZuvPlayableState;

// Clips of 32 frames a second so that every length and time below is an exact binary value.
// Clip ids: 0 (1.0 s), 1 (1.5 s), 2 (1.0 s), 3 (1.5 s), 4 (0.75 s), 5 (2.0 s).
std::unique_ptr<Zuv::ZuvAnimData> MakeData(std::vector<std::unique_ptr<engine::AnimationClip>>& clips) {
  // The caller's vector should come in empty, so that the names "clip0", "clip1" and so on match
  // the clip ids used by the records below.
  auto data = std::make_unique<Zuv::ZuvAnimData>();
  for (float length : {1.0f, 1.5f, 1.0f, 1.5f, 0.75f, 2.0f}) {
    auto clip = std::make_unique<engine::AnimationClip>("clip" + std::to_string(clips.size()));
    // A length of n frame intervals needs n + 1 frames: 1.0 s at 32 frames a second takes 33, and
    // 0.75 s takes 25.
    clip->SetFrames(static_cast<int>(std::lround(length * 32.0f)) + 1, 32.0f);
    clip->SetLooping(false);
    // The caller's vector keeps ownership of the clip, so it has to outlive the data that refers
    // to it.
    data->Clips.emplace_back(clip.get());
    clips.push_back(std::move(clip));
  }
  // Only clip 0 has a clip record. Its speed of 1.5 is what the plain clip cases expect to find on
  // the node.
  data->ClipsData.emplace_back(0, 10, 0, false, 1.0f, 1.5f);
  // Clip 0 is A and clip 1 is B. A's length of 1.0 s decides where the slot changes over to B.
  data->Composites.emplace_back(0, 25, 0, 1, 1.0f, 1.5f, 1.5f);
  // Clip 2 sits at the origin, so it stays first; clip 3 plays 1.5x as long.
  data->BlendSpaces.emplace_back(0, 10, true, glm::vec2(1.0f), glm::vec2(0.25f), std::vector<int>{2, 3},
                                 std::vector<glm::vec2>{{0.0f, 0.0f}, {1.0f, 0.0f}}, 1.0f, 1.5f);
  // Four clips on the corners of a square, without time normalisation and at record speed 1.0, so
  // their times stay equal even though their lengths differ.
  data->BlendSpaces.emplace_back(0, 10, false, glm::vec2(1.0f), glm::vec2(0.25f), std::vector<int>{2, 3, 4, 5},
                                 std::vector<glm::vec2>{{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}},
                                 1.0f, 1.0f);
  // The weightless clip 3 is dropped: clips 2 and 4 remain.
  data->BlendClips.emplace_back(0, 10, true, std::vector<int>{2, 3, 4}, std::vector<float>{0.25f, 0.0f, 0.75f}, 0.5f,
                                1.5f);
  // A blend of one clip. Its record length of 0.5 s differs from the clip's 2.0 s, which shows
  // whether a lone clip is wrongly rescaled by it.
  data->BlendClips.emplace_back(0, 10, true, std::vector<int>{5}, std::vector<float>{1.0f}, 0.5f, 1.5f);
  return data;
}

// The default id of 7 is the value the set-up test expects back in StartPoseId. Tests that need to
// tell two poses apart pass their own.
PoseData MakePose(EZuvAnimtype kind, int animId, int primaryClipId, float time, int poseId = 7) {
  PoseData pose;
  pose.PoseId = poseId;
  pose.AnimType = kind;
  pose.AnimId = animId;
  pose.PrimaryClipId = primaryClipId;
  pose.Time = time;
  return pose;
}

// Gives each test a fresh graph whose four-input mixer feeds an output, with one slot for each
// mixer input. The slots start without a target.
class SlotSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    avatar = engine::CreateSyntheticHumanoid();
    graph = engine::PlayableGraph::Create("SlotSetup");
    mixer = graph.CreateMixer(4, true);
    output = graph.CreateAnimationOutput("Out", &avatar);
    output.SetSourcePlayable(mixer);
    // The slot's index is also the mixer input it connects to, so slots[2] is read back through
    // mixer input 2.
    for (int i = 0; i < 4; ++i) slots.emplace_back(i, mixer);
    data = MakeData(clips);
  }
  // The graph goes first, while the avatar and the clips it refers to are still alive: the
  // fixture's members are destroyed only after TearDown.
  void TearDown() override { graph.Destroy(); }

  // Playback speed 2 x speed mod 0.5 gives S = 1; t = pose time + 0.125 + 0.25.
  Zuv::SlotSetupContext Context() const {
    Zuv::SlotSetupContext context;
    context.Data = data.get();
    // An id that differs from the default 0, so that a set-up which forgot to copy it into the
    // slot would be noticed.
    context.AnimDataId = 3;
    context.TimeSinceMotionChosen = 0.125f;
    context.PlaybackSpeed = 2.0f;
    context.CurrentDeltaTime = 0.03125f;
    context.ApplyFootIK = false;
    return context;
  }
  // The speed mod and time offset are passed beside the context, not in it. The tests that want
  // plain timing pass 1.0 and 0.0 instead.
  static constexpr float kSpeedMod = 0.5f;
  static constexpr float kOffset = 0.25f;

  engine::Avatar avatar;
  engine::PlayableGraph graph;
  engine::PlayableHandle mixer;
  engine::PlayableOutput output;
  std::vector<ZuvPlayableState> slots;
  // Declared before data so that it is destroyed after it, as the data refers to these clips
  // without owning them.
  std::vector<std::unique_ptr<engine::AnimationClip>> clips;
  std::unique_ptr<Zuv::ZuvAnimData> data;
};

// The expected state of one clip node. Clip is an index into the fixture's clips, and the entries
// follow the order of the target mixer's inputs.
struct ClipExpect {
  int clip;
  double time, speed;
  float weight;  // mixer input weight (ignored for a lone clip node)
};

TEST_F(SlotSetup, EachKindBuildsItsTargetWithClipTimesAndSpeeds) {
  // MixerTarget tells whether the slot's target is a mixer over several clips or a lone clip node.
  // Rate is the slot's PlaybackRate, which is not the node speed. BlendChannel is true for blend
  // spaces and blend clips, even for a blend clip of one clip.
  struct Case {
    const char* name;
    PoseData pose;
    bool mixerTarget;
    bool normalised;
    std::vector<ClipExpect> clips;
    float rate;
    bool blendChannel;
  };
  // In most cases t = 0.5 + 0.125 + 0.25 = 0.875. Node speed is 2.0 x 0.5 x record speed, so 1.5
  // for a record at 1.5, while rate leaves out the context's 2.0 and is 0.75. Normalising scales
  // time and speed by clip length over reference length: in the blend clip, clip 4 has 0.75 / 0.5
  // = 1.5, giving time 1.3125 and speed 2.25. The composite past A has t = 1.625 and starts B at
  // 0.625.
  const Case cases[] = {
      {"clip: record speed 1.5",
       MakePose(EZuvAnimtype::Clip, 0, 0, 0.5f),
       false,
       false,
       {{0, 0.875, 1.5, 0}},
       0.75f,
       false},
      {"idle-set clip: no record speed",
       MakePose(EZuvAnimtype::IdleSet, 5, 5, 0.5f),
       false,
       false,
       {{5, 0.875, 1.0, 0}},
       0.5f,
       false},
      {"composite on A: A at t, B waits at A's speed",
       MakePose(EZuvAnimtype::Composite, 0, 0, 0.5f),
       true,
       true,
       {{0, 0.875, 1.5, 1.0f}, {1, 0.0, 1.5, 0.0f}},
       0.75f,
       false},
      {"composite past A: B alone at t - A",
       MakePose(EZuvAnimtype::Composite, 0, 0, 1.25f),
       false,
       false,
       {{1, 0.625, 1.5, 0}},
       0.75f,
       false},
      {"blend space, time normalised by clip 0",
       MakePose(EZuvAnimtype::BlendSpace, 0, 2, 0.5f),
       true,
       false,
       {{2, 0.875, 1.5, 1.0f}, {3, 1.3125, 2.25, 0.0f}},
       0.75f,
       true},
      {"blend space without normalisation",
       MakePose(EZuvAnimtype::BlendSpace, 1, 2, 0.5f),
       true,
       false,
       {{2, 0.875, 1.0, 1.0f}, {3, 0.875, 1.0, 0.0f}, {4, 0.875, 1.0, 0.0f}, {5, 0.875, 1.0, 0.0f}},
       0.5f,
       true},
      {"blend clip, time normalised by the record length",
       MakePose(EZuvAnimtype::BlendClip, 0, 2, 0.5f),
       true,
       false,
       {{2, 1.75, 3.0, 0.25f}, {4, 1.3125, 2.25, 0.75f}},
       0.75f,
       true},
      {"blend clip of one clip: record speed too",
       MakePose(EZuvAnimtype::BlendClip, 1, 5, 0.5f),
       false,
       false,
       {{5, 0.875, 1.5, 0}},
       0.75f,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Slot 2 is used so that a set-up connecting to input 0 regardless of the slot's index would
    // fail.
    ZuvPlayableState& slot = slots[2];
    const int before = graph.GetPlayableCount();
    const Zuv::SlotSetupResult result =
        ComplexAnimPlayback::SetupPoseInSlot(Context(), c.pose, slot, kSpeedMod, kOffset);
    ASSERT_TRUE(result.Played);
    EXPECT_EQ(result.IsBlendChannel, c.blendChannel);

    // The 0.375 is the time since the motion was chosen, 0.125, plus the offset, 0.25. Both are
    // exact in binary, so the times below can be compared for equality.
    const float t = c.pose.Time + 0.375f;
    EXPECT_EQ(slot.BlendStatus, EBlendStatus::Chosen);
    EXPECT_EQ(slot.Weight, 0.0f);
    EXPECT_EQ(slot.HighestWeight, 0.0f);
    // Age takes only the 0.125 since the choice, while ElapsedTime also takes the offset. Time()
    // is StartTime plus ElapsedTime, here 0.5 + 0.375.
    EXPECT_EQ(slot.Age, 0.125f);
    EXPECT_EQ(slot.DecayAge, 0.0f);
    EXPECT_EQ(slot.ElapsedTime, 0.375f);
    EXPECT_EQ(slot.StartTime, c.pose.Time);
    EXPECT_EQ(slot.Time(), t);
    EXPECT_EQ(slot.StartPoseId, 7);
    EXPECT_EQ(slot.AnimType, c.pose.AnimType);
    EXPECT_EQ(slot.AnimId, c.pose.AnimId);
    EXPECT_EQ(slot.AnimDataId, 3);
    EXPECT_EQ(slot.PlaybackRate, c.rate);
    // The mixer input starts at the frame's delta time, 0.03125, although the slot's own Weight
    // starts at zero.
    EXPECT_FLOAT_EQ(mixer.GetInputWeight(2), 0.03125f);

    const engine::PlayableHandle target = slot.TargetPlayable;
    ASSERT_TRUE(target.IsValid());
    EXPECT_EQ(mixer.GetInput(2), target);
    std::vector<engine::PlayableHandle> nodes;
    if (c.mixerTarget) {
      ASSERT_EQ(target.GetKind(), engine::EPlayableKind::Mixer);
      EXPECT_EQ(target.GetNormalizeWeights(), c.normalised);
      // The count is asserted because the loop indexes c.clips by input. It also shows that a
      // weightless clip leaves no empty input behind: the blend clip lists three clips but has two
      // inputs.
      ASSERT_EQ(target.GetInputCount(), static_cast<int>(c.clips.size()));
      for (int i = 0; i < target.GetInputCount(); ++i) {
        nodes.push_back(target.GetInput(i));
        EXPECT_FLOAT_EQ(target.GetInputWeight(i), c.clips[static_cast<size_t>(i)].weight) << "input " << i;
      }
    } else {
      nodes.push_back(target);
    }
    // Only the expected nodes may have been added: one for each clip, plus the mixer if there is
    // one. A stray node would stay in the graph unnoticed otherwise.
    EXPECT_EQ(graph.GetPlayableCount() - before, static_cast<int>(nodes.size()) + (c.mixerTarget ? 1 : 0));
    for (size_t i = 0; i < nodes.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "clip node " << i);
      ASSERT_EQ(nodes[i].GetKind(), engine::EPlayableKind::Clip);
      EXPECT_EQ(nodes[i].GetClip(), clips[static_cast<size_t>(c.clips[i].clip)].get());
      EXPECT_DOUBLE_EQ(nodes[i].GetTime(), c.clips[i].time);
      EXPECT_DOUBLE_EQ(nodes[i].GetSpeed(), c.clips[i].speed);
      EXPECT_FALSE(nodes[i].GetApplyFootIK());
    }
    // Clearing has to remove the whole tree, so the node count returns to its earlier value and
    // the next case starts from a free slot.
    ComplexAnimPlayback::ClearSlot(slot);
    EXPECT_EQ(graph.GetPlayableCount(), before);
  }
}

TEST_F(SlotSetup, SlotStateDefaultsAndTimeOperations) {
  const ZuvPlayableState fresh(3, mixer);
  EXPECT_EQ(fresh.InputIndex, 3);
  EXPECT_EQ(fresh.ParentMixer, mixer);
  EXPECT_FALSE(fresh.TargetPlayable.IsValid());
  EXPECT_EQ(fresh.Weight, 0.0f);
  EXPECT_EQ(fresh.HighestWeight, 0.0f);
  EXPECT_EQ(fresh.AnimType, EZuvAnimtype::Clip);
  EXPECT_EQ(fresh.AnimId, -1);
  EXPECT_EQ(fresh.StartPoseId, -1);
  EXPECT_EQ(fresh.StartTime, 0.0f);
  EXPECT_EQ(fresh.Age, 0.0f);
  EXPECT_EQ(fresh.DecayAge, 0.0f);
  EXPECT_EQ(fresh.BlendStatus, EBlendStatus::None);
  EXPECT_EQ(fresh.AnimDataId, 0);
  // Without a target: speed reads 1 and the setters do nothing.
  EXPECT_EQ(fresh.Speed(), 1.0f);
  fresh.SetSpeed(3.0f);
  fresh.SetTimeX2(2.0f);
  EXPECT_EQ(fresh.Speed(), 1.0f);

  // Blend space 1 gives a mixer with four clip inputs, which is the tree needed to see a time
  // reach both the root and its children.
  ZuvPlayableState& slot = slots[0];
  ASSERT_TRUE(
      ComplexAnimPlayback::SetupPoseInSlot(Context(), MakePose(EZuvAnimtype::BlendSpace, 1, 2, 0.0f), slot, 1.0f, 0.0f)
          .Played);
  // The same time is written to the mixer and to each clip under it, with no scaling by clip
  // length.
  ZuvPlayableState::SetTimeRecursive(slot.TargetPlayable, 0.75f);
  EXPECT_DOUBLE_EQ(slot.TargetPlayable.GetTime(), 0.75);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(slot.TargetPlayable.GetInput(i).GetTime(), 0.75) << i;
  ZuvPlayableState::SetTimeRecursive(engine::PlayableHandle(), 1.0f);  // a null node is ignored
  slot.SetSpeed(0.5f);
  EXPECT_EQ(slot.Speed(), 0.5f);

  // Taking a slot for a new pose forgets its old weights and ages.
  slot.Weight = slot.HighestWeight = 0.6f;
  // Each field is given a value unlike the one expected after the reset, so a field that is left
  // alone shows up.
  slot.DecayAge = 0.2f;
  slot.BlendStatus = EBlendStatus::Decaying;
  slot.PlaybackRate = 4.0f;
  PoseData pose = MakePose(EZuvAnimtype::Composite, 0, 0, 0.5f, 11);
  // The second argument goes into both Age and ElapsedTime. PlaybackRate falls back to 1, so a
  // caller that wants another rate must set it after this call and not before.
  slot.SetAsChosenWithPose(pose, 0.04f);
  EXPECT_EQ(slot.Weight, 0.0f);
  EXPECT_EQ(slot.HighestWeight, 0.0f);
  EXPECT_EQ(slot.DecayAge, 0.0f);
  EXPECT_EQ(slot.Age, 0.04f);
  EXPECT_EQ(slot.ElapsedTime, 0.04f);
  EXPECT_EQ(slot.PlaybackRate, 1.0f);
  EXPECT_EQ(slot.BlendStatus, EBlendStatus::Chosen);
  EXPECT_EQ(slot.AnimType, EZuvAnimtype::Composite);
  EXPECT_EQ(slot.StartPoseId, 11);
  EXPECT_EQ(slot.StartTime, 0.5f);
}

TEST_F(SlotSetup, TakingASlotAgainDestroysItsOldTree) {
  // Counted before the first set-up, so it covers only the nodes the fixture made.
  const int baseline = graph.GetPlayableCount();
  ASSERT_TRUE(ComplexAnimPlayback::SetupPoseInSlot(Context(), MakePose(EZuvAnimtype::BlendSpace, 1, 2, 0.0f), slots[1],
                                                   1.0f, 0.0f)
                  .Played);
  const engine::PlayableHandle oldMixer = slots[1].TargetPlayable;
  // The handles are kept from before the slot is reused. Input 3 is the last of the four clips, so
  // its handle shows that the children are destroyed along with their mixer.
  const engine::PlayableHandle oldClip = oldMixer.GetInput(3);
  slots[1].Weight = 0.4f;
  slots[1].BlendStatus = EBlendStatus::Decaying;
  ASSERT_TRUE(
      ComplexAnimPlayback::SetupPoseInSlot(Context(), MakePose(EZuvAnimtype::Clip, 0, 0, 0.0f), slots[1], 1.0f, 0.0f)
          .Played);
  EXPECT_FALSE(oldMixer.IsValid());
  EXPECT_FALSE(oldClip.IsValid());
  // The five nodes of the blend space are gone and one clip node has taken their place.
  EXPECT_EQ(graph.GetPlayableCount(), baseline + 1);
  EXPECT_EQ(slots[1].BlendStatus, EBlendStatus::Chosen);
  EXPECT_EQ(slots[1].Weight, 0.0f);
}

TEST_F(SlotSetup, PosesThatPlayNothingLeaveTheSlotAsItWas) {
  // The slot starts with a playing pose of id 3, unlike the default 7 of the refused poses, so an
  // overwritten StartPoseId would be seen.
  ASSERT_TRUE(ComplexAnimPlayback::SetupPoseInSlot(Context(), MakePose(EZuvAnimtype::Clip, 0, 0, 0.25f, 3), slots[0],
                                                   1.0f, 0.0f)
                  .Played);
  // A successful set-up writes Chosen, so Dominant shows whether a refused one touched the status.
  slots[0].BlendStatus = EBlendStatus::Dominant;
  const engine::PlayableHandle node = slots[0].TargetPlayable;
  const int count = graph.GetPlayableCount();

  // The record drops clips of zero weight when it is built, which leaves this one with none.
  Zuv::BlendClipData empty(0, 0, false, {2}, {0.0f}, 1.0f, 1.0f);
  ASSERT_TRUE(empty.ClipIds.empty());
  // MakeData adds two blend clips, so this one gets index 2, which the last case below refers to.
  data->BlendClips.push_back(empty);
  struct Case {
    const char* name;
    PoseData pose;
  };
  // The ids are chosen just past what MakeData supplies: clip 6 of ids 0 to 5, composite 1 where
  // only 0 exists, blend space 2 where 0 and 1 exist. The first two cases use id 0, so they are
  // refused for their kind.
  const Case cases[] = {
      {"sequence", MakePose(EZuvAnimtype::Sequence, 0, 0, 0.0f)},
      {"1D blend space", MakePose(EZuvAnimtype::BlendSpace1D, 0, 0, 0.0f)},
      {"clip id outside the data", MakePose(EZuvAnimtype::Clip, 0, 6, 0.0f)},
      {"negative idle clip id", MakePose(EZuvAnimtype::IdleSet, 0, -1, 0.0f)},
      {"composite record missing", MakePose(EZuvAnimtype::Composite, 1, 0, 0.0f)},
      {"blend space record missing", MakePose(EZuvAnimtype::BlendSpace, 2, 0, 0.0f)},
      {"blend clip record missing", MakePose(EZuvAnimtype::BlendClip, 9, 0, 0.0f)},
      {"blend clip without clips", MakePose(EZuvAnimtype::BlendClip, 2, 0, 0.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CanSetup and the set-up itself must agree, so that a caller can ask first without changing
    // the slot.
    EXPECT_FALSE(ComplexAnimPlayback::CanSetup(*data, c.pose));
    EXPECT_FALSE(ComplexAnimPlayback::SetupPoseInSlot(Context(), c.pose, slots[0], 1.0f, 0.0f).Played);
    // The old tree must survive a refusal. Checking the pose only after destroying the target
    // would leave the slot with nothing to play.
    EXPECT_EQ(slots[0].TargetPlayable, node);
    EXPECT_TRUE(node.IsValid());
    EXPECT_EQ(slots[0].BlendStatus, EBlendStatus::Dominant);
    EXPECT_EQ(slots[0].StartPoseId, 3);
    EXPECT_EQ(graph.GetPlayableCount(), count);
  }
  // A kind-specific set-up refuses a pose of another kind.
  EXPECT_FALSE(ComplexAnimPlayback::SetupCompositeInSlot(Context(), MakePose(EZuvAnimtype::Clip, 0, 0, 0.0f), slots[0],
                                                         1.0f, 0.0f)
                   .Played);
  Zuv::SlotSetupContext noData = Context();
  noData.Data = nullptr;
  EXPECT_FALSE(
      ComplexAnimPlayback::SetupPoseInSlot(noData, MakePose(EZuvAnimtype::Clip, 0, 0, 0.0f), slots[0], 1.0f, 0.0f)
          .Played);
  // This slot was made without a mixer, so there is no input for a target to be connected to.
  ZuvPlayableState unattached;
  EXPECT_FALSE(
      ComplexAnimPlayback::SetupPoseInSlot(Context(), MakePose(EZuvAnimtype::Clip, 0, 0, 0.0f), unattached, 1.0f, 0.0f)
          .Played);
}

// Runs frames of phase 2 (the slot's playback advanced by the caller, then the composite update)
// followed by the graph's evaluation; returns the frame (1-based) at which the slot switched to B.
int RunCompositeFrames(ZuvPlayableState& slot, const Zuv::ZuvAnimData& data, engine::PlayableGraph graph, float dt,
                       int frames) {
  for (int f = 1; f <= frames; ++f) {
    // The composite update runs before the graph moves its clips, so it needs dt to work out where
    // A will be at the end of this frame. On a switch the function returns before Evaluate, which
    // leaves B's time exactly as the switch set it.
    if (ComplexAnimPlayback::UpdateComposite(slot, data, dt)) return f;
    graph.Evaluate(dt);
  }
  // Reaching the frame limit without a switch gives -1, which no case expects.
  return -1;
}

TEST_F(SlotSetup, CompositeSwitchesToClipBWhereClipARunsOut) {
  // BTime is how far A would have run past its end in the switch frame. B takes over that
  // remainder, so no playing time is lost at the change.
  struct Case {
    const char* name;
    float poseTime, playbackSpeed, speedMod, timeOffset;
    int switchFrame;
    double bTime, bSpeed;
  };
  // Frames of 1/16 s. A is 1.0 s long; the record plays at 1.5x.
  const Case cases[] = {
      // Pose at 0.875, S 1 -> node speed 1.5: A reaches 0.96875, 1.0625 in frames 1, 2.
      {"speed 1.5", 0.875f, 1.0f, 1.0f, 0.0f, 2, 0.0625, 1.5},
      // Speed mod 0.5: node speed 0.75: 0.921875, 0.96875, 1.015625.
      {"speed mod 0.5", 0.875f, 1.0f, 0.5f, 0.0f, 3, 0.015625, 0.75},
      // A time offset moves A's start, and so the switch: 0.9375 + 0.09375 = 1.03125.
      {"time offset", 0.875f, 1.0f, 1.0f, 0.0625f, 1, 0.03125, 1.5},
      // Playback speed 2 -> node speed 3: 0.8125, then exactly 1.0 (not past A's end), then 1.1875.
      {"exactly at A's end", 0.625f, 2.0f, 1.0f, 0.0f, 3, 0.1875, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The slot is not cleared between cases. Each set-up replaces the tree that the previous case
    // left on B.
    ZuvPlayableState& slot = slots[1];
    Zuv::SlotSetupContext context = Context();
    // With no time since the choice, A starts at exactly the pose time plus the case's offset.
    context.TimeSinceMotionChosen = 0.0f;
    context.PlaybackSpeed = c.playbackSpeed;
    ASSERT_TRUE(ComplexAnimPlayback::SetupPoseInSlot(context, MakePose(EZuvAnimtype::Composite, 0, 0, c.poseTime), slot,
                                                     c.speedMod, c.timeOffset)
                    .Played);
    // B is already in the tree at weight zero before the switch. The same node is checked
    // afterwards, so the change must happen through weights, time and speed and not by building a
    // new node.
    const engine::PlayableHandle b = slot.TargetPlayable.GetInput(1);
    // Six frames leave room beyond the latest expected switch, in frame 3, so a late switch
    // reports its own frame number.
    EXPECT_EQ(RunCompositeFrames(slot, *data, graph, 0.0625f, 6), c.switchFrame);
    EXPECT_EQ(slot.TargetPlayable.GetInputWeight(0), 0.0f);
    EXPECT_EQ(slot.TargetPlayable.GetInputWeight(1), 1.0f);
    EXPECT_DOUBLE_EQ(b.GetTime(), c.bTime);
    EXPECT_DOUBLE_EQ(b.GetSpeed(), c.bSpeed);
    // Once on B the slot is left alone.
    EXPECT_FALSE(ComplexAnimPlayback::UpdateComposite(slot, *data, 0.0625f));
  }
}

TEST_F(SlotSetup, CompositeUpdateSkipsSlotsItDoesNotOwn) {
  Zuv::SlotSetupContext context = Context();
  context.TimeSinceMotionChosen = 0.0f;
  context.PlaybackSpeed = 1.0f;
  // The id now matters: UpdateComplexAnims looks up the slot's data by it, and 1 is this data's
  // place in byId below.
  context.AnimDataId = 1;
  // A single update would be enough to switch: 0.96875 + 0.0625 x 1.5 = 1.0625, past A's 1.0 s.
  // Each refusal below therefore comes from the condition being tested and not from the timing.
  const PoseData pose = MakePose(EZuvAnimtype::Composite, 0, 0, 0.96875f);
  ASSERT_TRUE(ComplexAnimPlayback::SetupPoseInSlot(context, pose, slots[0], 1.0f, 0.0f).Played);
  // A paused mixer stops A, so it does not run out.
  mixer.Pause();
  EXPECT_FALSE(ComplexAnimPlayback::UpdateComposite(slots[0], *data, 0.0625f));
  mixer.Play();
  // A free slot is not switched.
  slots[0].BlendStatus = EBlendStatus::None;
  EXPECT_FALSE(ComplexAnimPlayback::UpdateComposite(slots[0], *data, 0.0625f));
  // A slot that is fading out is still played and heard in the mix, so unlike a free slot it must
  // go on to B when A ends.
  slots[0].BlendStatus = EBlendStatus::Decaying;

  // Each slot reads the record of the data it was set up from: data 0 has A lasting 5 s, data 1
  // (the slot's) 1 s.
  std::vector<std::unique_ptr<engine::AnimationClip>> otherClips;
  std::unique_ptr<Zuv::ZuvAnimData> other = MakeData(otherClips);
  // With this record A would be far from its end, so a switch proves that the slot used its own
  // data's record.
  other->Composites[0] = Zuv::CompositeData(0, 25, 0, 1, 5.0f, 1.5f, 1.5f);
  const Zuv::ZuvAnimData* byId[] = {other.get(), data.get()};
  ComplexAnimPlayback::UpdateComplexAnims(slots, byId, 0.0625f);
  EXPECT_EQ(slots[0].TargetPlayable.GetInputWeight(1), 1.0f);
  // A slot whose data is unknown is skipped.
  ASSERT_TRUE(ComplexAnimPlayback::SetupPoseInSlot(context, pose, slots[1], 1.0f, 0.0f).Played);
  // The id 5 lies outside the two entries of byId, and it must be checked before it is used as an
  // index.
  slots[1].AnimDataId = 5;
  ComplexAnimPlayback::UpdateComplexAnims(slots, byId, 0.0625f);
  // The slot is at the same point where slot 0 switched, so A keeping its full weight shows that
  // it was skipped.
  EXPECT_EQ(slots[1].TargetPlayable.GetInputWeight(0), 1.0f);
}

TEST(BlendSpaceWeights, GradientBandOverClipPositions) {
  const std::vector<glm::vec2> corners = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
  struct Case {
    const char* name;
    std::vector<glm::vec2> positions;
    glm::vec2 at;
    std::vector<float> expected;
  };
  // The gradient band compares each clip with each other clip and keeps its lowest result, then
  // divides by the sum. At (0.5, 0) the corners get 0.25, 0.5, 0.25 and 0.5, which add up to 1.5
  // and give 1/6, 1/3, 1/6 and 1/3. Clips on the same spot have no distance between them to divide
  // by, so they need a case of their own.
  const Case cases[] = {
      {"centre", corners, {0.0f, 0.0f}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {"on the last corner", corners, {1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
      {"on clip 2's position", corners, {1.0f, -1.0f}, {0.0f, 1.0f, 0.0f, 0.0f}},
      {"right of centre", corners, {0.5f, 0.0f}, {1.0f / 6.0f, 1.0f / 3.0f, 1.0f / 6.0f, 1.0f / 3.0f}},
      {"two clips on a line", {{0.0f, 0.0f}, {1.0f, 0.0f}}, {0.25f, 0.0f}, {0.75f, 0.25f}},
      {"beyond the line clamps", {{0.0f, 0.0f}, {1.0f, 0.0f}}, {3.0f, 0.0f}, {0.0f, 1.0f}},
      {"two clips on one spot share", {{0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}}, {0.0f, 0.0f}, {0.5f, 0.5f, 0.0f}},
      {"a single clip", {{0.5f, 0.5f}}, {-1.0f, 0.0f}, {1.0f}},
      {"no clips", {}, {0.0f, 0.0f}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> weights = {9.0f, 9.0f};  // wrong length: refilled
    ComplexAnimPlayback::CalculateBlendSpaceWeightings(c.positions, c.at, weights);
    // The output has to take the number of positions as its length. With no clips the two old
    // entries must go, and the check keeps the loop below within both vectors.
    ASSERT_EQ(weights.size(), c.expected.size());
    for (size_t i = 0; i < weights.size(); ++i) EXPECT_NEAR(weights[i], c.expected[i], 1e-6f) << i;
  }
}

TEST_F(SlotSetup, BlendSpaceSlotStartsAtTheCurrentPositionAndOnlyBlendSpacesTakeWeights) {
  const glm::vec2 position(0.5f, 0.0f);
  Zuv::SlotSetupContext context = Context();
  // The context holds only a pointer, so the position must live until the set-up is done.
  // Context() does not set it, and the blend space cases above then expect the first clip at full
  // weight.
  context.BlendSpacePosition = &position;
  ASSERT_TRUE(ComplexAnimPlayback::SetupPoseInSlot(context, MakePose(EZuvAnimtype::BlendSpace, 1, 2, 0.0f), slots[0],
                                                   1.0f, 0.0f)
                  .Played);
  // The same values as the "right of centre" case, now read from the slot's mixer. This ties the
  // set-up to the weight calculation.
  const float expected[] = {1.0f / 6.0f, 1.0f / 3.0f, 1.0f / 6.0f, 1.0f / 3.0f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(slots[0].TargetPlayable.GetInputWeight(i), expected[i], 1e-6f) << i;

  const std::vector<float> corner = {0.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_TRUE(ComplexAnimPlayback::ApplyBlendSpaceWeights(slots[0], corner));
  EXPECT_EQ(slots[0].TargetPlayable.GetInputWeight(3), 1.0f);
  // Two weights for four inputs are refused: the count has to match the target's inputs.
  EXPECT_FALSE(ComplexAnimPlayback::ApplyBlendSpaceWeights(slots[0], std::vector<float>{0.5f, 0.5f}));

  // A composite's A/B mixer (and a blend clip's fixed weights) must never take blend-space weights.
  ASSERT_TRUE(
      ComplexAnimPlayback::SetupPoseInSlot(context, MakePose(EZuvAnimtype::Composite, 0, 0, 0.0f), slots[1], 1.0f, 0.0f)
          .Played);
  // Two weights do match the composite's two inputs, so the refusal must come from the slot's
  // kind. Accepting them would jump to B at the wrong time.
  EXPECT_FALSE(ComplexAnimPlayback::ApplyBlendSpaceWeights(slots[1], std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(slots[1].TargetPlayable.GetInputWeight(0), 1.0f);
  ASSERT_TRUE(
      ComplexAnimPlayback::SetupPoseInSlot(context, MakePose(EZuvAnimtype::BlendClip, 0, 2, 0.0f), slots[2], 1.0f, 0.0f)
          .Played);
  // Again the count fits, since the blend clip keeps two of its three clips. Its second input
  // stays at the record's 0.75.
  EXPECT_FALSE(ComplexAnimPlayback::ApplyBlendSpaceWeights(slots[2], std::vector<float>{1.0f, 0.0f}));
  EXPECT_EQ(slots[2].TargetPlayable.GetInputWeight(1), 0.75f);
}

}  // namespace
