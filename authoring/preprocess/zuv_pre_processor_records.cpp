// The pre-processor's records: one run-time record per simulated source, one event record per event
// marker with its contact offsets and 60 Hz warping rows, the idle sets and foot-step tracks after
// the last source, the copy of everything into the asset, and the links between neighbouring poses.

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "authoring/events/event_marker.h"
#include "authoring/model/character_model_instance.h"
#include "authoring/preprocess/zuv_pre_processor.h"
#include "authoring/tracks/foot_step_tag_track.h"
#include "authoring/tracks/tag_track_base.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"

namespace ZuvEditor {

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

float LengthOf(const engine::AnimationClip* a_clip) { return a_clip ? a_clip->GetLength() : 0.0f; }

glm::quat YawRotation(float a_degrees) { return glm::angleAxis(glm::radians(a_degrees), glm::vec3(0.0f, 1.0f, 0.0f)); }

}  // namespace

// ---- Records of the sources ---------------------------------------------------------------------

int ZuvPreProcessor::RecordIndexFor(Zuv::EZuvAnimtype a_kind) const {
  switch (a_kind) {
    case Zuv::EZuvAnimtype::Composite:
      return static_cast<int>(m_compositeDataList.size());
    case Zuv::EZuvAnimtype::Clip:
      return static_cast<int>(m_clipDataList.size());
    case Zuv::EZuvAnimtype::BlendSpace:
      return static_cast<int>(m_blendSpaceList.size());
    case Zuv::EZuvAnimtype::BlendClip:
      return static_cast<int>(m_blendClipDataList.size());
    default:
      return 0;
  }
}

void ZuvPreProcessor::SetCurveData(IZuvAnim* a_zuvAnim, Zuv::MotionCurveData& a_curveData) const {
  std::vector<engine::AnimationCurve> curves;
  std::vector<int> handles;
  if (const CurveTrackList* tracks = a_zuvAnim->CurveTracks()) {
    curves.reserve(tracks->size() + 1);
    handles.reserve(tracks->size() + 1);
    for (const ZuvCurveTrack& track : *tracks) {
      if (track.CurveName.empty()) continue;
      const int handle = GetCurveBindingId(track.CurveName);
      if (handle == -1) continue;
      handles.push_back(handle);
      curves.push_back(track.AnimCurve);
    }
  }
  a_curveData.SetCurves(curves, handles);
}

void ZuvPreProcessor::ProcessClipData(IZuvAnim* a_zuvAnim) {
  const PoseDataList& poses = a_zuvAnim->AnimPoseList();
  engine::AnimationClip* final = a_zuvAnim->FinalClip();
  auto* composite = dynamic_cast<ZuvAnimationClipComposite*>(a_zuvAnim);
  const float speed = composite ? composite->RuntimePlaybackSpeed : a_zuvAnim->PlaybackSpeed();
  Zuv::ClipData record(poses.front().PoseId, poses.back().PoseId, ClipIdOf(final), final->IsLooping(),
                       final->GetLength(), speed);
  SetCurveData(a_zuvAnim, *record.CurveData);
  m_clipDataList.push_back(std::move(record));
}

void ZuvPreProcessor::ProcessCompositeData(IZuvAnim* a_zuvAnim) {
  const PoseDataList& poses = a_zuvAnim->AnimPoseList();
  // A copy: the authored after-clip list is not to grow by the final clip on every run.
  std::vector<engine::AnimationClip*> clips{a_zuvAnim->FinalClip()};
  if (const ClipList* after = a_zuvAnim->AnimAfterClips())
    for (const ClipRef& clip : *after) clips.push_back(clip.Get());
  std::vector<int> ids;
  for (engine::AnimationClip* clip : clips) ids.push_back(clip ? ClipIdOf(clip) : -1);
  engine::AnimationClip* b = clips.size() > 1 ? clips[1] : nullptr;
  Zuv::CompositeData record(poses.front().PoseId, poses.back().PoseId, ids[0], ids.size() > 1 ? ids[1] : ids[0],
                            LengthOf(clips[0]), LengthOf(b), a_zuvAnim->PlaybackSpeed());
  SetCurveData(a_zuvAnim, *record.CurveData);
  m_compositeDataList.push_back(std::move(record));
}

