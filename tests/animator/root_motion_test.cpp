#include <gtest/gtest.h>

#include <cmath>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "tests/support/animator_recording_root_motion.h"
#include "tests/support/animator_test_database.h"
#include "samples/demo/synthetic_clip_database.h"

namespace {

using Zuv::EZuvRootMotion;
using ZuvSamples::AnimatorCharacter;

float YawOf(const glm::quat& q) {
  const glm::vec3 f = q * glm::vec3(0, 0, 1);
  return std::atan2(f.x, f.z) * 57.29578f;
}

TEST(AnimatorAngularWarpTest, CorrectionTableByErrorAngle) {
  ZuvTest::AnimatorTestDatabase db = ZuvTest::MakeAnimatorTestDatabase();
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  AnimatorCharacter c = factory.Build(world, db.data.get());
  c.zuv->m_doNotSearch = true;
  world.Tick(0.02f);
  ASSERT_FLOAT_EQ(c.zuv->m_angularErrorWarpRate, 45.0f);
  struct Case {
    float goalYaw;       // direction of the goal's last point, degrees
    float animationYaw;  // this frame's animated turn, degrees
    float expectedError, expectedCorrection;
  };
  const Case cases[] = {
      {10.0f, 0.0f, 10.0f, 0.9f},  {-10.0f, 0.0f, -10.0f, -0.9f}, {0.4f, 0.0f, 0.4f, 0.0f},
      {70.0f, 0.0f, 70.0f, 0.0f},  {0.3f, 0.0f, 0.3f, 0.0f},      {10.0f, 2.0f, 12.0f, 0.9f},
      {0.6f, 0.0f, 0.6f, 0.6f * 0.0f + 0.6f},
  };
  for (const Case& k : cases) {
    c.goal->SetHeadingGoal(2.0f, k.goalYaw);
    world.Tick(0.02f);  // the goal is made relative to the character in phase 1
    const glm::quat turn = glm::angleAxis(glm::radians(k.animationYaw), glm::vec3(0, 1, 0));
    const glm::quat q = c.zuv->ApplyTrajectoryErrorAngularWarping(turn, 0.02f);
    EXPECT_NEAR(c.zuv->LatErrorWarpAngle, k.expectedError, 1e-3f) << k.goalYaw;
    EXPECT_NEAR(YawOf(q), k.expectedCorrection, 1e-3f) << k.goalYaw;
  }
  // Too slow to warp: the engine animator does not move at all with these clips.
  EXPECT_FALSE(c.zuv->CanPerformTrajectoryErrorAngularWarping());
  c.zuv->m_angularErrorWarpThreshold = 0.0f;
  EXPECT_TRUE(c.zuv->CanPerformTrajectoryErrorAngularWarping());
  // Setting the warp: the numbers are clamped, and only taken when the type is not Off.
  c.zuv->SetAngularErrorWarping(Zuv::EAngularErrorWarp::On, Zuv::EAngularErrorWarpMethod::TrajectoryFacing, -5.0f, 1.0f,
                                30.0f, 1.0f);
  EXPECT_FLOAT_EQ(c.zuv->m_angularErrorWarpRate, 0.0f);
  c.zuv->SetAngularErrorWarping(Zuv::EAngularErrorWarp::Off, Zuv::EAngularErrorWarpMethod::CurrentHeading, 90.0f, 1.0f,
                                30.0f, 1.0f);
  EXPECT_EQ(c.zuv->m_angularWarpMethod, Zuv::EAngularErrorWarpMethod::TrajectoryFacing);
  EXPECT_FLOAT_EQ(c.zuv->m_angularErrorWarpRate, 0.0f);
}

// A character walking forward on the synthetic clips, 1.5 seconds, in each root-motion mode.
struct ModeRun {
  glm::vec3 rootMoved{0.0f};
  glm::vec3 handlerMoved{0.0f};
  size_t rootMotionCalls = 0, angularCalls = 0;
};

ModeRun Walk(EZuvRootMotion mode, bool withHandler) {
  engine::LogCapture log;  // the applicator-mode warning is tested in the start-up suite
  ZuvSamples::SyntheticClipDatabaseDesc layout;
  layout.clipNames.clear();  // every synthetic clip
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase(layout);
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  AnimatorCharacter c = factory.Build(world, db.data.get());
  ZuvTest::RecordingRootMotion* handler =
      withHandler ? c.object->AddComponent<ZuvTest::RecordingRootMotion>() : nullptr;
  c.zuv->m_rootMotionMode = mode;
  world.Tick(1.0f / 60.0f);
  c.goal->SetHeadingGoal(1.2f, 0.0f);
  for (int frame = 0; frame < 90; ++frame) world.Tick(1.0f / 60.0f);
  ModeRun run;
  run.rootMoved = c.object->GetTransform().GetPosition();
  if (handler) {
    for (const auto& call : handler->rootMotion) run.handlerMoved += call.rootDelta + call.warp;
    run.rootMotionCalls = handler->rootMotion.size();
    run.angularCalls = handler->angularWarps.size();
  }
  return run;
}

TEST(AnimatorRootMotionTest, ModesRouteTheAnimationsMotion) {
  const ModeRun on = Walk(EZuvRootMotion::On, false);
  EXPECT_GT(on.rootMoved.z, 0.3f);

  const ModeRun off = Walk(EZuvRootMotion::Off, false);
  EXPECT_FLOAT_EQ(glm::length(off.rootMoved), 0.0f);

  // The handler moves the character (here: records); the animator leaves the root alone.
  const ModeRun applicator = Walk(EZuvRootMotion::RootMotionApplicator, true);
  EXPECT_FLOAT_EQ(glm::length(applicator.rootMoved), 0.0f);
  EXPECT_EQ(applicator.rootMotionCalls, 91u);
  EXPECT_NEAR(applicator.handlerMoved.z, on.rootMoved.z, 0.05f);

  // Without a handler (none registered to add), the applicator mode moves the root like On.
  const ModeRun fallback = Walk(EZuvRootMotion::RootMotionApplicator, false);
  EXPECT_NEAR(fallback.rootMoved.z, on.rootMoved.z, 1e-4f);

  const ModeRun angularOnly = Walk(EZuvRootMotion::RootMotionApplicator_AngularErrorWarpingOnly, true);
  EXPECT_EQ(angularOnly.rootMotionCalls, 0u);
  EXPECT_EQ(angularOnly.angularCalls, 91u);
  EXPECT_FLOAT_EQ(glm::length(angularOnly.rootMoved), 0.0f);
}

}  // namespace
