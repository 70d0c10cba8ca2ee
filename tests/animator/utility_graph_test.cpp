/*
 * Checks three helpers the animator relies on: copying a pose into an existing record, destroying
 * playable nodes with their inputs, and fading a layer weight with a routine. The copy and destroy
 * tests work on bare records and a bare graph. The fade test needs a full character and a ticking
 * world, because the routine moves on by frame time.
 */
#include <vector>

#include <gtest/gtest.h>

#include "animator/playable_utils.h"
#include "animator/zuv_animator.h"
#include "animator/zuv_utility.h"
#include "database/records/pose_data.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

// The seed goes into the joint data and into the second value of each trajectory point. Poses made
// with seeds 1 and 5 thus differ in both arrays, and equality after a copy shows the entries were
// really written.
Zuv::PoseData MakePose(int joints, int points, float seed) {
  Zuv::PoseData pose(7, 2, 4, 0.35f, glm::vec3(seed), joints, points, 0.8f, Zuv::ETags::Tag2, Zuv::ETags::Tag3,
                     Zuv::EGenericTags::LeftFootstep, Zuv::EUserTags::None, Zuv::EZuvAnimtype::BlendClip);
  for (int j = 0; j < joints; ++j)
    pose.JointsData[static_cast<size_t>(j)] = Zuv::JointData(glm::vec3(seed + static_cast<float>(j)), glm::vec3(-seed));
  for (int i = 0; i < points; ++i)
    pose.Trajectory[static_cast<size_t>(i)] = Zuv::TrajectoryPoint(glm::vec3(static_cast<float>(i)), seed * 10.0f);
  pose.NextPoseId = 8;
  pose.LastPoseId = 6;
  return pose;
}

TEST(ZuvUtilityTest, CopyPoseKeepsTheDestinationsArraysAndItsOwnIds) {
  const Zuv::PoseData from = MakePose(3, 4, 1.0f);
  Zuv::PoseData to = MakePose(3, 4, 5.0f);
  // These three fields get recognisable values before the copy, so finding them unchanged
  // afterwards shows that CopyPose leaves them to the destination.
  to.TracksId = 11;
  to.PrimaryClipId = 12;
  to.FavourTags = Zuv::ETags::Tag9;
  // Remembers where the joint storage lives. With equal sizes the copy must write into that
  // storage; replacing the vector's buffer would change the address.
  const Zuv::JointData* joints = to.JointsData.data();
  Zuv::ZuvUtility::CopyPose(from, to);
  EXPECT_EQ(to.JointsData.data(), joints);  // the same array, entries overwritten
  EXPECT_EQ(to.JointsData, from.JointsData);
  EXPECT_EQ(to.Trajectory, from.Trajectory);
  EXPECT_EQ(to.PoseId, 7);
  EXPECT_EQ(to.AnimId, 2);
  EXPECT_FLOAT_EQ(to.Time, 0.35f);
  EXPECT_EQ(to.NextPoseId, 8);
  EXPECT_EQ(to.LastPoseId, 6);
  EXPECT_FLOAT_EQ(to.Favour, 0.8f);
  EXPECT_EQ(to.Tags, Zuv::ETags::Tag2);
  EXPECT_EQ(to.GenericTags, Zuv::EGenericTags::LeftFootstep);
  EXPECT_EQ(to.AnimType, Zuv::EZuvAnimtype::BlendClip);
  // Not copied.
  EXPECT_EQ(to.TracksId, 11);
  EXPECT_EQ(to.PrimaryClipId, 12);
  EXPECT_EQ(to.FavourTags, Zuv::ETags::Tag9);

  // A shorter destination grows instead of being written past its end.
  Zuv::PoseData small = MakePose(1, 1, 2.0f);
  Zuv::ZuvUtility::CopyPose(from, small);
  EXPECT_EQ(small.JointsData, from.JointsData);
  EXPECT_EQ(small.Trajectory, from.Trajectory);
}