void ZuvPreProcessor::ProcessBlendSpaceData(IZuvAnim* a_zuvAnim) {
  auto* space = dynamic_cast<Zuv::ZuvBlendSpace*>(a_zuvAnim);
  if (!space) return;
  const PoseDataList& poses = a_zuvAnim->AnimPoseList();
  std::vector<int> ids;
  for (const ClipRef& clip : space->FinalClips()) ids.push_back(clip.Get() ? ClipIdOf(clip.Get()) : -1);
  const float length = space->FinalClips().empty() ? 0.0f : LengthOf(space->FinalClips().front().Get());
  Zuv::BlendSpaceData record(poses.front().PoseId, poses.back().PoseId, space->NormalizeTime(), space->Magnitude(),
                             space->Smoothing(), ids, space->Positions(), length, space->RuntimePlaybackSpeed);
  SetCurveData(a_zuvAnim, *record.CurveData);
  m_blendSpaceList.push_back(std::move(record));
}

void ZuvPreProcessor::ProcessBlendClipData(IZuvAnim* a_zuvAnim) {
  auto* blendClip = dynamic_cast<ZuvBlendClip*>(a_zuvAnim);
  if (!blendClip) return;
  const PoseDataList& poses = a_zuvAnim->AnimPoseList();
  std::vector<int> ids;
  for (const ClipRef& clip : blendClip->FinalClips()) ids.push_back(clip.Get() ? ClipIdOf(clip.Get()) : -1);
  Zuv::BlendClipData record(poses.front().PoseId, poses.back().PoseId, blendClip->NormalizeTime, ids,
                            blendClip->Weightings, blendClip->NormalizedLength, blendClip->RuntimePlaybackSpeed);
  SetCurveData(a_zuvAnim, *record.CurveData);
  m_blendClipDataList.push_back(std::move(record));
}

// ---- Events -------------------------------------------------------------------------------------

