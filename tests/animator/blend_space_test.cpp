/*
 * Plays a four-clip blend space through the animator and reads the weights and speeds of the mixer
 * inputs in the primary slot. The fixture turns one clip's poses into blend space poses, so
 * reaching one of them by a loop blend or a plain transition sets up a mixer instead of a single
 * clip. The tests move the position, stop and restart playback, and build a mixer outside the
 * animator's slots.
 */
#include <vector>

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::ZuvAnimator;
using ZuvSamples::AnimatorCharacter;

// Blend space "Locomotion" over clips 3 to 6 at the corners (-1,-1), (1,-1), (-1,1), (1,1), time
// normalised; clip 4 lasts 1.5 s, the others 1 s. Clip 3's poses are its poses.
class AnimatorBlendSpaceTest : public ::testing::Test {
 protected:
  // The four clips are appended to the default layout, which puts them at ids 3 to 6. The poses of
  // clip 3 are retagged, and their AnimId of 0 is the index of the space in BlendSpaces, so the
  // space added below must be the first one.
  void SetUp() override {
    ZuvTest::AnimatorTestDatabaseDesc layout;
    for (float length : {1.0f, 1.5f, 1.0f, 1.0f}) layout.clips.push_back({"bs", length, true});
    db = ZuvTest::MakeAnimatorTestDatabase(layout);
    const int first = db.firstPose[3];
    const int last = db.firstPose[4] - 1;
    for (int id = first; id <= last; ++id) {
      db.data->Poses[static_cast<size_t>(id)].AnimType = Zuv::EZuvAnimtype::BlendSpace;
      db.data->Poses[static_cast<size_t>(id)].AnimId = 0;
    }
    db.data->BlendSpaces.emplace_back(first, last, true, glm::vec2(1.0f), glm::vec2(0.5f), std::vector<int>{3, 4, 5, 6},
                                      std::vector<glm::vec2>{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}, 1.0f, 1.0f);
    db.data->BlendSpaceNames = {"Locomotion"};
    c = factory.Build(world, db.data.get());
    c.zuv->m_doNotSearch = true;
    // The first tick starts the animator; the tests need its slots and state machine running.
    world.Tick(1.0f / 60.0f);
  }
  // Looked up afresh on each call, because a transition can make another slot the primary one and
  // a kept handle would then show the old mixer.
  engine::PlayableHandle PrimaryTarget() const {
    return c.zuv->AnimationState()[static_cast<size_t>(c.zuv->PrimaryBlendChannel())].TargetPlayable;
  }
  std::vector<float> InputWeights() const {
    std::vector<float> w;
    const engine::PlayableHandle t = PrimaryTarget();
    for (int i = 0; i < t.GetInputCount(); ++i) w.push_back(t.GetInputWeight(i));
    return w;
  }
  std::vector<double> InputSpeeds() const {
    std::vector<double> s;
    const engine::PlayableHandle t = PrimaryTarget();
    for (int i = 0; i < t.GetInputCount(); ++i) s.push_back(t.GetInput(i).GetSpeed());
    return s;
  }

  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  AnimatorCharacter c;
};

