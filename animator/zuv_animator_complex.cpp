// Complex animations of ZuvAnimator: per-kind slot set-ups (clip, idle-set clip, composite, blend
// space, blend clip), the composite A -> B switch and blend-space weights.

#include <algorithm>
#include <cmath>
#include <limits>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"

namespace Zuv {

namespace {
// Builds the playable nodes that one mixer slot plays for a pose and keeps composites and blend
// spaces current afterwards. Each set-up method derives a start time and a speed, makes its clip
// nodes through NewClipNode and passes the result to ConnectSlotTarget, which stores it in the
// slot state and joins it to the animation mixer. Later, UpdateComplexAnims moves a composite from
// its first clip to its second, and a new blend-space position is turned into weights for the slot
// kept in m_curBlendSpaceChannel. Apart from the idle one, the set-ups read the current animation
// data unchecked, so it must be set first.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

template <class T>
const T* RecordAt(const std::vector<T>& records, int id) {
  // The pointer goes straight into the vector, so it holds only until the vector is changed. Ids
  // outside the list, negative ones included, give null.
  return id >= 0 && id < static_cast<int>(records.size()) ? &records[static_cast<size_t>(id)] : nullptr;
}
}  // namespace

// An id without a clip gives an empty handle, which callers test with IsValid before connecting
// it.
engine::PlayableHandle ZuvAnimator::NewClipNode(int clipId, float time, float speed) {
  engine::AnimationClip* clip = ClipAt(clipId);
  if (!clip) return {};
  engine::PlayableHandle node = m_graph.CreateClip(clip);
  node.SetApplyFootIK(m_applyHumanoidFootIK);
  node.SetTime(time);
  node.SetTime(time);
  node.SetSpeed(speed);
  return node;
}

// slotIndex must be a valid index, as it is not checked here. The target is stored even when
// empty, so the slot does not keep its former handle; it is then left unconnected. kEpsilon keeps
// the start weight off zero in a frame whose delta time is 0.
void ZuvAnimator::ConnectSlotTarget(int slotIndex, engine::PlayableHandle target) {
  ZuvPlayableState& slot = m_animationStates[static_cast<size_t>(slotIndex)];
  slot.TargetPlayable = target;
  if (!target.IsValid()) return;
  m_graph.Connect(target, 0, m_animationMixer, slotIndex);
  // A start weight just above zero; UpdateBlending sets the real one in this phase 2.
  m_animationMixer.SetInputWeight(slotIndex, p_currentDeltaTime + kEpsilon);
}

void ZuvAnimator::SetupClipInSlot(const PoseData& pose, int slot, float speedMod, float timeOffset) {
  const ZuvAnimData* data = CurrentAnimData();
  const ClipData* record = RecordAt(data->ClipsData, pose.AnimId);
  // The pose's own time is moved on by the time since the motion was chosen: pose time 1.2, 0.1
  // elapsed and offset 0 start the clip at 1.3.
  const float t = pose.Time + m_timeSinceMotionChosen + timeOffset;
  // A missing record counts as speed 1, so the clip still plays.
  const float S = m_playbackSpeed * speedMod * (record ? record->PlaybackSpeed : 1.0f);
  ConnectSlotTarget(slot, NewClipNode(pose.PrimaryClipId, t, S));
}

// No record is looked up here, so no per-clip playback speed enters the product, unlike in
// SetupClipInSlot.
void ZuvAnimator::SetupIdleClipInSlot(const PoseData& pose, int slot, float speedMod, float timeOffset) {
  const float t = pose.Time + m_timeSinceMotionChosen + timeOffset;
  ConnectSlotTarget(slot, NewClipNode(pose.PrimaryClipId, t, m_playbackSpeed * speedMod));
}

void ZuvAnimator::SetupCompositeInSlot(const PoseData& pose, int slot, float speedMod, float timeOffset) {
  const CompositeData* record = RecordAt(CurrentAnimData()->Composites, pose.AnimId);
  if (!record) return;
  const float t = pose.Time + m_timeSinceMotionChosen + timeOffset;
  const float S = m_playbackSpeed * speedMod * record->PlaybackSpeed;
  // A pose inside clip A needs both clips under a mixer for the later switch. A pose past A can
  // never return to it, so the other branch plays B alone, with A's length taken off the time: 2.0
  // with an A of 1.5 starts B at 0.5.
  if (pose.Time < record->ClipALength) {
    engine::PlayableHandle mixer = m_graph.CreateMixer(2, true);
    engine::PlayableHandle a = NewClipNode(record->ClipIdA, t, S);
    // B starts at its beginning when A runs out; it gets A's speed now so the composite keeps its
    // speed after the switch.
    engine::PlayableHandle b = NewClipNode(record->ClipIdB, 0.0f, S);
    if (a.IsValid()) m_graph.Connect(a, 0, mixer, 0);
    if (b.IsValid()) m_graph.Connect(b, 0, mixer, 1);
    mixer.SetInputWeight(0, 1.0f);
    mixer.SetInputWeight(1, 0.0f);
    ConnectSlotTarget(slot, mixer);
  } else {
    ConnectSlotTarget(slot, NewClipNode(record->ClipIdB, t - record->ClipALength, S));
  }
}

void ZuvAnimator::SetupBlendSpaceInSlot(const PoseData& pose, int slot, float speedMod, float timeOffset) {
  const BlendSpaceData* record = RecordAt(CurrentAnimData()->BlendSpaces, pose.AnimId);
  if (!record || record->ClipIds.empty()) return;
  const float t = pose.Time + m_timeSinceMotionChosen + timeOffset;
  const float S = m_playbackSpeed * speedMod * record->PlaybackSpeed;
  const engine::AnimationClip* first = ClipAt(record->ClipIds[0]);
  const float firstLength = first ? first->GetLength() : 0.0f;
  const int count = static_cast<int>(record->ClipIds.size());
  engine::PlayableHandle mixer = m_graph.CreateMixer(count, false);
  for (int i = 0; i < count; ++i) {
    const int clipId = record->ClipIds[static_cast<size_t>(i)];
    const engine::AnimationClip* clip = ClipAt(clipId);
    // Scales time and speed by the same factor so clips of different lengths stay in phase. With a
    // first clip of 2 s and this one of 3 s, c is 1.5: at t = 1 the clips start at 1.0 and 1.5,
    // both halfway, and the longer one runs 1.5 times as fast. Without a usable length the factor
    // is 1.
    const float c = record->NormalizeTime && clip && firstLength > 0.0f ? clip->GetLength() / firstLength : 1.0f;
    engine::PlayableHandle node = NewClipNode(clipId, c * t, S * c);
    // A missing clip leaves its input unconnected but keeps its index, so the weights still line
    // up with ClipIds.
    if (node.IsValid()) m_graph.Connect(node, 0, mixer, i);
    mixer.SetInputWeight(i, i == 0 ? 1.0f : 0.0f);
  }
  ConnectSlotTarget(slot, mixer);
  // SetBlendSpacePosition passes this channel on later, so position changes reach the mixer made
  // here.
  m_curBlendSpaceChannel = slot;
  // The new slot follows the blend-space position at once instead of playing clip 0 alone until the
  // position next moves.
  CalculateBlendSpaceWeightings(record->Positions);
  for (int i = 0; i < count && i < static_cast<int>(m_blendSpaceWeightings.size()); ++i)
    mixer.SetInputWeight(i, m_blendSpaceWeightings[static_cast<size_t>(i)]);
}

void ZuvAnimator::SetupBlendClipInSlot(const PoseData& pose, int slot, float speedMod, float timeOffset) {
  const BlendClipData* record = RecordAt(CurrentAnimData()->BlendClips, pose.AnimId);
  if (!record || record->ClipIds.empty()) return;
  const float t = pose.Time + m_timeSinceMotionChosen + timeOffset;
  // The record's speed applies whatever the number of clips, so one-clip and several-clip blends
  // play at the same rate.
  const float S = m_playbackSpeed * speedMod * record->PlaybackSpeed;
  const int count = static_cast<int>(record->ClipIds.size());
  // A single clip needs no mixer and is not length-normalised: it starts at t and plays at S as
  // they are.
  if (count == 1) {
    ConnectSlotTarget(slot, NewClipNode(record->ClipIds[0], t, S));
  } else {
    engine::PlayableHandle mixer = m_graph.CreateMixer(count, false);
    for (int i = 0; i < count; ++i) {
      const int clipId = record->ClipIds[static_cast<size_t>(i)];
      const engine::AnimationClip* clip = ClipAt(clipId);
      // Here the common length is the record's, not the first clip's. With Length 2 and a clip of
      // 1 s, c is 0.5, so t = 1 starts that clip at 0.5.
      const float c = record->NormalizeTime && clip && record->Length > 0.0f ? clip->GetLength() / record->Length : 1.0f;
      engine::PlayableHandle node = NewClipNode(clipId, c * t, S * c);
      if (node.IsValid()) m_graph.Connect(node, 0, mixer, i);
      // Clips beyond the end of the weight list get weight 0 and stay silent.
      mixer.SetInputWeight(i, i < static_cast<int>(record->Weightings.size()) ? record->Weightings[static_cast<size_t>(i)] : 0.0f);
    }
    ConnectSlotTarget(slot, mixer);
  }
  m_curBlendSpaceChannel = slot;
}

void ZuvAnimator::UpdateComplexAnims() {
  const ZuvAnimData* data = CurrentAnimData();
  if (!data) return;
  for (ZuvPlayableState& slot : m_animationStates) {
    // Passes only composites still playing A: once input 0 is below 0.5 the switch is done and is
    // not repeated. The input count is tested before the weight is read, because a composite set
    // up past A may be a plain clip node.
    if (!slot.TargetPlayable.IsValid() || slot.BlendStatus == EBlendStatus::None ||
        slot.AnimType != EZuvAnimtype::Composite || slot.TargetPlayable.GetInputCount() == 0 ||
        slot.TargetPlayable.GetInputWeight(0) < 0.5f)
      continue;
    const CompositeData* record = RecordAt(data->Composites, slot.AnimId);
    if (!record) continue;
    // Where the composite plays now (start time + playback since set-up).
    const float x = slot.Time();
    if (x <= record->ClipALength) continue;
    slot.TargetPlayable.SetInputWeight(0, 0.0f);
    slot.TargetPlayable.SetInputWeight(1, 1.0f);
    engine::PlayableHandle b = slot.TargetPlayable.GetInput(1);
    if (b.IsValid()) {
      // B takes over at the overshoot, whatever time it reached at weight 0. With an A of 1.5 and
      // x = 1.53, B continues from 0.03, so no time is lost to the frame step.
      b.SetTime(x - record->ClipALength);
      b.SetTime(x - record->ClipALength);
    }
  }
}

// Gives each clip the smallest of its falloffs towards the other clips, then scales the weights to
// a sum of 1. The result stays in m_blendSpaceWeightings, in the order of positions, for the
// callers to copy into a mixer.
void ZuvAnimator::CalculateBlendSpaceWeightings(const std::vector<glm::vec2>& positions) {
  const size_t n = positions.size();
  if (m_blendSpaceWeightings.size() != n) m_blendSpaceWeightings.assign(n, 0.0f);
  const glm::vec2 P = m_blendSpacePosition;
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    float w = 1.0f;
    for (size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const glm::vec2 edge = positions[j] - positions[i];
      const float lengthSquared = glm::dot(edge, edge);
      // Two clips at one position give no band between them.
      if (!(lengthSquared > 0.0f)) continue;
      // The dot product over the squared length says how far P lies along the way from clip i to
      // clip j: 0 at i, 1 at j. For clips at (0,0) and (1,0) with P at (0.25,0), the first gets 1
      // - 0.25 = 0.75 and the second 1 - 0.75 = 0.25.
      w = std::min(w, std::clamp(1.0f - glm::dot(P - positions[i], edge) / lengthSquared, 0.0f, 1.0f));
    }
    m_blendSpaceWeightings[i] = w;
    sum += w;
  }
  if (!(sum > 0.0f)) {
    // No weight anywhere: the first clip (nearest the origin) plays alone rather than 0 / 0.
    if (n > 0) m_blendSpaceWeightings[0] = 1.0f;
    return;
  }
  for (float& w : m_blendSpaceWeightings) w /= sum;
}