void ZuvPreProcessor::ProcessEventData(IZuvAnim* a_zuvAnim, engine::AnimationClip* a_targetClip, int a_clipId) {
  EventMarkerList* markers = a_zuvAnim->FinalEventMarkers();
  if (!markers || markers->empty() || !a_targetClip) return;
  const float L = a_targetClip->GetLength();
  const float p = m_data->PoseInterval();
  engine::Transform& root = m_target->Root().GetTransform();
  const std::vector<TagTrackBase*> genericTracks = a_zuvAnim->FinalGenericTagTracks();
  auto tagged = [&](size_t n, float time) {
    return n < genericTracks.size() && genericTracks[n] && genericTracks[n]->IsTimeTagged(time);
  };

  for (EventMarker& marker : *markers) {
    // Each action ends at its contact: without an action, or with fewer contacts than actions, the
    // offsets cannot be sampled.
    if (marker.Actions.empty() || marker.Contacts.size() < marker.Actions.size()) {
      engine::Log::Warning("Zuv Pre Processing - The event '" + marker.EventName + "' on '" + a_targetClip->GetName() +
                           "' has " + std::to_string(marker.Actions.size()) + " actions and " +
                           std::to_string(marker.Contacts.size()) +
                           " contacts (it needs one contact per action and at least one action); it is left out.");
      continue;
    }
    // 1. Fit the marker to the clip (kept in the authored marker).
    std::vector<float>& actions = marker.Actions;
    marker.EventTime = std::clamp(marker.EventTime, 0.0f, L);
    if (marker.EventTime - actions[0] < 0.0f) actions[0] = marker.EventTime;
    if (marker.EventTime - actions[0] - marker.Windup < 0.0f) marker.Windup = marker.EventTime - actions[0];
    float e = marker.EventTime;
    for (size_t i = 1; i < actions.size(); ++i) {
      if (e + actions[i] > L) {
        actions[i] = L - e;
        for (size_t k = i + 1; k < actions.size(); ++k) actions[k] = 0.0f;
        e = L;
        break;
      }
      e += actions[i];
    }
    if (e + marker.FollowThrough > L) marker.FollowThrough = L - e;
    if (e + marker.FollowThrough + marker.Recovery > L) marker.Recovery = L - (e + marker.FollowThrough);

    // 2. The start pose: among this source's poses the one nearest the event's start (first on
    // ties). Poses of another source playing the same clip are not candidates: the event plays this
    // animation.
    const float ts = std::clamp(marker.EventTime - marker.Windup - actions[0], 0.0f, L);
    const PoseDataList& own = a_zuvAnim->AnimPoseList();
    const Zuv::PoseData* start = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const Zuv::PoseData& pose : own) {
      if (pose.PrimaryClipId != a_clipId) continue;
      const float distance = std::fabs(pose.Time - ts);
      if (distance < best) {
        best = distance;
        start = &pose;
      }
    }
    if (!start) start = &own.front();
    const int startPoseId = start->PoseId;
    const float T = start->Time;
    // The start moves onto that pose; a wind-up shorter than the shift ends at 0, not below.
    marker.Windup = std::max(0.0f, marker.Windup - (T - ts));

    // 3./4. A clip node for the target clip, advanced from the origin in 1/60 s steps.
    engine::PlayableHandle node = PlayClip(a_targetClip, 0.0);
    double clipTime = 0.0;
    auto restartAt = [&](float a_time) {
      node.SetTime(a_time);
      Evaluate(0.0f);
      ResetInstance();
      clipTime = a_time;
    };
    // Steps of 1/60 s from the current clip time to a_time, the last one shortened to land on it.
    auto advanceTo = [&](float a_time) {
      double remaining = static_cast<double>(a_time) - clipTime;
      while (remaining > 1e-7) {
        const float step = static_cast<float>(std::min(remaining, static_cast<double>(SixtyHz)));
        Evaluate(step);
        remaining -= step;
      }
      clipTime = a_time;
    };
    const Zuv::EventContact& contact0 = marker.Contacts[0];

    // 5. Wind-up offsets: from the pose every pose interval, the first contact relative to the root.
    // The clip time only grows with k, so one pass from 0 serves every entry.
    std::vector<Zuv::EventContact> windupOffsets;
    const int windupCount = std::max(1, static_cast<int>(std::ceil(marker.Windup / p)));
    restartAt(0.0f);
    for (int k = 0; k < windupCount; ++k) {
      advanceTo(std::clamp(T + p * static_cast<float>(k), 0.0f, L));
      // The yaw relative to the root's, as the shortest signed angle (a root just left of 0 faces
      // 359 degrees, which is not 359 degrees away from a contact at 0).
      windupOffsets.emplace_back(contact0.Position - root.GetPosition(),
                                 engine::math::DeltaAngle(RootYaw(), contact0.RotationY));
    }

    // 6. Root contact offsets: the root at each contact seen from the contact.
    std::vector<Zuv::EventContact> rootOffsets;
    float v = marker.EventTime;
    restartAt(0.0f);
    for (size_t u = 0; u < marker.Contacts.size(); ++u) {
      const Zuv::EventContact& contact = marker.Contacts[u];
      advanceTo(std::max(v, static_cast<float>(clipTime)));
      m_helperTransform->SetPositionAndRotation(contact.Position, YawRotation(contact.RotationY));
      rootOffsets.emplace_back(m_helperTransform->InverseTransformPoint(root.GetPosition()),
                               engine::math::DeltaAngle(contact.RotationY, RootYaw()));
      if (u + 1 < actions.size()) v += actions[u + 1];
    }

    // 7. Sub-event offsets: the root's motion from one contact to the next, in the root's frame at
    // the first of the two.
    std::vector<Zuv::EventContact> subOffsets;
    float w = marker.EventTime;
    for (size_t k = 0; k + 1 < marker.Contacts.size(); ++k) {
      const float step = k + 1 < actions.size() ? actions[k + 1] : 0.0f;
      restartAt(w);
      advanceTo(w + step);
      subOffsets.emplace_back(root.GetPosition(), engine::math::DeltaAngle(0.0f, RootYaw()));
      w += step;
    }

    // 8. Warping rows, 60 a second from the event's start: where the root must stand at the coming
    // contact, seen from the root at the row's time.
    float actionSum = 0.0f;
    for (float a : actions) actionSum += a;
    const int rowCount = std::max(0, static_cast<int>(std::ceil((actionSum + marker.Windup) * 60.0f)));
    std::vector<Zuv::EventFrameData> rows(static_cast<size_t>(rowCount));
    const float D = marker.EventTime - marker.Windup - actions[0];
    restartAt(0.0f);
    advanceTo(std::max(D, 0.0f));
    size_t l = 0;
    float c = marker.EventTime;
    int filled = 0;
    for (int i = 0; i < rowCount; ++i) {
      const Zuv::EventContact& contact = marker.Contacts[l];
      const Zuv::EventContact& R = rootOffsets[l];
      const glm::vec3 contactRoot = contact.Position + YawRotation(contact.RotationY) * R.Position;
      Zuv::EventFrameData& row = rows[static_cast<size_t>(i)];
      row.relativeContactRoot = root.InverseTransformPoint(contactRoot);
      row.relativeContactRootRotY = engine::math::DeltaAngle(RootYaw(), contact.RotationY + R.RotationY);
      row.Time = D + static_cast<float>(i) / 60.0f;
      row.WarpPosThisFrame = !tagged(2, row.Time);
      row.WarpRotThisFrame = !tagged(3, row.Time);
      filled = i + 1;
      if (c < D + static_cast<float>(i + 1) / 60.0f) {
        if (l + 1 >= actions.size()) break;
        c += actions[l + 1];
        ++l;
      }
      Evaluate(SixtyHz);
    }
    // Rows past the last contact were never filled: a zero row (time 0, no offset) would be
    // interpolated into by the animator, so the table ends at the last filled row.
    rows.resize(static_cast<size_t>(filled));

    // 9. Remaining warp times, counted back from each contact over the rows that allow warping.
    std::vector<float> contactTimes;  // relative to the event's start
    float rel = marker.Windup;
    for (float a : actions) contactTimes.push_back(rel += a);
    int segment = static_cast<int>(actions.size()) - 1;
    float b = segment >= 1 ? contactTimes[static_cast<size_t>(segment - 1)] : 0.0f;
    float posCounter = 0.0f, rotCounter = 0.0f;
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
      const float rowTime = static_cast<float>(i) / 60.0f;
      if (rowTime < b) {
        posCounter = rotCounter = b - rowTime;
        --segment;
        b = segment >= 1 ? contactTimes[static_cast<size_t>(segment - 1)] : 0.0f;
      }
      Zuv::EventFrameData& row = rows[static_cast<size_t>(i)];
      row.RemainingWarpTime = posCounter;
      row.RemainingRotWarpTime = rotCounter;
      if (row.WarpPosThisFrame) posCounter += SixtyHz;
      if (row.WarpRotThisFrame) rotCounter += SixtyHz;
    }

    // 10. The event id, by name.
    const int eventId = GetEventIdByName(marker.EventName);
    if (eventId == -1)
      engine::Log::Warning("Zuv Pre Processing - An event was processed. However, the event name: '" +
                           marker.EventName +
                           "' does not match any registered events in the pre-process data or any of the animation "
                           "modules. This eventwon't be able to run. Check your event Ids on your Zuv animations.");

    // 11. The record.
    m_eventList.emplace_back(eventId, marker.Windup, actions, marker.FollowThrough, marker.Recovery, startPoseId,
                             std::move(rootOffsets), std::move(windupOffsets), std::move(rows), std::move(subOffsets));
  }
}

