#include "authoring/composites/zuv_animation_clip_composite.h"

#include <algorithm>
#include <cmath>

#include "authoring/composites/generic_tag_track_set.h"

namespace ZuvEditor {

namespace {

void ShiftRanges(std::vector<TagRange>& a_ranges, float a_start, float a_end, float a_scale, float a_shift) {
  auto shift = [&](float v) {
    if (!(a_start < v && v < a_end)) return v;
    const float moved = a_start + (v - a_start) * a_scale - a_shift;
    // A time before the clip's start is never valid; a non-finite warp leaves the end as it was.
    // The upper end is not bounded here: the track is fitted to the clip it ends up on.
    if (!std::isfinite(moved)) return v;
    return std::max(moved, 0.0f);
  };
  for (TagRange& range : a_ranges) {
    range.x = shift(range.x);
    range.y = shift(range.y);
  }
}

}  // namespace

ZuvAnimationClipComposite::ZuvAnimationClipComposite(std::string name) : engine::Asset(std::move(name)) {}

ZuvAnimationClipComposite::~ZuvAnimationClipComposite() = default;

void ZuvAnimationClipComposite::OnEnable() {
  ValidateBaseData();
  if (Curves.empty()) Curves.reserve(3);
}

// ---- Kind and length ----------------------------------------------------------------------------

engine::AnimationClip* ZuvAnimationClipComposite::FinalClip() const {
  return UsesGeneratedData() ? GeneratedClip.Get() : PrimaryClip.Get();
}

float ZuvAnimationClipComposite::AnimLength() const {
  const engine::AnimationClip* clip = FinalClip();
  float length = clip ? clip->GetLength() : 0.0f;
  if (!AfterClips.empty())
    if (const engine::AnimationClip* after = AfterClips.front().Get()) length += after->GetLength();
  return length;
}

Zuv::EZuvAnimtype ZuvAnimationClipComposite::AnimType() const {
  return !AfterClips.empty() && RuntimeSplicing ? Zuv::EZuvAnimtype::Composite : Zuv::EZuvAnimtype::Clip;
}

bool ZuvAnimationClipComposite::CheckAnimationCompatibility(bool a_useGeneric) const {
  const engine::AnimationClip* primary = PrimaryClip.Get();
  if (!primary || primary->IsHumanoid() == a_useGeneric) return false;
  // Missing entries of the before and after lists are reported by the owners' validity checks.
  for (const ClipList* list : {&BeforeClips, &AfterClips})
    for (const ClipRef& clip : *list)
      if (clip.Get() && clip.Get()->IsHumanoid() == a_useGeneric) return false;
  return true;
}

// ---- Tracks ------------------------------------------------------------------------------------

TagTrackBase* ZuvAnimationClipComposite::GenericTrack(int a_index) const {
  return GenericTagTrackSet::Track(*this, a_index);
}

std::vector<TagTrackBase*> ZuvAnimationClipComposite::GenericTagTracks() { return GenericTagTrackSet::Tracks(*this); }

std::vector<TagTrackBase*> ZuvAnimationClipComposite::FinalGenericTagTracks() {
  return UsesGeneratedData() ? GenericTagTrackSet::GeneratedTracks(*this) : GenericTagTracks();
}

void ZuvAnimationClipComposite::ValidateBaseData() {
  if (const engine::AnimationClip* clip = PrimaryClip.Get()) {
    const float length = clip->GetLength();
    const auto& names = kCompositeGenericTrackNames;
    GenericTagTrackSet::CreateMissing(*this, length, names[kEnableRootMotionTrack]);
    // Track 4 always means "disable matching" on a composite, whatever it was called where it
    // came from (a blend space calls it "Enable Root Motion"): it takes the composite's name and
    // keeps its ranges.
    if (EnableRootMotionTrack->Name() != names[kEnableRootMotionTrack]) EnableRootMotionTrack->SetName(names[4]);
  }
  if (PoseFavourTrack) PoseFavourTrack->SetDefaultTagValue(kPoseFavourDefault);
  MotionModifier.Setup(this);
}

void ZuvAnimationClipComposite::VerifyEventMarkers(const std::vector<std::string>& a_eventNames) {
  for (EventMarker& marker : Events) marker.Validate(&a_eventNames);
}

void ZuvAnimationClipComposite::VerifyData() {
  const engine::AnimationClip* clip = PrimaryClip.Get();
  if (!clip) return;
  ValidateBaseData();
  const float length = clip->GetLength();
  // A hand-edited marker may have lost its last action or contact; readers need at least one.
  for (EventMarkerList* markers : {&Events, &GeneratedEvents})
    for (EventMarker& marker : *markers) marker.EnsurePhases();
  for (EventMarker& marker : Events)
    if (marker.EventTime > length) marker.EventTime = length;
  GenericTagTrackSet::VerifyTracks(*this, clip);
  MotionModifier.VerifyData();
}

// ---- Copies --------------------------------------------------------------------------------------

void ZuvAnimationClipComposite::CopyData(const ZuvAnimationClipComposite& a_copy, bool a_mirrored) {
  if (&a_copy == this) return;
  PrimaryClip = a_copy.PrimaryClip;
  BeforeClips = a_copy.BeforeClips;
  AfterClips = a_copy.AfterClips;
  Looping = a_copy.Looping;
  IgnoreEdges = a_copy.IgnoreEdges;
  ExtrapolateTrajectory = a_copy.ExtrapolateTrajectory;
  FlattenTrajectory = a_copy.FlattenTrajectory;
  RuntimeSplicing = a_copy.RuntimeSplicing;
  UseSpeedMods = a_copy.UseSpeedMods;
  GlobalTags = a_copy.GlobalTags;
  GlobalFavourTags = a_copy.GlobalFavourTags;

  GenericTagTrackSet::CopyTagTracks(*this, a_copy);
  Events.clear();
  Events.reserve(a_copy.Events.size() + 1);
  for (const EventMarker& marker : a_copy.Events) Events.emplace_back(marker);

  m_targetPreProcessData = a_copy.m_targetPreProcessData;
  m_targetAnimModule = a_copy.m_targetAnimModule;
  m_targetPrefab = a_copy.m_targetPrefab;
  PoseList.clear();

  // Mirrored, the footstep tracks swap sides and each takes the name of its own side.
  GenericTagTrackSet::CopyTracks(*this, a_copy, a_mirrored, true);

  MotionModifier = MotionModifyData(a_copy.MotionModifier, this);
}

void ZuvAnimationClipComposite::CopyTagsAndEvents(IZuvAnim* a_target, bool a_mirrored) {
  if (!a_target) return;
  if (const EventMarkerList* events = a_target->EventMarkers()) {
    EventMarkerList copies;
    copies.reserve(events->size() + 1);
    for (const EventMarker& marker : *events) copies.emplace_back(marker);
    Events = std::move(copies);
  }
  GenericTagTrackSet::TakeTracksOf(*this, *a_target, a_mirrored);
}

void ZuvAnimationClipComposite::ShiftTrackTags(TagTrackBase& a_track, float a_startWarpTime, float a_endWarpTime,
                                               float a_warpScale, float a_cumTimeShift) {
  ShiftRanges(a_track.TagPositions(), a_startWarpTime, a_endWarpTime, a_warpScale, a_cumTimeShift);
}

void ZuvAnimationClipComposite::ShiftTrackTags(TagTrack& a_track, float a_startWarpTime, float a_endWarpTime,
                                               float a_warpScale, float a_cumTimeShift) {
  ShiftRanges(a_track.Tags(), a_startWarpTime, a_endWarpTime, a_warpScale, a_cumTimeShift);
}

}  // namespace ZuvEditor
