// What `zuv inspect` shows of a composite beyond its fields: tracks with their ranges, markers with
// their timings, speed sections and the sizes of the sampled data.

#include <string>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/inspect_text.h"
#include "authoring/tracks/bool_tag_track.h"

namespace ZuvEditor {

namespace {

using InspectText::Number;
using InspectText::Numbers;
using InspectText::Ranges;

// Prints the tags as the decimal value of their 32-bit integer form: a value with bits 0 and 2 set
// reads 5, and no bits reads 0.
std::string TagBits(Zuv::ETags a_tags) { return std::to_string(static_cast<std::uint32_t>(a_tags)); }

// Writes the part common to all tracks first, then a tail chosen by the concrete type. A track
// that matches none of the casts still prints its common part, so a new track type shows up here
// without its own values until it gets a branch.
std::string TrackText(const TagTrackBase& a_track) {
  std::string text = "'" + a_track.Name() + "' id " + std::to_string(a_track.TrackId()) + ", clip " +
                     Number(a_track.ClipLength()) + " s, ranges " + Ranges(a_track.TagPositions());
  // The first cast that succeeds decides the tail. A type derived from one of these would have to
  // be tested before its base to get a text of its own.
  if (const auto* values = dynamic_cast<const FloatTagTrack*>(&a_track)) {
    text += ", values " + Numbers(values->Values()) + ", default " + Number(values->DefaultValue());
  } else if (const auto* steps = dynamic_cast<const FootStepTagTrack*>(&a_track)) {
    text += ", steps [";
    for (int i = 0; i < steps->StepCount(); ++i) {
      // Only the second half of the returned pair is shown, with pace and type as the numbers of
      // their enum values.
      const FootStepData step = steps->GetFootStepData(i).second;
      if (i) text += ", ";
      text += "pace " + std::to_string(static_cast<int>(step.Pace)) + " type " +
              std::to_string(static_cast<int>(step.Type));
    }
    text += "]";
  } else if (const auto* flags = dynamic_cast<const BoolTagTrack*>(&a_track)) {
    text += ", values [";
    // The separator is wrapped in std::string because a plain + between two string literals'
    // pointers does not compile. An empty list prints as "[]".
    for (size_t i = 0; i < flags->Values().size(); ++i)
      text += std::string(i ? ", " : "") + (flags->Values()[i] ? "true" : "false");
    text += "]";
  }
  return text;
}

}  // namespace

// Only reads what the composite holds at this moment: it is const and samples or repairs nothing,
// so the output shows the stored state even where that is empty.
void ZuvAnimationClipComposite::InspectDetails(engine::AssetSummary& summary) const {
  // A two-way choice: an anim type other than Composite is printed as "Clip".
  summary.AddDetail("kind", AnimType() == Zuv::EZuvAnimtype::Composite ? "Composite" : "Clip");
  // The test is on the id of the reference, not on the clip that Get() returns, so "primary" tells
  // that a clip is referenced and not that it can be loaded.
  summary.AddDetail("clips", std::string(PrimaryClip.GetId() ? "primary" : "no primary") + ", " +
                                 std::to_string(BeforeClips.size()) + " before, " + std::to_string(AfterClips.size()) +
                                 " after");
  summary.AddDetail("global tags", "require " + TagBits(GlobalTags) + ", favour " + TagBits(GlobalFavourTags));
  for (size_t i = 0; i < TagTracks.size(); ++i)
    summary.AddDetail("require track " + std::to_string(i), "tag " + TagBits(TagTracks[i].TagId()) + " '" +
                                                                TagTracks[i].TagName() + "', ranges " +
                                                                Ranges(TagTracks[i].Tags()));
  for (size_t i = 0; i < FavourTagTracks.size(); ++i)
    summary.AddDetail("favour track " + std::to_string(i), "tag " + TagBits(FavourTagTracks[i].TagId()) + " '" +
                                                               FavourTagTracks[i].TagName() + "', ranges " +
                                                               Ranges(FavourTagTracks[i].Tags()));
  // The slots are fixed in number, and an empty one prints "none" instead of being skipped, so the
  // index in the label always matches the slot.
  for (int i = 0; i < kGenericTrackCount; ++i) {
    const TagTrackBase* track = GenericTrack(i);
    summary.AddDetail("generic track " + std::to_string(i), track ? TrackText(*track) : std::string("none"));
  }
  for (size_t i = 0; i < UserBoolTracks.size(); ++i)
    summary.AddDetail("user track " + std::to_string(i), UserBoolTracks[i] ? TrackText(*UserBoolTracks[i]) : "none");
  for (size_t i = 0; i < Events.size(); ++i) {
    const EventMarker& marker = Events[i];
    // The span is derived, not stored. With contact at 1.0, windup 0.3, actions 0.2 and 0.4,
    // follow-through 0.1 and recovery 0.5, it starts at 1.0 - 0.2 - 0.3 = 0.5, lasts 1.5 and
    // prints "runs 0.5 to 2". Nothing is clamped to the clip here, so a start below 0 is shown as
    // it is.
    summary.AddDetail("event " + std::to_string(i),
                      "'" + marker.EventName + "' id " + std::to_string(marker.EventId) + ", contact at " +
                          Number(marker.EventTime) + " s, windup " + Number(marker.Windup) + ", actions " +
                          Numbers(marker.Actions) + ", follow-through " + Number(marker.FollowThrough) + ", recovery " +
                          Number(marker.Recovery) + ", runs " + Number(marker.StartTime()) + " to " +
                          Number(marker.StartTime() + marker.Duration()) + " s, contacts " +
                          std::to_string(marker.Contacts.size()));
  }
  // A section stores only its end, so its start is carried over from the section before, and the
  // first begins at 0. Ends of 0.5 and 1.2 print as 0 to 0.5 and 0.5 to 1.2. This reads correctly
  // only while the sections are in ascending order of end time.
  float start = 0.0f;
  for (size_t i = 0; i < MotionModifier.MotionSections.size(); ++i) {
    const MotionSection& section = MotionModifier.MotionSections[i];
    summary.AddDetail("section " + std::to_string(i),
                      Number(start) + " to " + Number(section.EndTime) + " s, " + MotionModTypeName(section.ModType) +
                          " " + Number(section.RawModValue) + ", preset " + std::to_string(section.MotionPresetId) +
                          (section.UsePresets ? " (used when present)" : " (off)"));
    start = section.EndTime;
  }
  for (size_t i = 0; i < Curves.size(); ++i)
    summary.AddDetail("curve " + std::to_string(i),
                      "'" + Curves[i].CurveName + "', " + std::to_string(Curves[i].AnimCurve.KeyCount()) + " keys");
  // Counts the position rows as stored. Since nothing is sampled here, 0 means that the table has
  // not been generated yet or was cleared.
  summary.AddDetail("root table rows", std::to_string(m_rootPosLookupTable.size()));
  summary.AddDetail("poses", std::to_string(PoseList.size()));
}

}  // namespace ZuvEditor
