#pragma once
// Playing a pose's animation in one mixer slot: the slot set-up of each animation kind (clip,
// idle-set clip, composite, blend space, blend clip), the per-frame update of composites (the
// A -> B switch), the slot's destruction, and the gradient-band weights of blend spaces.
//
// Who calls it: ZuvAnimator. Its SetupPoseInSlot fills a SlotSetupContext from its own fields
// (current data and its id, m_timeSinceMotionChosen, m_playbackSpeed, p_currentDeltaTime,
// m_applyHumanoidFootIK, and m_blendSpacePosition for blend spaces), calls its rig integration's
// FixRigTransforms(), then ComplexAnimPlayback::SetupPoseInSlot(context, pose, slot, speedMod,
// timeOffset); when the result says IsBlendChannel it sets m_curBlendSpaceChannel to the slot.
// Its phase 2 calls UpdateComplexAnims(m_animationStates, data by id, p_currentDeltaTime) after the
// slot blending; ClearPlayablesInSlot calls ClearSlot. Blend-space position changes call
// CalculateBlendSpaceWeightings and ApplyBlendSpaceWeights. ZuvSlotBlending (cuts and cross-fades)
// calls the set-ups too.
//
// Every operation is a no-op returning false / an empty result on a slot without a valid parent
// mixer, on a pose whose record or clips are missing, and on sequence and one-dimensional
// blend-space poses (their kinds play nothing). A refused set-up leaves the slot untouched.
// Main thread only.

#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "animator/playback/zuv_playable_state.h"
#include "database/records/pose_data.h"

namespace Zuv {

class ZuvAnimData;

// What a slot set-up reads from the animator. Plain values, filled just before the call.
struct SlotSetupContext {
  const ZuvAnimData* Data = nullptr;   // the data the pose belongs to; not owned
  int AnimDataId = 0;                  // index of Data in the animator's data list
  float TimeSinceMotionChosen = 0.0f;  // seconds (may be slightly negative after a search)
  float PlaybackSpeed = 1.0f;          // the animator's playback speed, >= 0
  float CurrentDeltaTime = 0.0f;       // seconds; the new input starts at this weight (+ epsilon)
  bool ApplyFootIK = true;             // foot-IK flag of every clip node made
  // Blend-space position, each axis in [-1, 1]. When set, a new blend-space slot starts with the
  // weights of this position; null: clip 0 alone (weight 1), the others 0, until the position next
  // changes. Not owned; read during the call only.
  const glm::vec2* BlendSpacePosition = nullptr;
};

struct SlotSetupResult {
  bool Played = false;          // the slot now plays the pose (false: nothing changed)
  bool IsBlendChannel = false;  // a blend space or blend clip: it becomes the blend-space channel
};

class ComplexAnimPlayback {
 public:
  // Whether a pose of this data can be played in a slot: its kind plays something and its record
  // (composites, blend spaces, blend clips) and the clips the set-up needs exist.
  static bool CanSetup(const ZuvAnimData& data, const PoseData& pose);

  // Builds the pose's target in the slot by its kind (below). First the slot's old tree (any node
  // at its mixer input) is disconnected and destroyed; then the slot is marked chosen for the pose
  // with start age context.TimeSinceMotionChosen, ElapsedTime += timeOffset, AnimDataId and
  // PlaybackRate (speedMod x the record's speed) set; the target is built at
  // t = pose.Time + TimeSinceMotionChosen + timeOffset, every clip node's time set twice (a jump),
  // connected to the slot's mixer input, and that input's weight set to CurrentDeltaTime + epsilon.
  // S below is PlaybackSpeed x speedMod.
  static SlotSetupResult SetupPoseInSlot(const SlotSetupContext& context, const PoseData& pose, ZuvPlayableState& slot,
                                         float speedMod, float timeOffset);

