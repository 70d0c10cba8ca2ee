// Footstep callbacks of the after-frame update: the lookup window of the dominant slot's playback,
// wrapped on looping clips, one report per foot per minimum interval, none while paused.

#include <vector>

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "database/records/footstep_tag_track_data.h"
#include "database/zuv_anim_data.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_test_database.h"

namespace {

using Zuv::FootStepData;
using ZuvSamples::AnimatorCharacter;

class AnimatorFootstepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = ZuvTest::MakeAnimatorTestDatabase();
    // Start on the walk (clip 1, looping, 1 s; its poses use tracks 1) at time 0, and never search.
    db.data->StartPoseId = db.firstPose[1];
    db.data->LeftFootSteps.assign(3, Zuv::FootstepTagTrackData());
    db.data->RightFootSteps.assign(3, Zuv::FootstepTagTrackData());
    // Two left steps 0.1 s apart; one right step.
    Zuv::FootstepTagTrackData left(1, 2);
    left.SetFootStep(0, glm::vec2(0.28f, 0.33f), Zuv::EFootstepPace::Walk, Zuv::EFootstepType::Step);
    left.SetFootStep(1, glm::vec2(0.38f, 0.43f), Zuv::EFootstepPace::Run, Zuv::EFootstepType::Scuff);
    db.data->LeftFootSteps[1] = left;
    Zuv::FootstepTagTrackData right(1, 1);
    right.SetFootStep(0, glm::vec2(0.65f, 0.7f), Zuv::EFootstepPace::Jog, Zuv::EFootstepType::Stomp);
    db.data->RightFootSteps[1] = right;
  }
  AnimatorCharacter Build() {
    AnimatorCharacter c = factory.Build(world, db.data.get());
    c.zuv->m_doNotSearch = true;
    c.zuv->m_onLeftFootStepStart.AddListener([this](const FootStepData& d) {
      leftFrames.push_back(frame);
      leftSteps.push_back(d);
    });
    c.zuv->m_onRightFootStepStart.AddListener([this](const FootStepData&) { rightFrames.push_back(frame); });
    return c;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      ++frame;
      world.Tick(0.1f);
    }
  }

  ZuvTest::AnimatorTestDatabase db;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  int frame = 0;
  std::vector<int> leftFrames, rightFrames;
  std::vector<FootStepData> leftSteps;
};

TEST_F(AnimatorFootstepTest, StepsAreReportedInTheWrappedWindowOncePerInterval) {
  // The same steps whether the pose plays in a cross-faded slot or through the inertializer's
  // per-clip inputs.
  for (Zuv::ETransitionMethod method : {Zuv::ETransitionMethod::Blend, Zuv::ETransitionMethod::Inertialization}) {
    SCOPED_TRACE(static_cast<int>(method));
    AnimatorCharacter c = Build();
    c.zuv->m_transitionMethod = method;
    frame = 0;
    leftFrames.clear();
    rightFrames.clear();
    leftSteps.clear();
    // Frame k plays the walk up to 0.1 k s: the window of frame 3 is [0.2, 0.3) and holds the first
    // left step; the second (0.38, frame 4) comes only 0.1 s later and is dropped. Frames 13 and 23
    // (1.3 s and 2.3 s) wrap to the window ending at 0.3 s.
    Frames(24);
    EXPECT_EQ(leftFrames, (std::vector<int>{3, 13, 23}));
    for (const FootStepData& step : leftSteps) EXPECT_EQ(step.Pace, Zuv::EFootstepPace::Walk);
    EXPECT_EQ(rightFrames, (std::vector<int>{7, 17}));
    EXPECT_EQ(c.zuv->InertialBlend() != nullptr, method == Zuv::ETransitionMethod::Inertialization);
    world.DestroyImmediate(c.object);
  }
}

TEST_F(AnimatorFootstepTest, ATracksIdOutsideEitherFootsArrayReportsNothing) {
  db.data->RightFootSteps.resize(1);  // tracks 1 exists for the left foot only
  Build();
  Frames(12);
  EXPECT_TRUE(leftFrames.empty());
  EXPECT_TRUE(rightFrames.empty());
}

TEST_F(AnimatorFootstepTest, APausedAnimatorDoesNotRepeatTheStepOfItsFrozenWindow) {
  AnimatorCharacter c = Build();
  Frames(3);
  ASSERT_EQ(leftFrames, std::vector<int>{3});
  c.zuv->Pause();
  Frames(6);  // the window would stay [0.2, 0.3) and hold the same step every 0.2 s
  EXPECT_EQ(leftFrames, std::vector<int>{3});
  c.zuv->UnPause();
  Frames(1);  // playback goes on from 0.3 s: the 0.38 step, 0.7 s after the last report
  EXPECT_EQ(leftFrames, (std::vector<int>{3, 10}));
  ASSERT_EQ(leftSteps.size(), 2u);
  EXPECT_EQ(leftSteps[1].Pace, Zuv::EFootstepPace::Run);
}

}  // namespace
