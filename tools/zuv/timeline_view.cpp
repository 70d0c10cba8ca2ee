/*
 * Turns a clip composite into rows of names, ranges, colours and times, built anew on each call.
 * TagRow serves tracks known by a tag name or id, BaseRow those that carry their own name and
 * perhaps float values. CompositeTimeline runs its loops group by group, and their order alone
 * fixes the order of the rows. No state is kept between calls, so a later edit to the composite
 * shows only after another call.
 */
#include "tools/zuv/timeline_view.h"

#include <string>

namespace zuv_tool {

namespace {

using engine::gui::EventMarkerRow;
using engine::gui::TagTrackRow;

// Row colours by family, so require, favour, generic and user tracks read apart at a glance.
constexpr glm::vec4 kRequireColor{0.30f, 0.60f, 0.90f, 1.0f};
constexpr glm::vec4 kFavourColor{0.40f, 0.75f, 0.45f, 1.0f};
constexpr glm::vec4 kGenericColor{0.65f, 0.50f, 0.85f, 1.0f};
constexpr glm::vec4 kUserColor{0.85f, 0.70f, 0.30f, 1.0f};

TagTrackRow TagRow(const std::string& family, const ZuvEditor::TagTrack& track, const glm::vec4& color) {
  TagTrackRow row;
  // An unnamed tag is shown by its number, so a Require track with id 7 reads "Require tag 7".
  const std::string tag =
      track.TagName().empty() ? "tag " + std::to_string(static_cast<std::uint32_t>(track.TagId())) : track.TagName();
  row.name = family + " " + tag;
  row.ranges.assign(track.Tags().begin(), track.Tags().end());
  row.color = color;
  return row;
}

TagTrackRow BaseRow(const ZuvEditor::TagTrackBase& track, const glm::vec4& color) {
  TagTrackRow row;
  row.name = track.Name();
  row.ranges.assign(track.TagPositions().begin(), track.TagPositions().end());
  // Only float tracks get labels, pushed in index order so that label i belongs to range i; for
  // other tracks the list stays empty.
  if (const auto* values = dynamic_cast<const ZuvEditor::FloatTagTrack*>(&track))
    for (int i = 0; i < track.TagCount(); ++i) row.labels.push_back(values->ValueLabel(i));
  row.color = color;
  return row;
}

}  // namespace

engine::gui::TagTimelineData CompositeTimeline(const ZuvEditor::ZuvAnimationClipComposite& composite) {
  engine::gui::TagTimelineData data;
  const engine::AnimationClip* clip = composite.PrimaryClip.Get();
  data.clipName = clip ? clip->GetName() : composite.CompositeName;
  data.clipLength = clip ? clip->GetLength() : 0.0f;

  for (const ZuvEditor::TagTrack& track : composite.TagTracks)
    data.tracks.push_back(TagRow("Require", track, kRequireColor));
  for (const ZuvEditor::TagTrack& track : composite.FavourTagTracks)
    data.tracks.push_back(TagRow("Favour", track, kFavourColor));
  // Generic slots can be empty: a null track adds no row, and later ones move up.
  for (int i = 0; i < ZuvEditor::kGenericTrackCount; ++i)
    if (const ZuvEditor::TagTrackBase* track = composite.GenericTrack(i))
      data.tracks.push_back(BaseRow(*track, kGenericColor));
  for (const auto& track : composite.UserBoolTracks)
    if (track) data.tracks.push_back(BaseRow(*track, kUserColor));

  for (const ZuvEditor::EventMarker& marker : composite.Events) {
    EventMarkerRow row;
    // A name wins whatever the id; without one, id 0 still counts as an event and only negative
    // ids read as detached.
    row.name = !marker.EventName.empty() ? marker.EventName
               : marker.EventId >= 0     ? "event " + std::to_string(marker.EventId)
                                         : std::string("no event");
    float end = marker.EventTime;  // the first action ends at the contact, even with no actions listed
    row.times.push_back(end);
    // Starts at 1 because the first action's length does not move the contact. With EventTime 1.0
    // and actions 0.3, 0.2, 0.5 the times are 1.0, 1.2 and 1.7.
    for (size_t i = 1; i < marker.Actions.size(); ++i) row.times.push_back(end += marker.Actions[i]);
    data.markers.push_back(std::move(row));
  }
  return data;
}

}  // namespace zuv_tool
