/*
 * Starts poses on the mixer slots by cross-fade or cut, then turns slot ages into normalised mixer
 * weights once per frame. The functions keep no state of their own: progress lives in each slot's
 * ages, HighestWeight and BlendStatus. The primary and dominant indexes are passed in, so the
 * caller must keep the returned ones for the next call.
 */
#include "animator/playback/zuv_slot_blending.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/zuv_anim_data.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/math/scalar.h"

namespace Zuv {

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;
using engine::math::kEpsilon;

float BlendTime(float matchBlendTime) {
  // A comparison with NaN is false, so this form sends NaN to the minimum as well, and the fade
  // divisions get a positive divisor.
  return matchBlendTime > ZuvSlotBlending::k_minBlendTime ? matchBlendTime : ZuvSlotBlending::k_minBlendTime;
}

// Lets an index of -1 stand for no primary or no dominant slot.
bool InRange(const std::vector<ZuvPlayableState>& slots, int index) {
  return index >= 0 && index < static_cast<int>(slots.size());
}

}  // namespace

float ZuvSlotBlending::FadeInWeight(float age, float matchBlendTime) {
  // The curve rises fast at first: at age 0.15 of 0.3 s the weight is already sin(pi/4), about
  // 0.71.
  return std::sin(std::clamp(age / BlendTime(matchBlendTime), 0.0f, 1.0f) * kHalfPi);
}

float ZuvSlotBlending::FadeOutWeight(float highestWeight, float decayAge, float matchBlendTime) {
  // From a highest weight of 0.8, half the blend time leaves 0.8 x (1 - 0.707), about 0.23. An
  // interrupted fade therefore need not sum to 1 with the new one, which is why AdvanceWeights
  // normalises.
  return highestWeight * (1.0f - std::sin(std::clamp(decayAge / BlendTime(matchBlendTime), 0.0f, 1.0f) * kHalfPi));
}

int ZuvSlotBlending::ChooseSlot(const std::vector<ZuvPlayableState>& slots) {
  const int count = static_cast<int>(slots.size());
  for (int i = 0; i < count; ++i)
    if (slots[static_cast<size_t>(i)].BlendStatus == EBlendStatus::None) return i;
  int chosen = -1;
  // Weights reach at most 1, so starting above that lets even a fully weighted slot be taken.
  float lowest = 1.1f;
  for (int i = 0; i < count; ++i) {
    const float w = slots[static_cast<size_t>(i)].Weight;
    if (w < lowest) {
      lowest = w;
      chosen = i;
    }
  }
  return chosen;
}

void ZuvSlotBlending::BeginDecay(ZuvPlayableState& slot, int animDataId) {
  slot.DecayAge = 0.0f;
  slot.AnimDataId = animDataId;
  // A dominant slot keeps its status while it fades, until AdvanceWeights finds a heavier one.
  if (slot.BlendStatus != EBlendStatus::None && slot.BlendStatus != EBlendStatus::Dominant)
    slot.BlendStatus = EBlendStatus::Decaying;
}

SlotTransitionResult ZuvSlotBlending::BlendToPose(const SlotSetupContext& context, const PoseData& pose,
                                                  std::vector<ZuvPlayableState>& slots, int primarySlot, float speedMod,
                                                  float timeOffset) {
  if (slots.empty() || !context.Data || !ComplexAnimPlayback::CanSetup(*context.Data, pose)) return {};
  // Checked before the old primary starts to decay, so a refused pose leaves the blend as it was.
  const int chosen = ChooseSlot(slots);
  if (chosen < 0 || !slots[static_cast<size_t>(chosen)].ParentMixer.IsValid()) return {};
  // This must come before the set-up: with no free slot ChooseSlot can return the primary itself,
  // and marking it afterwards could put the new pose into decay.
  if (InRange(slots, primarySlot)) BeginDecay(slots[static_cast<size_t>(primarySlot)], context.AnimDataId);
  const SlotSetupResult setup =
      ComplexAnimPlayback::SetupPoseInSlot(context, pose, slots[static_cast<size_t>(chosen)], speedMod, timeOffset);
  if (!setup.Played) return {};
  return {chosen, setup.IsBlendChannel};
}