TEST(PlayableUtilsTest, DestroyPlayableRecursiveFreesTheWholeTreeOnce) {
  engine::PlayableGraph graph = engine::PlayableGraph::Create("Tree");
  engine::PlayableHandle mixer = graph.CreateMixer(4, false);
  std::vector<engine::PlayableHandle> clips;
  for (int i = 0; i < 4; ++i) {
    clips.push_back(graph.CreateClip(nullptr));
    ASSERT_TRUE(graph.Connect(clips.back(), 0, mixer, i));
  }
  engine::PlayableHandle keep = graph.CreateClip(nullptr);
  // Counted after keep was added, so the expected drop of 5 is exactly the mixer and its four
  // clips.
  const int before = graph.GetPlayableCount();
  Zuv::PlayableUtils::DestroyPlayableRecursive(mixer);
  EXPECT_FALSE(mixer.IsValid());
  for (const engine::PlayableHandle& clip : clips) EXPECT_FALSE(clip.IsValid());
  EXPECT_TRUE(keep.IsValid());
  EXPECT_EQ(graph.GetPlayableCount(), before - 5);
  Zuv::PlayableUtils::DestroyPlayableRecursive(mixer);  // already gone: nothing

  engine::PlayableHandle parent = graph.CreateMixer(2, false);
  engine::PlayableHandle child = graph.CreateClip(nullptr);
  graph.Connect(child, 0, parent, 0);
  // Unlike the recursive call, this frees what is connected below the node and leaves the node
  // itself usable. Input 1 has nothing connected and must be tolerated.
  Zuv::PlayableUtils::DestroyChildPlayables(parent);
  EXPECT_TRUE(parent.IsValid());
  EXPECT_FALSE(child.IsValid());
  graph.Destroy();
}

// A fade changes the weight by rate * frame time per step and stops exactly at its target. At rate
// 2 and 0.1 s that is 0.2 per step: one step when started and four ticks to reach 1.
TEST(AnimatorLayerFadeTest, FadeInReachesTheTargetInFiveFramesThenEnds) {
  ZuvTest::AnimatorTestDatabase db = ZuvTest::MakeAnimatorTestDatabase();
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter c = factory.Build(world, db.data.get());
  c.zuv->m_doNotSearch = true;
  // The first fade step runs inside StartRoutine, before another tick, so a 0.1 s frame must
  // already have passed for that step to be 0.2.
  world.Tick(0.1f);
  engine::PlayableHandle layers = c.zuv->LayerMixerPlayable();
  ASSERT_FLOAT_EQ(layers.GetInputWeight(2), 0.0f);
  // The lambda captures the character by reference, so c has to stay alive while the routine runs.
  const engine::RoutineId id = c.zuv->StartRoutine([&c]() { return c.zuv->FadeInLayer(2, 2.0f, 1.0f); });
  ASSERT_NE(id, 0u);
  std::vector<float> weights{layers.GetInputWeight(2)};  // the first step runs when started
  for (int frame = 0; frame < 6; ++frame) {
    world.Tick(0.1f);
    weights.push_back(layers.GetInputWeight(2));
  }
  const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f, 1.0f};
  for (size_t i = 0; i < weights.size(); ++i) EXPECT_NEAR(weights[i], expected[i], 1e-6f) << i;
  EXPECT_FALSE(c.zuv->StopRoutine(id));  // it ended by itself

  // Fading out; a layer outside the mixer and a rate of 0 end at once.
  c.zuv->StartRoutine([&c]() { return c.zuv->FadeOutLayer(2, 5.0f, 0.25f); });
  EXPECT_FLOAT_EQ(layers.GetInputWeight(2), 0.5f);
  world.Tick(0.1f);
  // A full step of 5 * 0.1 = 0.5 would take the weight from 0.5 to 0, so the fade is held at its
  // target of 0.25.
  EXPECT_FLOAT_EQ(layers.GetInputWeight(2), 0.25f);
  // The list is built before the loop body runs, so all three routines have been started by the
  // first check. A rate of 0 could never reach its target, and without the early end it would run
  // forever.
  for (const engine::RoutineId ended : {c.zuv->StartRoutine([&c]() { return c.zuv->FadeInLayer(9, 1.0f, 1.0f); }),
                                        c.zuv->StartRoutine([&c]() { return c.zuv->FadeInLayer(-1, 1.0f, 1.0f); }),
                                        c.zuv->StartRoutine([&c]() { return c.zuv->FadeInLayer(1, 0.0f, 1.0f); })})
    EXPECT_FALSE(c.zuv->StopRoutine(ended));  // already over
  EXPECT_FLOAT_EQ(layers.GetInputWeight(1), 0.0f);
}

}  // namespace