  // Clip: the pose's primary clip at t, speed S x the ClipData's PlaybackSpeed (1 without a record).
  static SlotSetupResult SetupClipInSlot(const SlotSetupContext& context, const PoseData& pose, ZuvPlayableState& slot,
                                         float speedMod, float timeOffset);
  // Idle set: the pose's primary clip at t, speed S.
  static SlotSetupResult SetupIdleClipInSlot(const SlotSetupContext& context, const PoseData& pose,
                                             ZuvPlayableState& slot, float speedMod, float timeOffset);
  // Composite, speed S x record speed. Before clip A ends (pose.Time < ClipALength): a normalising
  // 2-input mixer, A at t (weight 1) and B (weight 0, time 0, already at A's speed so the composite
  // keeps its speed after the switch). Otherwise clip B alone at t - ClipALength.
  static SlotSetupResult SetupCompositeInSlot(const SlotSetupContext& context, const PoseData& pose,
                                              ZuvPlayableState& slot, float speedMod, float timeOffset);
  // Blend space: a non-normalising mixer with one input per clip; clip i at c x t, speed
  // S x record speed x c, where c = length(clip i) / length(clip 0) with NormalizeTime, else 1.
  // Weights: the context's blend-space position, or clip 0 alone (see SlotSetupContext).
  static SlotSetupResult SetupBlendSpaceInSlot(const SlotSetupContext& context, const PoseData& pose,
                                               ZuvPlayableState& slot, float speedMod, float timeOffset);
  // Blend clip. One clip: that clip at t. Several: a non-normalising mixer, input i weighted by the
  // record's Weightings[i], clip i at c x t with c = length(clip i) / record Length with
  // NormalizeTime, else 1. Speed S x record speed (x c) in both forms. No clips: refused.
  static SlotSetupResult SetupBlendClipInSlot(const SlotSetupContext& context, const PoseData& pose,
                                              ZuvPlayableState& slot, float speedMod, float timeOffset);

  // A composite slot still on clip A switches to B when A, after this evaluation (its time plus
  // deltaTime x its effective speed), has passed ClipALength: input 0 weight 0, input 1 weight 1,
  // B's time (twice) = that time - ClipALength, B's speed = A's. Reads the node, so speed mods,
  // record speeds and time offsets are all accounted for. True when it switched.
  static bool UpdateComposite(ZuvPlayableState& slot, const ZuvAnimData& data, float deltaTime);
  // UpdateComposite for every used slot, each with the data it was set up from
  // (dataById[slot.AnimDataId]; slots whose data is missing are skipped).
  static void UpdateComplexAnims(std::vector<ZuvPlayableState>& slots, std::span<const ZuvAnimData* const> dataById,
                                 float deltaTime);

  // Sets every clip node of a used slot to the speed its set-up gave it at `playbackSpeed`:
  // playbackSpeed x the slot's PlaybackRate, times each clip's length factor c for normalising blend
  // spaces and blend clips (as in their set-ups). Used when the nodes cannot simply be rescaled (the
  // playback speed was 0). False when the slot's record is missing.
  static bool SetSlotClipSpeeds(const ZuvPlayableState& slot, const ZuvAnimData& data, float playbackSpeed);

  // Disconnects the slot's mixer input and destroys the node there (and the slot's target, if it
  // was elsewhere) with all its inputs; the target becomes null. The slot's state is kept.
  static void ClearSlot(ZuvPlayableState& slot);

  // Gradient-band weights of `position` over the clip positions, normalised to sum 1
  // (Zuv::CalculateBlendSpaceWeightings, shared with the authored blend space). weights is refilled
  // with zeros when its length differs. Two clips at one position put no band between them; if no
  // weight remains at all, clip 0 (in a record, the one nearest the origin) gets 1.
  static void CalculateBlendSpaceWeightings(std::span<const glm::vec2> positions, const glm::vec2& position,
                                            std::vector<float>& weights);
  // Writes the weights into a blend-space slot's mixer inputs. Refused (false) when the slot does
  // not play a blend space or its input count differs, so a composite's or blend clip's mixer that
  // has since taken the slot is never overwritten.
  static bool ApplyBlendSpaceWeights(const ZuvPlayableState& slot, std::span<const float> weights);
};

}  // namespace Zuv