SlotTransitionResult ZuvSlotBlending::CutToPose(const SlotSetupContext& context, const PoseData& pose,
                                                std::vector<ZuvPlayableState>& slots, float matchBlendTime,
                                                float speedMod, float timeOffset) {
  if (slots.empty() || !context.Data || !slots[0].ParentMixer.IsValid()) return {};
  const ZuvAnimData& data = *context.Data;
  if (pose.PrimaryClipId < 0 || pose.PrimaryClipId >= static_cast<int>(data.Clips.size())) return {};
  // The clip is looked up before the release loop, because after that loop there is no blend left
  // to go on with.
  engine::AnimationClip* clip = data.Clips[static_cast<size_t>(pose.PrimaryClipId)].Get();
  if (!clip) return {};

  for (ZuvPlayableState& slot : slots) {
    if (slot.BlendStatus == EBlendStatus::None) continue;
    slot.Release();
    // The released node is still connected, so only a zero input weight silences it.
    if (slot.ParentMixer.IsValid()) slot.ParentMixer.SetInputWeight(slot.InputIndex, 0.0f);
  }
  ZuvPlayableState& slot = slots[0];
  // Clears the old tree while TargetPlayable still refers to it and before the new node is
  // connected to the same input.
  ComplexAnimPlayback::ClearSlot(slot);
  // Resets weights, PlaybackRate and status, so the assignments that follow have to come after it.
  slot.SetAsChosenWithPose(pose, context.TimeSinceMotionChosen);
  slot.ElapsedTime += timeOffset;
  slot.AnimDataId = context.AnimDataId;
  // The animator's PlaybackSpeed is left out here, since AdvanceWeights already scales its time
  // step by it; the node's speed below needs both factors.
  slot.PlaybackRate = speedMod;

  engine::PlayableGraph graph = slot.ParentMixer.GetGraph();
  engine::PlayableHandle node = graph.CreateClip(clip);
  node.SetApplyFootIK(context.ApplyFootIK);
  // Equals slot.Time(): pose time 2.0, 0.05 s since the choice and offset 0.1 give 2.15 for both.
  const float t = pose.Time + context.TimeSinceMotionChosen + timeOffset;
  node.SetTime(t);
  node.SetTime(t);
  node.SetSpeed(context.PlaybackSpeed * speedMod);
  slot.TargetPlayable = node;
  graph.Connect(node, 0, slot.ParentMixer, slot.InputIndex);
  slot.ParentMixer.SetInputWeight(slot.InputIndex, 1.0f);

  slot.Weight = 1.0f;
  // A later fade-out starts from this value, so the cut pose decays from full weight.
  slot.HighestWeight = 1.0f;
  // Fully faded in: a cut has no cross-fade.
  slot.Age = BlendTime(matchBlendTime);
  // Set here so that the next AdvanceWeights, given slot 0 as dominant, reports no change while
  // slot 0 stays heaviest.
  slot.BlendStatus = EBlendStatus::Dominant;
  return {0, false};
}

