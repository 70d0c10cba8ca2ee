// What `zuv play --inspect` draws of a composite, as plain data: rows in order with their names,
// ranges and value labels, and marker rows at their action ends.

#include "tools/zuv/timeline_view.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/tracks/bool_tag_track.h"
#include "tests/authoring/authoring_fixtures.h"

namespace {

using namespace ZuvEditor;
using Ranges = std::vector<glm::vec2>;
using Labels = std::vector<std::string>;

// Fills a composite with one case per naming, labelling and marker rule, then compares the whole
// timeline with a literal table. The order in which tracks are added matters only within a family,
// since the families have a fixed order among themselves.
TEST(CompositeTimeline, TracksInOrderWithRangesLabelsAndMarkersAtTheirActionEnds) {
  const auto clip = AuthoringTest::MakeRootClip("walk", 2.0f, 1.0f);
  ZuvAnimationClipComposite composite;
  composite.CompositeName = "walk composite";
  composite.PrimaryClip = clip.get();
  // PrimaryClip has to be set before this call, because the generic tracks are made only when
  // there is a clip, and the footstep and favour tracks are dereferenced below.
  composite.ValidateBaseData();  // the eight generic tracks

  TagTrack stand(Zuv::ETags::Tag2, 2.0f);
  stand.SetTagName("Stand");
  stand.AddTag(0.5f, 1.0f);
  stand.AddTag(1.5f, 2.0f);
  composite.TagTracks.push_back(stand);
  // Still expected as an empty row. Without a name the label falls back to a number, which for
  // Tag3 is 4, not 3.
  composite.TagTracks.emplace_back(Zuv::ETags::Tag3, 2.0f);  // no name, no ranges
  TagTrack crouch(Zuv::ETags::Tag1, 2.0f);
  crouch.SetTagName("Crouch");
  crouch.AddTag(0.0f, 0.25f);
  composite.FavourTagTracks.push_back(crouch);
  composite.LeftFootStepTrack->AddTag(0.1f, 0.3f);
  composite.PoseFavourTrack->AddTag(0.3f, 0.5f);
  // Index 0 is the range added just above, so the two ranges of this track carry different values
  // and the labels must follow range order: "0.25", then "1".
  composite.PoseFavourTrack->SetTagValue(0, 0.25f);
  composite.PoseFavourTrack->AddTag(1.0f, 1.2f);  // keeps the default, 1
  // The last argument is the value a new range takes, hence the expected label "0.5". Float and
  // bool tracks share the UserBoolTracks list and keep their order there.
  auto lean = std::make_unique<FloatTagTrack>(9, "Lean", 2.0f, 0.5f);
  lean->AddTag(0.2f, 0.4f);
  composite.UserBoolTracks.push_back(std::move(lean));
  auto armed = std::make_unique<BoolTagTrack>(3, "Armed", 2.0f);
  armed->AddTag(1.0f, 2.0f);
  composite.UserBoolTracks.push_back(std::move(armed));

  // The first action (0.2 s) ends at the event time 0.8, so its length does not move any marker;
  // only the later ones add up: 0.8 + 0.3 = 1.1, then + 0.1 = 1.2.
  composite.Events.emplace_back(0, 0.8f, std::vector<Zuv::EventContact>{}, std::vector<float>{0.2f, 0.3f, 0.1f}, 0.1f,
                                0.2f, 0.3f);
  composite.Events.back().EventName = "Vault";
  // No EventName is set, so the marker is named after the id: "event 3".
  composite.Events.emplace_back(3, 1.5f, std::vector<Zuv::EventContact>{}, std::vector<float>{}, 0.0f, 0.0f, 0.0f);
  composite.Events.back().Actions.clear();  // a hand-edited file without actions still shows its contact
  // Id -1 stands for no event chosen. Its only action ends at the event time, so 1.9 is the single
  // marker.
  composite.Events.emplace_back(-1, 1.9f, std::vector<Zuv::EventContact>{}, std::vector<float>{0.4f}, 0.0f, 0.0f, 0.0f);

  const engine::gui::TagTimelineData data = zuv_tool::CompositeTimeline(composite);
  EXPECT_EQ(data.clipName, "walk");
  EXPECT_FLOAT_EQ(data.clipLength, 2.0f);
  EXPECT_LT(data.playhead, 0.0f);

  // Expected order: required tags, favoured tags, the eight generic tracks, then user tracks, 2 +
  // 1 + 8 + 2 = 13 rows.
  const struct {
    std::string name;
    Ranges ranges;
    Labels labels;
  } rows[] = {
      {"Require Stand", {{0.5f, 1.0f}, {1.5f, 2.0f}}, {}},
      {"Require tag 4", {}, {}},
      {"Favour Crouch", {{0.0f, 0.25f}}, {}},
      {"Footstep Left", {{0.1f, 0.3f}}, {}},
      {"Footstep Right", {}, {}},
      {"Disable Warp (Position)", {}, {}},
      {"Disable Warp (Rotation)", {}, {}},
      {"Disable Matching", {}, {}},
      {"Pose Favour", {{0.3f, 0.5f}, {1.0f, 1.2f}}, {"0.25", "1"}},
      {"Disable Trajectory Warp (Angular)", {}, {}},
      {"Disable Trajectory Warp (Long)", {}, {}},
      {"Lean", {{0.2f, 0.4f}}, {"0.5"}},
      {"Armed", {{1.0f, 2.0f}}, {}},  // bool values are not labelled
  };
  // An assertion rather than an expectation, because the loop and the colour checks index into
  // data.tracks.
  ASSERT_EQ(data.tracks.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(data.tracks[i].name, rows[i].name) << i;
    EXPECT_EQ(data.tracks[i].ranges, rows[i].ranges) << rows[i].name;
    EXPECT_EQ(data.tracks[i].labels, rows[i].labels) << rows[i].name;
  }
  // Each family has its own colour.
  EXPECT_NE(data.tracks[0].color, data.tracks[2].color);
  // Row 3 is the first generic track and row 11 the first user track (3 + 8), so a row inserted
  // above shifts these indices.
  EXPECT_NE(data.tracks[2].color, data.tracks[3].color);
  EXPECT_NE(data.tracks[3].color, data.tracks[11].color);

  ASSERT_EQ(data.markers.size(), 3u);
  EXPECT_EQ(data.markers[0].name, "Vault");
  ASSERT_EQ(data.markers[0].times.size(), 3u);  // the contact, then + 0.3, then + 0.1
  EXPECT_FLOAT_EQ(data.markers[0].times[0], 0.8f);
  EXPECT_FLOAT_EQ(data.markers[0].times[1], 1.1f);
  EXPECT_FLOAT_EQ(data.markers[0].times[2], 1.2f);
  EXPECT_EQ(data.markers[1].name, "event 3");
  EXPECT_EQ(data.markers[1].times, std::vector<float>{1.5f});
  EXPECT_EQ(data.markers[2].name, "no event");
  EXPECT_EQ(data.markers[2].times, std::vector<float>{1.9f});
}

// The name falls back to CompositeName and the length to 0, as both otherwise come from the clip.
// The timeline must come out empty instead of failing on the null clip.
TEST(CompositeTimeline, WithoutAPrimaryClipTheCompositeNamesTheTimeline) {
  ZuvAnimationClipComposite composite;
  composite.CompositeName = "unbound";
  composite.ValidateBaseData();  // no clip: no generic tracks
  const engine::gui::TagTimelineData data = zuv_tool::CompositeTimeline(composite);
  EXPECT_EQ(data.clipName, "unbound");
  EXPECT_EQ(data.clipLength, 0.0f);
  EXPECT_TRUE(data.tracks.empty());
  EXPECT_TRUE(data.markers.empty());
}

}  // namespace