// ---- Idle sets ----------------------------------------------------------------------------------

void ZuvPreProcessor::ProcessIdleSets() {
  const float p = m_data->PoseInterval();
  const int jointCount = static_cast<int>(m_data->PoseJoints().size());
  const int pointCount = static_cast<int>(m_data->TrajectoryPoints().size());
  engine::Transform& root = m_target->Root().GetTransform();

  for (ZuvAnimationIdleSet* set : m_animIdleSetList) {
    // A set without a primary clip has nothing to loop: it is skipped, and the sets after it are
    // still processed.
    if (!set || !set->PrimaryClip.Get()) {
      engine::Log::Warning(std::string("Zuv Pre Processing - An idle set ") +
                           (set ? "'" + set->GetName() + "' has no primary clip" : "is missing") +
                           "; it gets no poses and no record.");
      continue;
    }
    set->InitPoseDataList();
    // A speed of 0 would never advance; the simulation's lower bound applies here too.
    const float speed = std::max(0.05f, set->RuntimePlaybackSpeed);
    const float step = p * speed;

    // Samples one clip from time 0 into idle poses; returns their ids.
    auto idlePoses = [&](engine::AnimationClip* clip) {
      std::vector<int> ids;
      if (!clip) return ids;
      const int clipId = ClipIdOf(clip);
      ResetInstance();
      PlayClip(clip, 0.0);
      Evaluate(0.0f);
      const float length = clip->GetLength();
      std::vector<glm::vec3> previous;
      for (int k = 0;; ++k) {
        const float time = static_cast<float>(k) * step;
        if (!(time < length + kEpsilon)) break;
        Zuv::PoseData pose(static_cast<int>(m_poseList.size()), clipId, -1, time, glm::vec3(0.0f), jointCount,
                           pointCount, 1.0f, set->Tags | Zuv::ETags::DoNotUse, set->FavourTags, Zuv::EGenericTags::None,
                           Zuv::EUserTags::None, Zuv::EZuvAnimtype::IdleSet);
        std::vector<glm::vec3> positions(m_matchPropertyBones.size(), glm::vec3(0.0f));
        for (size_t j = 0; j < m_matchPropertyBones.size() && j < pose.JointsData.size(); ++j) {
          if (!m_matchPropertyBones[j]) continue;
          positions[j] = root.InverseTransformPoint(m_matchPropertyBones[j]->GetPosition());
          pose.JointsData[j].Position = positions[j];
          if (k > 0) pose.JointsData[j].Velocity = (positions[j] - previous[j]) / p;
        }
        previous = std::move(positions);
        ids.push_back(pose.PoseId);
        m_poseList.push_back(pose);
        set->AddToPoseList(m_poseList.back());
        Evaluate(step);
      }
      return ids;
    };

    const std::vector<int> primary = idlePoses(set->PrimaryClip.Get());
    Zuv::IdleSetData record(set->Tags, ClipIdOf(set->PrimaryClip.Get()), static_cast<int>(primary.size()),
                            static_cast<int>(set->TransitionClips.size()), static_cast<int>(set->SecondaryClips.size()),
                            set->MinLoops, set->MaxLoops, set->RuntimePlaybackSpeed,
                            static_cast<Zuv::ETags>(m_processedData->IdleTraitFromName(&set->Traits)));
    record.PrimaryPoseIds = primary;
    set->AnimPoseList().clear();

    record.TransitionClipIds.clear();
    record.TransitionPoseIds.clear();
    for (const ClipRef& clip : set->TransitionClips) {
      if (!clip.Get()) continue;
      record.TransitionClipIds.push_back(ClipIdOf(clip.Get()));
      const std::vector<int> ids = idlePoses(clip.Get());
      record.TransitionPoseIds.insert(record.TransitionPoseIds.end(), ids.begin(), ids.end());
    }
    set->AnimPoseList().clear();

    record.SecondaryClipIds.clear();
    record.SecondaryPoseIds.clear();
    for (const ClipRef& clip : set->SecondaryClips) {
      if (!clip.Get()) continue;
      record.SecondaryClipIds.push_back(ClipIdOf(clip.Get()));
      const std::vector<int> ids = idlePoses(clip.Get());
      record.SecondaryPoseIds.push_back(ids.empty() ? -1 : ids.front());
    }
    // The set's own list ends up holding the first pose of each secondary clip.
    set->AnimPoseList().clear();
    for (int id : record.SecondaryPoseIds)
      if (id >= 0) set->AddToPoseList(m_poseList[static_cast<size_t>(id)]);
    m_idleSetList.push_back(std::move(record));
  }
}

