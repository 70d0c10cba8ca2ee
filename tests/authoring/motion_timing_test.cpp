// Motion timing: speed factors of each modifier type, presets and their fallbacks, splitting and
// fitting sections, the presets asset.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/timing/motion_modify_data.h"
#include "authoring/timing/motion_timing_presets.h"
#include "tests/authoring/authoring_fixtures.h"

namespace {

using namespace ZuvEditor;

MotionModifyData TwoSections(EMotionModType secondType, float secondValue) {
  MotionModifyData data;
  data.MotionSections.push_back(MotionModifyData::DefaultSection(0.5f));
  MotionSection second(1, 0, EMotionModSmooth::Linear, 1.0f);
  second.ModType = secondType;
  second.RawModValue = secondValue;
  data.MotionSections.push_back(second);
  return data;
}

TEST(MotionTiming, SpeedFactorForEachModifierType) {
  // A 1 s composite moving at 2 m/s, with its root table built, as the source of LinearSpeed.
  const auto model = AuthoringTest::MakeModel();
  const auto clip = AuthoringTest::MakeRootClip("walk", 1.0f, 2.0f);
  ZuvAnimationClipComposite source;
  source.PrimaryClip = clip.get();
  source.SetTargetPrefab(model.get());
  source.GenerateRootLookupTable();
  ASSERT_FALSE(source.m_rootPosLookupTable.empty());

  struct Case {
    EMotionModType type;
    float value;
    bool withSource;
    float factor;  // at t = 0.75, inside the second section (0.5, 1.0)
  };
  const Case cases[] = {
      {EMotionModType::PlaybackSpeed, 2.0f, false, 2.0f},
      {EMotionModType::PlaybackSpeed, 0.5f, false, 0.5f},
      {EMotionModType::Duration, 1.0f, false, 0.5f},  // 0.5 s stretched to 1 s
      {EMotionModType::Duration, 0.25f, false, 2.0f},
      {EMotionModType::LinearSpeed, 4.0f, true, 2.0f},  // 4 m/s on a 2 m/s root
      {EMotionModType::LinearSpeed, 1.0f, true, 0.5f},
      {EMotionModType::LinearSpeed, 4.0f, false, 4.0f},     // without a source the value is a factor
      {static_cast<EMotionModType>(7), 0.5f, false, 2.0f},  // unknown type: the value is the modifier
  };
  for (const Case& c : cases) {
    const MotionModifyData plain = TwoSections(c.type, c.value);
    const MotionModifyData data = c.withSource ? MotionModifyData(plain, &source) : plain;
    EXPECT_NEAR(data.GetSectionSpeedAtTime(0.75f, nullptr), c.factor, 1e-3f)
        << static_cast<int>(c.type) << " " << c.value;
    EXPECT_EQ(data.GetSectionSpeedAtTime(0.25f, nullptr), 1.0f);  // the first section plays at 1
    for (float boundary : {0.0f, 0.5f, 1.0f, 1.5f}) EXPECT_EQ(data.GetSectionSpeedAtTime(boundary, nullptr), 1.0f);
  }
}

TEST(MotionTiming, PresetsReplaceTheSectionsOwnValueWhenTheyCan) {
  MotionTimingPresets presets;
  presets.AddDefenition("Slow", 0.5f, EMotionModType::PlaybackSpeed);
  presets.AddDefenition("Stretch", 1.0f, EMotionModType::Duration);
  struct Case {
    int presetId;
    bool usePresets;
    float factor;
  };
  const Case cases[] = {
      {0, true, 0.5f},   // "Slow"
      {1, true, 0.5f},   // "Stretch": 0.5 s to 1 s
      {1, false, 3.0f},  // presets off: its own PlaybackSpeed 3
      {5, true, 3.0f},   // preset id beyond the list: its own type and value
      {-1, true, 3.0f},
  };
  for (const Case& c : cases) {
    MotionModifyData data = TwoSections(EMotionModType::PlaybackSpeed, 3.0f);
    data.MotionSections[1].MotionPresetId = c.presetId;
    data.MotionSections[1].UsePresets = c.usePresets;
    EXPECT_FLOAT_EQ(data.GetSectionSpeedAtTime(0.75f, &presets), c.factor) << c.presetId;
    EXPECT_FLOAT_EQ(data.GetSectionSpeedAtTime(0.75f, nullptr), 3.0f) << c.presetId;
  }
}

TEST(MotionTiming, AddPoiSplitsTheSectionHoldingTheTime) {
  MotionModifyData data = TwoSections(EMotionModType::Duration, 2.0f);
  data.MotionSections[0].RawModValue = 1.5f;
  data.MotionSections[0].MotionPresetId = 3;
  data.AddPOI(0.3f);
  ASSERT_EQ(data.MotionSections.size(), 3u);
  const float ends[] = {0.3f, 0.5f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(data.MotionSections[static_cast<size_t>(i)].MotionSectionId, i);
    EXPECT_EQ(data.MotionSections[static_cast<size_t>(i)].EndTime, ends[i]);
  }
  EXPECT_EQ(data.MotionSections[0].RawModValue, 1.5f);
  EXPECT_EQ(data.MotionSections[0].MotionPresetId, 3);
  EXPECT_EQ(data.MotionSections[1].RawModValue, 1.5f);
  EXPECT_EQ(data.MotionSections[2].ModType, EMotionModType::Duration);
  data.AddPOI(1.0f);  // no section ends after 1.0
  EXPECT_EQ(data.MotionSections.size(), 3u);
}

TEST(MotionTiming, VerifyDataFitsSectionsToTheKeptSourcesClip) {
  const auto clip = AuthoringTest::MakeRootClip("short", 0.8f, 1.0f);
  ZuvAnimationClipComposite source;
  source.PrimaryClip = clip.get();
  MotionModifyData authored;
  for (float end : {0.5f, 1.0f, 1.5f}) authored.MotionSections.push_back(MotionModifyData::DefaultSection(end));

  MotionModifyData plain = authored;  // keeps no source: nothing happens
  plain.VerifyData();
  EXPECT_EQ(plain.MotionSections.size(), 3u);

  MotionModifyData kept(authored, &source);
  kept.VerifyData();
  ASSERT_EQ(kept.MotionSections.size(), 2u);
  EXPECT_FLOAT_EQ(kept.MotionSections[0].EndTime, 0.5f);
  EXPECT_FLOAT_EQ(kept.MotionSections[1].EndTime, 0.8f);

  MotionModifyData beyond(authored, &source);
  beyond.MotionSections[0].EndTime = 0.9f;  // even the first runs past the clip
  beyond.VerifyData();
  ASSERT_EQ(beyond.MotionSections.size(), 1u);
  EXPECT_FLOAT_EQ(beyond.MotionSections[0].EndTime, 0.8f);

  kept.NewClipSet();
  ASSERT_EQ(kept.MotionSections.size(), 1u);
  EXPECT_EQ(kept.MotionSections[0], MotionModifyData::DefaultSection(0.8f));

  // The set-up a source runs adds the default section once, and only with a clip.
  MotionModifyData fresh;
  EXPECT_FALSE(fresh.Setup(nullptr));
  EXPECT_TRUE(fresh.Setup(&source));
  EXPECT_FALSE(fresh.Setup(&source));
  EXPECT_EQ(fresh.MotionSections.size(), 1u);
  EXPECT_EQ(fresh.TargetZuvAnim(), nullptr);
  ZuvAnimationClipComposite noClip;
  MotionModifyData none;
  EXPECT_FALSE(none.Setup(&noClip));
  EXPECT_TRUE(none.MotionSections.empty());
}

TEST(MotionTiming, PresetAssetOperations) {
  MotionTimingPresets presets;
  presets.AddDefenition("Walk", 1.2f, EMotionModType::LinearSpeed);
  presets.AddDefenition("Fast", 2.0f, EMotionModType::PlaybackSpeed);
  presets.AddDefenition("Walk", 9.0f, EMotionModType::Duration);
  EXPECT_EQ(presets.GetDefenitionNames(), (std::vector<std::string>{"Walk", "Fast", "Walk"}));
  EXPECT_EQ(presets.GetDefenition(std::string("Walk"))->MotionTiming, 1.2f);  // the first of that name
  EXPECT_EQ(presets.GetDefenition(std::string("Run")), nullptr);
  EXPECT_EQ(presets.GetDefenition(3), nullptr);
  EXPECT_EQ(presets.GetDefenition(-1), nullptr);
  presets.RemoveDefenition(0);  // never index 0
  EXPECT_EQ(presets.m_defenitions.size(), 3u);
  presets.RemoveDefenition(3);
  EXPECT_EQ(presets.m_defenitions.size(), 3u);
  presets.RemoveDefenition(1);
  EXPECT_EQ(presets.GetDefenitionNames(), (std::vector<std::string>{"Walk", "Walk"}));
  const MotionPreset outsider("Walk", 1.2f, EMotionModType::LinearSpeed);
  presets.RemoveDefenition(&outsider);  // equal, but not one of this asset's
  EXPECT_EQ(presets.m_defenitions.size(), 2u);
  presets.RemoveDefenition(presets.GetDefenition(0));
  EXPECT_EQ(presets.m_defenitions.size(), 1u);
  EXPECT_EQ(presets.m_defenitions[0].MotionTiming, 9.0f);
}

}  // namespace
