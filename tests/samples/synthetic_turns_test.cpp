// The synthetic turns on the spot as event records: one per marker, the contact on the root at the
// end of the turn, the warping rows turning the right way.

#include "samples/synthetic/synthetic_turns.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "database/zuv_anim_data.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "samples/demo/synthetic_clip_database.h"

namespace {

float YawOf(const glm::quat& q) { return engine::math::DeltaAngle(0.0f, engine::math::Yaw(q)); }

TEST(SyntheticTurns, EachMarkerBecomesAnEventThatEndsOnTheTurnsFinalHeading) {
  // "events" too: the turn events follow the two others.
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase(
      {.clipNames = {"idle", "walk_stop", "turn_180"}, .events = true, .turnEvents = true});
  const Zuv::ZuvAnimData& data = *db.data;
  ASSERT_EQ(data.EventNames.size(), 6u);
  EXPECT_EQ(data.EventNames[0], "touch");
  EXPECT_GE(db.ClipId("turn_left_180"), 0);  // a missing turn clip joins the clips
  EXPECT_EQ(db.ClipId("turn_180"), 2);       // one already there is not added again
  EXPECT_EQ(db.clips.size(), 6u);

  for (const engine::SyntheticTurnMarker& marker : engine::SyntheticTurnMarkers()) {
    SCOPED_TRACE(marker.eventName);
    const int id = data.EventIdFromName(marker.eventName);
    ASSERT_GE(id, 2);
    const Zuv::EventData* record = nullptr;
    for (const Zuv::EventData& e : data.Events)
      if (e.EventId == id) record = &e;
    ASSERT_NE(record, nullptr);
    const int clipId = db.ClipId(marker.clipName);
    const engine::AnimationClip& clip = *db.clips[static_cast<size_t>(clipId)];
    EXPECT_EQ(record->StartPoseId, db.firstPose[static_cast<size_t>(clipId)]);
    EXPECT_NEAR(record->Length, clip.GetLength(), 1e-4f);
    EXPECT_NEAR(marker.windup + marker.action + marker.followThrough + marker.recovery, clip.GetLength(), 1e-4f);
    // The turn is over at the contact: nothing turns after it.
    EXPECT_NEAR(YawOf(clip.GetRootDelta(record->TimeToHit, clip.GetLength()).rotation), 0.0f, 0.05f);
    // The contact is the root itself: no offset from it, and seen from the first pose, the whole turn.
    ASSERT_EQ(record->RootContactOffset.size(), 1u);
    EXPECT_EQ(record->RootContactOffset[0].Position, glm::vec3(0.0f));
    EXPECT_EQ(record->RootContactOffset[0].RotationY, 0.0f);
    ASSERT_FALSE(record->WindupPoseContactOffsets.empty());
    EXPECT_LT(glm::length(record->WindupPoseContactOffsets[0].Position), 1e-4f);
    EXPECT_NEAR(engine::math::DeltaAngle(record->WindupPoseContactOffsets[0].RotationY, marker.degrees), 0.0f, 0.05f);
    // At the end of the wind-up most of the turn is still ahead, on the marker's side.
    const auto row = static_cast<size_t>(std::lround(marker.windup * 60.0f));
    ASSERT_LT(row, record->WarpingLookupTable.size());
    const float ahead = record->WarpingLookupTable[row].relativeContactRootRotY;
    EXPECT_GT(ahead * marker.degrees, 0.0f);
    EXPECT_GT(std::fabs(ahead), 0.9f * std::fabs(marker.degrees));
  }
}

}  // namespace
