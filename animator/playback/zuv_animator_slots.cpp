// Mixer slots of ZuvAnimator: transitions (cut or cross-fade), slot set-up and blending. The slot
// mechanics themselves are ComplexAnimPlayback (per-kind set-ups) and ZuvSlotBlending (slot choice,
// cuts, weight advance); this file feeds them the animator's state and keeps its own bookkeeping
// (primary, dominant and blend-space channels, the dominant pose, callbacks).

#include <algorithm>
#include <cmath>
#include <limits>

#include "animator/playback/complex_anim_playback.h"
#include "animator/playback/zuv_slot_blending.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"

namespace Zuv {

// Built afresh for each set-up, so a caller must update the timers before asking for it.
// BlendSpacePosition points at the animator's own member, which is why the context serves one call
// and is not kept.
SlotSetupContext ZuvAnimator::MakeSlotContext() const {
  SlotSetupContext context;
  context.Data = CurrentAnimData();
  context.AnimDataId = m_currentAnimDataId;
  context.TimeSinceMotionChosen = m_timeSinceMotionChosen;
  context.PlaybackSpeed = m_playbackSpeed;
  context.CurrentDeltaTime = p_currentDeltaTime;
  context.ApplyFootIK = m_applyHumanoidFootIK;
  // A new blend-space slot starts at the current position instead of playing clip 0 alone.
  context.BlendSpacePosition = &m_blendSpacePosition;
  return context;
}

// The pose-changed callback fires once the id is in range and before a method is picked, so
// listeners hear of a transition even when the slot set-up then refuses the pose.
void ZuvAnimator::TransitionToPose(const PoseData& pose, float speedMod, float timeOffset) {
  if (pose.PoseId < 0 || pose.PoseId >= PoseCount()) return;
  m_onPoseChanged.Invoke(PoseChangeData(pose.PoseId, speedMod, timeOffset));
  if (m_transitionMethod == ETransitionMethod::Blend)
    BlendToPose(pose, speedMod, timeOffset);
  else if (m_transitionMethod == ETransitionMethod::None)
    JumpToPose(pose, speedMod, timeOffset);
  else if (m_inertialBlendModule) {
    SetupPose(pose, speedMod, timeOffset);
    m_inertialBlendModule->BeginTransition(m_matchBlendTime);
  }
}

// The manual path by id. Asking for the pose already chosen does nothing and leaves the timers
// alone. Otherwise whole pose intervals of the offset are walked along the NextPoseId chain, so
// the slot starts from the pose nearest before the requested time.
void ZuvAnimator::TransitionToPose(int poseId, float speedMod, float timeOffset) {
  if (poseId == m_curChosenPoseId) {
    engine::Log::Info("ZuvAnimator: Manual pose change - No need for correction");
    return;
  }
  const PoseData* start = PoseAt(poseId);
  if (!start) return;  // checked before the pose is read
  PoseData p = *start;
  const float P = PoseInterval();
  // With P = 0.05 and timeOffset = 0.12, floor(2.4) gives 2 steps: p moves two poses on and 0.02
  // remains as the offset. An offset below P, or a negative one, skips the walk, and P > 0 guards
  // the division.
  if (P > 0.0f && timeOffset >= P) {
    const int steps = static_cast<int>(std::floor(timeOffset / P));
    for (int i = 0; i < steps; ++i) {
      const PoseData* next = PoseAt(p.NextPoseId);
      if (!next) {
        // When the chain ends early, the last pose reached is played with whatever offset has not
        // been walked yet.
        engine::Log::Error("Pose time offset is greater than animation length.");
        break;
      }
      p = *next;
      timeOffset -= P;
    }
  }
  // The timers restart, but the chosen pose stays the last searched one; the manual pose reaches the
  // current pose through the dominant slot.
  m_timeSinceMotionUpdate = 0.0f;
  // Must be zeroed before the transition: MakeSlotContext copies it and the set-up adds it to the
  // pose's time, so the previous motion's age would otherwise shift the start.
  m_timeSinceMotionChosen = 0.0f;
  TransitionToPose(p, speedMod, timeOffset);
}

// Latency is added to the offset, so the pose starts further along by the time the change took to
// arrive. For example, offset 0.1 with latency 0.05 starts 0.15 in.
void ZuvAnimator::TransitionToPose(const PoseChangeData& data, float latency) {
  TransitionToPose(data.PoseId, data.SpeedMod, data.TimeOffset + latency);
}

void ZuvAnimator::JumpToPose(const PoseData& pose, float speedMod, float timeOffset) {
  if (m_inertialBlendModule) {
    // A cut on the per-clip mixer: the new pose's inputs, no transition.
    SetupPose(pose, speedMod, timeOffset);
    return;
  }
  if (!CurrentAnimData() || m_animationStates.empty()) return;
  const SlotTransitionResult result =
      ZuvSlotBlending::CutToPose(MakeSlotContext(), pose, m_animationStates, m_matchBlendTime, speedMod, timeOffset);
  // A refused cut leaves the channels and the dominant pose describing what still plays.
  if (!result.Played()) return;
  // After a cut, slot 0 is both primary and dominant. The dominant pose is set here directly,
  // without waiting for UpdateBlending to report a change.
  m_dominantBlendChannel = 0;
  m_primaryBlendChannel = 0;
  m_dominantPose = pose;
}

// Starts the cross-fade and moves only the primary channel. The dominant channel and pose follow
// later, in UpdateBlending, once the weight advance reports them.
void ZuvAnimator::BlendToPose(const PoseData& pose, float speedMod, float timeOffset) {
  if (!CurrentAnimData() || m_animationStates.empty()) return;
  if (IZuvEngineRiggingIntegration* rig = p_riggingIntegration.Get()) rig->FixRigTransforms();
  const SlotTransitionResult result = ZuvSlotBlending::BlendToPose(MakeSlotContext(), pose, m_animationStates,
                                                                   m_primaryBlendChannel, speedMod, timeOffset);
  if (!result.Played()) return;
  m_primaryBlendChannel = result.Slot;
  if (result.IsBlendChannel) m_curBlendSpaceChannel = result.Slot;
}

// Fills one given slot without touching the primary or dominant channel, so a caller that wants
// the slot to lead the blend must set those itself.
void ZuvAnimator::SetupPoseInSlot(const PoseData& pose, int slot, float speedMod, float timeOffset) {
  if (!CurrentAnimData() || slot < 0 || slot >= static_cast<int>(m_animationStates.size())) return;
  if (IZuvEngineRiggingIntegration* rig = p_riggingIntegration.Get()) rig->FixRigTransforms();
  const SlotSetupResult result = ComplexAnimPlayback::SetupPoseInSlot(
      MakeSlotContext(), pose, m_animationStates[static_cast<size_t>(slot)], speedMod, timeOffset);
  if (result.IsBlendChannel) m_curBlendSpaceChannel = slot;
}

void ZuvAnimator::ClearPlayablesInSlot(int slot) {
  if (IZuvEngineRiggingIntegration* rig = p_riggingIntegration.Get()) rig->FixRigTransforms();
  if (slot < 0 || slot >= static_cast<int>(m_animationStates.size())) return;
  ComplexAnimPlayback::ClearSlot(m_animationStates[static_cast<size_t>(slot)]);
}

void ZuvAnimator::UpdateBlending() {
  if (m_animationStates.empty()) return;
  const SlotBlendSettings settings{m_matchBlendTime, p_currentDeltaTime, m_playbackSpeed};
  const SlotBlendResult result = ZuvSlotBlending::AdvanceWeights(
      m_animationStates, m_primaryBlendChannel, m_dominantBlendChannel, settings, [this] {
        if (IZuvEngineRiggingIntegration* rig = p_riggingIntegration.Get()) rig->FixRigTransforms();
      });
  // A negative slot means no dominant was found, and the previous channel is kept.
  if (result.DominantSlot >= 0) m_dominantBlendChannel = result.DominantSlot;
  if (result.DominantChanged)
    if (const PoseData* pose = PoseAt(result.DominantStartPoseId)) m_dominantPose = *pose;
}

void ZuvAnimator::UpdateComplexAnims() {
  if (m_transitionMethod != ETransitionMethod::Blend) {
    // Without the weight advance nothing else moves the slots' playback positions, which curves
    // and pausing read.
    const float d = p_currentDeltaTime * m_playbackSpeed;
    // With a delta of 0.02 s, playback speed 1.5 and a slot rate of 2, ElapsedTime grows by 0.06.
    // Unused slots are skipped.
    for (ZuvPlayableState& slot : m_animationStates)
      if (slot.BlendStatus != EBlendStatus::None) slot.ElapsedTime += d * slot.PlaybackRate;
  }
  // Each slot is updated with the data it was set up from.
  m_slotData.clear();
  // Null entries are pushed too, because a slot finds its data by AnimDataId and dropping one
  // would shift the indices after it.
  for (const engine::AssetRef<ZuvAnimData>& entry : m_animData) m_slotData.push_back(entry.Get());
  if (m_inertialBlendModule) {
    UpdateInertialComposite();
    return;
  }
  ComplexAnimPlayback::UpdateComplexAnims(m_animationStates, m_slotData, p_currentDeltaTime);
}

// Goes straight to JumpToPose, so the pose-changed callback does not fire.
void ZuvAnimator::ResetPose() {
  const ZuvAnimData* data = CurrentAnimData();
  const PoseData* start = data ? PoseAt(data->StartPoseId) : nullptr;
  if (!start) return;
  // A cut only: the chosen pose and the timers stay as they are.
  JumpToPose(*start, 1.0f, 0.0f);
}

void ZuvAnimator::ResetPlayableGraph() {
  engine::PlayableHandle layers = m_animationLayerMixer;
  if (!layers.IsValid()) return;
  // The extra layers' nodes go below; so do their registry entries, fades and cross-fades.
  RemoveAllLayers(true);
  // Layer 0 ends at full weight. The controller layer is silenced but its node stays connected,
  // while the nodes on the other inputs are destroyed.
  layers.SetInputWeight(0, 1.0f);
  const int count = layers.GetInputCount();
  if (m_animControllerLayer >= 0 && m_animControllerLayer < count) layers.SetInputWeight(m_animControllerLayer, 0.0f);
  for (int i = 1; i < count; ++i) {
    if (i == m_animControllerLayer) continue;
    engine::PlayableHandle node = layers.GetInput(i);
    if (!node.IsValid()) continue;
    // Disconnected first, so the mixer does not keep an input to a destroyed node.
    layers.DisconnectInput(i);
    node.DestroyRecursive();
  }
  // Keeps at least three inputs and never cuts off the controller's: index 4 gives 5 inputs, index
  // -1 gives 3.
  layers.SetInputCount(std::max(3, m_animControllerLayer + 1));
}

// ---- Blend spaces -------------------------------------------------------------------------------

void ZuvAnimator::CalculateBlendSpaceWeightings(const std::vector<glm::vec2>& positions) {
  ComplexAnimPlayback::CalculateBlendSpaceWeightings(positions, m_blendSpacePosition, m_blendSpaceWeightings);
}

// The weights come first because both later steps read m_blendSpaceWeightings. They are refreshed
// even when the slot index is out of range.
void ZuvAnimator::BlendSpacePositionChanged(const BlendSpaceData& blendSpace, int slot) {
  CalculateBlendSpaceWeightings(blendSpace.Positions);
  if (slot < 0 || slot >= static_cast<int>(m_animationStates.size())) return;
  ComplexAnimPlayback::ApplyBlendSpaceWeights(m_animationStates[static_cast<size_t>(slot)], m_blendSpaceWeightings);
  ApplyLoopBlendClipSpeeds(blendSpace, slot);
}

void ZuvAnimator::SetBlendSpacePosition(float x, float y, bool instant) {
  if (m_chosenPose.AnimType != EZuvAnimtype::BlendSpace) return;
  m_desiredBlendSpacePosition = glm::vec2(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f));
  // With smoothing on, only the target moves here, and UpdateBlendSpaces brings the position to it
  // over the following frames.
  if (!instant && m_blendSpaceSmoothing != EBlendSpaceSmoothing::None) return;
  m_blendSpacePosition = m_desiredBlendSpacePosition;
  const ZuvAnimData* data = CurrentAnimData();
  const int id = m_chosenPose.AnimId;
  if (data && id >= 0 && id < static_cast<int>(data->BlendSpaces.size()))
    BlendSpacePositionChanged(data->BlendSpaces[static_cast<size_t>(id)], m_curBlendSpaceChannel);
}