// ---- Foot-step tracks ---------------------------------------------------------------------------

void ZuvPreProcessor::ProcessFootStepTracks() {
  for (const CompositeCategory* category : m_allCompositeCategories)
    for (const CompositeRef& ref : category->Composites)
      if (ref.Get()) AddFootstepTrack(ref.Get());
  for (Zuv::ZuvBlendSpace* space : m_allBlendSpaces)
    if (space) AddFootstepTrack(space);
}

void ZuvPreProcessor::AddFootstepTrack(IZuvAnim* a_zuvAnim) {
  if (!a_zuvAnim) return;
  // Every source with a track id gets an entry on both sides, empty when it has no foot-step
  // track, so that a pose's TracksId indexes the arrays.
  const std::vector<TagTrackBase*> tracks = a_zuvAnim->FinalGenericTagTracks();
  auto build = [&](size_t n) {
    const auto* track = n < tracks.size() ? dynamic_cast<const FootStepTagTrack*>(tracks[n]) : nullptr;
    const int steps = track ? track->TagCount() : 0;
    Zuv::FootstepTagTrackData data(0, steps);
    for (int i = 0; i < steps; ++i) {
      const auto [range, step] = track->GetFootStepData(i);
      data.SetFootStep(i, glm::vec2(range.x, range.y), static_cast<Zuv::EFootstepPace>(step.Pace),
                       static_cast<Zuv::EFootstepType>(step.Type));
    }
    return data;
  };
  m_leftFootStepTrackData.push_back(build(0));
  m_rightFootStepTrackData.push_back(build(1));
}

