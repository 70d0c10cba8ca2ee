// Tag tracks: range edits and look-ups of both families, fitting to a clip, and the values that
// derived tracks keep parallel to their ranges.

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/tracks/bool_tag_track.h"
#include "authoring/tracks/float_tag_track.h"
#include "authoring/tracks/foot_step_tag_track.h"
#include "authoring/tracks/tag_track.h"
#include "authoring/tracks/tag_track_gui.h"
#include "tests/authoring/authoring_fixtures.h"

namespace {

using namespace ZuvEditor;
using Zuv::ETags;

TEST(TagTracks, AddTagAtAPointClampsNearTheClipEnd) {
  struct Case {
    float length, point, start, end;
  };
  const Case cases[] = {
      {1.0f, 0.99f, 0.95f, 1.0f},                              // limit 1 - min(0.5, 0.05) = 0.95
      {1.0f, 0.9f, 0.9f, 1.0f},                                // min(1 - 0.9, 0.25)
      {1.0f, 0.3f, 0.3f, 0.55f},                               // a full 0.25 s
      {1.0f, -0.5f, 0.0f, 0.25f},                              // before the start
      {0.08f, 0.0f, 0.0f, 0.08f},                              // limit 0.08 - min(0.04, 0.05) = 0.04
      {0.08f, 0.07f, 0.04f, 0.08f}, {0.0f, 0.3f, 0.0f, 0.0f},  // an empty clip: the range collapses to 0
  };
  for (const Case& c : cases) {
    TagTrack require(ETags::Tag2, c.length);
    require.AddTag(c.point);
    FloatTagTrack favour(5, "Pose Favour", c.length, 1.0f);
    favour.AddTag(c.point);
    // The integer literal selects the look-up by index. A float argument would select the look-up
    // by time, which can miss a range that starts at 0.
    for (TagRange range : {require.GetTag(0), favour.GetTag(0)}) {
      EXPECT_FLOAT_EQ(range.x, c.start) << c.length << " " << c.point;
      EXPECT_FLOAT_EQ(range.y, c.end) << c.length << " " << c.point;
    }
    // Adding a range also appends one value, the default handed to the constructor (1.0), so
    // ranges and values stay the same length.
    ASSERT_EQ(favour.Values().size(), 1u);
    EXPECT_EQ(favour.Values()[0], 1.0f);
  }
  TagTrack raw(ETags::Tag1, 1.0f);
  raw.AddTag(0.8f, 0.2f);  // the interval form takes what it is given
  EXPECT_EQ(raw.GetTag(0), TagRange(0.8f, 0.2f));
}

TEST(TagTracks, RemoveTagsUnderATimeNeedsStrictContainment) {
  struct Case {
    float time;
    std::vector<TagRange> left;
  };
  const std::vector<TagRange> ranges = {{0.1f, 0.3f}, {0.2f, 0.5f}, {0.6f, 0.8f}};
  const Case cases[] = {
      {0.25f, {{0.6f, 0.8f}}},               // inside the first two
      {0.3f, {{0.1f, 0.3f}, {0.6f, 0.8f}}},  // exactly an end stays
      {0.6f, ranges},                        // exactly a start stays
      {0.7f, {{0.1f, 0.3f}, {0.2f, 0.5f}}},
      {1.5f, ranges},  // beyond the clip: nothing
      {-0.1f, ranges},
  };
  for (const Case& c : cases) {
    BoolTagTrack track(2, "Disable Warp (Position)", 1.0f);
    for (TagRange r : ranges) track.AddTag(r.x, r.y);
    // Only the middle range holds false, which makes a value that failed to move with its range
    // visible. At 0.3 the middle range goes, so the values left must read true, true; dropping the
    // last value instead would leave true, false.
    track.Values() = {true, false, true};
    track.RemoveTags(c.time);
    EXPECT_EQ(track.TagPositions(), c.left) << c.time;
    // This is an ASSERT because the loop below indexes Values() by the expected count, and a
    // shorter list would be read past its end.
    ASSERT_EQ(track.Values().size(), c.left.size()) << c.time;
    // The values went with their ranges: the last range kept is always (0.6, 0.8) or the first.
    for (size_t i = 0; i < c.left.size(); ++i)
      EXPECT_EQ(track.Values()[i], c.left[i] == TagRange(0.2f, 0.5f) ? false : true) << c.time;
  }
}

// The interval form drops a whole range when the interval cuts into it; the range is not trimmed.
// Bounds that only coincide do not count as a cut, which is why passing (0.2, 0.4) keeps the range
// with exactly those bounds.
TEST(TagTracks, RemoveTagsInAnIntervalRemovesRangesItCutsInto) {
  struct Case {
    float start, end;
    std::vector<TagRange> left;
  };
  const std::vector<TagRange> ranges = {{0.2f, 0.4f}, {0.6f, 0.9f}};
  const Case cases[] = {
      {0.1f, 0.3f, {{0.6f, 0.9f}}},  // covers a start
      {0.3f, 0.5f, {{0.6f, 0.9f}}},  // starts inside
      {0.5f, 1.5f, {{0.2f, 0.4f}}},  // end clamped to the clip
      {0.0f, 1.0f, {}},              // both
      {0.45f, 0.55f, ranges},        // in the gap
      {0.2f, 0.4f, ranges},          // the identical interval cuts into neither
  };
  for (const Case& c : cases) {
    FootStepTagTrack track(0, "Footstep Left", 1.0f);
    for (TagRange r : ranges) track.AddTag(r.x, r.y);
    // The second range alone gets non-default step data, so the pace tells which range a record
    // belongs to. After (0.1, 0.3) removes the first range, index 0 must answer Run; a record list
    // that was not shifted would answer Step.
    track.SetStepData(1, Zuv::EFootstepPace::Run, Zuv::EFootstepType::Stomp);
    track.RemoveTags(c.start, c.end);
    EXPECT_EQ(track.TagPositions(), c.left) << c.start << " " << c.end;
    ASSERT_EQ(track.StepCount(), static_cast<int>(c.left.size()));
    for (int i = 0; i < track.StepCount(); ++i) {
      const bool isSecond = track.GetTag(i) == TagRange(0.6f, 0.9f);
      EXPECT_EQ(track.GetFootStepData(i).second.Pace, isSecond ? Zuv::EFootstepPace::Run : Zuv::EFootstepPace::Step);
    }
  }
}

// Two kinds of look-up are compared. TagTrack::GetTagId and GetTag by time need 0 < t <= length
// and treat range ends as inclusive without slack. TagTrackBase::GetTagId and both IsTimeTagged
// widen a range by 0.0001 on either side. So 0.59995 counts as tagged, because 0.6 - 0.0001 =
// 0.5999 lies below it, yet GetTag still answers the zero range.
TEST(TagTracks, LookUpsAtZeroAndAtTheTolerances) {
  TagTrack require(ETags::Tag3, 1.0f);
  require.AddTag(0.0f, 0.4f);
  require.AddTag(0.6f, 0.8f);
  TagTrackBase generic(4, "Disable Matching", 1.0f);
  generic.AddTag(0.0f, 0.4f);
  generic.AddTag(0.6f, 0.8f);
  struct Case {
    float time;
    int requireId;
    int genericId;
    bool tagged;
    TagRange range;
  };
  const Case cases[] = {
      {0.0f, -1, 0, true, {0, 0}},  // t = 0 is outside (0, L] for TagTrack and GetTag
      {0.2f, 0, 0, true, {0.0f, 0.4f}}, {0.4f, 0, 0, true, {0.0f, 0.4f}},  // an end is inside
      {0.40005f, -1, 0, true, {0, 0}},  // within 0.0001 of the end: only the tolerant look-ups
      {0.4002f, -1, -1, false, {0, 0}}, {0.59995f, -1, 1, true, {0, 0}},
      {0.6f, 1, 1, true, {0.6f, 0.8f}}, {-0.00005f, -1, 0, true, {0, 0}},  // no length test on TagTrackBase::GetTagId
      {1.5f, -1, -1, false, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(require.GetTagId(c.time), c.requireId) << c.time;
    EXPECT_EQ(generic.GetTagId(c.time), c.genericId) << c.time;
    EXPECT_EQ(require.IsTimeTagged(c.time), c.tagged) << c.time;
    EXPECT_EQ(generic.IsTimeTagged(c.time), c.tagged) << c.time;
    // A miss is reported as the range (0, 0) and not as an error, so the result alone carries the
    // answer. At t = 0 that hides the real range (0, 0.4), although IsTimeTagged is true there.
    EXPECT_EQ(require.GetTag(c.time), c.range) << c.time;
    EXPECT_EQ(generic.GetTag(c.time), c.range) << c.time;
  }
  // Integer arguments go to the index form. Index 2 is one past the last of two ranges and -1 lies
  // before the first; both give the zero range.
  EXPECT_EQ(require.GetTag(2), TagRange(0.0f));
  EXPECT_EQ(generic.GetTag(-1), TagRange(0.0f));
}

// The expected results follow from an order of clamps: the end is cut to the clip length, the
// start is then held at least 0.01 below the end, and last the start is raised to 0. For (0.5,
// 0.004) the second step gives -0.006 and the third 0. Raising to 0 before subtracting would leave
// the start negative. A range whose end lies below 0 skips this.
TEST(TagTracks, VerifyDataFitsRangesAndValuesToTheClip) {
  struct Case {
    float length;
    TagRange authored, fitted;
  };
  const Case cases[] = {
      {1.0f, {1.2f, 1.5f}, {0.99f, 1.0f}},
      {1.0f, {0.5f, 1.3f}, {0.5f, 1.0f}},
      {1.0f, {0.6f, 0.2f}, {0.19f, 0.2f}},  // reversed: the start follows the end
      {1.0f, {0.2f, 0.6f}, {0.2f, 0.6f}},
      // The clamps never leave a start below 0 on a range that reaches into the clip.
      {1.0f, {0.5f, 0.004f}, {0.0f, 0.004f}},
      {0.005f, {0.1f, 0.2f}, {0.0f, 0.005f}},
      {1.0f, {-0.2f, 0.3f}, {0.0f, 0.3f}},
      {1.0f, {-0.5f, -0.2f}, {-0.5f, -0.2f}},  // entirely before the clip: left alone
  };
  for (const Case& c : cases) {
    const auto clip = AuthoringTest::MakeRootClip("c", c.length, 0.0f, 0.0f, 1000.0f);
    // The fitted ranges are only meaningful if the fixture really has the length of the case, so
    // this is checked before the tracks are.
    ASSERT_FLOAT_EQ(clip->GetLength(), c.length);
    // The track starts with length 5 on purpose. The ClipLength checks below can then pass only if
    // VerifyData took over the length of the clip.
    TagTrack require(ETags::Tag1, 5.0f);
    require.AddTag(c.authored.x, c.authored.y);
    require.VerifyData(clip.get());
    FloatTagTrack favour(5, "Pose Favour", 5.0f, 1.0f);
    // Pushing straight into the range list bypasses AddTag and leaves the value list empty, so
    // VerifyData has to cope with a range that has no value yet.
    favour.TagPositions().push_back(c.authored);
    favour.VerifyData(clip.get());
    for (TagRange range : {require.GetTag(0), favour.GetTag(0)}) {
      // The margin absorbs float rounding in steps such as 1.0 - 0.01.
      EXPECT_NEAR(range.x, c.fitted.x, 1e-6f) << c.authored.x << " " << c.authored.y;
      EXPECT_NEAR(range.y, c.fitted.y, 1e-6f) << c.authored.x << " " << c.authored.y;
      EXPECT_LE(range.x, range.y);
    }
    EXPECT_FLOAT_EQ(require.ClipLength(), c.length);
    EXPECT_FLOAT_EQ(favour.ClipLength(), c.length);
  }
  {  // without a clip nothing changes
    // The range lies beyond the track's own length of 1, so any fitting against the stored length
    // would show up as a change.
    TagTrack track(ETags::Tag1, 1.0f);
    track.AddTag(2.0f, 3.0f);
    track.VerifyData(nullptr);
    EXPECT_EQ(track.GetTag(0), TagRange(2.0f, 3.0f));
  }
}

// Writing through TagPositions() and Values() creates lists of unequal length, which AddTag would
// not. VerifyData must then pad or trim the values to the number of ranges, because the two lists
// are matched by index.
TEST(TagTracks, VerifyDataBringsValueListsToTheRangeCount) {
  const auto clip = AuthoringTest::MakeRootClip("c", 1.0f, 0.0f);
  // Three ranges, one value: the float track pads with its default, not 0 (a favour of 0 would
  // make those poses win every search).
  FloatTagTrack favour(5, "Pose Favour", 1.0f, 1.0f);
  favour.TagPositions() = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
  favour.Values() = {0.25f};
  favour.VerifyData(clip.get());
  EXPECT_EQ(favour.Values(), (std::vector<float>{0.25f, 1.0f, 1.0f}));
  // Surplus values go from the end.
  favour.TagPositions().resize(1);
  favour.VerifyData(clip.get());
  EXPECT_EQ(favour.Values(), (std::vector<float>{0.25f}));

  // Boolean tracks pad with false: the existing true stays at index 0 and the second range gets
  // false.
  BoolTagTrack flags(3, "b", 1.0f);
  flags.TagPositions() = {{0.1f, 0.2f}, {0.3f, 0.4f}};
  flags.Values() = {true};
  flags.VerifyData(clip.get());
  EXPECT_EQ(flags.Values(), (std::vector<bool>{true, false}));

  FootStepTagTrack steps(0, "Footstep Left", 1.0f);
  steps.TagPositions() = {{0.1f, 0.2f}};
  // Two records for one range: the surplus one is cut from the back, so the Jog and Scuff record
  // at index 0 must survive.
  steps.FootSteps() = {FootStepData(Zuv::EFootstepPace::Jog, Zuv::EFootstepType::Scuff), FootStepData()};
  steps.VerifyData(clip.get());
  ASSERT_EQ(steps.StepCount(), 1);
  EXPECT_EQ(steps.GetFootStepData(0).second, FootStepData(Zuv::EFootstepPace::Jog, Zuv::EFootstepType::Scuff));
  // An index outside the list gives a zero range paired with default step data. Index 1 is the
  // first one past the end after trimming.
  EXPECT_EQ(steps.GetFootStepData(1), std::make_pair(TagRange(0.0f), FootStepData()));
  EXPECT_EQ(steps.GetFootStepData(-1), std::make_pair(TagRange(0.0f), FootStepData()));
}

// A value look-up by time keeps the (0, length] rule of GetTag: time 0 gives the default 1.0 even
// though range 0 starts there, while the ends 0.1 and 0.5 still belong to their ranges. Gaps and
// times past the clip give the default too.
TEST(TagTracks, FloatValuesByTimeAndIndex) {
  FloatTagTrack favour(5, "Pose Favour", 1.0f, 1.0f);
  favour.AddTag(0.0f, 0.1f);
  favour.AddTag(0.3f, 0.5f);
  favour.SetTagValue(0, 0.5f);
  favour.SetTagValue(1, 0.25f);
  favour.SetTagValue(2, 9.0f);  // no such range: ignored
  EXPECT_EQ(favour.Values(), (std::vector<float>{0.5f, 0.25f}));
  struct Case {
    float time, value;
  };
  const Case cases[] = {{0.0f, 1.0f},  {0.05f, 0.5f}, {0.1f, 0.5f}, {0.2f, 1.0f},
                        {0.3f, 0.25f}, {0.5f, 0.25f}, {1.2f, 1.0f}};
  for (const Case& c : cases) EXPECT_EQ(favour.GetTagValue(c.time), c.value) << c.time;
  EXPECT_EQ(favour.GetTagValue(7), 1.0f);
  // A file whose value list is short answers the default instead of reading past it.
  favour.Values().resize(1);
  // Time 0.4 falls in range 1, whose value was just cut off, so the range is found but its value
  // is not.
  EXPECT_EQ(favour.GetTagValue(0.4f), 1.0f);
}

TEST(TagTracks, SelectionDeletionAndCopies) {
  TagTrackBase track(6, "Disable Trajectory Warp (Angular)", 2.0f);
  // -1 stands for no selection.
  EXPECT_EQ(track.SelectId, -1);
  track.AddTag(0.1f, 0.2f);
  track.AddTag(0.5f, 0.7f);
  track.SelectId = 0;
  track.DeleteSelectedTag();
  EXPECT_EQ(track.TagPositions(), (std::vector<TagRange>{{0.5f, 0.7f}}));
  // Deleting must clear the selection. Otherwise index 0 would now select the surviving range
  // (0.5, 0.7), and a second delete would remove it.
  EXPECT_EQ(track.SelectId, -1);
  track.OnDeleteTag(std::any(std::string("0")));  // not an index: nothing
  EXPECT_EQ(track.TagCount(), 1);
  track.OnDeleteTag(std::any(0));
  EXPECT_EQ(track.TagCount(), 0);

  FloatTagTrack favour(5, "Pose Favour", 1.0f, 1.0f);
  favour.AddTag(0.2f, 0.4f);
  favour.SetTagValue(0, 0.3f);
  // The clone owns its own ranges and values: emptying the source below must leave it unequal to
  // the source.
  const std::unique_ptr<TagTrackBase> clone = favour.Clone();
  EXPECT_TRUE(clone->Equals(favour));
  EXPECT_EQ(clone->SelectId, 0);  // the copy starts at range 0
  favour.RemoveAllTags();
  EXPECT_TRUE(favour.Values().empty());
  EXPECT_FALSE(clone->Equals(favour));

  TagTrack named(ETags::Tag4, 1.0f);
  named.SetTagName("Crouch");
  named.AddTag(0.1f, 0.2f);
  // CopyOf carries over the tag and the ranges but leaves the name empty.
  const TagTrack copy = TagTrack::CopyOf(named);
  EXPECT_EQ(copy.TagId(), ETags::Tag4);
  EXPECT_EQ(copy.Tags(), named.Tags());
  EXPECT_TRUE(copy.TagName().empty());
}

// HasTags asks whether all bits of the second word are set in the first, so a query for None holds
// for any word, and Tag1 alone does not satisfy Tag1 | Tag3. ToggleTag flips each given bit on its
// own: Tag3 was set and goes, Tag4 was clear and comes.
TEST(TagTracks, TagWordUtility) {
  using Zuv::Tags;
  for (ETags word : {ETags::None, ETags::Tag1, ETags::Tag5 | ETags::Tag32, ETags::DoNotUse})
    EXPECT_TRUE(Tags::HasTags(word, ETags::None));
  EXPECT_EQ(Tags::SetTag(ETags::Tag1, ETags::Tag3), ETags::Tag1 | ETags::Tag3);
  EXPECT_EQ(Tags::UnsetTag(ETags::Tag1 | ETags::Tag3, ETags::Tag3), ETags::Tag1);
  EXPECT_TRUE(Tags::HasTags(ETags::Tag1 | ETags::Tag3, ETags::Tag3));
  EXPECT_FALSE(Tags::HasTags(ETags::Tag1, ETags::Tag1 | ETags::Tag3));
  EXPECT_EQ(Tags::ToggleTag(ETags::Tag1 | ETags::Tag3, ETags::Tag3 | ETags::Tag4), ETags::Tag1 | ETags::Tag4);
}

// Stands in for the real GUI. It reports a fixed text width of 20, so box positions do not depend
// on a font, and it records calls for later comparison.
class RecordingGui final : public ITagTrackGui {
 public:
  float LabelWidth(std::string_view a_text) override {
    measured.emplace_back(a_text);
    return 20.0f;
  }
  void DrawBox(const TagRect& a_rect) override { boxes.push_back(a_rect); }
  std::vector<std::string> measured;
  std::vector<TagRect> boxes;
};

TEST(TagTracks, FloatLabelDrawingGoesThroughTheGuiSeam) {
  EXPECT_EQ(FloatTagLabelBox({10, 50, 23.9f, 30}, 20.0f), std::nullopt);  // narrower than text + 4
  // The box is as wide as the text plus 4, here 24, and centred across the tag: 10 + (40 - 24) / 2
  // = 18.
  EXPECT_EQ(FloatTagLabelBox({10, 50, 40, 30}, 20.0f), (TagRect{18, 44, 24, 18}));

  FloatTagTrack favour(5, "Pose Favour", 1.0f, 1.0f);
  favour.AddTag(0.2f, 0.4f);
  favour.SetTagValue(0, 0.5f);
  favour.DrawOnTagData(0, {10, 50, 40, 30});  // no GUI installed: nothing happens
  RecordingGui gui;
  SetTagTrackGui(&gui);
  favour.DrawOnTagData(0, {10, 50, 40, 30});
  // A tag 12 wide is below the needed 24: its label is still measured, but no box is drawn. That
  // is why two measurements stand beside one box.
  favour.DrawOnTagData(0, {10, 50, 12, 30});
  // The installed pointer refers to a local object, so it has to be taken out before that object
  // is destroyed.
  SetTagTrackGui(nullptr);
  EXPECT_EQ(gui.measured, (std::vector<std::string>{"0.5", "0.5"}));
  EXPECT_EQ(gui.boxes, (std::vector<TagRect>{{18, 44, 24, 18}}));

  const TexturePixels tex = FloatTagTrack::MakeTex(3, 2, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(tex.width, 3);
  EXPECT_EQ(tex.height, 2);
  EXPECT_EQ(tex.pixels, std::vector<glm::vec4>(6, glm::vec4(1, 0, 0, 1)));
  // A negative side gives no pixels; multiplied out and used as a size, it would ask for an
  // enormous array.
  EXPECT_TRUE(FloatTagTrack::MakeTex(-1, 4, glm::vec4(1)).pixels.empty());
}

}  // namespace
