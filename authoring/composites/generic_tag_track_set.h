#pragma once
// Operations on the tracks composites and blend spaces both carry: the eight generic tracks and their
// generated twins, the require, favour and user tracks. Each asset keeps its own members (and its own
// field names in Fields); these templates read and write those members by name, so `A` is any asset
// with the members LeftFootStepTrack ... WarpTrajLongTrack, Generated<same>, TagTracks,
// FavourTagTracks and UserBoolTracks.

#include <memory>
#include <utility>
#include <vector>

#include "authoring/composites/generic_tag_tracks.h"
#include "authoring/interfaces/i_zuv_anim.h"
#include "authoring/tracks/float_tag_track.h"
#include "authoring/tracks/foot_step_tag_track.h"
#include "authoring/tracks/tag_track.h"
#include "authoring/tracks/tag_track_base.h"

namespace ZuvEditor::GenericTagTrackSet {

template <class T> std::unique_ptr<T> CopyTrack(const std::unique_ptr<T>& a_track) {
  return a_track ? std::make_unique<T>(*a_track) : nullptr;
}

inline std::unique_ptr<TagTrackBase> CloneTrack(const TagTrackBase* a_track) {
  return a_track ? a_track->Clone() : nullptr;
}

inline bool LacksName(const TagTrackBase* a_track) { return !a_track || a_track->Name().empty(); }

// A footstep copy of any generic track: footstep tracks keep their steps, others get (Step, Step).
inline std::unique_ptr<FootStepTagTrack> AsFootStepTrack(const TagTrackBase& a_track) {
  if (const auto* steps = dynamic_cast<const FootStepTagTrack*>(&a_track))
    return std::make_unique<FootStepTagTrack>(*steps);
  return std::make_unique<FootStepTagTrack>(a_track);
}

inline std::unique_ptr<FloatTagTrack> AsFloatTrack(const TagTrackBase& a_track) {
  if (const auto* values = dynamic_cast<const FloatTagTrack*>(&a_track))
    return std::make_unique<FloatTagTrack>(*values);
  return std::make_unique<FloatTagTrack>(a_track, kPoseFavourDefault);
}

// Generic track n (0..7) of a_asset, or null.
template <class A> TagTrackBase* Track(const A& a_asset, int a_index) {
  switch (a_index) {
    case kLeftFootStepTrack:
      return a_asset.LeftFootStepTrack.get();
    case kRightFootStepTrack:
      return a_asset.RightFootStepTrack.get();
    case kWarpPositionTrack:
      return a_asset.WarpPositionTrack.get();
    case kWarpRotationTrack:
      return a_asset.WarpRotationTrack.get();
    case kEnableRootMotionTrack:
      return a_asset.EnableRootMotionTrack.get();
    case kPoseFavourTrack:
      return a_asset.PoseFavourTrack.get();
    case kWarpTrajLatTrack:
      return a_asset.WarpTrajLatTrack.get();
    case kWarpTrajLongTrack:
      return a_asset.WarpTrajLongTrack.get();
    default:
      return nullptr;
  }
}

// The eight authored generic tracks in their fixed order (null where missing).
template <class A> std::vector<TagTrackBase*> Tracks(const A& a_asset) {
  std::vector<TagTrackBase*> tracks;
  tracks.reserve(kGenericTrackCount);
  for (int i = 0; i < kGenericTrackCount; ++i) tracks.push_back(Track(a_asset, i));
  return tracks;
}

// The eight generated generic tracks in the same order.
template <class A> std::vector<TagTrackBase*> GeneratedTracks(const A& a_asset) {
  return {a_asset.GeneratedLeftFootStepTrack.get(),     a_asset.GeneratedRightFootStepTrack.get(),
          a_asset.GeneratedWarpPositionTrack.get(),     a_asset.GeneratedWarpRotationTrack.get(),
          a_asset.GeneratedEnableRootMotionTrack.get(), a_asset.GeneratedPoseFavourTrack.get(),
          a_asset.GeneratedWarpTrajLatTrack.get(),      a_asset.GeneratedWarpTrajLongTrack.get()};
}

// Creates every generic track that is missing or has no name, for a clip of a_length seconds; track 4
// is named a_track4Name, the others after kCompositeGenericTrackNames.
template <class A> void CreateMissing(A& a_asset, float a_length, const char* a_track4Name) {
  const auto& names = kCompositeGenericTrackNames;
  if (LacksName(a_asset.LeftFootStepTrack.get()))
    a_asset.LeftFootStepTrack = std::make_unique<FootStepTagTrack>(kLeftFootStepTrack, names[0], a_length);
  if (LacksName(a_asset.RightFootStepTrack.get()))
    a_asset.RightFootStepTrack = std::make_unique<FootStepTagTrack>(kRightFootStepTrack, names[1], a_length);
  if (LacksName(a_asset.WarpPositionTrack.get()))
    a_asset.WarpPositionTrack = std::make_unique<TagTrackBase>(kWarpPositionTrack, names[2], a_length);
  if (LacksName(a_asset.WarpRotationTrack.get()))
    a_asset.WarpRotationTrack = std::make_unique<TagTrackBase>(kWarpRotationTrack, names[3], a_length);
  if (LacksName(a_asset.EnableRootMotionTrack.get()))
    a_asset.EnableRootMotionTrack = std::make_unique<TagTrackBase>(kEnableRootMotionTrack, a_track4Name, a_length);
  if (LacksName(a_asset.PoseFavourTrack.get()))
    a_asset.PoseFavourTrack = std::make_unique<FloatTagTrack>(kPoseFavourTrack, names[5], a_length, kPoseFavourDefault);
  if (LacksName(a_asset.WarpTrajLatTrack.get()))
    a_asset.WarpTrajLatTrack = std::make_unique<TagTrackBase>(kWarpTrajLatTrack, names[6], a_length);
  if (LacksName(a_asset.WarpTrajLongTrack.get()))
    a_asset.WarpTrajLongTrack = std::make_unique<TagTrackBase>(kWarpTrajLongTrack, names[7], a_length);
}

// Copies of a_source's require, favour and user tracks (user tracks as plain tracks: they are read
// by their ranges only).
template <class A> void CopyTagTracks(A& a_asset, const A& a_source) {
  a_asset.TagTracks.clear();
  a_asset.TagTracks.reserve(a_source.TagTracks.size() + 1);
  for (const TagTrack& track : a_source.TagTracks) a_asset.TagTracks.push_back(TagTrack::CopyOf(track));
  a_asset.FavourTagTracks.clear();
  a_asset.FavourTagTracks.reserve(a_source.FavourTagTracks.size() + 1);
  for (const TagTrack& track : a_source.FavourTagTracks) a_asset.FavourTagTracks.push_back(TagTrack::CopyOf(track));
  a_asset.UserBoolTracks.clear();
  for (const auto& track : a_source.UserBoolTracks)
    if (track) a_asset.UserBoolTracks.push_back(std::make_unique<TagTrackBase>(*track));
}

// Copies of a_source's generic tracks. Mirrored, the footstep tracks swap sides; with
// a_keepSideNames each then takes the name the source's track of its own side has, else it keeps the
// name it had in the source.
template <class A> void CopyTracks(A& a_asset, const A& a_source, bool a_mirrored, bool a_keepSideNames) {
  if (!a_mirrored) {
    a_asset.LeftFootStepTrack = CopyTrack(a_source.LeftFootStepTrack);
    a_asset.RightFootStepTrack = CopyTrack(a_source.RightFootStepTrack);
  } else {
    a_asset.LeftFootStepTrack = CopyTrack(a_source.RightFootStepTrack);
    a_asset.RightFootStepTrack = CopyTrack(a_source.LeftFootStepTrack);
    if (a_keepSideNames) {
      if (a_asset.LeftFootStepTrack && a_source.LeftFootStepTrack)
        a_asset.LeftFootStepTrack->SetName(a_source.LeftFootStepTrack->Name());
      if (a_asset.RightFootStepTrack && a_source.RightFootStepTrack)
        a_asset.RightFootStepTrack->SetName(a_source.RightFootStepTrack->Name());
    }
  }
  a_asset.WarpPositionTrack = CloneTrack(a_source.WarpPositionTrack.get());
  a_asset.WarpRotationTrack = CloneTrack(a_source.WarpRotationTrack.get());
  a_asset.EnableRootMotionTrack = CloneTrack(a_source.EnableRootMotionTrack.get());
  a_asset.PoseFavourTrack = CopyTrack(a_source.PoseFavourTrack);
  a_asset.WarpTrajLatTrack = CloneTrack(a_source.WarpTrajLatTrack.get());
  a_asset.WarpTrajLongTrack = CloneTrack(a_source.WarpTrajLongTrack.get());
}

// Copies of a_target's require, favour, user and generic tracks (copies, not the source's own track
// objects: an edit of one asset must not change the other). Mirrored, the footstep tracks swap sides
// and are named after their new side.
template <class A> void TakeTracksOf(A& a_asset, IZuvAnim& a_target, bool a_mirrored) {
  if (const TagTrackList* tracks = a_target.AnimTagTracks()) {
    TagTrackList copies;
    for (const TagTrack& track : *tracks) copies.push_back(TagTrack::CopyOf(track));
    a_asset.TagTracks = std::move(copies);
  }
  if (const TagTrackList* tracks = a_target.AnimFavourTagTracks()) {
    TagTrackList copies;
    for (const TagTrack& track : *tracks) copies.push_back(TagTrack::CopyOf(track));
    a_asset.FavourTagTracks = std::move(copies);
  }
  if (const UserTrackList* tracks = a_target.UserTagTracks()) {
    UserTrackList copies;
    for (const auto& track : *tracks)
      if (track) copies.push_back(track->Clone());
    a_asset.UserBoolTracks = std::move(copies);
  }
  const std::vector<TagTrackBase*> generic = a_target.GenericTagTracks();
  for (size_t i = 0; i < generic.size() && i < static_cast<size_t>(kGenericTrackCount); ++i) {
    const TagTrackBase* source = generic[i];
    if (!source) continue;
    switch (static_cast<int>(i)) {
      case kLeftFootStepTrack:
      case kRightFootStepTrack: {
        std::unique_ptr<FootStepTagTrack> copy = AsFootStepTrack(*source);
        const bool left = (i == static_cast<size_t>(kLeftFootStepTrack)) != a_mirrored;
        if (a_mirrored) copy->SetName(left ? kCompositeGenericTrackNames[0] : kCompositeGenericTrackNames[1]);
        (left ? a_asset.LeftFootStepTrack : a_asset.RightFootStepTrack) = std::move(copy);
        break;
      }
      case kWarpPositionTrack:
        a_asset.WarpPositionTrack = source->Clone();
        break;
      case kWarpRotationTrack:
        a_asset.WarpRotationTrack = source->Clone();
        break;
      case kEnableRootMotionTrack:
        a_asset.EnableRootMotionTrack = source->Clone();
        break;
      case kPoseFavourTrack:
        a_asset.PoseFavourTrack = AsFloatTrack(*source);
        break;
      case kWarpTrajLatTrack:
        a_asset.WarpTrajLatTrack = source->Clone();
        break;
      case kWarpTrajLongTrack:
        a_asset.WarpTrajLongTrack = source->Clone();
        break;
      default:
        break;
    }
  }
}

// VerifyData of the require, favour and generic tracks against a_clip.
template <class A> void VerifyTracks(A& a_asset, const engine::AnimationClip* a_clip) {
  for (TagTrack& track : a_asset.TagTracks) track.VerifyData(a_clip);
  for (TagTrack& track : a_asset.FavourTagTracks) track.VerifyData(a_clip);
  for (TagTrackBase* track : Tracks(a_asset))
    if (track) track->VerifyData(a_clip);
}

}  // namespace ZuvEditor::GenericTagTrackSet