// ---- Finalisation -------------------------------------------------------------------------------

void ZuvPreProcessor::FinalizeAnimData() {
  Zuv::ZuvAnimData& data = *m_processedData;
  data.Clips.clear();
  for (engine::AnimationClip* clip : m_clips) data.Clips.emplace_back(clip);
  // The lists move into the asset: the run needs them no more, and a copy would hold every pose a
  // third time (the sources keep one copy each).
  data.Poses = std::move(m_poseList);
  m_poseList.clear();
  data.Events = std::move(m_eventList);
  m_eventList.clear();
  data.EventNames = m_combinedEventNames;
  data.TagNames = m_data->TagNames();
  data.FavourTagNames = m_data->FavourTagNames();
  data.UserTagNames = m_data->UserTagNames();
  data.IdleSets = m_idleSetList;
  data.BlendSpaces = m_blendSpaceList;
  data.ClipsData = m_clipDataList;
  data.BlendClips = m_blendClipDataList;
  data.Composites = m_compositeDataList;
  // The start pose: the first primary pose of the first idle set that has one; pose 0 otherwise
  // (a start pose left over from an earlier run may lie past the new poses).
  data.StartPoseId = 0;
  for (const Zuv::IdleSetData& set : m_idleSetList) {
    if (set.PrimaryPoseIds.empty()) continue;
    data.StartPoseId = set.PrimaryPoseIds.front();
    break;
  }
  data.LeftFootSteps = m_leftFootStepTrackData;
  data.RightFootSteps = m_rightFootStepTrackData;
  for (Zuv::PoseData& pose : data.Poses) pose.PrimaryClipId = GetPoseClipId(pose);
  data.CurveNames = m_curveBindings;
  // The animator starts on calibration set 0: an asset built here has one.
  if (data.CalibrationSets.empty()) data.InitializeCalibration(nullptr);

  // The required-tag sets the asset will copy for searching.
  std::vector<Zuv::ETags> sets;
  for (const Zuv::PoseData& pose : data.Poses)
    if ((pose.Tags & Zuv::ETags::DoNotUse) == Zuv::ETags::None &&
        std::find(sets.begin(), sets.end(), pose.Tags) == sets.end())
      sets.push_back(pose.Tags);
  m_tagSetCopies = static_cast<int>(sets.size());
}

int ZuvPreProcessor::GetPoseClipIdPreProcess(const Zuv::PoseData& a_poseData) const {
  const auto at = [&](const auto& list) -> decltype(&list.front()) {
    return a_poseData.AnimId >= 0 && a_poseData.AnimId < static_cast<int>(list.size())
               ? &list[static_cast<size_t>(a_poseData.AnimId)]
               : nullptr;
  };
  switch (a_poseData.AnimType) {
    case Zuv::EZuvAnimtype::Composite:
      if (const auto* record = at(m_compositeDataList)) return record->ClipIdA;
      return 0;
    case Zuv::EZuvAnimtype::IdleSet:
      return a_poseData.AnimId;
    case Zuv::EZuvAnimtype::BlendSpace:
      if (const auto* record = at(m_blendSpaceList); record && !record->ClipIds.empty()) return record->ClipIds.front();
      return 0;
    case Zuv::EZuvAnimtype::Clip:
      if (const auto* record = at(m_clipDataList)) return record->ClipId;
      return 0;
    case Zuv::EZuvAnimtype::BlendClip:
      if (const auto* record = at(m_blendClipDataList); record && !record->ClipIds.empty())
        return record->ClipIds.front();
      return 0;
    default:
      return 0;
  }
}

