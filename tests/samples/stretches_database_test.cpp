// The pre-processed database of the demo's turn and overlay stretches, made from authored markers
// and an authored blend space: one turn record per marker ending on the turn's final heading, the
// wave record over a clip kept out of the search, the aim blend space out of the search too; and
// the additions that are out of the search leave the hero's searchable poses as they were.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "samples/demo/preprocessed_synthetic_database.h"
#include "samples/synthetic/synthetic_turns.h"

namespace {

using ZuvSamples::PreprocessedSyntheticDatabase;

bool OutOfSearch(const Zuv::PoseData& pose) { return Zuv::Any(pose.Tags & Zuv::ETags::DoNotUse); }

const Zuv::EventData* RecordOf(const Zuv::ZuvAnimData& data, const std::string& name) {
  const int id = data.EventIdFromName(name);
  for (const Zuv::EventData& e : data.Events)
    if (e.EventId == id) return &e;
  return nullptr;
}

// Lowest pose id of a clip (the idle set's poses, which follow every source's, play no turn or
// wave), -1 without one.
int FirstPose(const Zuv::ZuvAnimData& data, int clip) {
  for (const Zuv::PoseData& pose : data.Poses)
    if (pose.PrimaryClipId == clip) return pose.PoseId;
  return -1;
}

class StretchesDatabase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::LogCapture log;
    s_db = new PreprocessedSyntheticDatabase(
        ZuvSamples::MakePreprocessedSyntheticDatabase(ZuvSamples::StretchesDatabaseDesc()));
    s_complaints = new std::vector<std::string>(log.Texts(engine::LogLevel::Warning));
    for (const std::string& error : log.Texts(engine::LogLevel::Error)) s_complaints->push_back(error);
  }
  static void TearDownTestSuite() {
    delete s_db;
    s_db = nullptr;
    delete s_complaints;
    s_complaints = nullptr;
  }
  static PreprocessedSyntheticDatabase* s_db;
  static std::vector<std::string>* s_complaints;  // warnings and errors of the pre-processing
};
PreprocessedSyntheticDatabase* StretchesDatabase::s_db = nullptr;
std::vector<std::string>* StretchesDatabase::s_complaints = nullptr;

TEST_F(StretchesDatabase, PreProcessesQuietlyWithTheEventNamesAfterTheHeros) {
  ASSERT_NE(s_db->data, nullptr) << (s_db->problems.empty() ? "" : s_db->problems.front());
  // A marker the pre-processor cannot use (no contact, unknown name) would be dropped with a warning.
  EXPECT_EQ(*s_complaints, std::vector<std::string>{});
  EXPECT_EQ(s_db->data->EventNames, (std::vector<std::string>{"touch", "sway", "Turn90_Left", "Turn90_Right",
                                                              "Turn180_Left", "Turn180_Right", "wave"}));
  EXPECT_EQ(s_db->data->Events.size(), s_db->data->EventNames.size());
}

TEST_F(StretchesDatabase, EachTurnMarkerBecomesARecordEndingOnTheTurnsFinalHeading) {
  ASSERT_NE(s_db->data, nullptr);
  const Zuv::ZuvAnimData& data = *s_db->data;
  for (const engine::SyntheticTurnMarker& marker : engine::SyntheticTurnMarkers()) {
    SCOPED_TRACE(marker.eventName);
    const Zuv::EventData* record = RecordOf(data, marker.eventName);
    ASSERT_NE(record, nullptr);
    const int clipId = s_db->ClipId(marker.clipName);
    ASSERT_GE(clipId, 0);
    const engine::AnimationClip& clip = *data.Clips[static_cast<size_t>(clipId)].Get();
    EXPECT_EQ(record->StartPoseId, FirstPose(data, clipId));
    EXPECT_NEAR(record->Length, clip.GetLength(), 1e-4f);
    EXPECT_NEAR(record->TimeToHit, marker.windup + marker.action, 1e-4f);
    // The contact is the root itself where the turn comes to rest.
    ASSERT_EQ(record->RootContactOffset.size(), 1u);
    EXPECT_LT(glm::length(record->RootContactOffset[0].Position), 1e-3f);
    EXPECT_NEAR(record->RootContactOffset[0].RotationY, 0.0f, 0.05f);
    // Seen from the first pose, the contact is on the spot and the whole turn away.
    ASSERT_FALSE(record->WindupPoseContactOffsets.empty());
    EXPECT_LT(glm::length(record->WindupPoseContactOffsets[0].Position), 1e-3f);
    EXPECT_NEAR(engine::math::DeltaAngle(record->WindupPoseContactOffsets[0].RotationY, marker.degrees), 0.0f, 0.1f);
    // At the end of the wind-up most of the turn is still ahead, on the marker's side.
    const auto row = static_cast<size_t>(std::lround(marker.windup * 60.0f));
    ASSERT_LT(row, record->WarpingLookupTable.size());
    const float ahead = record->WarpingLookupTable[row].relativeContactRootRotY;
    EXPECT_GT(ahead * marker.degrees, 0.0f);
    EXPECT_GT(std::fabs(ahead), 0.9f * std::fabs(marker.degrees));
  }
}

