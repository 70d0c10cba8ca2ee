#include "authoring/composites/zuv_animation_clip_composite.h"

#include <algorithm>
#include <cmath>

namespace ZuvEditor {

namespace {

template <class T> std::unique_ptr<T> CopyTrack(const std::unique_ptr<T>& a_track) {
  return a_track ? std::make_unique<T>(*a_track) : nullptr;
}

std::unique_ptr<TagTrackBase> CloneTrack(const TagTrackBase* a_track) { return a_track ? a_track->Clone() : nullptr; }

// A footstep copy of any generic track: footstep tracks keep their steps, others get (Step, Step).
std::unique_ptr<FootStepTagTrack> AsFootStepTrack(const TagTrackBase& a_track) {
  if (const auto* steps = dynamic_cast<const FootStepTagTrack*>(&a_track))
    return std::make_unique<FootStepTagTrack>(*steps);
  return std::make_unique<FootStepTagTrack>(a_track);
}

std::unique_ptr<FloatTagTrack> AsFloatTrack(const TagTrackBase& a_track) {
  if (const auto* values = dynamic_cast<const FloatTagTrack*>(&a_track))
    return std::make_unique<FloatTagTrack>(*values);
  return std::make_unique<FloatTagTrack>(a_track, kPoseFavourDefault);
}

bool LacksName(const TagTrackBase* a_track) { return !a_track || a_track->Name().empty(); }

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
  switch (a_index) {
    case kLeftFootStepTrack:
      return LeftFootStepTrack.get();
    case kRightFootStepTrack:
      return RightFootStepTrack.get();
    case kWarpPositionTrack:
      return WarpPositionTrack.get();
    case kWarpRotationTrack:
      return WarpRotationTrack.get();
    case kEnableRootMotionTrack:
      return EnableRootMotionTrack.get();
    case kPoseFavourTrack:
      return PoseFavourTrack.get();
    case kWarpTrajLatTrack:
      return WarpTrajLatTrack.get();
    case kWarpTrajLongTrack:
      return WarpTrajLongTrack.get();
    default:
      return nullptr;
  }
}

std::vector<TagTrackBase*> ZuvAnimationClipComposite::GenericTagTracks() {
  std::vector<TagTrackBase*> tracks;
  tracks.reserve(kGenericTrackCount);
  for (int i = 0; i < kGenericTrackCount; ++i) tracks.push_back(GenericTrack(i));
  return tracks;
}

std::vector<TagTrackBase*> ZuvAnimationClipComposite::FinalGenericTagTracks() {
  if (!UsesGeneratedData()) return GenericTagTracks();
  return {GeneratedLeftFootStepTrack.get(), GeneratedRightFootStepTrack.get(),    GeneratedWarpPositionTrack.get(),
          GeneratedWarpRotationTrack.get(), GeneratedEnableRootMotionTrack.get(), GeneratedPoseFavourTrack.get(),
          GeneratedWarpTrajLatTrack.get(),  GeneratedWarpTrajLongTrack.get()};
}

void ZuvAnimationClipComposite::ValidateBaseData() {
  if (const engine::AnimationClip* clip = PrimaryClip.Get()) {
    const float length = clip->GetLength();
    const auto& names = kCompositeGenericTrackNames;
    if (LacksName(LeftFootStepTrack.get()))
      LeftFootStepTrack = std::make_unique<FootStepTagTrack>(kLeftFootStepTrack, names[0], length);
    if (LacksName(RightFootStepTrack.get()))
      RightFootStepTrack = std::make_unique<FootStepTagTrack>(kRightFootStepTrack, names[1], length);
    if (LacksName(WarpPositionTrack.get()))
      WarpPositionTrack = std::make_unique<TagTrackBase>(kWarpPositionTrack, names[2], length);
    if (LacksName(WarpRotationTrack.get()))
      WarpRotationTrack = std::make_unique<TagTrackBase>(kWarpRotationTrack, names[3], length);
    if (LacksName(EnableRootMotionTrack.get()))
      EnableRootMotionTrack = std::make_unique<TagTrackBase>(kEnableRootMotionTrack, names[4], length);
    if (LacksName(PoseFavourTrack.get()))
      PoseFavourTrack = std::make_unique<FloatTagTrack>(kPoseFavourTrack, names[5], length, kPoseFavourDefault);
    if (LacksName(WarpTrajLatTrack.get()))
      WarpTrajLatTrack = std::make_unique<TagTrackBase>(kWarpTrajLatTrack, names[6], length);
    if (LacksName(WarpTrajLongTrack.get()))
      WarpTrajLongTrack = std::make_unique<TagTrackBase>(kWarpTrajLongTrack, names[7], length);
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
  for (TagTrack& track : TagTracks) track.VerifyData(clip);
  for (TagTrack& track : FavourTagTracks) track.VerifyData(clip);
  for (TagTrackBase* track : GenericTagTracks())
    if (track) track->VerifyData(clip);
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

  TagTracks.clear();
  TagTracks.reserve(a_copy.TagTracks.size() + 1);
  for (const TagTrack& track : a_copy.TagTracks) TagTracks.push_back(TagTrack::CopyOf(track));
  FavourTagTracks.clear();
  FavourTagTracks.reserve(a_copy.FavourTagTracks.size() + 1);
  for (const TagTrack& track : a_copy.FavourTagTracks) FavourTagTracks.push_back(TagTrack::CopyOf(track));
  // User tracks are read by their ranges only, so the copies are plain tracks.
  UserBoolTracks.clear();
  for (const auto& track : a_copy.UserBoolTracks)
    if (track) UserBoolTracks.push_back(std::make_unique<TagTrackBase>(*track));
  Events.clear();
  Events.reserve(a_copy.Events.size() + 1);
  for (const EventMarker& marker : a_copy.Events) Events.emplace_back(marker);

  m_targetPreProcessData = a_copy.m_targetPreProcessData;
  m_targetAnimModule = a_copy.m_targetAnimModule;
  m_targetPrefab = a_copy.m_targetPrefab;
  PoseList.clear();

  if (!a_mirrored) {
    LeftFootStepTrack = CopyTrack(a_copy.LeftFootStepTrack);
    RightFootStepTrack = CopyTrack(a_copy.RightFootStepTrack);
  } else {
    LeftFootStepTrack = CopyTrack(a_copy.RightFootStepTrack);
    RightFootStepTrack = CopyTrack(a_copy.LeftFootStepTrack);
    if (LeftFootStepTrack && a_copy.LeftFootStepTrack) LeftFootStepTrack->SetName(a_copy.LeftFootStepTrack->Name());
    if (RightFootStepTrack && a_copy.RightFootStepTrack) RightFootStepTrack->SetName(a_copy.RightFootStepTrack->Name());
  }
  WarpPositionTrack = CloneTrack(a_copy.WarpPositionTrack.get());
  WarpRotationTrack = CloneTrack(a_copy.WarpRotationTrack.get());
  EnableRootMotionTrack = CloneTrack(a_copy.EnableRootMotionTrack.get());
  PoseFavourTrack = CopyTrack(a_copy.PoseFavourTrack);
  WarpTrajLatTrack = CloneTrack(a_copy.WarpTrajLatTrack.get());
  WarpTrajLongTrack = CloneTrack(a_copy.WarpTrajLongTrack.get());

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
  if (const TagTrackList* tracks = a_target->AnimTagTracks()) {
    TagTrackList copies;
    for (const TagTrack& track : *tracks) copies.push_back(TagTrack::CopyOf(track));
    TagTracks = std::move(copies);
  }
  if (const TagTrackList* tracks = a_target->AnimFavourTagTracks()) {
    TagTrackList copies;
    for (const TagTrack& track : *tracks) copies.push_back(TagTrack::CopyOf(track));
    FavourTagTracks = std::move(copies);
  }
  // Copies, not the source's own track objects: an edit of one asset must not change the other.
  if (const UserTrackList* tracks = a_target->UserTagTracks()) {
    UserTrackList copies;
    for (const auto& track : *tracks)
      if (track) copies.push_back(track->Clone());
    UserBoolTracks = std::move(copies);
  }
  const std::vector<TagTrackBase*> generic = a_target->GenericTagTracks();
  for (size_t i = 0; i < generic.size() && i < static_cast<size_t>(kGenericTrackCount); ++i) {
    const TagTrackBase* source = generic[i];
    if (!source) continue;
    switch (static_cast<int>(i)) {
      case kLeftFootStepTrack:
      case kRightFootStepTrack: {
        std::unique_ptr<FootStepTagTrack> copy = AsFootStepTrack(*source);
        const bool left = (i == static_cast<size_t>(kLeftFootStepTrack)) != a_mirrored;
        if (a_mirrored) copy->SetName(left ? kCompositeGenericTrackNames[0] : kCompositeGenericTrackNames[1]);
        (left ? LeftFootStepTrack : RightFootStepTrack) = std::move(copy);
        break;
      }
      case kWarpPositionTrack:
        WarpPositionTrack = source->Clone();
        break;
      case kWarpRotationTrack:
        WarpRotationTrack = source->Clone();
        break;
      case kEnableRootMotionTrack:
        EnableRootMotionTrack = source->Clone();
        break;
      case kPoseFavourTrack:
        PoseFavourTrack = AsFloatTrack(*source);
        break;
      case kWarpTrajLatTrack:
        WarpTrajLatTrack = source->Clone();
        break;
      case kWarpTrajLongTrack:
        WarpTrajLongTrack = source->Clone();
        break;
      default:
        break;
    }
  }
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
