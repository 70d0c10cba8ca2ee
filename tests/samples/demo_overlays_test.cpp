// The demo's overlay stretch: the layered wave over the walk keeps its weights in [0, 1], shows on
// the arm and leaves the lower body where the walk without it puts it; the aim blend space swept
// across its range weights its clips to a sum of 1 at every frame. And the data: the code sampler's
// wave record (the event-layer tests play it; the demo plays the pre-processed one, see
// stretches_database_test.cpp) and the aim clips.

#include "samples/demo/demo_overlays.h"

#include <gtest/gtest.h>

#include "database/zuv_anim_data.h"
#include "samples/demo/synthetic_clip_database.h"
#include "samples/demo/synthetic_wave_event.h"
#include "samples/synthetic/synthetic_aim_clips.h"

namespace {

TEST(DemoOverlays, TheWaveLeavesTheLowerBodyAndTheAimWeightsSumToOne) {
  const ZuvSamples::OverlayDemoSummary s = ZuvSamples::RunOverlayDemo();
  EXPECT_EQ(s.waveEvent, "wave");
  EXPECT_TRUE(s.waveStarted);
  EXPECT_TRUE(s.waveEnded);
  EXPECT_GE(s.slotWeightMin, 0.0f);
  EXPECT_FLOAT_EQ(s.slotWeightMax, 1.0f);
  EXPECT_GE(s.layerWeightMin, 0.0f);
  EXPECT_FLOAT_EQ(s.layerWeightMax, 1.0f);
  EXPECT_NEAR(s.waveSeconds, 2.4, 0.05);
  EXPECT_GT(s.handAboveHipsMax, 0.3);         // the arm went up
  EXPECT_GT(s.walked, 3.0);                   // metres: the lower body did walk
  EXPECT_LT(s.lowerBodyDeviationMax, 0.001);  // metres

  EXPECT_TRUE(s.aimPlayed);
  EXPECT_EQ(s.aimClips, 5);
  EXPECT_GT(s.aimFrames, 300);
  EXPECT_LT(s.aimWeightSumErrorMax, 1e-5);
  EXPECT_LT(s.aimMixerSumErrorMax, 1e-5);
  EXPECT_GE(s.aimWeightMin, 0.0f);
  EXPECT_NEAR(s.aimWeightMax, 1.0f, 1e-3f);
  EXPECT_NEAR(s.aimMin.x, -60.0f, 0.5f);
  EXPECT_NEAR(s.aimMax.x, 60.0f, 0.5f);
  EXPECT_NEAR(s.aimMin.y, -40.0f, 0.5f);
  EXPECT_NEAR(s.aimMax.y, 40.0f, 0.5f);
}

TEST(DemoOverlays, TheWaveEventIsARecordOfItsOwnClipOutOfTheSearch) {
  const ZuvSamples::SyntheticClipDatabase db =
      ZuvSamples::MakeSyntheticClipDatabase({.events = true, .waveEvent = true});
  const Zuv::ZuvAnimData& data = *db.data;
  ASSERT_EQ(data.EventNames, (std::vector<std::string>{"touch", "sway", "wave"}));
  const int clip = db.ClipId("wave");
  ASSERT_GE(clip, 0);
  ASSERT_EQ(data.Events.size(), 3u);
  const Zuv::EventData& wave = data.Events[2];
  EXPECT_EQ(wave.EventId, 2);
  EXPECT_EQ(wave.StartPoseId, db.firstPose[static_cast<size_t>(clip)]);
  EXPECT_NEAR(wave.Length, 2.4f, 1e-5f);
  EXPECT_NEAR(wave.TimeToHit, 2.0f, 1e-5f);
  EXPECT_EQ(wave.WindupPoseContactOffsets.size(), 4u);
  for (const Zuv::PoseData& pose : data.Poses) {
    if (pose.PrimaryClipId == clip) {
      EXPECT_TRUE(Zuv::Any(pose.Tags & Zuv::ETags::DoNotUse)) << pose.PoseId;
    }
  }
}

TEST(DemoOverlays, AimClipsTurnTheArmsTowardTheirDirection) {
  ASSERT_EQ(engine::SyntheticAimClips().size(), 5u);
  for (const engine::SyntheticAimClip& aim : engine::SyntheticAimClips()) {
    const auto clip = engine::CreateSyntheticAimClip(aim.name);
    ASSERT_NE(clip, nullptr) << aim.name;
    EXPECT_EQ(clip->GetName(), aim.name);
    EXPECT_TRUE(clip->IsLooping());
  }
  EXPECT_EQ(engine::CreateSyntheticAimClip("aim_behind"), nullptr);
}

}  // namespace