// Covers the whole life of a loop blend: refused starts, weights at known positions, clamping,
// smoothing and the end.
TEST_F(AnimatorBlendSpaceTest, LoopBlendFollowsThePositionAndEnds) {
  ZuvAnimator& z = *c.zuv;
  // Index 0 is the only space, so -1, 1 and an unknown name are refused, and the state stays at 1.
  EXPECT_FALSE(z.BeginLoopBlend(-1, 0.0f, 0.0f));
  EXPECT_FALSE(z.BeginLoopBlend(1, 0.0f, 0.0f));
  EXPECT_FALSE(z.BeginLoopBlend(std::string("Nope"), 0.0f, 0.0f));
  EXPECT_EQ(z.CurrentStateId(), 1u);

  ASSERT_TRUE(z.BeginLoopBlend(std::string("Locomotion"), 0.0f, 0.0f));
  EXPECT_EQ(z.CurrentStateId(), 4u);
  const Zuv::BlendSpaceData& space = db.data->BlendSpaces[0];
  EXPECT_GE(z.ChosenPoseId(), space.StartPoseId);
  EXPECT_LE(z.ChosenPoseId(), space.EndPoseId);
  EXPECT_EQ(InputWeights(), (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));
  // Normalised: every clip one cycle in the weighted length (1.125 s).
  EXPECT_FLOAT_EQ(z.NormalizedBlendSpaceLength(), 1.125f);
  const std::vector<double> centre = InputSpeeds();
  // With normalised time, clip 4 has to cover 1.5 s while clip 3 covers 1 s, so it plays 1.5 times
  // as fast and both finish a cycle together.
  EXPECT_NEAR(centre[1] / centre[0], 1.5, 1e-6);

  z.SetBlendSpacePosition(1.0f, 1.0f, true);
  EXPECT_EQ(InputWeights(), (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
  z.SetBlendSpacePosition(0.5f, 0.0f, true);
  const std::vector<float> w = InputWeights();
  // These equal raw weights of 0.25 on the left and 0.5 on the right divided by their sum of 1.5.
  // A bilinear blend would give 0.125 and 0.375 here, so the centre alone could not tell the two
  // apart.
  const float expected[] = {1.0f / 6.0f, 1.0f / 3.0f, 1.0f / 6.0f, 1.0f / 3.0f};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(w[i], expected[i], 1e-6f) << i;
  z.SetBlendSpacePositionX(2.0f, true);
  EXPECT_FLOAT_EQ(z.DesiredBlendSpacePositionX(), 1.0f);
  EXPECT_FLOAT_EQ(z.BlendSpacePositionX(), 1.0f);
  z.SetBlendSpacePositionY(-3.0f, true);
  // Y is clamped from -3 to -1 while x keeps its 1, which is exactly the corner of the second
  // clip.
  EXPECT_EQ(InputWeights(), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f}));

  // Lerp smoothing at rate 0.25 per 60 fps frame toward x = 1 from 0.
  z.ResetBlendSpacePositions(true);
  EXPECT_EQ(z.BlendSpacePosition(), glm::vec2(0.0f));
  z.SetDefaultBlendSpaceSmoothType(Zuv::EBlendSpaceSmoothing::Lerp);
  z.SetDefaultBlendSpaceSmoothRate(glm::vec2(0.25f));
  z.SetBlendSpacePosition(1.0f, 0.0f, false);
  // A quarter of the remaining distance is covered per frame: 0.25, then 0.25 + 0.25 * 0.75 =
  // 0.4375, then 0.4375 + 0.25 * 0.5625 = 0.578125.
  const float smoothed[] = {0.25f, 0.4375f, 0.578125f};
  for (float x : smoothed) {
    world.Tick(1.0f / 60.0f);
    EXPECT_NEAR(z.BlendSpacePositionX(), x, 1e-5f);
  }

  z.EndLoopBlend();
  EXPECT_EQ(z.CurrentStateId(), 1u);
  EXPECT_FALSE(z.NormalizeBlendSpaceTime());
}

// Back from a playback speed of 0 every clip gets its own factor again (a plain rescale has
// nothing left to scale, and one speed for all would put the normalised clips out of phase).
TEST_F(AnimatorBlendSpaceTest, ClipFactorsSurviveAPlaybackSpeedOfZero) {
  ZuvAnimator& z = *c.zuv;
  ASSERT_TRUE(z.BeginLoopBlend(0, 0.5f, -0.5f));
  const std::vector<double> before = InputSpeeds();
  // Passing false applies the speed at once, so the inputs can be read without a tick.
  z.SetPlaybackSpeed(0.0f, false);
  for (double s : InputSpeeds()) EXPECT_EQ(s, 0.0);
  z.SetPlaybackSpeed(1.0f, false);
  const std::vector<double> after = InputSpeeds();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-6) << i;
  z.EndLoopBlend();

  // A blend space in a matching slot keeps its set-up factors (clip i at length i / length 0).
  z.TransitionToPose(db.data->BlendSpaces[0].StartPoseId + 2, 1.0f, 0.0f);
  const std::vector<double> set = InputSpeeds();
  ASSERT_EQ(set.size(), 4u);
  EXPECT_NEAR(set[1] / set[0], 1.5, 1e-6);
  z.SetPlaybackSpeed(0.0f, false);
  z.SetPlaybackSpeed(2.0f, false);
  // The zero in between must leave no trace: going from 1 through 0 to 2 doubles the factors
  // stored in set and keeps their ratio of 1.5.
  const std::vector<double> again = InputSpeeds();
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(again[i], 2.0 * set[i], 1e-6) << i;
}

// A mixer made on request starts with its full weight on the first clip. The caller has to destroy
// it together with its inputs; a bad index yields an invalid handle.
TEST_F(AnimatorBlendSpaceTest, BlendSpacePlayableForCallers) {
  engine::PlayableHandle mixer = c.zuv->CreateBlendSpacePlayable(0);
  ASSERT_TRUE(mixer.IsValid());
  ASSERT_EQ(mixer.GetInputCount(), 4);
  EXPECT_FLOAT_EQ(mixer.GetInputWeight(0), 1.0f);
  for (int i = 1; i < 4; ++i) EXPECT_FLOAT_EQ(mixer.GetInputWeight(i), 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(mixer.GetInput(i).IsValid());
  mixer.DestroyRecursive();
  EXPECT_FALSE(c.zuv->CreateBlendSpacePlayable(-1).IsValid());
  EXPECT_FALSE(c.zuv->CreateBlendSpacePlayable(1).IsValid());
}

}  // namespace
