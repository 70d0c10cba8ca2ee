// Value records of the pose database: poses, trajectory points, goals, events, tag tracks.

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "database/records/event_data.h"
#include "database/records/footstep_tag_track_data.h"
#include "database/records/goal.h"
#include "database/records/pose_data.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"

namespace Zuv {
namespace {

// The id arguments 7, 4 and 2 differ, so a constructor that swapped two of them would fail here.
// The later 3 and 5 are not stored as such: they set the lengths of JointsData and Trajectory.
TEST(DataRecords, PoseValueConstructorSetsIdsAndZeroedArrays) {
  const PoseData pose(7, 4, 2, 1.5f, {1, 2, 3}, 3, 5, 0.8f, ETags::Tag2, ETags::Tag3, EGenericTags::DisableMatching,
                      EUserTags(4u), EZuvAnimtype::BlendSpace);
  EXPECT_EQ(pose.PoseId, 7);
  EXPECT_EQ(pose.AnimId, 4);
  // PrimaryClipId has no argument of its own and starts out equal to AnimId.
  EXPECT_EQ(pose.PrimaryClipId, 4);
  EXPECT_EQ(pose.TracksId, 2);
  // The neighbour links are not constructor arguments either; both start at -1, which can't be a
  // pose index.
  EXPECT_EQ(pose.NextPoseId, -1);
  EXPECT_EQ(pose.LastPoseId, -1);
  EXPECT_FLOAT_EQ(pose.Time, 1.5f);
  EXPECT_FLOAT_EQ(pose.Favour, 0.8f);
  EXPECT_EQ(pose.LocalVelocity, glm::vec3(1, 2, 3));
  // The sizes are asserted first because the loops below would pass without checking anything if
  // the arrays were empty.
  ASSERT_EQ(pose.JointsData.size(), 3u);
  ASSERT_EQ(pose.Trajectory.size(), 5u);
  for (const auto& j : pose.JointsData) EXPECT_EQ(j, JointData());
  for (const auto& t : pose.Trajectory) EXPECT_EQ(t, TrajectoryPoint());
  EXPECT_EQ(pose.Tags, ETags::Tag2);
  EXPECT_EQ(pose.FavourTags, ETags::Tag3);
  EXPECT_EQ(pose.GenericTags, EGenericTags::DisableMatching);
  EXPECT_EQ(pose.UserTags, EUserTags(4u));
  EXPECT_EQ(pose.AnimType, EZuvAnimtype::BlendSpace);
}

// Writes to a copy must not reach the pose it came from. The test would fail if the joint or
// trajectory arrays were shared between the two.
TEST(DataRecords, PoseCopyIsDeep) {
  PoseData source(0, 1, 0, 0, {}, 2, 2, 1, ETags::None, ETags::None, EGenericTags::None, EUserTags::None,
                  EZuvAnimtype::Clip);
  source.JointsData[1].Position = {1, 1, 1};
  PoseData copy = source;
  copy.JointsData[1].Position = {9, 9, 9};
  copy.Trajectory[0].FacingAngle = 45;
  EXPECT_EQ(source.JointsData[1].Position, glm::vec3(1, 1, 1));
  EXPECT_FLOAT_EQ(source.Trajectory[0].FacingAngle, 0);
}

TEST(DataRecords, TrajectoryPointLerpTurnsTheShortWayAndClamps) {
  struct Case {
    float from, to, step, facing;
    glm::vec3 position;
  };
  // Facing is from + shortest difference * clamped step. 350 to 10 is +20, so half way is 360; 10
  // to 350 is -20, giving 0; 0 to 190 is -170, giving -85. A step of -1 clamps to 0 and keeps both
  // the start facing and the start position.
  const Case cases[] = {
      {350, 10, 0.5f, 360, {0.5f, 0, 1}},                                    // short way, not wrapped
      {350, 10, 2.0f, 370, {1, 0, 2}},                                       // step clamped to 1
      {10, 350, 0.5f, 0, {0.5f, 0, 1}},   {0, 180, 0.5f, 90, {0.5f, 0, 1}},  // exactly 180 turns positive
      {0, 190, 0.5f, -85, {0.5f, 0, 1}},  {30, 60, -1.0f, 30, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    TrajectoryPoint result;
    TrajectoryPoint::Lerp({{0, 0, 0}, c.from}, {{1, 0, 2}, c.to}, c.step, result);
    EXPECT_FLOAT_EQ(result.FacingAngle, c.facing) << c.from << " -> " << c.to << " at " << c.step;
    EXPECT_EQ(result.Position, c.position) << c.from << " -> " << c.to << " at " << c.step;
  }
}

// The rotation is about the vertical axis, with positive angles taking +z to -x: (0, 5, 1) by 90
// gives (-1, 0, 0).
TEST(DataRecords, GoalRotateVector) {
  const glm::vec3 r = Goal::RotateVector({0, 5, 1}, 90);
  EXPECT_NEAR(r.x, -1, 1e-6);
  // The height of 5 is dropped rather than kept, and the result is exactly zero, so no tolerance
  // is needed.
  EXPECT_EQ(r.y, 0);
  EXPECT_NEAR(r.z, 0, 1e-6);
  const glm::vec3 s = Goal::RotateVector({1, 0, 0}, 180);
  EXPECT_NEAR(s.x, -1, 1e-6);
  EXPECT_NEAR(s.z, 0, 1e-6);
}

// Three targets, two start points and three end points give two interpolated entries; the loop
// must not index past the shortest of the three arrays.
TEST(DataRecords, GoalLerpGoalStopsAtTheShortestArray) {
  // The value 7 marks untouched entries: no interpolation of the inputs below gives it.
  std::vector<TrajectoryPoint> target(3, TrajectoryPoint({7, 7, 7}, 7));
  const std::vector<TrajectoryPoint> start = {{{0, 0, 0}, 0}, {{0, 0, 0}, 350}};
  const std::vector<TrajectoryPoint> end = {{{2, 0, 0}, 90}, {{0, 0, 4}, 10}, {{1, 1, 1}, 1}};
  Goal::LerpGoal(target, start, end, 0.5f);
  EXPECT_EQ(target[0].Position, glm::vec3(1, 0, 0));
  EXPECT_FLOAT_EQ(target[0].FacingAngle, 45);
  EXPECT_EQ(target[1].Position, glm::vec3(0, 0, 2));
  // 350 to 10 goes through +20, so half way is 350 + 10 = 360, left unwrapped as in
  // TrajectoryPoint::Lerp.
  EXPECT_FLOAT_EQ(target[1].FacingAngle, 360);
  EXPECT_EQ(target[2].Position, glm::vec3(7, 7, 7));  // no start point: left as it was
}

TEST(DataRecords, GoalSetRelativeToUndoesRotationFromStartIndex) {
  engine::World world;
  engine::Transform& transform = world.CreateGameObject("Character").GetTransform();
  // The position is deliberately non-zero: if translation were undone as well, the offsets
  // expected below would be out by 10 on x and z.
  transform.SetPositionAndRotation({10, 0, 10}, engine::math::Euler(0, 90, 0));
  std::vector<TrajectoryPoint> goal = {{{1, 0, 0}, 5}, {{1, 0, 0}, 100}, {{0, 0, 2}, 30}};
  // The last argument is the first index to convert, so entry 0 keeps its values while entries 1
  // and 2 are changed in place.
  Goal::SetRelativeTo(goal, transform, 1);
  EXPECT_EQ(goal[0].Position, glm::vec3(1, 0, 0));  // before the start index: untouched
  EXPECT_FLOAT_EQ(goal[0].FacingAngle, 5);
  // The yaw turns local +z onto world +x, so world +x is local +z and world +z local -x; no
  // translation is applied.
  EXPECT_NEAR(goal[1].Position.x, 0, 1e-5);
  EXPECT_NEAR(goal[1].Position.z, 1, 1e-5);
  // Facing becomes relative by subtracting the character's yaw: 100 - 90 = 10 here, and 30 - 90 =
  // -60 for the next point.
  EXPECT_NEAR(goal[1].FacingAngle, 10, 1e-4);
  EXPECT_NEAR(goal[2].Position.x, -2, 1e-5);
  EXPECT_NEAR(goal[2].Position.z, 0, 1e-5);
  EXPECT_NEAR(goal[2].FacingAngle, -60, 1e-4);
  // Differences take the shortest way round, in (-180, 180]: 300 - 90 = 210 is -150, 350 - 90 = 260
  // is -100 and -170 - 90 = -260 is 100.
  std::vector<TrajectoryPoint> wrapped = {{{0, 0, 1}, 10}, {{0, 0, 1}, 300}, {{0, 0, 1}, 350}, {{0, 0, 1}, -170}};
  Goal::SetRelativeTo(wrapped, transform, 0);
  const float expected[] = {-80, -150, -100, 100};
  for (size_t i = 0; i < wrapped.size(); ++i) EXPECT_NEAR(wrapped[i].FacingAngle, expected[i], 1e-4) << i;

  // Scale is undone along with the rotation.
  transform.SetLocalScale({2, 2, 2});
  std::vector<TrajectoryPoint> scaled = {{{4, 0, 0}, 0}};
  Goal::SetRelativeTo(scaled, transform, 0);
  // World (4, 0, 0) is 4 along local +z, and dividing by the scale of 2 leaves 2. The facing is
  // not scaled: 0 - 90 = -90.
  EXPECT_NEAR(scaled[0].Position.x, 0, 1e-5);
  EXPECT_NEAR(scaled[0].Position.z, 2, 1e-5);
  EXPECT_NEAR(scaled[0].FacingAngle, -90, 1e-4);
}

TEST(DataRecords, EventDerivedValues) {
  const EventData e(3, 0.5f, {0.2f, 0.3f}, 0.1f, 0.4f, 12, {}, {}, {}, {});
  // The hit falls at the end of the first action: wind-up 0.5 + 0.2 = 0.7. The total action time
  // is 0.2 + 0.3 = 0.5, and Length adds all phases: 0.5 + 0.5 + 0.1 + 0.4 = 1.5.
  EXPECT_FLOAT_EQ(e.TimeToHit, 0.7f);
  EXPECT_FLOAT_EQ(e.TotalActionDuration, 0.5f);
  EXPECT_FLOAT_EQ(e.Length, 1.5f);
  EXPECT_EQ(e.StartPoseId, 12);
  EXPECT_EQ(e.EventId, 3);
  // Without actions the event hits at the end of its wind-up instead of reading past the list.
  const EventData none(0, 0.5f, {}, 0.1f, 0.4f, 0, {}, {}, {}, {});
  EXPECT_FLOAT_EQ(none.TimeToHit, 0.5f);
  EXPECT_FLOAT_EQ(none.Length, 1.0f);
}

TEST(DataRecords, EventFrameInterpolation) {
  EventFrameData a, b;
  a.relativeContactRoot = {0, 0, 0};
  b.relativeContactRoot = {2, 4, 6};
  a.relativeContactRootRotY = 350;
  b.relativeContactRootRotY = 10;
  a.Time = 1;
  b.Time = 2;
  a.RemainingWarpTime = 1;
  a.RemainingRotWarpTime = 0.5f;
  a.WarpPosThisFrame = true;
  b.WarpRotThisFrame = true;
  const EventFrameData mid(a, b, 0.5f);
  EXPECT_EQ(mid.relativeContactRoot, glm::vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(mid.relativeContactRootRotY, 360);
  EXPECT_FLOAT_EQ(mid.Time, 1.5f);
  // The end row never sets its remaining times, so these results also show that they default to 0:
  // half way from 1 is 0.5, and half way from 0.5 is 0.25.
  EXPECT_FLOAT_EQ(mid.RemainingWarpTime, 0.5f);
  EXPECT_FLOAT_EQ(mid.RemainingRotWarpTime, 0.25f);
  EXPECT_FALSE(mid.WarpPosThisFrame);  // 0.5 takes the end row's flags
  EXPECT_TRUE(mid.WarpRotThisFrame);
  // Flags can't be blended, so they switch as a whole: 0.49 still takes the start row's, and 0.5
  // above already takes the end row's.
  const EventFrameData early(a, b, 0.49f);
  EXPECT_TRUE(early.WarpPosThisFrame);
  EXPECT_FALSE(early.WarpRotThisFrame);
  // The step is clamped to 1; without that, Time would run on to 1 + 3 * 1 = 4.
  const EventFrameData beyond(a, b, 3.0f);
  EXPECT_FLOAT_EQ(beyond.Time, 2);
}

TEST(DataRecords, TagTrackWindows) {
  FootstepTagTrackData track(1, 2);
  track.SetFootStep(0, {0.9f, 0.95f}, EFootstepPace::Run, EFootstepType::Stomp);
  track.SetFootStep(1, {1.0f, 1.2f}, EFootstepPace::Walk, EFootstepType::Scuff);
  // [x, y) for step starts, (last, this] for range triggers.
  EXPECT_EQ(track.GetStepStart({0.9f, 1.0f}), 0);
  // Step 0 starts at 0.9, just before the window, and step 1 starts at 1.0, which the open end
  // excludes, so there is no match and the result is -1.
  EXPECT_EQ(track.GetStepStart({0.91f, 1.0f}), -1);
  // The bounds are the other way round here: 0.9 is excluded and 1.0 included, so step 1 is found.
  // Consecutive ranges that share a bound therefore report a step once.
  EXPECT_EQ(track.DoesRangeTriggerStart(0.9f, 1.0f), 1);
  // Both starts lie in this range; the lower index is returned.
  EXPECT_EQ(track.DoesRangeTriggerStart(0.8f, 1.0f), 0);
  EXPECT_EQ(track.DoesRangeTriggerEnd(0.9f, 1.0f), 0);
  // Step 0 ended at 0.95 and step 1 ends at 1.2, so neither end lies in the range.
  EXPECT_EQ(track.DoesRangeTriggerEnd(1.0f, 1.1f), -1);
  EXPECT_EQ(track.FootSteps[0].Pace, EFootstepPace::Run);
  EXPECT_EQ(track.FootSteps[1].Type, EFootstepType::Scuff);
}

TEST(DataRecords, TagTrackIgnoresOutOfRangeIndices) {
  FootstepTagTrackData track(4, 1);
  // The track holds one step, so index 1 is the first one past the end; it covers the boundary, -1
  // and 100 the values well outside it.
  for (int index : {-1, 1, 100}) {
    track.SetFootStep(index, {5, 6}, EFootstepPace::Sprint, EFootstepType::Hand);
    track.SetTag(index, {5, 6});
  }
  EXPECT_EQ(track.TrackId, 4);
  ASSERT_EQ(track.Tags.size(), 1u);
  // The zeroed tag and the default footstep prove that the rejected calls wrote nothing, not even
  // into slot 0.
  EXPECT_EQ(track.Tags[0], glm::vec2(0, 0));
  EXPECT_EQ(track.FootSteps[0], FootStepData());
  // A negative count is treated as zero and gives an empty track.
  const GenericTagTrackData negative(0, -3);
  EXPECT_TRUE(negative.Tags.empty());
}

TEST(DataRecords, TagWordHelpers) {
  EXPECT_EQ(TagBitOfIndex(0), 1u);
  EXPECT_EQ(TagBitOfIndex(31), 0x80000000u);
  // Indices above 31 wrap round: 33 picks the same bit as 1. Negative ones don't wrap, and give an
  // empty word.
  EXPECT_EQ(TagBitOfIndex(33), 2u);
  EXPECT_EQ(TagBitOfIndex(-1), 0u);
  const ETags word = Tags::Set(ETags::Tag1, ETags::Tag3);
  EXPECT_TRUE(Tags::ContainsAll(word, ETags::Tag1 | ETags::Tag3));
  // Sharing Tag3 is not enough, since ContainsAll needs every requested bit and Tag2 is absent.
  EXPECT_FALSE(Tags::ContainsAll(word, ETags::Tag2 | ETags::Tag3));
  EXPECT_EQ(Tags::Unset(word, ETags::Tag1), ETags::Tag3);
  // Toggle flips each bit on its own: Tag1 was set and goes, Tag2 was clear and comes, and Tag3 is
  // not in the mask and stays.
  EXPECT_EQ(Tags::Toggle(word, ETags::Tag1 | ETags::Tag2), ETags::Tag2 | ETags::Tag3);
  EXPECT_EQ(static_cast<std::uint32_t>(ETags::DoNotUse), 0x40000000u);
}

}  // namespace
}  // namespace Zuv