TEST_F(StretchesDatabase, TheWaveAndTheAimBlendSpaceAreOutOfTheSearch) {
  ASSERT_NE(s_db->data, nullptr);
  const Zuv::ZuvAnimData& data = *s_db->data;
  const int wave = s_db->ClipId("wave");
  ASSERT_GE(wave, 0);
  const Zuv::EventData* record = RecordOf(data, "wave");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->StartPoseId, FirstPose(data, wave));
  EXPECT_NEAR(record->Length, 2.4f, 1e-4f);
  EXPECT_NEAR(record->TimeToHit, 2.0f, 1e-4f);
  EXPECT_EQ(record->WindupPoseContactOffsets.size(), 4u);

  ASSERT_NE(s_db->aimBlendSpace, nullptr);
  EXPECT_EQ(s_db->aimBlendSpace->Clips().size(), 5u);
  ASSERT_EQ(data.BlendSpaceNames, (std::vector<std::string>{ZuvSamples::kSyntheticAimBlendSpaceName}));
  ASSERT_EQ(data.BlendSpaces.size(), 1u);
  EXPECT_EQ(data.BlendSpaces[0].ClipIds.size(), 5u);

  int wavePoses = 0, aimPoses = 0;
  for (const Zuv::PoseData& pose : data.Poses) {
    const bool isWave = pose.PrimaryClipId == wave;
    const bool isAim = pose.AnimType == Zuv::EZuvAnimtype::BlendSpace;
    wavePoses += isWave;
    aimPoses += isAim;
    if (isWave || isAim) {
      EXPECT_TRUE(OutOfSearch(pose)) << pose.PoseId;
    }
  }
  EXPECT_GT(wavePoses, 20);
  EXPECT_GT(aimPoses, 0);
}

TEST(StretchesDatabaseAdditions, OutOfSearchSourcesLeaveTheSearchablePosesAsTheyWere) {
  PreprocessedSyntheticDatabase hero = ZuvSamples::MakePreprocessedSyntheticDatabase();
  ZuvSamples::PreprocessedSyntheticDatabaseDesc desc;
  desc.waveEvent = true;
  desc.aimBlendSpace = true;
  PreprocessedSyntheticDatabase more = ZuvSamples::MakePreprocessedSyntheticDatabase(desc);
  ASSERT_NE(hero.data, nullptr);
  ASSERT_NE(more.data, nullptr);
  auto searchable = [](const Zuv::ZuvAnimData& data) {
    std::vector<const Zuv::PoseData*> out;
    for (const Zuv::PoseData& pose : data.Poses)
      if (!OutOfSearch(pose)) out.push_back(&pose);
    return out;
  };
  const std::vector<const Zuv::PoseData*> a = searchable(*hero.data), b = searchable(*more.data);
  EXPECT_GT(more.data->Poses.size(), hero.data->Poses.size());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i]->PrimaryClipId, b[i]->PrimaryClipId);
    EXPECT_FLOAT_EQ(a[i]->Time, b[i]->Time);
    ASSERT_EQ(a[i]->Trajectory.size(), b[i]->Trajectory.size());
    for (size_t t = 0; t < a[i]->Trajectory.size(); ++t)
      EXPECT_EQ(a[i]->Trajectory[t].Position, b[i]->Trajectory[t].Position);
  }
}

}  // namespace
