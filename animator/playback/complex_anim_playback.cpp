/*
 * Builds the graph nodes for a chosen pose inside one blend slot and adjusts them while they play.
 * A set-up method for the pose's type checks the request, clears the slot, creates a clip node or
 * a mixer of clip nodes, and plugs it into the slot's input of the parent mixer. The slot then
 * carries what later calls need, such as the target node, the data id and the playback rate.
 * Composites rely on the regular update to pass from clip A to clip B, while speeds and
 * blend-space weights change when a caller asks.
 */
#include "animator/playback/complex_anim_playback.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

#include "database/records/blend_space_weights.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/math/scalar.h"

namespace Zuv {

namespace {

using engine::math::kEpsilon;

// Turns a negative or too large id into null. The pointer refers into the vector, so it must not
// be kept across a change to that vector.
template <class T> const T* RecordAt(const std::vector<T>& records, int id) {
  return id >= 0 && id < static_cast<int>(records.size()) ? &records[static_cast<size_t>(id)] : nullptr;
}

engine::AnimationClip* ClipAt(const ZuvAnimData& data, int clipId) {
  if (clipId < 0 || clipId >= static_cast<int>(data.Clips.size())) return nullptr;
  return data.Clips[static_cast<size_t>(clipId)].Get();
}

// A missing clip has length 0, which makes its time factor 0 in a normalised mixer.
float ClipLength(const ZuvAnimData& data, int clipId) {
  const engine::AnimationClip* clip = ClipAt(data, clipId);
  return clip ? clip->GetLength() : 0.0f;
}

// False for an empty list, so CanSetup rejects a blend clip record without clips.
bool AnyClip(const ZuvAnimData& data, const std::vector<int>& clipIds) {
  return std::any_of(clipIds.begin(), clipIds.end(), [&](int id) { return ClipAt(data, id) != nullptr; });
}

// Seconds the node's time advances per second of graph time: its speed times its consumers', 0 when
// it or a consumer is paused.
double EffectiveSpeed(engine::PlayableHandle node) {
  // Walks from the node through its outputs to the end of the chain. A clip at speed 1.5 feeding a
  // mixer at speed 2 advances 3 s per second.
  double speed = 1.0;
  for (engine::PlayableHandle n = node; n.IsValid(); n = n.GetOutput()) {
    if (n.IsPaused()) return 0.0;
    speed *= n.GetSpeed();
  }
  return speed;
}

engine::PlayableHandle NewClipNode(const SlotSetupContext& context, engine::PlayableGraph graph, int clipId, float time,
                                   float speed) {
  // A missing clip yields an empty handle. Callers have either ruled that out through CanSetup or
  // check the handle before connecting it.
  engine::AnimationClip* clip = ClipAt(*context.Data, clipId);
  if (!clip) return {};
  engine::PlayableHandle node = graph.CreateClip(clip);
  node.SetApplyFootIK(context.ApplyFootIK);
  // Set twice so that the previous time equals the new one and the jump to the start time sweeps
  // no root motion.
  node.SetTime(time);
  node.SetTime(time);
  node.SetSpeed(speed);
  return node;
}

// Runs before BeginSlot in each set-up, so a rejected pose leaves the slot's current nodes in
// place.
bool CanStart(const SlotSetupContext& context, const PoseData& pose, const ZuvPlayableState& slot) {
  return context.Data && slot.ParentMixer.IsValid() && ComplexAnimPlayback::CanSetup(*context.Data, pose);
}

// The common start of every set-up; returns t, the animation time the target starts at.
float BeginSlot(const SlotSetupContext& context, const PoseData& pose, ZuvPlayableState& slot, float timeOffset,
                float playbackRate) {
  ComplexAnimPlayback::ClearSlot(slot);
  slot.SetAsChosenWithPose(pose, context.TimeSinceMotionChosen);
  slot.ElapsedTime += timeOffset;
  slot.AnimDataId = context.AnimDataId;
  // Stored without context.PlaybackSpeed, so that SetSlotClipSpeeds can combine it with a
  // different playback speed later.
  slot.PlaybackRate = playbackRate;
  // Not scaled by the rate: a pose at 1.2 s, chosen 0.1 s ago, with an offset of 0.05 s starts at
  // 1.35 s.
  return pose.Time + context.TimeSinceMotionChosen + timeOffset;
}

SlotSetupResult FinishSlot(const SlotSetupContext& context, ZuvPlayableState& slot, engine::PlayableHandle target,
                           bool isBlendChannel) {
  slot.TargetPlayable = target;
  slot.ParentMixer.GetGraph().Connect(target, 0, slot.ParentMixer, slot.InputIndex);
  // A start weight just above zero; the slot blending takes over from here.
  slot.ParentMixer.SetInputWeight(slot.InputIndex, context.CurrentDeltaTime + kEpsilon);
  return {true, isBlendChannel};
}

// A mixer of one clip node per id, clip i at c_i x t and speed x c_i; c_i = length(i) / reference
// when normalising (and the reference is positive), else 1. Missing clips leave their port empty.
engine::PlayableHandle NewClipMixer(const SlotSetupContext& context, engine::PlayableGraph graph,
                                    const std::vector<int>& clipIds, bool normalizeTime, float referenceLength, float t,
                                    float speed) {
  const int count = static_cast<int>(clipIds.size());
  engine::PlayableHandle mixer = graph.CreateMixer(count, false);
  for (int i = 0; i < count; ++i) {
    const int clipId = clipIds[static_cast<size_t>(i)];
    // Scales time and speed alike, so clips of different lengths keep the same phase. With a
    // reference of 1.0 s and t = 0.4, a 1.5 s clip gets c = 1.5, starts at 0.6 and runs 1.5 times
    // as fast; it and a 1.0 s clip are then both 40% through.
    const float c =
        normalizeTime && referenceLength > 0.0f ? ClipLength(*context.Data, clipId) / referenceLength : 1.0f;
    engine::PlayableHandle node = NewClipNode(context, graph, clipId, c * t, speed * c);
    // Input i belongs to clipIds[i] even when an earlier clip is missing, because weights and
    // speeds are applied by that index.
    if (node.IsValid()) graph.Connect(node, 0, mixer, i);
    // The inputs start at 0; the caller sets the weights it wants once the mixer is built.
    mixer.SetInputWeight(i, 0.0f);
  }
  return mixer;
}

}  // namespace

// Answers without touching a slot. The set-up methods dereference records and connect clip nodes
// unchecked on the strength of this result, so a condition relaxed here needs a matching check
// there.
bool ComplexAnimPlayback::CanSetup(const ZuvAnimData& data, const PoseData& pose) {
  switch (pose.AnimType) {
    case EZuvAnimtype::Clip:
    case EZuvAnimtype::IdleSet:
      return ClipAt(data, pose.PrimaryClipId) != nullptr;
    case EZuvAnimtype::Composite: {
      const CompositeData* record = RecordAt(data.Composites, pose.AnimId);
      if (!record || !ClipAt(data, record->ClipIdB)) return false;
      // Clip A matters only while the pose lies inside it; from ClipALength on, the set-up creates
      // B alone.
      return pose.Time >= record->ClipALength || ClipAt(data, record->ClipIdA) != nullptr;
    }
    case EZuvAnimtype::BlendSpace: {
      const BlendSpaceData* record = RecordAt(data.BlendSpaces, pose.AnimId);
      // Clip 0 is required because it gives the reference length for normalising and holds full
      // weight until a position is applied.
      return record && !record->ClipIds.empty() && ClipAt(data, record->ClipIds[0]) != nullptr;
    }
    case EZuvAnimtype::BlendClip: {
      const BlendClipData* record = RecordAt(data.BlendClips, pose.AnimId);
      // One usable clip is enough. For a one-clip record this guarantees the set-up a clip to
      // create its node from.
      return record && AnyClip(data, record->ClipIds);
    }
    case EZuvAnimtype::Sequence:
    case EZuvAnimtype::BlendSpace1D:
      return false;
  }
  return false;
}

// Each set-up method tests the type again, so it can also be called directly. Types without a
// set-up give an empty result and leave the slot unchanged.
SlotSetupResult ComplexAnimPlayback::SetupPoseInSlot(const SlotSetupContext& context, const PoseData& pose,
                                                     ZuvPlayableState& slot, float speedMod, float timeOffset) {
  switch (pose.AnimType) {
    case EZuvAnimtype::Composite:
      return SetupCompositeInSlot(context, pose, slot, speedMod, timeOffset);
    case EZuvAnimtype::IdleSet:
      return SetupIdleClipInSlot(context, pose, slot, speedMod, timeOffset);
    case EZuvAnimtype::BlendSpace:
      return SetupBlendSpaceInSlot(context, pose, slot, speedMod, timeOffset);
    case EZuvAnimtype::Clip:
      return SetupClipInSlot(context, pose, slot, speedMod, timeOffset);
    case EZuvAnimtype::BlendClip:
      return SetupBlendClipInSlot(context, pose, slot, speedMod, timeOffset);
    case EZuvAnimtype::Sequence:
    case EZuvAnimtype::BlendSpace1D:
      break;
  }
  return {};
}

SlotSetupResult ComplexAnimPlayback::SetupClipInSlot(const SlotSetupContext& context, const PoseData& pose,
                                                     ZuvPlayableState& slot, float speedMod, float timeOffset) {
  if (pose.AnimType != EZuvAnimtype::Clip || !CanStart(context, pose, slot)) return {};
  // The record is optional here, since the clip comes from pose.PrimaryClipId; without one the
  // rate is speedMod alone.
  const ClipData* record = RecordAt(context.Data->ClipsData, pose.AnimId);
  const float rate = speedMod * (record ? record->PlaybackSpeed : 1.0f);
  const float t = BeginSlot(context, pose, slot, timeOffset, rate);
  engine::PlayableGraph graph = slot.ParentMixer.GetGraph();
  return FinishSlot(context, slot, NewClipNode(context, graph, pose.PrimaryClipId, t, context.PlaybackSpeed * rate),
                    false);
}

// This path reads no record, so the rate is speedMod alone.
SlotSetupResult ComplexAnimPlayback::SetupIdleClipInSlot(const SlotSetupContext& context, const PoseData& pose,
                                                         ZuvPlayableState& slot, float speedMod, float timeOffset) {
  if (pose.AnimType != EZuvAnimtype::IdleSet || !CanStart(context, pose, slot)) return {};
  const float t = BeginSlot(context, pose, slot, timeOffset, speedMod);
  engine::PlayableGraph graph = slot.ParentMixer.GetGraph();
  return FinishSlot(context, slot, NewClipNode(context, graph, pose.PrimaryClipId, t, context.PlaybackSpeed * speedMod),
                    false);
}

SlotSetupResult ComplexAnimPlayback::SetupCompositeInSlot(const SlotSetupContext& context, const PoseData& pose,
                                                          ZuvPlayableState& slot, float speedMod, float timeOffset) {
  if (pose.AnimType != EZuvAnimtype::Composite || !CanStart(context, pose, slot)) return {};
  // Dereferenced unchecked because CanStart has already found this record.
  const CompositeData& record = *RecordAt(context.Data->Composites, pose.AnimId);
  const float rate = speedMod * record.PlaybackSpeed;
  const float t = BeginSlot(context, pose, slot, timeOffset, rate);
  const float speed = context.PlaybackSpeed * rate;
  engine::PlayableGraph graph = slot.ParentMixer.GetGraph();
  // Tests the pose's own time and not t, in agreement with CanSetup, which requires clip A under
  // the same condition. With ClipALength 1.0, a pose at 0.9 and t = 1.05 still builds the two-clip
  // mixer with A at 1.05, and it is left to UpdateComposite to switch to B.
  if (pose.Time < record.ClipALength) {
    engine::PlayableHandle mixer = graph.CreateMixer(2, true);
    graph.Connect(NewClipNode(context, graph, record.ClipIdA, t, speed), 0, mixer, 0);
    // B's time of 0 is provisional: UpdateComposite sets it again at the switch.
    graph.Connect(NewClipNode(context, graph, record.ClipIdB, 0.0f, speed), 0, mixer, 1);
    mixer.SetInputWeight(0, 1.0f);
    mixer.SetInputWeight(1, 0.0f);
    return FinishSlot(context, slot, mixer, false);
  }
  // t counts from the start of A, so with ClipALength 1.0 a t of 1.3 starts B at 0.3.
  return FinishSlot(context, slot, NewClipNode(context, graph, record.ClipIdB, t - record.ClipALength, speed), false);
}

SlotSetupResult ComplexAnimPlayback::SetupBlendSpaceInSlot(const SlotSetupContext& context, const PoseData& pose,
                                                           ZuvPlayableState& slot, float speedMod, float timeOffset) {
  if (pose.AnimType != EZuvAnimtype::BlendSpace || !CanStart(context, pose, slot)) return {};
  const BlendSpaceData& record = *RecordAt(context.Data->BlendSpaces, pose.AnimId);
  const float rate = speedMod * record.PlaybackSpeed;
  const float t = BeginSlot(context, pose, slot, timeOffset, rate);
  engine::PlayableHandle mixer =
      NewClipMixer(context, slot.ParentMixer.GetGraph(), record.ClipIds, record.NormalizeTime,
                   ClipLength(*context.Data, record.ClipIds[0]), t, context.PlaybackSpeed * rate);
  // This weighting stands unless a position is supplied and the record holds one position per
  // clip.
  mixer.SetInputWeight(0, 1.0f);
  // Must run before ApplyBlendSpaceWeights, which finds the mixer through slot.TargetPlayable.
  const SlotSetupResult result = FinishSlot(context, slot, mixer, true);
  if (context.BlendSpacePosition && record.Positions.size() == record.ClipIds.size()) {
    std::vector<float> weights;
    CalculateBlendSpaceWeightings(record.Positions, *context.BlendSpacePosition, weights);
    ApplyBlendSpaceWeights(slot, weights);
  }
  return result;
}

SlotSetupResult ComplexAnimPlayback::SetupBlendClipInSlot(const SlotSetupContext& context, const PoseData& pose,
                                                          ZuvPlayableState& slot, float speedMod, float timeOffset) {
  if (pose.AnimType != EZuvAnimtype::BlendClip || !CanStart(context, pose, slot)) return {};
  const BlendClipData& record = *RecordAt(context.Data->BlendClips, pose.AnimId);
  // The record's speed applies to the one-clip form too, so both forms play one record alike.
  const float rate = speedMod * record.PlaybackSpeed;
  const float t = BeginSlot(context, pose, slot, timeOffset, rate);
  const float speed = context.PlaybackSpeed * rate;
  engine::PlayableGraph graph = slot.ParentMixer.GetGraph();
  // A single clip needs no mixer, so the target is the clip node itself. SetSlotClipSpeeds tells
  // the two forms apart by the target's kind.
  if (record.ClipIds.size() == 1)
    return FinishSlot(context, slot, NewClipNode(context, graph, record.ClipIds[0], t, speed), true);
  // The reference is the record's own Length, where a blend space uses the length of its first
  // clip.
  engine::PlayableHandle mixer =
      NewClipMixer(context, graph, record.ClipIds, record.NormalizeTime, record.Length, t, speed);
  // Stops at the shorter list: with three clips and two weightings, the third input keeps weight
  // 0.
  for (size_t i = 0; i < record.ClipIds.size() && i < record.Weightings.size(); ++i)
    mixer.SetInputWeight(static_cast<int>(i), record.Weightings[i]);
  return FinishSlot(context, slot, mixer, true);
}

bool ComplexAnimPlayback::UpdateComposite(ZuvPlayableState& slot, const ZuvAnimData& data, float deltaTime) {
  engine::PlayableHandle target = slot.TargetPlayable;
  // The weight test makes the switch happen once: afterwards input 0 has weight 0 and later calls
  // stop here.
  if (!target.IsValid() || slot.BlendStatus == EBlendStatus::None || slot.AnimType != EZuvAnimtype::Composite ||
      target.GetInputCount() < 2 || target.GetInputWeight(0) < 0.5f)
    return false;
  const CompositeData* record = RecordAt(data.Composites, slot.AnimId);
  engine::PlayableHandle a = target.GetInput(0);
  if (!record || !a.IsValid()) return false;
  // A's time once this evaluation has advanced it (the graph advances clip nodes after phase 2).
  const double x = a.GetTime() + static_cast<double>(deltaTime) * EffectiveSpeed(a);
  // With ClipALength 1.0, A at 0.98, a delta of 0.033 and an effective speed of 1, x is 1.013 and
  // the switch happens now; from 0.95, x is 0.983 and A plays on. The negated form also returns on
  // NaN.
  if (!(x > static_cast<double>(record->ClipALength))) return false;
  // The weights swap in one call, a cut from A to B with no blend between them.
  target.SetInputWeight(0, 0.0f);
  target.SetInputWeight(1, 1.0f);
  engine::PlayableHandle b = target.GetInput(1);
  if (b.IsValid()) {
    b.SetSpeed(a.GetSpeed());
    b.SetTime(x - record->ClipALength);
    b.SetTime(x - record->ClipALength);
  }
  return true;
}

void ComplexAnimPlayback::UpdateComplexAnims(std::vector<ZuvPlayableState>& slots,
                                             std::span<const ZuvAnimData* const> dataById, float deltaTime) {
  for (ZuvPlayableState& slot : slots) {
    // A slot whose id lies outside the table, or whose entry is null, is skipped. Other animation
    // types may pass, since UpdateComposite filters them out itself.
    if (slot.AnimDataId < 0 || slot.AnimDataId >= static_cast<int>(dataById.size())) continue;
    if (const ZuvAnimData* data = dataById[static_cast<size_t>(slot.AnimDataId)])
      UpdateComposite(slot, *data, deltaTime);
  }
}

bool ComplexAnimPlayback::SetSlotClipSpeeds(const ZuvPlayableState& slot, const ZuvAnimData& data,
                                            float playbackSpeed) {
  engine::PlayableHandle target = slot.TargetPlayable;
  if (!target.IsValid()) return false;
  // Derived from the stored rate and not from the nodes' current speeds, so repeated calls do not
  // compound. A playback speed of 0.5 and a rate of 1.2 give 0.6; a normalised clip with c = 1.5
  // then runs at 0.9.
  const float speed = playbackSpeed * slot.PlaybackRate;
  // Input i of a clip mixer at speed x c_i (c_i = length(i) / reference when normalising).
  auto setMixer = [&](const std::vector<int>& clipIds, bool normalizeTime, float referenceLength) {
    // Limits the loop to indexes that exist in both the mixer and the record.
    const int inputs = std::min(target.GetInputCount(), static_cast<int>(clipIds.size()));
    for (int i = 0; i < inputs; ++i) {
      engine::PlayableHandle node = target.GetInput(i);
      if (!node.IsValid()) continue;
      // Must stay the same factor as in NewClipMixer, or clips started in phase would drift apart
      // after a speed change.
      const float c = normalizeTime && referenceLength > 0.0f
                          ? ClipLength(data, clipIds[static_cast<size_t>(i)]) / referenceLength
                          : 1.0f;
      node.SetSpeed(speed * c);
    }
  };
  switch (slot.AnimType) {
    case EZuvAnimtype::BlendSpace: {
      const BlendSpaceData* record = RecordAt(data.BlendSpaces, slot.AnimId);
      // The set-up builds a mixer for a blend space even with one clip, so a bare clip node as
      // target is refused.
      if (!record || record->ClipIds.empty() || target.GetKind() == engine::EPlayableKind::Clip) return false;
      setMixer(record->ClipIds, record->NormalizeTime, ClipLength(data, record->ClipIds[0]));
      return true;
    }
    case EZuvAnimtype::BlendClip: {
      const BlendClipData* record = RecordAt(data.BlendClips, slot.AnimId);
      if (!record) return false;
      if (target.GetKind() == engine::EPlayableKind::Clip) {
        target.SetSpeed(speed);
        return true;
      }
      setMixer(record->ClipIds, record->NormalizeTime, record->Length);
      return true;
    }
    default: {
      // A clip, or a composite's A and B: one speed for every clip node.
      if (target.GetKind() == engine::EPlayableKind::Clip) {
        target.SetSpeed(speed);
        return true;
      }
      for (int i = 0; i < target.GetInputCount(); ++i)
        if (engine::PlayableHandle node = target.GetInput(i); node.IsValid()) node.SetSpeed(speed);
      return true;
    }
  }
}

// Can be called on a slot that holds no nodes. TargetPlayable is the only slot field reset here;
// BeginSlot refills others for the next pose.
void ComplexAnimPlayback::ClearSlot(ZuvPlayableState& slot) {
  if (slot.ParentMixer.IsValid() && slot.InputIndex >= 0 && slot.InputIndex < slot.ParentMixer.GetInputCount()) {
    engine::PlayableHandle node = slot.ParentMixer.GetInput(slot.InputIndex);
    if (node.IsValid()) {
      // Unplugged before destruction, which leaves the input free for the next target.
      slot.ParentMixer.DisconnectInput(slot.InputIndex);
      node.DestroyRecursive();
    }
  }
  // After a normal set-up this is the node just destroyed and already reads invalid; the check
  // catches a target that was not on the parent's input.
  if (slot.TargetPlayable.IsValid()) slot.TargetPlayable.DestroyRecursive();
  slot.TargetPlayable = {};
}

// The Zuv:: qualifier in the call is essential: without it the name would resolve to this member
// and recurse without end.
void ComplexAnimPlayback::CalculateBlendSpaceWeightings(std::span<const glm::vec2> positions, const glm::vec2& position,
                                                        std::vector<float>& weights) {
  // Shared with the authored blend space, so that a position blends alike at pre-processing and at
  // run time.
  Zuv::CalculateBlendSpaceWeightings(positions, position, weights);
}

// Weight i belongs to input i, so a count that differs from the number of inputs is refused before
// a single weight changes.
bool ComplexAnimPlayback::ApplyBlendSpaceWeights(const ZuvPlayableState& slot, std::span<const float> weights) {
  const engine::PlayableHandle target = slot.TargetPlayable;
  if (slot.AnimType != EZuvAnimtype::BlendSpace || !target.IsValid() ||
      target.GetInputCount() != static_cast<int>(weights.size()))
    return false;
  for (size_t i = 0; i < weights.size(); ++i) target.SetInputWeight(static_cast<int>(i), weights[i]);
  return true;
}

}  // namespace Zuv
