// ZuvAnimator under the inertialization transition method: the per-clip mixer and the pose set-up
// that weights its inputs. The inertializer job (InertialBlendModule) smooths each switch.
//
// One slot record stands for the pose being played (kind, record, start pose and time, elapsed
// time, rate), dominant and primary at once, so that what reads the playing pose from the dominant
// slot (footsteps, curves, events, pausing, the current pose) works under this method too. Its
// target is not a node of its own: the clip nodes it plays are the mixer inputs in m_activeSlots.

#include <algorithm>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"

namespace Zuv {

void ZuvAnimator::BuildInertialMixer() {
  ZuvAnimData* data = CurrentAnimData();
  m_animationStates.clear();
  m_activeSlots.clear();
  if (!data) return;
  m_animationStates.emplace_back(0, m_animationMixer);
  m_dominantBlendChannel = 0;
  m_primaryBlendChannel = 0;
  // Input i plays clip i of the data; a clip that is missing leaves its input empty.
  const int clips = static_cast<int>(data->Clips.size());
  m_animationMixer.SetInputCount(clips);
  m_activeSlots.reserve(static_cast<size_t>(clips));
  for (int i = 0; i < clips; ++i) {
    if (engine::AnimationClip* clip = ClipAt(i)) {
      engine::PlayableHandle node = m_graph.CreateClip(clip);
      node.SetApplyFootIK(m_applyHumanoidFootIK);
      m_animationMixer.ConnectInput(i, node, 0.0f);
    }
  }
  SetupPose(m_chosenPose, 1.0f, 0.0f);
}

void ZuvAnimator::ClearActiveSlotWeights() {
  for (int input : m_activeSlots) m_animationMixer.SetInputWeight(input, 0.0f);
  // Emptied as well: the list would otherwise grow by every pose played.
  m_activeSlots.clear();
}

void ZuvAnimator::WeightClipInput(int clipId, float weight, float time, float speed) {
  if (clipId < 0 || clipId >= m_animationMixer.GetInputCount()) return;
  engine::PlayableHandle node = m_animationMixer.GetInput(clipId);
  if (!node.IsValid()) return;
  m_animationMixer.SetInputWeight(clipId, weight);
  node.SetTime(time);
  node.SetTime(time);  // twice: no root motion swept by the jump
  node.SetSpeed(speed);
  if (std::find(m_activeSlots.begin(), m_activeSlots.end(), clipId) == m_activeSlots.end())
    m_activeSlots.push_back(clipId);
}

void ZuvAnimator::SetupPose(const PoseData& pose, float speedMod, float timeOffset) {
  if (!CurrentAnimData() || !m_animationMixer.IsValid()) return;
  ClearActiveSlotWeights();
  switch (pose.AnimType) {
    case EZuvAnimtype::Composite:
      SetupComposite(pose, speedMod, timeOffset);
      break;
    case EZuvAnimtype::IdleSet:
      SetupIdleClip(pose, speedMod, timeOffset);
      break;
    case EZuvAnimtype::BlendSpace:
      SetupBlendSpace(pose, speedMod, timeOffset);
      break;
    case EZuvAnimtype::Clip:
      SetupClip(pose, speedMod, timeOffset);
      break;
    case EZuvAnimtype::BlendClip:
      SetupBlendClip(pose, speedMod, timeOffset);
      break;
    default:  // Sequence and BlendSpace1D play nothing
      return;
  }
  m_dominantPose = pose;
  if (m_animationStates.empty()) return;
  ZuvPlayableState& slot = m_animationStates[0];
  slot.SetAsChosenWithPose(pose, 0.0f);
  slot.ElapsedTime += timeOffset;
  slot.PlaybackRate = speedMod * RecordPlaybackSpeed(*CurrentAnimData(), pose);
  slot.Weight = slot.HighestWeight = 1.0f;
  slot.Age = 1000.0f;  // fully in at once: the inertializer, not a weight, smooths the switch
  slot.BlendStatus = EBlendStatus::Dominant;
  slot.AnimDataId = m_currentAnimDataId;
}

float ZuvAnimator::RecordPlaybackSpeed(const ZuvAnimData& data, const PoseData& pose) {
  const size_t id = static_cast<size_t>(pose.AnimId);
  const bool valid = pose.AnimId >= 0;
  switch (pose.AnimType) {
    case EZuvAnimtype::Clip:
      return valid && id < data.ClipsData.size() ? data.ClipsData[id].PlaybackSpeed : 1.0f;
    case EZuvAnimtype::Composite:
      return valid && id < data.Composites.size() ? data.Composites[id].PlaybackSpeed : 1.0f;
    case EZuvAnimtype::BlendSpace:
      return valid && id < data.BlendSpaces.size() ? data.BlendSpaces[id].PlaybackSpeed : 1.0f;
    case EZuvAnimtype::BlendClip:
      return valid && id < data.BlendClips.size() ? data.BlendClips[id].PlaybackSpeed : 1.0f;
    default:
      return 1.0f;
  }
}

void ZuvAnimator::UpdateInertialComposite() {
  // A composite set up in clip A goes on in clip B once A's part is played, as a composite slot does.
  const ZuvAnimData* data = CurrentAnimData();
  if (!data || m_animationStates.empty()) return;
  const ZuvPlayableState& slot = m_animationStates[0];
  if (slot.AnimType != EZuvAnimtype::Composite || slot.BlendStatus == EBlendStatus::None || slot.AnimId < 0 ||
      slot.AnimId >= static_cast<int>(data->Composites.size()))
    return;
  const CompositeData& composite = data->Composites[static_cast<size_t>(slot.AnimId)];
  if (composite.ClipIdA == composite.ClipIdB || composite.ClipIdB < 0 ||
      composite.ClipIdB >= m_animationMixer.GetInputCount() ||
      m_animationMixer.GetInputWeight(composite.ClipIdB) > 0.0f)
    return;
  const float time = slot.Time();
  if (!(time > composite.ClipALength)) return;
  engine::PlayableHandle a = composite.ClipIdA >= 0 && composite.ClipIdA < m_animationMixer.GetInputCount()
                                 ? m_animationMixer.GetInput(composite.ClipIdA)
                                 : engine::PlayableHandle{};
  const float speed = a.IsValid() ? static_cast<float>(a.GetSpeed()) : m_playbackSpeed * slot.PlaybackRate;
  ClearActiveSlotWeights();
  WeightClipInput(composite.ClipIdB, 1.0f, time - composite.ClipALength, speed);
}

void ZuvAnimator::ShiftInertialInputTimes(float seconds) {
  for (int input : m_activeSlots) {
    engine::PlayableHandle node = m_animationMixer.GetInput(input);
    if (!node.IsValid()) continue;
    const double time = node.GetTime() + static_cast<double>(seconds);
    node.SetTime(time);
    node.SetTime(time);  // a jump: no root motion swept
  }
}

void ZuvAnimator::ApplyPlaybackSpeedToInertialInputs(float previous) {
  const float rate = m_animationStates.empty() ? 1.0f : m_animationStates[0].PlaybackRate;
  for (int input : m_activeSlots) {
    engine::PlayableHandle node = m_animationMixer.GetInput(input);
    if (!node.IsValid()) continue;
    // Scaling keeps each input's own factor (a blend space's time normalisation); from 0 only the
    // pose's rate is left to rebuild it from.
    if (previous > 0.0f)
      node.SetSpeed(node.GetSpeed() * static_cast<double>(m_playbackSpeed) / previous);
    else
      node.SetSpeed(static_cast<double>(m_playbackSpeed) * rate);
  }
}

void ZuvAnimator::SetupClip(const PoseData& pose, float speedMod, float timeOffset) {
  const ZuvAnimData& data = *CurrentAnimData();
  float recordSpeed = 1.0f;
  if (pose.AnimId >= 0 && pose.AnimId < static_cast<int>(data.ClipsData.size()))
    recordSpeed = data.ClipsData[static_cast<size_t>(pose.AnimId)].PlaybackSpeed;
  WeightClipInput(pose.PrimaryClipId, 1.0f, pose.Time + timeOffset, m_playbackSpeed * speedMod * recordSpeed);
}

void ZuvAnimator::SetupIdleClip(const PoseData& pose, float speedMod, float timeOffset) {
  WeightClipInput(pose.PrimaryClipId, 1.0f, pose.Time + timeOffset, m_playbackSpeed * speedMod);
}

void ZuvAnimator::SetupComposite(const PoseData& pose, float speedMod, float timeOffset) {
  const ZuvAnimData& data = *CurrentAnimData();
  if (pose.AnimId < 0 || pose.AnimId >= static_cast<int>(data.Composites.size())) return;
  const CompositeData& composite = data.Composites[static_cast<size_t>(pose.AnimId)];
  const float t = pose.Time + timeOffset;
  const float speed = m_playbackSpeed * speedMod * composite.PlaybackSpeed;
  if (pose.Time < composite.ClipALength)
    WeightClipInput(composite.ClipIdA, 1.0f, t, speed);
  else
    WeightClipInput(composite.ClipIdB, 1.0f, t - composite.ClipALength, speed);
}

void ZuvAnimator::SetupBlendSpace(const PoseData& pose, float speedMod, float timeOffset) {
  const ZuvAnimData& data = *CurrentAnimData();
  if (pose.AnimId < 0 || pose.AnimId >= static_cast<int>(data.BlendSpaces.size())) return;
  const BlendSpaceData& space = data.BlendSpaces[static_cast<size_t>(pose.AnimId)];
  const float t = pose.Time + timeOffset;
  const float S = m_playbackSpeed * speedMod * space.PlaybackSpeed;
  const engine::AnimationClip* first = space.ClipIds.empty() ? nullptr : ClipAt(space.ClipIds[0]);
  const float firstLength = first ? first->GetLength() : 0.0f;
  for (size_t i = 0; i < space.ClipIds.size(); ++i) {
    const engine::AnimationClip* clip = ClipAt(space.ClipIds[i]);
    float c = 1.0f;
    if (space.NormalizeTime && clip && firstLength > 0.0f) c = clip->GetLength() / firstLength;
    WeightClipInput(space.ClipIds[i], i == 0 ? 1.0f : 0.0f, c * t, S * c);
  }
}

void ZuvAnimator::SetupBlendClip(const PoseData& pose, float speedMod, float timeOffset) {
  const ZuvAnimData& data = *CurrentAnimData();
  if (pose.AnimId < 0 || pose.AnimId >= static_cast<int>(data.BlendClips.size())) return;
  const BlendClipData& blend = data.BlendClips[static_cast<size_t>(pose.AnimId)];
  const float t = pose.Time + timeOffset + m_timeSinceMotionChosen;
  const float S = m_playbackSpeed * speedMod * blend.PlaybackSpeed;
  if (blend.ClipIds.size() == 1) {
    WeightClipInput(blend.ClipIds[0], 1.0f, t, S);
    return;
  }
  for (size_t i = 0; i < blend.ClipIds.size(); ++i) {
    const engine::AnimationClip* clip = ClipAt(blend.ClipIds[i]);
    float c = 1.0f;
    if (blend.NormalizeTime && clip && blend.Length > 0.0f) c = clip->GetLength() / blend.Length;
    const float weight = i < blend.Weightings.size() ? blend.Weightings[i] : 0.0f;
    WeightClipInput(blend.ClipIds[i], weight, c * t, S * c);
  }
}

}  // namespace Zuv
