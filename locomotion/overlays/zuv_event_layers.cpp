/*
 * Runs a fixed set of event slots, where slot i is both entry i of the slot list and input i of
 * one layer mixer. A start passes a cost function to a shared search, and the winning record and
 * wind-up step go to the slot starter, which creates the clip node and computes the slot's times.
 * The phase 2 update then derives weights from the node's own clip time and frees slots that are
 * over. Cancelling only moves a slot's end time forward and changes its status, so the teardown
 * still happens in that update. The layer must exist before a slot can start, so each start makes
 * sure of it.
 */
#include "locomotion/overlays/zuv_event_layers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animator/events/zuv_event_definition.h"
#include "animator/layers/zuv_layer.h"
#include "animator/zuv_animator.h"
#include "database/records/event_data.h"
#include "database/records/pose_data.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_mask.h"
#include "engine/core/log.h"

namespace Zuv {

namespace {

// The smallest positive float, so in practice a slot's stored weight is left alone only when the
// new one equals it.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

// A ramp over `duration` seconds at `elapsed` seconds, in [0, 1]. A duration that is not positive
// is a cut: full weight from its start (no division by zero).
float Ramp(float elapsed, float duration) {
  // The negated test also sends a NaN duration down the cut path. For a normal duration, 0.1 s
  // into a 0.25 s ramp gives 0.4.
  if (!(duration > 0.0f)) return elapsed >= 0.0f ? 1.0f : 0.0f;
  return std::clamp(elapsed / duration, 0.0f, 1.0f);
}

}  // namespace

void ZuvEventLayers::Initialize() {
  m_currentEventId = -1;
  m_currentEventSlotId = -1;
  ZuvAnimator* animator = GetComponent<ZuvAnimator>();
  if (!animator) {
    engine::Log::Error("Could not find ZuvAnimator component, ZuvEventLayers component disabled");
    SetEnabled(false);
    return;
  }
  m_zuvAnimator.Reset(animator);
  // Corrected before the count is used: it sizes the slot list here and the mixer's inputs in
  // EnsureLayer, and a negative value cast to size_t would ask for an enormous list.
  if (m_maxActiveEvents < 1) {
    engine::Log::Warning("ZuvEventLayers: m_maxActiveEvents must be at least 1. One event slot is used.");
    m_maxActiveEvents = 1;
  }
  m_eventLayers.assign(static_cast<size_t>(m_maxActiveEvents), EventLayerData{});
  // The result is not needed: if the graph is not there yet, StartSlot calls this again.
  EnsureLayer();
}

// Can be called repeatedly; once the layer exists it returns at once. A missing animator or graph
// returns false quietly and leaves the component enabled for a later try, whereas a refused layer
// disables it.
bool ZuvEventLayers::EnsureLayer() {
  if (m_hasLayer) return true;
  ZuvAnimator* animator = m_zuvAnimator.Get();
  if (!animator) return false;
  const engine::PlayableGraph graph = animator->ZuvPlayableGraph();
  if (!graph.IsValid()) return false;
  m_layerMixer = graph.CreateLayerMixer(m_maxActiveEvents);
  const int id = animator->AddLayer(m_layerMixer, 0.0f, false, nullptr, true, false, 2);
  // Ids of 0 and below count as failure. The mixer was already created in the graph, so it is
  // destroyed here, and the handle is cleared so that nothing keeps a reference to the dead node.
  if (id <= 0) {
    engine::Log::Error(
        "ZuvEventLayers: Could not add the event layer to the ZuvAnimator, ZuvEventLayers component "
        "disabled");
    m_layerMixer.Destroy();
    m_layerMixer = {};
    SetEnabled(false);
    return false;
  }
  m_layerId = id;
  m_hasLayer = true;
  animator->SetLayerWeight(m_layerId, 0.0f);
  return true;
}

// The m_hasLayer test matters because m_layerId starts at 2, which looks like a real layer id
// before this component has added its own.
ZuvLayer* ZuvEventLayers::BaseLayer() const {
  ZuvAnimator* animator = m_zuvAnimator.Get();
  return animator && m_hasLayer ? animator->GetLayer(m_layerId) : nullptr;
}

// Also returns false without an animator or animation data, so callers may dereference
// CurrentAnimData() after a true result.
bool ZuvEventLayers::HasEventRecords() const {
  const ZuvAnimator* animator = m_zuvAnimator.Get();
  const ZuvAnimData* data = animator ? animator->CurrentAnimData() : nullptr;
  if (data && !data->Events.empty()) return true;
  engine::Log::Warning(
      "ZuvEventLayers: Trying to play a layered event but the current animation data holds no event records. No "
      "event was started.");
  return false;
}

// The favour tags must be equal as a whole; sharing some of them is not enough. With Favour 1 and
// multiplier 0.8, a matching pose of cost 5 drops to 4 and becomes more likely to win.
float ZuvEventLayers::CostFactor(const PoseData& a_pose, ETags a_favourTags, float a_favourMultiplier) {
  return a_pose.FavourTags == a_favourTags ? a_pose.Favour * a_favourMultiplier : a_pose.Favour;
}

// Scans each record of the event and each of its wind-up steps, keeping the cheapest pose. A cost
// function excludes a pose by returning NaN, since NaN fails the comparison. On equal costs the
// earliest record and step stay, so with all matching switched off the first eligible pose wins.
// The record stays -1 when nothing qualifies.
template <class Cost> ZuvEventLayers::Candidate ZuvEventLayers::FindStartPose(int a_eventId, Cost&& cost) const {
  Candidate best;
  const ZuvAnimator* animator = m_zuvAnimator.Get();
  const ZuvAnimData* data = animator ? animator->CurrentAnimData() : nullptr;
  if (!data) return best;
  const int poseCount = static_cast<int>(data->Poses.size());
  float bestCost = std::numeric_limits<float>::max();
  for (size_t r = 0; r < data->Events.size(); ++r) {
    const EventData& record = data->Events[r];
    // The first pose is read too (the start offset): a record that starts outside the poses is skipped.
    if (record.EventId != a_eventId || record.StartPoseId < 0 || record.StartPoseId >= poseCount) continue;
    // The number of contact offsets sets how many poses may start the event: StartPoseId 40 with
    // three offsets offers poses 40, 41 and 42.
    for (size_t i = 0; i < record.WindupPoseContactOffsets.size(); ++i) {
      const int poseId = record.StartPoseId + static_cast<int>(i);
      // Pose ids only grow within a record, so the remaining steps would be out of range too.
      if (poseId >= poseCount) break;
      const float c = cost(record, static_cast<int>(i), data->Poses[static_cast<size_t>(poseId)]);
      if (c < bestCost) {  // strictly cheaper; a NaN never wins
        bestCost = c;
        best.record = static_cast<int>(r);
        best.step = static_cast<int>(i);
      }
    }
  }
  return best;
}

bool ZuvEventLayers::BeginEvent(const ZuvEventDefinition* a_eventDefinition, engine::AvatarMask* a_eventMask,
                                float a_blendInTime, float a_playbackRate) {
  return BeginEvent(a_eventDefinition, a_eventMask, a_blendInTime, a_blendInTime, a_playbackRate);
}

bool ZuvEventLayers::BeginEvent(const ZuvEventDefinition* a_eventDefinition, engine::AvatarMask* a_eventMask,
                                float a_blendInTime, float a_blendOutTime, float a_playbackRate) {
  if (!a_eventDefinition) {
    engine::Log::Error("Trying to play a layered event but the passed event definition is null.");
    return false;
  }
  const ZuvAnimator* animator = m_zuvAnimator.Get();
  if (!animator || !HasEventRecords()) return false;
  const ZuvEventDefinition& def = *a_eventDefinition;
  const float interval = animator->CurrentAnimData()->PoseInterval;
  const ETags required = animator->RequiredTags();
  const ETags favourTags = animator->FavourTags();
  const float favourMultiplier = animator->FavourMultiplier();
  const Candidate winner = FindStartPose(def.Id, [&](const EventData& record, int i, const PoseData& pose) {
    // DoNotUse is masked out first, so a pose carrying that tag can still start an event; the
    // remaining tags must equal the required set exactly.
    if (def.MatchRequireTags && (pose.Tags & ~ETags::DoNotUse) != required)
      return std::numeric_limits<float>::quiet_NaN();
    float cost = (def.MatchPose ? animator->ComputePoseCost(pose) : 0.0f) +
                 (def.MatchTrajectory ? animator->ComputeTrajectoryCost(pose) : 0.0f);
    // Starting at step i skips i pose intervals, leaving TimeToHit - interval x i until the hit.
    // With a desired delay of 0.5 s, TimeToHit 0.8, interval 0.05 and step 4, 0.6 s remain, so the
    // penalty is 0.1 x TimingWeight.
    if (def.MatchTiming)
      cost += std::fabs(def.DesiredDelay() - record.TimeToHit + interval * static_cast<float>(i)) * def.TimingWeight;
    return cost * CostFactor(pose, favourTags, favourMultiplier);
  });
  if (winner.record < 0) {
    engine::Log::Warning("Could not find an event to match event definition: " + def.ToString());
    return false;
  }
  return StartSlot(winner, a_eventMask, a_blendInTime, a_blendOutTime, a_playbackRate);
}

bool ZuvEventLayers::BeginEvent(const std::string& a_eventName, engine::AvatarMask* a_eventMask, float a_blendTime,
                                bool a_matchPose, bool a_matchTrajectory, float a_playbackRate) {
  const ZuvAnimator* animator = m_zuvAnimator.Get();
  const ZuvAnimData* data = animator ? animator->CurrentAnimData() : nullptr;
  if (!data) return false;
  // The id found for the name gets its range check in the overload that does the work.
  return BeginEvent(data->EventIdFromName(a_eventName), a_eventMask, a_blendTime, a_blendTime, a_matchPose,
                    a_matchTrajectory, a_playbackRate);
}

bool ZuvEventLayers::BeginEvent(int a_eventId, engine::AvatarMask* a_eventMask, float a_blendTime, bool a_matchPose,
                                bool a_matchTrajectory, float a_playbackRate) {
  return BeginEvent(a_eventId, a_eventMask, a_blendTime, a_blendTime, a_matchPose, a_matchTrajectory, a_playbackRate);
}

bool ZuvEventLayers::BeginEvent(int a_eventId, engine::AvatarMask* a_eventMask, float a_blendInTime,
                                float a_blendOutTime, bool a_matchPose, bool a_matchTrajectory, float a_playbackRate) {
  ZuvAnimator* animator = m_zuvAnimator.Get();
  const ZuvAnimData* data = animator ? animator->CurrentAnimData() : nullptr;
  // Event ids index the event names; several records may share one, so a valid id can exceed the
  // record count.
  const int idCount = data ? static_cast<int>(std::max(data->EventNames.size(), data->Events.size())) : 0;
  if (a_eventId < 0 || a_eventId >= idCount) {
    engine::Log::Error("Trying to play a layered event but the Id: " + std::to_string(a_eventId) + " is out of bounds");
    return false;
  }
  if (!HasEventRecords()) return false;
  const ETags required = animator->RequiredTags();
  const ETags favourTags = animator->FavourTags();
  const float favourMultiplier = animator->FavourMultiplier();
  const Candidate winner = FindStartPose(a_eventId, [&](const EventData&, int, const PoseData& pose) {
    // Unlike the definition form, the tag requirement here cannot be switched off.
    if ((pose.Tags & ~ETags::DoNotUse) != required) return std::numeric_limits<float>::quiet_NaN();
    const float cost = (a_matchPose ? animator->ComputePoseCost(pose) : 0.0f) +
                       (a_matchTrajectory ? animator->ComputeTrajectoryCost(pose) : 0.0f);
    return cost * CostFactor(pose, favourTags, favourMultiplier);
  });
  if (winner.record < 0) {
    engine::Log::Warning("Could not find an event to match event Id: " + std::to_string(a_eventId));
    return false;
  }
  // The slot must start first: StartSlot may be what creates the layer, and m_layerId is only
  // valid after that.
  if (!StartSlot(winner, a_eventMask, a_blendInTime, a_blendOutTime, a_playbackRate)) return false;
  animator->SetLayerWeight(m_layerId, 1.0f);
  return true;
}

// Everything that can fail is checked before any slot or current-event field changes, so a refused
// start leaves playing events untouched. The winner must come from FindStartPose on the same
// animation data, because its indices are used here without another range check.
bool ZuvEventLayers::StartSlot(const Candidate& a_winner, engine::AvatarMask* a_mask, float a_blendInTime,
                               float a_blendOutTime, float a_playbackRate) {
  ZuvAnimator* animator = m_zuvAnimator.Get();
  if (!animator || !EnsureLayer() || m_eventLayers.empty()) return false;
  const ZuvAnimData& data = *animator->CurrentAnimData();
  const EventData& record = data.Events[static_cast<size_t>(a_winner.record)];
  const PoseData& first = data.Poses[static_cast<size_t>(record.StartPoseId)];
  const PoseData& chosen = data.Poses[static_cast<size_t>(record.StartPoseId + a_winner.step)];
  const int clipId = chosen.PrimaryClipId;
  engine::AnimationClip* clip = clipId >= 0 && clipId < static_cast<int>(data.Clips.size())
                                    ? data.Clips[static_cast<size_t>(clipId)].Get()
                                    : nullptr;
  if (!clip) {
    engine::Log::Warning(
        "ZuvEventLayers: The start pose of the layered event has no clip to play. No event was "
        "started.");
    return false;
  }

  // This holds the index of the record, not the event id that was asked for, because
  // CurrentEventState uses it to index the event records.
  m_currentEventId = a_winner.record;
  engine::PlayableHandle node = animator->ZuvPlayableGraph().CreateClip(clip);
  node.SetApplyFootIK(m_applyHumanoidFootIK);

  // The first free slot, else the one of least weight (the first on ties).
  int slot = -1;
  for (size_t s = 0; s < m_eventLayers.size() && slot < 0; ++s)
    if (m_eventLayers[s].LayerStatus == EEventLayerStatus::Inactive) slot = static_cast<int>(s);
  // With every slot busy, the least visible one is replaced to keep the jump small. Weights 0.7,
  // 0.2, 0.2 pick slot 1. A slot that is fading out after a cancel can be taken as well.
  if (slot < 0) {
    slot = 0;
    for (size_t s = 1; s < m_eventLayers.size(); ++s)
      if (m_eventLayers[s].Weight < m_eventLayers[static_cast<size_t>(slot)].Weight) slot = static_cast<int>(s);
  }
  m_currentEventSlotId = slot;
  EventLayerData& layer = m_eventLayers[static_cast<size_t>(slot)];
  // Only a replaced slot still has a node, since EndSlot clears the handle of a finished one. The
  // old node must leave the input before the new one is connected to it.
  if (layer.ClipPlayable.IsValid()) {
    m_layerMixer.DisconnectInput(slot);
    layer.ClipPlayable.Destroy();
  }

  layer.LayerStatus = EEventLayerStatus::Active;
  layer.ClipPlayable = node;
  layer.StartOffset = chosen.Time - first.Time;
  layer.StartTime = chosen.Time;
  // The end is the same clip time whichever step was chosen. With the first pose at 2.0 s,
  // interval 0.1, step 3 and length 1.5, the chosen pose is at 2.3 and the end is 2.3 + 1.5 - 0.3
  // = 3.5 s.
  layer.EndTime = chosen.Time + record.Length - data.PoseInterval * static_cast<float>(a_winner.step);
  layer.CancelTime = 99999.0f;
  layer.BlendInTime = a_blendInTime;
  layer.BlendOutTime = a_blendOutTime;
  layer.PlaybackRate = a_playbackRate;
  // Until the first update raises it, this zero also means that a cancel ends the slot at its
  // current clip time.
  layer.Weight = 0.0f;
  layer.Mask = a_mask;

  m_layerMixer.ConnectInput(slot, node, 0.001f);
  m_layerMixer.SetLayerAdditive(slot, false);
  m_layerMixer.SetLayerMaskFromAvatarMask(slot, a_mask);
  // Twice: a jump, so that the clip neither sweeps root motion nor fires events on the way.
  node.SetTime(layer.StartTime);
  node.SetTime(layer.StartTime);
  // Blend and end times are measured in clip time, so this speed scales them in real time: at
  // speed 1.5, a 0.3 s blend takes 0.2 s.
  node.SetSpeed(static_cast<double>(animator->PlaybackSpeed()) * a_playbackRate);
  if (ZuvLayer* base = BaseLayer()) base->SetMask(a_mask);
  return true;
}

// Frees the slot for reuse; the caller passes a valid index. The input is silenced and
// disconnected before its node is destroyed.
void ZuvEventLayers::EndSlot(int a_slot) {
  EventLayerData& layer = m_eventLayers[static_cast<size_t>(a_slot)];
  m_layerMixer.SetInputWeight(a_slot, 0.0f);
  m_layerMixer.DisconnectInput(a_slot);
  if (layer.ClipPlayable.IsValid()) layer.ClipPlayable.Destroy();
  layer.ClipPlayable = {};
  layer.LayerStatus = EEventLayerStatus::Inactive;
  // An older slot running out must not clear a newer event that is current in another slot.
  if (a_slot == m_currentEventSlotId) {
    m_currentEventSlotId = -1;
    m_currentEventId = -1;
  }
}

// Works in two passes, because the scale of every input depends on the largest weight, which is
// known only after all slots have been visited.
void ZuvEventLayers::UpdatePhase2() {
  if (!m_hasLayer) return;
  float largest = 0.0f;
  bool live = false;
  for (size_t s = 0; s < m_eventLayers.size(); ++s) {
    EventLayerData& layer = m_eventLayers[s];
    // An inactive slot has no clip node to read a time from.
    if (layer.LayerStatus == EEventLayerStatus::Inactive) continue;
    const float t = static_cast<float>(layer.ClipPlayable.GetTime());
    // A cancelled slot only fades out: its fade begins at the weight it had when it was cancelled,
    // whatever blend-in time the cancel set.
    const float out = Ramp(layer.EndTime - t, layer.BlendOutTime);
    // Taking the lesser ramp lets the blends overlap in a short event: 0.4 s long with 0.3 s
    // blends, it peaks at 0.2 / 0.3, about 0.67, and never reaches full weight.
    const float w = layer.LayerStatus == EEventLayerStatus::Cancelled
                        ? out
                        : std::min(Ramp(t - layer.StartTime, layer.BlendInTime), out);
    largest = std::max(largest, w);
    live = true;
    if (t >= layer.EndTime) {
      EndSlot(static_cast<int>(s));
    } else if (std::fabs(w - layer.Weight) > kEpsilon) {
      // The stored weight stays unscaled, because CancelAllEvents and the choice of a slot to
      // replace both rely on it.
      layer.Weight = w;
      m_layerMixer.SetInputWeight(static_cast<int>(s), w);
    }
  }
  // The strongest slot at full strength inside the mixer; the animator layer carries its weight.
  const float scale = std::max(0.01f, largest);
  for (size_t s = 0; s < m_eventLayers.size(); ++s)
    if (m_eventLayers[s].LayerStatus != EEventLayerStatus::Inactive)
      m_layerMixer.SetInputWeight(static_cast<int>(s), m_eventLayers[s].Weight / scale);
  if (ZuvAnimator* animator = m_zuvAnimator.Get())
    animator->SetLayerWeight(m_layerId, live ? std::clamp(largest, 0.0f, 1.0f) : 0.0f);
}

// Slots already cancelled are skipped, so a second call does not disturb a fade in progress.
void ZuvEventLayers::CancelAllEvents() {
  for (EventLayerData& layer : m_eventLayers) {
    if (layer.LayerStatus != EEventLayerStatus::Active) continue;
    const float t = static_cast<float>(layer.ClipPlayable.GetTime());
    // Places the end so that the blend-out ramp passes through the present weight now: at weight
    // 0.5 with a 0.4 s blend-out the slot ends 0.2 s later, and 0.2 / 0.4 is again 0.5. The
    // minimum keeps an end that is already nearer.
    layer.EndTime = std::min(layer.EndTime, t + layer.BlendOutTime * layer.Weight);
    layer.LayerStatus = EEventLayerStatus::Cancelled;
  }
  // The slots may still be fading, but CurrentEventState reports Recovery from here on.
  m_currentEventSlotId = -1;
  m_currentEventId = -1;
}

void ZuvEventLayers::CancelAllEvents(float a_blendTime) {
  for (EventLayerData& layer : m_eventLayers) {
    // Changing the blend-out time of a slot that is already cancelled would alter its ramp midway
    // and make its weight jump.
    if (layer.LayerStatus != EEventLayerStatus::Active) continue;
    layer.BlendInTime = a_blendTime;
    layer.BlendOutTime = a_blendTime;
  }
  // Runs after the new times are set, because the end time is computed from them. A blend time of
  // 0 puts the end at the current clip time, so the next update frees the slot.
  CancelAllEvents();
}

EEventState ZuvEventLayers::CurrentEventState() const {
  const ZuvAnimator* animator = m_zuvAnimator.Get();
  const ZuvAnimData* data = animator ? animator->CurrentAnimData() : nullptr;
  // The record index is applied to whichever animation data is current now, which need not be the
  // data the event started from, hence the range check.
  if (!data || m_currentEventId < 0 || m_currentEventSlotId < 0 ||
      m_currentEventId >= static_cast<int>(data->Events.size()) ||
      m_currentEventSlotId >= static_cast<int>(m_eventLayers.size()))
    return EEventState::Recovery;
  const EventLayerData& layer = m_eventLayers[static_cast<size_t>(m_currentEventSlotId)];
  const EventData& record = data->Events[static_cast<size_t>(m_currentEventId)];
  // Time since the event's first pose, including the wind-up skipped at the start: started at 2.3
  // s with offset 0.3, clip time 2.5 gives 0.5 s. The phase ends then add up: Windup 0.6, action
  // 0.2 and follow-through 0.4 end at 0.6, 0.8 and 1.2 s, so this is still Windup.
  const float s = static_cast<float>(layer.ClipPlayable.GetTime()) - layer.StartTime + layer.StartOffset;
  float end = record.Windup;
  if (s < end) return EEventState::Windup;
  end += record.TotalActionDuration;
  if (s < end) return EEventState::Action;
  end += record.FollowThrough;
  if (s < end) return EEventState::FollowThrough;
  return EEventState::Recovery;
}

}  // namespace Zuv
