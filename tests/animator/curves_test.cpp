#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_curve.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::ECurveBlendType;
using ZuvSamples::AnimatorCharacter;

// Curve "lean" (handle 0): on the walk clip (looping, 1 s) it is the clip time (0 -> 1), on the
// vault clip (non-looping, 1 s) the time as well, keyed on to 4 s so that a read past the clip's end
// shows whether the time was wrapped.
class AnimatorCurvesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = ZuvTest::MakeAnimatorTestDatabase();
    db.data->CurveNames = {"lean"};
    db.data->ClipsData[1].CurveData->SetCurves(
        std::vector<engine::AnimationCurve>{engine::AnimationCurve::Linear(0, 0, 1, 1)}, std::vector<int>{0});
    db.data->ClipsData[2].CurveData->SetCurves(
        std::vector<engine::AnimationCurve>{engine::AnimationCurve::Linear(0, 0, 4, 4)}, std::vector<int>{0});
    c = factory.Build(world, db.data.get());
    c.zuv->m_doNotSearch = true;
    world.Tick(0.05f);
  }
  int PoseOf(int clip, int k) const { return db.firstPose[static_cast<size_t>(clip)] + k; }

  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  AnimatorCharacter c;
};

TEST_F(AnimatorCurvesTest, ValuesFollowTheSlotsPlaybackPosition) {
  EXPECT_EQ(c.zuv->GetCurveHandle("lean"), 0);
  EXPECT_EQ(c.zuv->GetCurveHandle("missing"), -1);
  // The start slot plays an idle-set pose: its curves read 0.
  EXPECT_FLOAT_EQ(c.zuv->GetCurveValue("lean", ECurveBlendType::Dominant), 0.0f);

  c.zuv->TransitionToPose(PoseOf(1, 4), 1.0f, 0.0f);  // walk at 0.2 s
  world.Tick(0.1f);                                   // 0.3 s
  EXPECT_NEAR(c.zuv->GetCurveValue(0, ECurveBlendType::Chosen), 0.3f, 1e-4f);
  const auto& slots = c.zuv->AnimationState();
  const auto& primary = slots[static_cast<size_t>(c.zuv->PrimaryBlendChannel())];
  const auto& dominant = slots[static_cast<size_t>(c.zuv->DominantBlendChannel())];
  ASSERT_NE(&primary, &dominant);
  const float expected = (0.3f * primary.Weight + 0.0f * dominant.Weight) / (primary.Weight + dominant.Weight);
  EXPECT_NEAR(c.zuv->GetCurveValue(0, ECurveBlendType::DominantAndChosen), expected, 1e-4f);
  EXPECT_NEAR(c.zuv->GetCurveValue(0, ECurveBlendType::All), expected, 1e-4f);

  // A looping clip wraps; a non-looping one is read unwrapped past its end.
  for (int i = 0; i < 9; ++i) world.Tick(0.1f);  // walk at 1.2 s
  EXPECT_NEAR(c.zuv->GetCurveValue(0, ECurveBlendType::Dominant), 0.2f, 1e-4f);
  c.zuv->TransitionToPose(PoseOf(2, 18), 1.0f, 0.0f);  // vault at 0.9 s
  for (int i = 0; i < 12; ++i) world.Tick(0.1f);       // 2.1 s, past the 1 s clip
  const float vaultTime = slots[static_cast<size_t>(c.zuv->DominantBlendChannel())].Time();
  EXPECT_GT(vaultTime, 1.5f);
  // Read at the unwrapped time (a wrapped read would give about 0.1).
  EXPECT_NEAR(c.zuv->GetCurveValue(0, ECurveBlendType::Dominant), vaultTime, 1e-4f);
}

TEST_F(AnimatorCurvesTest, UnderInertializationValuesFollowThePlayingPose) {
  // No cross-fade slots: every blend type reads the one pose being played, at its playback position.
  AnimatorCharacter in = factory.Build(world, db.data.get());
  in.zuv->m_transitionMethod = Zuv::ETransitionMethod::Inertialization;
  in.zuv->m_doNotSearch = true;
  world.Tick(0.05f);
  ASSERT_NE(in.zuv->InertialBlend(), nullptr);
  in.zuv->TransitionToPose(PoseOf(1, 4), 1.0f, 0.0f);  // walk at 0.2 s
  world.Tick(0.1f);                                    // 0.3 s
  for (ECurveBlendType type :
       {ECurveBlendType::Dominant, ECurveBlendType::Chosen, ECurveBlendType::DominantAndChosen, ECurveBlendType::All})
    EXPECT_NEAR(in.zuv->GetCurveValue(0, type), 0.3f, 1e-4f) << static_cast<int>(type);
}

TEST_F(AnimatorCurvesTest, RegisteredHandlesAnswerFromTheStoredTable) {
  c.zuv->TransitionToPose(PoseOf(1, 4), 1.0f, 0.0f);
  world.Tick(0.1f);
  c.zuv->RegisterTrackedCurve("lean");
  c.zuv->RegisterTrackedCurve("missing");  // registers nothing
  EXPECT_EQ(c.zuv->CachedCurveValues().size(), 1u);
  EXPECT_FLOAT_EQ(c.zuv->GetCurveValue(0, ECurveBlendType::Chosen), 0.0f);
  c.zuv->CachedCurveValues()[0] = 0.75f;
  c.zuv->RegisterTrackedCurves(std::vector<int>{0, 0});  // duplicates keep the stored value
  EXPECT_FLOAT_EQ(c.zuv->GetCurveValue("lean", ECurveBlendType::All), 0.75f);
}

}  // namespace
