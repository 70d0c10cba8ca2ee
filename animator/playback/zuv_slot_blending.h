#pragma once
// The mixer slots as a whole: which slot a new pose takes, the cut (transition method None) and the
// cross-fade start (Blend), and the per-frame weight advance: the primary slot fades in along a
// quarter sine over the match blend time, the others fade out along the complementary curve from
// the weight they had reached, and slots below 0.0001 are released. The slot of greatest weight is
// the dominant slot.
//
// Who calls it: ZuvAnimator, over its m_animationStates.
//   JumpToPose:   CutToPose(context, pose, slots, m_matchBlendTime, speedMod, timeOffset); when it
//                 plays, m_primaryBlendChannel = m_dominantBlendChannel = 0, m_dominantPose = pose.
//   BlendToPose:  BlendToPose(context, pose, slots, m_primaryBlendChannel, speedMod, timeOffset);
//                 when it plays, m_primaryBlendChannel = result.Slot (and m_curBlendSpaceChannel
//                 when IsBlendChannel). Call the rig integration's FixRigTransforms() first.
//   UpdateBlending (phase 2, Blend method): AdvanceWeights(slots, m_primaryBlendChannel,
//                 m_dominantBlendChannel, {m_matchBlendTime, p_currentDeltaTime, m_playbackSpeed},
//                 FixRigTransforms); then m_dominantBlendChannel = result.DominantSlot and, when
//                 result.DominantChanged, m_dominantPose = the pose result.DominantStartPoseId.
// Slots write their own mixer input weights (ParentMixer, InputIndex). Main thread only.

#include <functional>
#include <vector>

#include "animator/playback/complex_anim_playback.h"
#include "animator/playback/zuv_playable_state.h"
#include "database/records/pose_data.h"

namespace Zuv {

struct SlotBlendSettings {
  float MatchBlendTime = 0.3f;  // seconds of a cross-fade; below 0.0001 (or NaN) reads as 0.0001
  float DeltaTime = 0.0f;       // seconds of this frame
  float PlaybackSpeed = 1.0f;   // the animator's; ages advance by DeltaTime x PlaybackSpeed
};

struct SlotBlendResult {
  int DominantSlot = -1;         // the slot of greatest weight (unchanged when no slot is used)
  bool DominantChanged = false;  // it differs from the dominant slot passed in
  int DominantStartPoseId = -1;  // its StartPoseId (the new dominant pose when DominantChanged)
  int DominantAnimDataId = 0;    // the data that pose id belongs to (the slot's AnimDataId)
  int ReleasedCount = 0;         // slots released this frame
  float WeightSum = 0.0f;        // sum of the weights the input weights were divided by
};

struct SlotTransitionResult {
  int Slot = -1;                // the slot that now plays the pose; -1: refused, nothing changed
  bool IsBlendChannel = false;  // a blend space or blend clip was set up (see SlotSetupResult)
  bool Played() const { return Slot >= 0; }
};

class ZuvSlotBlending {
 public:
  static constexpr float k_releaseWeight = 0.0001f;  // a decaying slot below this weight is freed
  static constexpr float k_minBlendTime = 0.0001f;   // seconds

  // Fade-in weight of the primary slot at `age`: sin(clamp(age / T, 0, 1) x pi/2).
  static float FadeInWeight(float age, float matchBlendTime);
  // Fade-out weight of a slot that had reached highestWeight, `decayAge` seconds into its decay:
  // highestWeight x (1 - sin(clamp(decayAge / T, 0, 1) x pi/2)).
  static float FadeOutWeight(float highestWeight, float decayAge, float matchBlendTime);

  // The first free slot (status None); without one, the slot of lowest weight below 1.1 (the first
  // on ties). -1 for no slots.
  static int ChooseSlot(const std::vector<ZuvPlayableState>& slots);

  // The previous primary slot starts to decay: DecayAge 0, AnimDataId = `animDataId` (the current
  // data's), status Decaying unless it is Dominant. A free slot stays free (it would otherwise block
  // the free-slot choice with weight 0).
  static void BeginDecay(ZuvPlayableState& slot, int animDataId);

  // Cross-fade start. Refused (nothing changed) when the pose cannot be played; otherwise the
  // current primary starts to decay, the pose is set up in ChooseSlot's slot, and that slot is
  // returned as the new primary.
  static SlotTransitionResult BlendToPose(const SlotSetupContext& context, const PoseData& pose,
                                          std::vector<ZuvPlayableState>& slots, int primarySlot, float speedMod,
                                          float timeOffset);

  // Cut. Refused (nothing changed) when the pose's primary clip is missing or there are no slots.
  // Otherwise every used slot is released (mixer input weight 0; the other slots' nodes stay
  // connected), slot 0's tree is destroyed and slot 0 plays the pose's primary clip alone, whatever
  // the pose's kind, at t = pose.Time + TimeSinceMotionChosen + timeOffset and speed
  // PlaybackSpeed x speedMod, with weight, highest weight and input weight 1, Age =
  // matchBlendTime (fully faded in), ElapsedTime = TimeSinceMotionChosen + timeOffset, status
  // Dominant.
  static SlotTransitionResult CutToPose(const SlotSetupContext& context, const PoseData& pose,
                                        std::vector<ZuvPlayableState>& slots, float matchBlendTime, float speedMod,
                                        float timeOffset);

  // One phase 2 of weights. For every used slot, d = DeltaTime x PlaybackSpeed:
  //   primary: Age += d, ElapsedTime += d x PlaybackRate, Weight = HighestWeight = FadeInWeight;
  //   others:  w = FadeOutWeight(HighestWeight, DecayAge); below k_releaseWeight the slot is
  //            released (onRelease is called first, e.g. the rig's FixRigTransforms) and its input
  //            weight becomes 0; otherwise Weight = w, then Age, DecayAge += d and ElapsedTime +=
  //            d x PlaybackRate.
  // The slot of greatest weight (first on ties) becomes Dominant and the previous dominant (if still
  // used) Decaying. With no weight at all the dominant slot gets 0.1 and mixes alone. Every slot's
  // mixer input gets Weight / sum (free slots 0, except that lone dominant slot).
  static SlotBlendResult AdvanceWeights(std::vector<ZuvPlayableState>& slots, int primarySlot, int dominantSlot,
                                        const SlotBlendSettings& settings, const std::function<void()>& onRelease = {});
};

}  // namespace Zuv