void ZuvAnimator::UpdateBlendSpaces() {
  const ZuvAnimData* data = CurrentAnimData();
  const int id = m_chosenPose.AnimId;
  // Only a chosen blend-space pose names a blend-space record (another kind's id would index the
  // wrong table).
  if (!data || m_chosenPose.AnimType != EZuvAnimtype::BlendSpace || id < 0 ||
      id >= static_cast<int>(data->BlendSpaces.size()))
    return;
  const BlendSpaceData& space = data->BlendSpaces[static_cast<size_t>(id)];
  const glm::vec2 before = m_blendSpacePosition;
  const glm::vec2 D = m_desiredBlendSpacePosition;
  // k is 1 for a 1/60 s frame at speed 1, and 2 for a 1/30 s frame. A smooth rate of 0.1 then
  // covers 0.1 or 0.2 of the remaining distance.
  const float k = p_currentDeltaTime * m_playbackSpeed * 60.0f;
  // The clamp prevents overshoot: rate 0.7 with k = 2 gives 1.4, which becomes 1 and lands exactly
  // on the target.
  auto toward = [](float p, float d, float fraction) { return p + (d - p) * std::clamp(fraction, 0.0f, 1.0f); };
  switch (m_blendSpaceSmoothing) {
    case EBlendSpaceSmoothing::Lerp:
      // One fraction for both axes, so the position moves straight at the target. The 2D modes use
      // a rate per axis, and the Unique modes take theirs from the blend space's record.
      m_blendSpacePosition = before + (D - before) * std::clamp(m_blendSpaceSmoothRate.x * k, 0.0f, 1.0f);
      break;
    case EBlendSpaceSmoothing::Lerp2D:
      m_blendSpacePosition = {toward(before.x, D.x, m_blendSpaceSmoothRate.x * k),
                              toward(before.y, D.y, m_blendSpaceSmoothRate.y * k)};
      break;
    case EBlendSpaceSmoothing::Unique:
      m_blendSpacePosition = before + (D - before) * std::clamp(space.Smoothing.x * k, 0.0f, 1.0f);
      break;
    case EBlendSpaceSmoothing::Unique2D:
      m_blendSpacePosition = {toward(before.x, D.x, space.Smoothing.x * k),
                              toward(before.y, D.y, space.Smoothing.y * k)};
      break;
    default:
      return;
  }
  const glm::vec2 moved = m_blendSpacePosition - before;
  // Compares squared length, so a step shorter than about 0.0032 does not recompute the weights.
  if (glm::dot(moved, moved) >= 0.00001f) BlendSpacePositionChanged(space, m_primaryBlendChannel);
}

}  // namespace Zuv