// The weights are recalculated even when the slot turns out to be unusable. Only inputs that have
// both a mixer port and a weight are written.
void ZuvAnimator::BlendSpacePositionChanged(const BlendSpaceData& blendSpace, int slot) {
  CalculateBlendSpaceWeightings(blendSpace.Positions);
  if (slot < 0 || slot >= static_cast<int>(m_animationStates.size()) || !m_animationMixer.IsValid()) return;
  engine::PlayableHandle node = m_animationMixer.GetInput(slot);
  if (!node.IsValid()) return;
  const int inputs = node.GetInputCount();
  for (int i = 0; i < inputs && i < static_cast<int>(m_blendSpaceWeightings.size()); ++i)
    node.SetInputWeight(i, m_blendSpaceWeightings[static_cast<size_t>(i)]);
}

void ZuvAnimator::SetBlendSpacePosition(float x, float y, bool instant) {
  if (m_chosenPose.AnimType != EZuvAnimtype::BlendSpace) return;
  m_desiredBlendSpacePosition = glm::vec2(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f));
  // With smoothing on, only the desired position is recorded; the position in use and the mixer
  // weights are left alone here.
  if (!instant && m_blendSpaceSmoothing != EBlendSpaceSmoothing::None) return;
  m_blendSpacePosition = m_desiredBlendSpacePosition;
  const ZuvAnimData* data = CurrentAnimData();
  if (const BlendSpaceData* record = data ? RecordAt(data->BlendSpaces, m_chosenPose.AnimId) : nullptr)
    BlendSpacePositionChanged(*record, m_curBlendSpaceChannel);
}

}  // namespace Zuv
