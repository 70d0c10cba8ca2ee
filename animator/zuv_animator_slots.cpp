// Mixer slots of ZuvAnimator: transitions (cut or cross-fade), slot set-up and blending.

#include <algorithm>
#include <cmath>
#include <limits>

#include "animator/playable_utils.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/log.h"

namespace Zuv {

namespace {
// Fades are a quarter sine, sin(x * kHalfPi) for x in [0, 1], steep at first and flat at the end:
// half-way through, a fade-in already stands at about 0.707.
constexpr float kHalfPi = 1.57079632679489661923f;
}

// Both manual and searched poses can enter here. An id out of range is dropped before listeners
// hear of it; a valid one is announced before any slot changes, so a listener still sees the old
// mix. With a method other than Blend or None the announcement is all that happens.
void ZuvAnimator::TransitionToPose(const PoseData& pose, float speedMod, float timeOffset) {
  if (pose.PoseId < 0 || pose.PoseId >= PoseCount()) return;
  m_onPoseChanged.Invoke(PoseChangeData(pose.PoseId, speedMod, timeOffset));
  if (m_transitionMethod == ETransitionMethod::Blend) BlendToPose(pose, speedMod, timeOffset);
  else if (m_transitionMethod == ETransitionMethod::None) JumpToPose(pose, speedMod, timeOffset);
}

// Manual entry by id. An offset of one pose interval or more is turned into steps along the
// NextPoseId chain, so playback starts from the pose nearest before the wanted time. With an
// interval of 0.1 s and an offset of 0.25 s it walks two poses and passes on the remaining 0.05 s.
void ZuvAnimator::TransitionToPose(int poseId, float speedMod, float timeOffset) {
  if (poseId == m_curChosenPoseId) {
    engine::Log::Info("ZuvAnimator: Manual pose change - No need for correction");
    return;
  }
  const PoseData* start = PoseAt(poseId);
  if (!start) return;  // checked before the pose is read
  PoseData p = *start;
  const float P = PoseInterval();
  if (P > 0.0f && timeOffset >= P) {
    const int steps = static_cast<int>(std::floor(timeOffset / P));
    for (int i = 0; i < steps; ++i) {
      // When the chain ends early, the last pose reached is used together with the part of the
      // offset not yet walked.
      const PoseData* next = PoseAt(p.NextPoseId);
      if (!next) {
        engine::Log::Error("Pose time offset is greater than animation length.");
        break;
      }
      p = *next;
      timeOffset -= P;
    }
  }
  // Zeroed before the transition because JumpToPose and SetupPoseInSlot read
  // m_timeSinceMotionChosen; an old value would start the new clip too late.
  m_timeSinceMotionUpdate = 0.0f;
  m_timeSinceMotionChosen = 0.0f;
  // The manual choice becomes the chosen pose, so later searches and the current pose follow it.
  m_chosenPose = p;
  TransitionToPose(p, speedMod, timeOffset);
}

// Latency joins the offset, so a delay longer than a pose interval also moves the start pose
// forward.
void ZuvAnimator::TransitionToPose(const PoseChangeData& data, float latency) {
  TransitionToPose(data.PoseId, data.SpeedMod, data.TimeOffset + latency);
}

// A cut: slot 0 takes the pose's primary clip at full weight. Everything that can fail is checked
// before the first slot is released, so a failed jump leaves the current mix playing.
void ZuvAnimator::JumpToPose(const PoseData& pose, float speedMod, float timeOffset) {
  ZuvAnimData* data = CurrentAnimData();
  engine::AnimationClip* clip = data ? ClipAt(pose.PrimaryClipId) : nullptr;
  if (!clip || m_animationStates.empty() || !m_animationMixer.IsValid()) return;
  for (ZuvPlayableState& slot : m_animationStates) {
    if (slot.BlendStatus == EBlendStatus::None) continue;
    slot.Release();
    m_animationMixer.SetInputWeight(slot.InputIndex, 0.0f);
  }
  ZuvPlayableState& slot = m_animationStates[0];
  // The old node is disconnected before it is destroyed, and input 0 is vacated before the new
  // clip is connected to it.
  if (slot.TargetPlayable.IsValid()) {
    m_animationMixer.DisconnectInput(0);
    PlayableUtils::DestroyPlayableRecursive(slot.TargetPlayable);
  }
  slot.TargetPlayable = m_graph.CreateClip(clip);
  slot.TargetPlayable.SetApplyFootIK(m_applyHumanoidFootIK);
  slot.AnimDataId = m_currentAnimDataId;
  m_graph.Connect(slot.TargetPlayable, 0, m_animationMixer, 0);
  // Clip time includes the pose's own time, while ElapsedTime below leaves it out: a pose at 1.2 s
  // chosen 0.05 s ago with an offset of 0.02 s starts at 1.27 s with 0.07 s elapsed.
  slot.SetTimeX2(pose.Time + m_timeSinceMotionChosen + timeOffset);
  slot.SetSpeed(m_playbackSpeed * speedMod);
  m_animationMixer.SetInputWeight(0, 1.0f);
  slot.Weight = 1.0f;
  slot.HighestWeight = 1.0f;
  slot.AnimType = pose.AnimType;
  slot.AnimId = pose.AnimId;
  slot.StartPoseId = pose.PoseId;
  slot.StartTime = pose.Time;
  slot.ElapsedTime = m_timeSinceMotionChosen + timeOffset;
  // Fully faded in: a cut has no cross-fade.
  slot.Age = m_matchBlendTime;
  slot.DecayAge = 0.0f;
  slot.BlendStatus = EBlendStatus::Dominant;
  // Both channels must name slot 0. UpdateBlending fades out every used slot that is not the
  // primary one, so a stale primary index would make the new clip decay.
  m_dominantBlendChannel = 0;
  m_primaryBlendChannel = 0;
  m_dominantPose = pose;
}

// Starts a cross-fade by giving the pose a slot of its own and making that slot primary. No
// weights are set here; UpdateBlending raises the primary slot and lowers the others on its next
// runs.
void ZuvAnimator::BlendToPose(const PoseData& pose, float speedMod, float timeOffset) {
  if (m_animationStates.empty()) return;
  const int count = static_cast<int>(m_animationStates.size());
  const int primary = std::clamp(m_primaryBlendChannel, 0, count - 1);
  ZuvPlayableState& old = m_animationStates[static_cast<size_t>(primary)];
  if (old.BlendStatus != EBlendStatus::None) {
    // The fade-out starts from HighestWeight, which followed the weight while the slot was
    // primary, so a slot replaced at 0.6 falls from 0.6 without a jump. A dominant slot keeps its
    // status until another outweighs it.
    old.DecayAge = 0.0f;
    if (old.BlendStatus != EBlendStatus::Dominant) old.BlendStatus = EBlendStatus::Decaying;
  }
  int chosen = -1;
  for (int i = 0; i < count; ++i) {
    if (m_animationStates[static_cast<size_t>(i)].BlendStatus == EBlendStatus::None) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0) {
    // With no free slot the faintest one is taken over, since cutting it shows least. The start
    // value lies above the full weight of 1, so even a slot at 1 can qualify; on a tie the lowest
    // index wins.
    float lowest = 1.1f;
    for (int i = 0; i < count; ++i) {
      const float w = m_animationStates[static_cast<size_t>(i)].Weight;
      if (w < lowest) {
        lowest = w;
        chosen = i;
      }
    }
  }
  if (chosen < 0) return;
  SetupPoseInSlot(pose, chosen, speedMod, timeOffset);
  m_primaryBlendChannel = chosen;
}

// Empties one mixer input, whose index is also the slot index. Only the node and its handle go;
// the slot's weight and blend status stay as they were.
void ZuvAnimator::ClearPlayablesInSlot(int slot) {
  if (IZuvEngineRiggingIntegration* rig = p_riggingIntegration.Get()) rig->FixRigTransforms();
  if (!m_animationMixer.IsValid()) return;
  engine::PlayableHandle node = m_animationMixer.GetInput(slot);
  if (!node.IsValid()) return;
  m_animationMixer.DisconnectInput(slot);
  PlayableUtils::DestroyPlayableRecursive(node);
  if (slot >= 0 && slot < static_cast<int>(m_animationStates.size()))
    m_animationStates[static_cast<size_t>(slot)].TargetPlayable = {};
}

// Clears the slot's old node, records the pose in the slot, then hands over to the set-up routine
// for its animation type.
void ZuvAnimator::SetupPoseInSlot(const PoseData& pose, int slotIndex, float speedMod, float timeOffset) {
  if (slotIndex < 0 || slotIndex >= static_cast<int>(m_animationStates.size()) || !m_animationMixer.IsValid()) return;
  if (IZuvEngineRiggingIntegration* rig = p_riggingIntegration.Get()) rig->FixRigTransforms();
  if (m_animationMixer.GetInput(slotIndex).IsValid()) ClearPlayablesInSlot(slotIndex);
  ZuvAnimData* data = CurrentAnimData();
  if (!data) return;
  ZuvPlayableState& slot = m_animationStates[static_cast<size_t>(slotIndex)];

  // Sequence and one-dimensional blend-space poses have nothing to set up.
  if (pose.AnimType == EZuvAnimtype::Sequence || pose.AnimType == EZuvAnimtype::BlendSpace1D) return;

  slot.SetAsChosenWithPose(pose, m_timeSinceMotionChosen);
  // SetAsChosenWithPose is not given the offset, so it has to be added after that call.
  slot.ElapsedTime += timeOffset;
  // The slot plays the current data; the data id of the slot it replaces must not carry over.
  slot.AnimDataId = m_currentAnimDataId;
  switch (pose.AnimType) {
    case EZuvAnimtype::Composite: SetupCompositeInSlot(pose, slotIndex, speedMod, timeOffset); break;
    case EZuvAnimtype::IdleSet: SetupIdleClipInSlot(pose, slotIndex, speedMod, timeOffset); break;
    case EZuvAnimtype::BlendSpace: SetupBlendSpaceInSlot(pose, slotIndex, speedMod, timeOffset); break;
    case EZuvAnimtype::Clip: SetupClipInSlot(pose, slotIndex, speedMod, timeOffset); break;
    case EZuvAnimtype::BlendClip: SetupBlendClipInSlot(pose, slotIndex, speedMod, timeOffset); break;
    default: break;
  }
}

// Runs in three steps: weigh each used slot, move dominance to the heaviest, then write normalised
// weights to the mixer. Half-way through a fade from a full slot, the new one has 0.707 and the
// old one 1 - 0.707 = 0.293.
void ZuvAnimator::UpdateBlending() {
  if (m_animationStates.empty()) return;
  // The floor prevents a division by zero when the blend time is 0.
  const float T = std::max(m_matchBlendTime, 0.0001f);
  // Fades follow the playback speed, so at speed 0 they stand still along with the clips.
  const float d = p_currentDeltaTime * m_playbackSpeed;
  const int count = static_cast<int>(m_animationStates.size());
  int greatest = -1;
  float greatestWeight = -1.0f;
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    ZuvPlayableState& slot = m_animationStates[static_cast<size_t>(i)];
    if (slot.BlendStatus == EBlendStatus::None) continue;
    float w = 0.0f;
    if (i == m_primaryBlendChannel) {
      slot.Age += d;
      slot.ElapsedTime += d;
      w = std::sin(std::clamp(slot.Age / T, 0.0f, 1.0f) * kHalfPi);
      slot.Weight = w;
      slot.HighestWeight = w;
    } else {
      // DecayAge advances only after the weight is taken, so the first update after a replacement
      // still gives the full HighestWeight.
      w = slot.HighestWeight * (1.0f - std::sin(std::clamp(slot.DecayAge / T, 0.0f, 1.0f) * kHalfPi));
      if (w < 0.0001f) {
        if (IZuvEngineRiggingIntegration* rig = p_riggingIntegration.Get()) rig->FixRigTransforms();
        slot.Release();
        w = 0.0f;
      } else {
        slot.Weight = w;
        slot.Age += d;
        slot.ElapsedTime += d;
        slot.DecayAge += d;
      }
    }
    if (slot.BlendStatus != EBlendStatus::None && w > greatestWeight) {
      greatestWeight = w;
      greatest = i;
    }
    sum += w;
  }
  if (greatest >= 0 && greatest != m_dominantBlendChannel) {
    ZuvPlayableState& previous = m_animationStates[static_cast<size_t>(std::clamp(m_dominantBlendChannel, 0, count - 1))];
    // A slot released above stays free.
    if (previous.BlendStatus != EBlendStatus::None) previous.BlendStatus = EBlendStatus::Decaying;
    ZuvPlayableState& next = m_animationStates[static_cast<size_t>(greatest)];
    next.BlendStatus = EBlendStatus::Dominant;
    m_dominantBlendChannel = greatest;
    if (const PoseData* pose = PoseAt(next.StartPoseId)) m_dominantPose = *pose;
  }
  // If all weights are zero, for instance when a lone new slot is updated with a zero time step,
  // the dominant slot gets 0.1 of a sum of 0.1. It then plays at 1 and nothing divides by zero.
  if (sum < std::numeric_limits<float>::denorm_min()) {
    ZuvPlayableState& dominant = m_animationStates[static_cast<size_t>(std::clamp(m_dominantBlendChannel, 0, count - 1))];
    dominant.Weight = 0.1f;
    sum = 0.1f;
  }
  for (int i = 0; i < count; ++i) {
    const ZuvPlayableState& slot = m_animationStates[static_cast<size_t>(i)];
    m_animationMixer.SetInputWeight(slot.InputIndex, slot.BlendStatus == EBlendStatus::None && i != m_dominantBlendChannel
                                                         ? 0.0f
                                                         : slot.Weight / sum);
  }
}

// Returns to the data's start pose with a cut, whatever the transition method, and without
// invoking m_onPoseChanged. The timers are cleared first because JumpToPose adds
// m_timeSinceMotionChosen to the start time.
void ZuvAnimator::ResetPose() {
  const ZuvAnimData* data = CurrentAnimData();
  const PoseData* start = data ? PoseAt(data->StartPoseId) : nullptr;
  if (!start) return;
  m_chosenPose = *start;
  m_timeSinceMotionChosen = 0.0f;
  m_timeSinceMotionUpdate = 0.0f;
  JumpToPose(*start, 1.0f, 0.0f);
}

}  // namespace Zuv
