// ZuvAnimData name lookups, record access and maintenance.

#include <gtest/gtest.h>

#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "samples/demo/synthetic_database.h"

namespace Zuv {
namespace {

// An asset that has been neither filled nor initialised must already answer these queries.
// EXPECT_STREQ compares the characters of the type name, not the addresses.
TEST(DataAnimData, NewAssetDefaults) {
  const ZuvAnimData data;
  EXPECT_FLOAT_EQ(data.PoseInterval, 0.1f);
  EXPECT_EQ(data.PoseUtilisationLevel, 1);
  EXPECT_EQ(data.StartPoseId, 0);
  EXPECT_FALSE(data.GetBonesByName);
  EXPECT_EQ(data.RefCount(), 0);
  EXPECT_FALSE(data.IsInitialized());
  EXPECT_EQ(data.MaxPoseUseCount(), 0);
  EXPECT_STREQ(data.GetTypeName(), "ZuvAnimData");
}

// A name becomes the flag 1 << (index % 32), and an unknown name gives 0. Crouch at index 2 gives
// 4. The repeated Run at index 3 is not reached, because the search stops at index 1.
TEST(DataAnimData, FlagLookupsTakeTheFirstMatchAndWrapAt32) {
  ZuvAnimData data;
  data.TagNames = {"Walk", "Run", "Crouch", "Run"};
  data.FavourTagNames = {"Left", "Right"};
  data.UserTagNames = {"Armed"};
  data.IdleTraits = {"a", "b", "c"};
  // Left and Right take indices 0 and 1, so F0 sits at 2, F29 at 31 and F30 at 32. Both sides of
  // the wrap are covered.
  for (int i = 0; i < 33; ++i) data.FavourTagNames.push_back("F" + std::to_string(i));
  struct Case {
    int found, expected;
  };
  const Case cases[] = {
      {data.TagFromName("Crouch"), 4},
      {data.TagFromName("Run"), 2},  // first of the duplicates
      {data.TagFromName("Jump"), 0},
      {data.FavourTagFromName("Right"), 2},
      {data.FavourTagFromName("F29"), static_cast<int>(0x80000000u)},  // index 31: the sign bit
      {data.FavourTagFromName("F30"), 1},                              // index 32 wraps to bit 0
      {data.UserTagFromName("Armed"), 1},
      {data.UserTagFromName("armed"), 0},  // ordinal comparison
      {data.IdleTraitFromName("c"), 4},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, c.expected);
  const std::vector<std::string> names = {"a", "zz", "c"};
  // The list form combines the flags of the names it knows: a gives 1, c gives 4, and zz adds
  // nothing, so the result is 5.
  EXPECT_EQ(data.IdleTraitFromName(&names), 5);
  EXPECT_EQ(data.IdleTraitFromName(static_cast<const std::vector<std::string>*>(nullptr)), 0);
}

// Ids are plain positions, again the first match. A miss gives -1, but only the blend space and
// event look-ups warn; the curve look-up stays silent.
TEST(DataAnimData, IdLookupsAndTheirWarnings) {
  ZuvAnimData data;
  data.BlendSpaceNames = {"Strafe", "Walk", "Strafe"};
  data.EventNames = {"Vault", "Punch"};
  data.CurveNames = {"Speed", "Lean"};
  engine::LogCapture log;
  EXPECT_EQ(data.BlendSpaceIdFromName("Strafe"), 0);
  EXPECT_EQ(data.EventIdFromName("Punch"), 1);
  EXPECT_EQ(data.CurveIdFromName("Lean"), 1);
  EXPECT_TRUE(log.Texts().empty());
  EXPECT_EQ(data.BlendSpaceIdFromName("Run"), -1);
  EXPECT_EQ(data.EventIdFromName("Kick"), -1);
  EXPECT_EQ(data.CurveIdFromName("Height"), -1);
  // The cast selects the C string overload, which must treat null as an unknown name.
  EXPECT_EQ(data.CurveIdFromName(static_cast<const char*>(nullptr)), -1);
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
            (std::vector<std::string>{
                "Trying to get BlendSpaceIdFromName from ZuvAnimData but the provided name (Run) could not be "
                "found. Returning blendSpace id -1.",
                "Trying to get EventIdFrom name from ZuvAnimData but the event name could not be found.Returned "
                "event id -1."}));
  // Four misses, two messages: counting all levels shows that the curve look-ups logged nothing,
  // not even below a warning.
  EXPECT_EQ(log.Texts().size(), 2u);
}

// AnimType chooses the table and AnimId the record in it. One record is added for each of four
// types, so AnimId 0 is valid for them and only the type has to change between the checks.
TEST(DataAnimData, GetComplexAnimByAnimType) {
  ZuvAnimData data;
  data.Composites.emplace_back(0, 3, 1, 2, 1.2f, 0.8f, 1.0f);
  data.BlendSpaces.emplace_back(4, 9, true, glm::vec2(1), glm::vec2(0), std::vector<int>{1, 2, 3},
                                std::vector<glm::vec2>{{0.5f, 0}, {0, 0}, {-1, 1}}, 1.0f, 1.0f);
  data.ClipsData.emplace_back(10, 12, 4, true, 1.0f, 1.0f);
  data.BlendClips.emplace_back(13, 14, false, std::vector<int>{5, 6, 7}, std::vector<float>{0.3f, 0, 0.7f}, 1.0f, 1.0f);
  PoseData pose;
  pose.AnimId = 0;

  pose.AnimType = EZuvAnimtype::Composite;
  const auto* composite = dynamic_cast<const CompositeData*>(data.GetComplexAnim(pose));
  ASSERT_NE(composite, nullptr);
  // The length is the sum of the two time arguments, 1.2 + 0.8.
  EXPECT_FLOAT_EQ(composite->Length, 2.0f);
  EXPECT_EQ(static_cast<int>(composite->ComplexAnimType()), 1);

  pose.AnimType = EZuvAnimtype::BlendSpace;
  const auto* blendSpace = dynamic_cast<const BlendSpaceData*>(data.GetComplexAnim(pose));
  ASSERT_NE(blendSpace, nullptr);
  // The constructor moves the clip nearest the origin to the front. Clip 2 sits at (0, 0), so {1,
  // 2, 3} becomes {2, 1, 3}.
  EXPECT_EQ(blendSpace->ClipIds, (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(blendSpace->ComplexAnimType(), EComplexAnimType::BlendSpace2D);

  pose.AnimType = EZuvAnimtype::Clip;
  ASSERT_NE(data.GetComplexAnim(pose), nullptr);
  EXPECT_EQ(data.GetComplexAnim(pose)->ComplexAnimType(), EComplexAnimType::Clip);

  pose.AnimType = EZuvAnimtype::BlendClip;
  const auto* blendClip = dynamic_cast<const BlendClipData*>(data.GetComplexAnim(pose));
  ASSERT_NE(blendClip, nullptr);
  // The clip with weight 0 was dropped on construction, leaving two of three.
  EXPECT_EQ(blendClip->ClipIds.size(), 2u);

  // Nothing was added for these types, so even AnimId 0 has to give null and must not fall through
  // to a record from another table.
  for (EZuvAnimtype type : {EZuvAnimtype::IdleSet, EZuvAnimtype::Sequence, EZuvAnimtype::BlendSpace1D}) {
    pose.AnimType = type;
    EXPECT_EQ(data.GetComplexAnim(pose), nullptr);
  }
  pose.AnimType = EZuvAnimtype::Clip;
  // ClipsData holds one record, so 1 is the first index past the end and -1 checks the lower
  // bound.
  pose.AnimId = 1;  // outside ClipsData
  EXPECT_EQ(data.GetComplexAnim(pose), nullptr);
  pose.AnimId = -1;
  EXPECT_EQ(data.GetComplexAnim(pose), nullptr);
}

// The reset is partial. The tables checked as empty are cleared, while event names and the 200
// poses stay, so callers cannot rely on it to empty the asset.
TEST(DataAnimData, ResetAllDataClearsTheRefilledTables) {
  auto data = ZuvSamples::MakeSyntheticDatabase();
  // The tables are given entries here so that finding them empty later proves something.
  data->IdleTraits = {"a"};
  data->LeftFootSteps.emplace_back(0, 1);
  data->RightFootSteps.emplace_back(0, 1);
  data->EventNames = {"Keep"};
  data->ResetAllData();
  EXPECT_TRUE(data->PosePredictionTimes.empty());
  EXPECT_TRUE(data->Clips.empty());
  EXPECT_TRUE(data->LeftFootSteps.empty());
  EXPECT_TRUE(data->RightFootSteps.empty());
  EXPECT_TRUE(data->MatchBones.empty());
  EXPECT_TRUE(data->IdleTraits.empty());
  EXPECT_EQ(data->EventNames.size(), 1u);
  EXPECT_EQ(data->Poses.size(), 200u);
}

// Equal layouts must give equal data, since other tests rely on known poses. Thirty poses over
// three clips make ten per clip, so clip 1 covers 10 to 19. The links loop inside a clip: pose 19
// is followed by 10, not 20.
TEST(DataAnimData, SyntheticDatabaseIsDeterministicAndChained) {
  ZuvSamples::SyntheticDatabaseDesc layout;
  layout.poseCount = 30;
  layout.clipCount = 3;
  auto a = ZuvSamples::MakeSyntheticDatabase(layout);
  auto b = ZuvSamples::MakeSyntheticDatabase(layout);
  for (size_t p = 0; p < 30; ++p) {
    EXPECT_EQ(a->Poses[p].JointsData, b->Poses[p].JointsData);
    EXPECT_EQ(a->Poses[p].Trajectory, b->Poses[p].Trajectory);
    EXPECT_EQ(a->Poses[p].PoseId, static_cast<int>(p));
  }
  ASSERT_EQ(a->ClipsData.size(), 3u);
  EXPECT_EQ(a->ClipsData[1].StartPoseId, 10);
  EXPECT_EQ(a->ClipsData[1].EndPoseId, 19);
  EXPECT_EQ(a->Poses[19].NextPoseId, 10);
  EXPECT_EQ(a->Poses[10].LastPoseId, 19);
  EXPECT_EQ(a->Poses[12].NextPoseId, 13);
  EXPECT_EQ(a->Poses[12].PrimaryClipId, 1);
  // The count starts at 0, and with no tags set on the poses before it, the match numbered 5 is
  // pose 5.
  EXPECT_EQ(ZuvSamples::NthPoseWithTags(*a, ETags::None, 5), 5);
  // Only the seed changes, so differing joint data shows that the seed is really used.
  layout.seed = 2;
  auto c = ZuvSamples::MakeSyntheticDatabase(layout);
  EXPECT_NE(a->Poses[0].JointsData, c->Poses[0].JointsData);
}

}  // namespace
}  // namespace Zuv