int ZuvPreProcessor::GetPoseClipId(const Zuv::PoseData& a_poseData) const {
  const Zuv::ZuvAnimData& data = *m_processedData;
  const auto at = [&](const auto& list) -> decltype(&list.front()) {
    return a_poseData.AnimId >= 0 && a_poseData.AnimId < static_cast<int>(list.size())
               ? &list[static_cast<size_t>(a_poseData.AnimId)]
               : nullptr;
  };
  switch (a_poseData.AnimType) {
    case Zuv::EZuvAnimtype::Composite:
      if (const auto* record = at(data.Composites)) return record->ClipIdA;
      return 0;
    case Zuv::EZuvAnimtype::IdleSet:
      // An idle pose's AnimId is its clip id.
      return a_poseData.AnimId;
    case Zuv::EZuvAnimtype::BlendSpace:
      if (const auto* record = at(data.BlendSpaces); record && !record->ClipIds.empty()) return record->ClipIds.front();
      return 0;
    case Zuv::EZuvAnimtype::Clip:
      if (const auto* record = at(data.ClipsData)) return record->ClipId;
      return 0;
    case Zuv::EZuvAnimtype::BlendClip:
      if (const auto* record = at(data.BlendClips); record && !record->ClipIds.empty()) return record->ClipIds.front();
      return 0;
    default:
      return 0;
  }
}

// ---- Sequencing ---------------------------------------------------------------------------------

void ZuvPreProcessor::GeneratePoseSequencing() {
  Zuv::ZuvAnimData& data = *m_processedData;
  std::vector<Zuv::PoseData>& poses = data.Poses;
  const float p = data.PoseInterval;
  const int count = static_cast<int>(poses.size());
  auto sameAnim = [&](int a, int b) {
    return poses[static_cast<size_t>(a)].AnimId == poses[static_cast<size_t>(b)].AnimId &&
           poses[static_cast<size_t>(a)].AnimType == poses[static_cast<size_t>(b)].AnimType;
  };
  int runStart = 0;
  for (int k = 0; k < count; ++k) {
    if (k == 0 || !sameAnim(k - 1, k)) runStart = k;
    int runEnd = k;
    while (runEnd + 1 < count && sameAnim(runEnd + 1, k)) ++runEnd;
    Zuv::PoseData& pose = poses[static_cast<size_t>(k)];
    const int clipId = GetPoseClipId(pose);
    const engine::AnimationClip* clip = clipId >= 0 && clipId < static_cast<int>(data.Clips.size())
                                            ? data.Clips[static_cast<size_t>(clipId)].Get()
                                            : nullptr;
    const bool loops = clip && clip->IsLooping();
    const float length = LengthOf(clip);
    // A looping animation's ends wrap to its other end. The wrap is counted in pose intervals; it is
    // kept within the animation's own poses, which a playback speed other than 1 (poses further
    // apart than one interval) or a time line starting past 0 would otherwise overshoot.
    if (k > 0 && sameAnim(k - 1, k))
      pose.LastPoseId = poses[static_cast<size_t>(k - 1)].PoseId;
    else if (loops)
      pose.LastPoseId =
          std::clamp(pose.PoseId + static_cast<int>(std::floor((length - pose.Time) / p)), runStart, runEnd);
    else
      pose.LastPoseId = pose.PoseId;
    if (k + 1 < count && sameAnim(k + 1, k))
      pose.NextPoseId = poses[static_cast<size_t>(k + 1)].PoseId;
    else if (loops)
      pose.NextPoseId = std::clamp(pose.PoseId - static_cast<int>(std::floor(pose.Time / p)), runStart, runEnd);
    else
      pose.NextPoseId = pose.PoseId;
  }
}

void ZuvPreProcessor::RemoveEmbededDoNotUsePoses() {
  if (!(m_data && m_data->PoseInterval() > 0.0f)) return;
  const size_t a = static_cast<size_t>(std::ceil(0.3f / m_data->PoseInterval()));
  std::vector<Zuv::PoseData> kept;
  kept.reserve(m_poseList.size());
  size_t i = 0;
  while (i < m_poseList.size()) {
    if ((m_poseList[i].Tags & Zuv::ETags::DoNotUse) == Zuv::ETags::None) {
      kept.push_back(m_poseList[i++]);
      continue;
    }
    size_t end = i;
    while (end < m_poseList.size() && (m_poseList[end].Tags & Zuv::ETags::DoNotUse) != Zuv::ETags::None) ++end;
    const size_t run = end - i;
    for (size_t k = i; k < end; ++k)
      if (run <= 2 * a || k < i + a || k >= end - a) kept.push_back(m_poseList[k]);
    i = end;
  }
  m_poseList = std::move(kept);
}

}  // namespace ZuvEditor
