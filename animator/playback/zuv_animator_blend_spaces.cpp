// Blend-space controls of ZuvAnimator: the position by axis and its reset, loop blends (one blend
// space played as a steerable loop in the LoopBlend state) and blend-space mixers for callers.
// The weights themselves are ComplexAnimPlayback::CalculateBlendSpaceWeightings.

#include <algorithm>
#include <limits>
#include <string>

#include "animator/playback/complex_anim_playback.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"

namespace Zuv {

namespace {

const BlendSpaceData* BlendSpaceAt(const ZuvAnimData* data, int id) {
  if (!data || id < 0 || id >= static_cast<int>(data->BlendSpaces.size())) return nullptr;
  return &data->BlendSpaces[static_cast<size_t>(id)];
}

}  // namespace

void ZuvAnimator::SetBlendSpacePositionX(float x, bool instant) {
  const bool blendSpacePose = m_chosenPose.AnimType == EZuvAnimtype::BlendSpace;
  if (blendSpacePose) m_desiredBlendSpacePosition.x = std::clamp(x, -1.0f, 1.0f);
  if (!instant && m_blendSpaceSmoothing != EBlendSpaceSmoothing::None) return;
  m_blendSpacePosition = m_desiredBlendSpacePosition;
  if (!blendSpacePose) return;
  if (const BlendSpaceData* space = BlendSpaceAt(CurrentAnimData(), m_chosenPose.AnimId))
    BlendSpacePositionChanged(*space, m_curBlendSpaceChannel);
}

void ZuvAnimator::SetBlendSpacePositionY(float y, bool instant) {
  const bool blendSpacePose = m_chosenPose.AnimType == EZuvAnimtype::BlendSpace;
  if (blendSpacePose) m_desiredBlendSpacePosition.y = std::clamp(y, -1.0f, 1.0f);
  if (!instant && m_blendSpaceSmoothing != EBlendSpaceSmoothing::None) return;
  m_blendSpacePosition = m_desiredBlendSpacePosition;
  if (!blendSpacePose) return;
  if (const BlendSpaceData* space = BlendSpaceAt(CurrentAnimData(), m_chosenPose.AnimId))
    BlendSpacePositionChanged(*space, m_curBlendSpaceChannel);
}

void ZuvAnimator::ResetBlendSpacePositions(bool instant) {
  const bool blendSpacePose = m_chosenPose.AnimType == EZuvAnimtype::BlendSpace;
  if (blendSpacePose) m_desiredBlendSpacePosition = glm::vec2(0.0f);
  if (!instant && m_blendSpaceSmoothing != EBlendSpaceSmoothing::None) return;
  m_blendSpacePosition = m_desiredBlendSpacePosition;
  if (!blendSpacePose) return;
  if (const BlendSpaceData* space = BlendSpaceAt(CurrentAnimData(), m_chosenPose.AnimId))
    BlendSpacePositionChanged(*space, m_primaryBlendChannel);
}

void ZuvAnimator::ApplyLoopBlendClipSpeeds(const BlendSpaceData& blendSpace, int slot) {
  // Only the loop blend's own space is time-normalised by the loop's clip lengths: another blend
  // space (more clips, other lengths) keeps the speeds its set-up gave it.
  // (Idle or an event may have ended the loop blend without EndLoopBlend: only the state counts.)
  const BlendSpaceData* loop = BlendSpaceAt(CurrentAnimData(), m_loopBlendSpaceId);
  if (!m_normalizeBlendSpaceTime || loop != &blendSpace ||
      m_fsm.CurrentStateId() != static_cast<unsigned>(EZuvStates::LoopBlend))
    return;
  const size_t n = std::min(m_blendSpaceClipLengths.size(), m_blendSpaceWeightings.size());
  float length = 0.0f;
  for (size_t i = 0; i < n; ++i) length += m_blendSpaceClipLengths[i] * m_blendSpaceWeightings[i];
  m_normalizedBlendSpaceLength = length;
  if (!(length > 0.0f) || slot < 0 || slot >= static_cast<int>(m_animationStates.size())) return;
  const ZuvPlayableState& state = m_animationStates[static_cast<size_t>(slot)];
  engine::PlayableHandle target = state.TargetPlayable;
  if (state.AnimType != EZuvAnimtype::BlendSpace || !target.IsValid() ||
      target.GetKind() == engine::EPlayableKind::Clip)
    return;
  // Every clip completes one cycle in the weighted length, so the blended clips stay in phase.
  const int inputs = std::min(target.GetInputCount(), static_cast<int>(n));
  for (int i = 0; i < inputs; ++i)
    if (engine::PlayableHandle node = target.GetInput(i); node.IsValid())
      node.SetSpeed(m_playbackSpeed * state.PlaybackRate * m_blendSpaceClipLengths[static_cast<size_t>(i)] / length);
}

bool ZuvAnimator::BeginLoopBlend(int blendSpaceId, float x, float y) {
  const ZuvAnimData* data = CurrentAnimData();
  const BlendSpaceData* space = BlendSpaceAt(data, blendSpaceId);
  if (!space) return false;
  if (IZuvEngineRiggingIntegration* rig = p_riggingIntegration.Get()) rig->CacheTransforms();
  // The blend space's pose of least pose cost (the first on ties), within the database.
  const int first = std::max(space->StartPoseId, 0);
  const int last = std::min(space->EndPoseId, PoseCount() - 1);
  int best = -1;
  float bestCost = std::numeric_limits<float>::max();
  for (int id = first; id <= last; ++id) {
    const float cost = ComputePoseCost(*PoseAt(id));
    if (best < 0 || cost < bestCost) {
      best = id;
      bestCost = cost;
    }
  }
  if (best < 0) return false;
  StopJobs();

  m_normalizeBlendSpaceTime = space->NormalizeTime;
  m_blendSpaceClipLengths.clear();
  if (m_normalizeBlendSpaceTime)
    for (int clip : space->ClipIds) m_blendSpaceClipLengths.push_back(ClipLengthOf(clip));
  m_loopBlendSpaceId = blendSpaceId;
  m_blendSpacePosition = glm::vec2(x, y);
  m_desiredBlendSpacePosition = glm::vec2(x, y);
  // The loop starts at the best pose's own time, and goes through the transition method in force.
  m_timeSinceMotionChosen = 0.0f;
  m_chosenPose = *PoseAt(best);
  m_curChosenPoseId = best;
  TransitionToPose(m_chosenPose, 1.0f, 0.0f);
  m_fsm.GoToState(EZuvStates::LoopBlend, true);
  BlendSpacePositionChanged(*space, m_primaryBlendChannel);
  return true;
}

bool ZuvAnimator::BeginLoopBlend(const std::string& blendSpaceName, float x, float y) {
  const ZuvAnimData* data = CurrentAnimData();
  if (!data) return false;
  const int id = data->BlendSpaceIdFromName(blendSpaceName);
  return id >= 0 && BeginLoopBlend(id, x, y);
}

void ZuvAnimator::EndLoopBlend() {
  if (m_fsm.CurrentStateId() != static_cast<unsigned>(EZuvStates::LoopBlend)) return;
  m_normalizeBlendSpaceTime = false;
  m_loopBlendSpaceId = -1;
  m_fsm.GoToState(EZuvStates::Matching, true);
}

void ZuvAnimator::UpdateLoopBlend() { UpdateBlendSpaces(); }

engine::PlayableHandle ZuvAnimator::CreateBlendSpacePlayable(int blendSpaceId) {
  const ZuvAnimData* data = CurrentAnimData();
  const BlendSpaceData* space = BlendSpaceAt(data, blendSpaceId);
  if (!space || !m_graph.IsValid()) return {};
  const int count = static_cast<int>(space->ClipIds.size());
  engine::PlayableHandle mixer = m_graph.CreateMixer(count, true);
  for (int i = 0; i < count; ++i) {
    if (engine::AnimationClip* clip = ClipAt(space->ClipIds[static_cast<size_t>(i)])) {
      engine::PlayableHandle node = m_graph.CreateClip(clip);
      if (node.IsValid()) m_graph.Connect(node, 0, mixer, i);
    }
    mixer.SetInputWeight(i, 0.0f);
  }
  if (count > 0) mixer.SetInputWeight(0, 1.0f);
  return mixer;
}

}  // namespace Zuv