SlotBlendResult ZuvSlotBlending::AdvanceWeights(std::vector<ZuvPlayableState>& slots, int primarySlot, int dominantSlot,
                                                const SlotBlendSettings& settings,
                                                const std::function<void()>& onRelease) {
  SlotBlendResult result;
  result.DominantSlot = dominantSlot;
  const float T = BlendTime(settings.MatchBlendTime);
  // At PlaybackSpeed 0 this is 0, so fades and playback clocks stand still together.
  const float d = settings.DeltaTime * settings.PlaybackSpeed;
  const int count = static_cast<int>(slots.size());
  int greatest = -1;
  // Below zero, so that a slot whose weight is exactly 0 can still be the greatest.
  float greatestWeight = -1.0f;
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    ZuvPlayableState& slot = slots[static_cast<size_t>(i)];
    if (slot.BlendStatus == EBlendStatus::None) continue;
    float w = 0.0f;
    if (i == primarySlot) {
      slot.Age += d;
      slot.ElapsedTime += d * slot.PlaybackRate;
      w = FadeInWeight(slot.Age, T);
      slot.Weight = w;
      // Tracks the weight while primary, so a fade-in cut short at 0.4 later decays from 0.4,
      // without a jump to 1.
      slot.HighestWeight = w;
    } else {
      // The weight is taken before DecayAge advances, so the first frame of a decay still shows
      // the full HighestWeight. With T 0.3 and d 0.03, a new primary gets 0.156 against an old
      // slot at 1; divided by 1.156, the inputs are about 0.14 and 0.86.
      w = FadeOutWeight(slot.HighestWeight, slot.DecayAge, T);
      if (w < k_releaseWeight) {
        if (onRelease) onRelease();
        slot.Release();
        if (slot.ParentMixer.IsValid()) slot.ParentMixer.SetInputWeight(slot.InputIndex, 0.0f);
        ++result.ReleasedCount;
        // A released slot adds nothing to the sum and cannot become the greatest.
        continue;
      }
      slot.Weight = w;
      slot.Age += d;
      slot.DecayAge += d;
      slot.ElapsedTime += d * slot.PlaybackRate;
    }
    if (w > greatestWeight) {
      greatestWeight = w;
      greatest = i;
    }
    sum += w;
  }

  // A slot taken again while it was dominant is dominant anew for its new pose, so it counts as a
  // change too (otherwise the dominant pose would still be the slot's old one).
  if (greatest >= 0 &&
      (greatest != dominantSlot || slots[static_cast<size_t>(greatest)].BlendStatus != EBlendStatus::Dominant)) {
    if (greatest != dominantSlot && InRange(slots, dominantSlot)) {
      ZuvPlayableState& previous = slots[static_cast<size_t>(dominantSlot)];
      // A previous dominant released in the loop above must stay None, or ChooseSlot would no
      // longer see it as free.
      if (previous.BlendStatus != EBlendStatus::None) previous.BlendStatus = EBlendStatus::Decaying;
    }
    slots[static_cast<size_t>(greatest)].BlendStatus = EBlendStatus::Dominant;
    result.DominantSlot = greatest;
    result.DominantChanged = true;
  }
  // When no slot is in use this is still the index passed in; one out of range leaves the result's
  // defaults of -1 and 0.
  if (InRange(slots, result.DominantSlot)) {
    result.DominantStartPoseId = slots[static_cast<size_t>(result.DominantSlot)].StartPoseId;
    result.DominantAnimDataId = slots[static_cast<size_t>(result.DominantSlot)].AnimDataId;
  }

  // Happens when no slot is in use, or when a new primary has not aged yet. Any small positive
  // weight would do, since 0.1 / 0.1 gives the input full weight; a released slot's target is
  // still connected, so it can go on being shown.
  if (sum < kEpsilon && InRange(slots, result.DominantSlot)) {
    slots[static_cast<size_t>(result.DominantSlot)].Weight = 0.1f;
    sum = 0.1f;
  }
  result.WeightSum = sum;
  for (int i = 0; i < count; ++i) {
    const ZuvPlayableState& slot = slots[static_cast<size_t>(i)];
    if (!slot.ParentMixer.IsValid()) continue;
    const bool silent = slot.BlendStatus == EBlendStatus::None && i != result.DominantSlot;
    // The negated test also catches a NaN sum. The quotient goes to the mixer only: slot.Weight
    // stays unnormalised, as the fades and ChooseSlot expect.
    slot.ParentMixer.SetInputWeight(slot.InputIndex, silent || !(sum > 0.0f) ? 0.0f : slot.Weight / sum);
  }
  return result;
}

}  // namespace Zuv
