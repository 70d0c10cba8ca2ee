#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "animator/warp_module.h"
#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"
#include "tests/support/animator_recording_root_motion.h"
#include "tests/support/animator_test_database.h"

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
      {10.0f, 0.0f, 10.0f, 0.9f},
      {-10.0f, 0.0f, -10.0f, -0.9f},
      {0.4f, 0.0f, 0.4f, 0.0f},
      {70.0f, 0.0f, 70.0f, 0.0f},
      {0.3f, 0.0f, 0.3f, 0.0f},
      {0.6f, 0.0f, 0.6f, 0.6f},
      // The animation's own turn this frame is added to the error: 2 degrees with a goal 10 degrees
      // away reads 12; a turn of 2 degrees lifts an error of 0.4 above the smallest angle warped.
      {10.0f, 2.0f, 12.0f, 0.9f},
      {0.4f, 2.0f, 2.4f, 0.9f},
      {10.0f, -2.0f, 8.0f, 0.9f},
      // A turn of 359 degrees reads as -1, not as 359.
      {-10.0f, 359.0f, -11.0f, -0.9f},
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

// Answers a fixed root-motion scale.
class FixedWarper : public engine::Component, public Zuv::ILongitudinalWarper {
 public:
  float scale = 0.8f;
  void ApplySpeedScale(float) override {}
  float RootMotionScale() override { return scale; }
};

ModeRun Walk(EZuvRootMotion mode, bool withHandler, bool withWarper = false) {
  engine::LogCapture log;  // the applicator-mode warning is tested in the start-up suite
  ZuvSamples::SyntheticClipDatabaseDesc layout;
  layout.clipNames.clear();  // every synthetic clip
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase(layout);
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  AnimatorCharacter c = factory.Build(world, db.data.get());
  ZuvTest::RecordingRootMotion* handler =
      withHandler ? c.object->AddComponent<ZuvTest::RecordingRootMotion>() : nullptr;
  if (withWarper) c.object->AddComponent<FixedWarper>();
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

  // A longitudinal warper scales the position delta (and the event warp) in On and applicator modes.
  const ModeRun onWarped = Walk(EZuvRootMotion::On, false, true);
  EXPECT_NEAR(onWarped.rootMoved.z, 0.8f * on.rootMoved.z, 0.01f);
  const ModeRun applicatorWarped = Walk(EZuvRootMotion::RootMotionApplicator, true, true);
  EXPECT_NEAR(applicatorWarped.handlerMoved.z, 0.8f * applicator.handlerMoved.z, 0.01f);
  const ModeRun offWarped = Walk(EZuvRootMotion::Off, false, true);
  EXPECT_FLOAT_EQ(glm::length(offWarped.rootMoved), 0.0f);
}

// A walking character (synthetic clips, 1.2 m/s) whose goal lies `goalYaw` degrees to its right.
struct WarpRig {
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {}});
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  AnimatorCharacter c;
  ZuvTest::RecordingRootMotion* handler = nullptr;
  engine::LogCapture log;
  WarpRig(EZuvRootMotion mode, float goalYaw) {
    c = factory.Build(world, db.data.get());
    handler = c.object->AddComponent<ZuvTest::RecordingRootMotion>();
    c.zuv->m_rootMotionMode = mode;
    world.Tick(1.0f / 60.0f);
    c.goal->SetHeadingGoal(1.2f, goalYaw);
  }
  void Run(int frames) {
    for (int frame = 0; frame < frames; ++frame) world.Tick(1.0f / 60.0f);
  }
};

TEST(AnimatorRootMotionTest, ModeOffOnlyTurnsByTheWarp) {
  WarpRig rig(EZuvRootMotion::Off, 20.0f);
  rig.Run(90);
  const engine::Transform& root = rig.c.object->GetTransform();
  EXPECT_FLOAT_EQ(glm::length(root.GetPosition()), 0.0f);
  // Turned toward the goal, by at most the rate (45 degrees per second) over 1.5 s.
  EXPECT_GT(YawOf(root.GetRotation()), 5.0f);
  EXPECT_LE(YawOf(root.GetRotation()), 45.0f * 1.5f + 0.1f);
}

TEST(AnimatorRootMotionTest, SpeedThresholdAndTheDisableWarpTag) {
  struct Case {
    const char* name;
    float threshold;  // metres per second
    bool taggedPoses;
    bool warps;
  };
  const Case cases[] = {{"walking above the threshold", 0.5f, false, true},
                        {"threshold above the walk", 1.5f, false, false},
                        {"every pose forbids lateral warping", 0.5f, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WarpRig rig(EZuvRootMotion::RootMotionApplicator, 20.0f);
    rig.c.zuv->m_angularErrorWarpThreshold = k.threshold;
    if (k.taggedPoses)
      for (Zuv::PoseData& pose : rig.db.data->Poses) pose.GenericTags |= Zuv::EGenericTags::DisableWarp_TrajLat;
    rig.Run(60);
    float turned = 0.0f;
    for (const auto& call : rig.handler->rootMotion) turned += YawOf(call.warpRot);
    if (k.warps) {
      EXPECT_GT(turned, 1.0f);
      EXPECT_NE(rig.c.zuv->LatErrorWarpAngle, 0.0f);
      EXPECT_NE(rig.c.zuv->AngularWarpThisFrame(), 0.0f);
    } else {
      EXPECT_FLOAT_EQ(turned, 0.0f);
      EXPECT_FLOAT_EQ(rig.c.zuv->LatErrorWarpAngle, 0.0f);
      EXPECT_FLOAT_EQ(rig.c.zuv->AngularWarpThisFrame(), 0.0f);
    }
  }
}

TEST(AnimatorRootMotionTest, DegenerateRootMotionMovesNothing) {
  // Root tracks full of NaN (a broken clip): neither the transform nor the handler sees NaN.
  for (const EZuvRootMotion mode : {EZuvRootMotion::On, EZuvRootMotion::RootMotionApplicator}) {
    SCOPED_TRACE(static_cast<int>(mode));
    WarpRig rig(mode, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto& ref : rig.db.data->Clips) {
      engine::AnimationClip* clip = ref.Get();
      if (!clip || !clip->HasRootMotion()) continue;
      std::vector<engine::RootSample> samples = clip->RootMotionTrack();
      for (engine::RootSample& sample : samples) sample.position = glm::vec3(nan);
      ASSERT_TRUE(clip->SetRootMotion(clip->GetRootMotionBone(), samples));
    }
    const engine::Transform& root = rig.c.object->GetTransform();
    const glm::vec3 before = root.GetPosition();
    rig.handler->rootMotion.clear();
    rig.Run(30);
    EXPECT_EQ(root.GetPosition(), before);
    EXPECT_TRUE(std::isfinite(root.GetRotation().w));
    for (const auto& call : rig.handler->rootMotion) {
      EXPECT_EQ(call.rootDelta, glm::vec3(0.0f));
      EXPECT_TRUE(std::isfinite(call.rootRotDelta.w) && std::isfinite(call.warpRot.w));
    }
  }
}

TEST(AnimatorAngularWarpTest, MethodsPickTheirTargetAndReference) {
  ZuvTest::AnimatorTestDatabase db = ZuvTest::MakeAnimatorTestDatabase();
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  AnimatorCharacter c = factory.Build(world, db.data.get());
  c.zuv->m_doNotSearch = true;
  world.Tick(0.02f);
  // The goal's last point lies 10 degrees right of forward and faces 25 degrees.
  const size_t n = c.goal->predictionTimes.size();
  c.goal->goal.assign(n, Zuv::TrajectoryPoint());
  const float yaw = glm::radians(10.0f);
  c.goal->goal.back() = Zuv::TrajectoryPoint(glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)) * 2.0f, 25.0f);
  world.Tick(0.02f);
  const glm::vec3 reference = c.zuv->CurrentInterpolatedPose().Trajectory.back().Position;
  const float headingError = 10.0f - glm::degrees(std::atan2(reference.x, reference.z));
  struct Case {
    Zuv::EAngularErrorWarpMethod method;
    float expectedError;
  };
  const Case cases[] = {{Zuv::EAngularErrorWarpMethod::CurrentHeading, 10.0f},
                        {Zuv::EAngularErrorWarpMethod::TrajectoryFacing, 25.0f},
                        {Zuv::EAngularErrorWarpMethod::TrajectoryHeading, headingError}};
  for (const Case& k : cases) {
    c.zuv->m_angularWarpMethod = k.method;
    c.zuv->ApplyTrajectoryErrorAngularWarping(glm::quat(1, 0, 0, 0), 0.02f);
    EXPECT_NEAR(c.zuv->LatErrorWarpAngle, k.expectedError, 1e-3f) << static_cast<int>(k.method);
  }
  // Warp types: External warps when asked (gameplay calls it), Off never.
  c.zuv->m_angularWarpMethod = Zuv::EAngularErrorWarpMethod::CurrentHeading;
  c.zuv->m_angularWarpType = Zuv::EAngularErrorWarp::External;
  EXPECT_NEAR(YawOf(c.zuv->ApplyTrajectoryErrorAngularWarping(glm::quat(1, 0, 0, 0), 0.02f)), 0.9f, 1e-3f);
  c.zuv->m_angularWarpType = Zuv::EAngularErrorWarp::Off;
  EXPECT_NEAR(YawOf(c.zuv->ApplyTrajectoryErrorAngularWarping(glm::quat(1, 0, 0, 0), 0.02f)), 0.0f, 1e-6f);
  // The rate scales with playback speed.
  c.zuv->m_angularWarpType = Zuv::EAngularErrorWarp::On;
  c.zuv->SetPlaybackSpeedNow(2.0f);
  EXPECT_NEAR(YawOf(c.zuv->ApplyTrajectoryErrorAngularWarping(glm::quat(1, 0, 0, 0), 0.02f)), 1.8f, 1e-3f);
}

TEST(AnimatorWarpSettingsTest, OverrideModuleReplacesTheSettings) {
  Zuv::WarpModule module;
  module.AngularErrorWarpType = Zuv::EAngularErrorWarp::External;
  module.AngularErrorWarpMethod = Zuv::EAngularErrorWarpMethod::TrajectoryFacing;
  module.WarpRate = 30.0f;
  module.DistanceThreshold = 0.7f;
  module.AngleRange = {2.0f, 80.0f};
  module.LongErrorWarpType = Zuv::ELongitudinalErrorWarp::Speed;
  module.LongWarpSpeedRange = {0.8f, 1.3f};
  ZuvTest::AnimatorTestDatabase db = ZuvTest::MakeAnimatorTestDatabase();
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  AnimatorCharacter c = factory.Build(world, db.data.get());
  c.zuv->m_overrideWarpSettings = &module;
  world.Tick(0.02f);  // initialisation takes the module
  Zuv::ZuvAnimator& a = *c.zuv;
  EXPECT_EQ(a.OverrideWarpSettings(), &module);
  EXPECT_EQ(a.AngularErrorWarpType(), Zuv::EAngularErrorWarp::External);
  EXPECT_EQ(a.AngularErrorWarpMethod(), Zuv::EAngularErrorWarpMethod::TrajectoryFacing);
  EXPECT_FLOAT_EQ(a.AngularErrorWarpRate(), 30.0f);
  EXPECT_FLOAT_EQ(a.AngularErrorWarpThreshold(), 0.7f);
  EXPECT_FLOAT_EQ(a.m_angularErrorWarpMinAngleThreshold, 2.0f);
  EXPECT_FLOAT_EQ(a.m_angularErrorWarpAngleThreshold, 80.0f);
  EXPECT_EQ(a.LongErrorWarpType(), Zuv::ELongitudinalErrorWarp::Speed);
  EXPECT_EQ(a.m_speedWarpLimits, glm::vec2(0.8f, 1.3f));

  // Null clears the override and keeps the values; negative numbers from a module are taken as 0.
  a.SetWarpOverride(nullptr);
  EXPECT_EQ(a.OverrideWarpSettings(), nullptr);
  EXPECT_FLOAT_EQ(a.AngularErrorWarpRate(), 30.0f);
  module.WarpRate = -10.0f;
  module.AngleRange = {-1.0f, std::numeric_limits<float>::quiet_NaN()};
  a.SetWarpOverride(&module);
  EXPECT_FLOAT_EQ(a.AngularErrorWarpRate(), 0.0f);
  EXPECT_FLOAT_EQ(a.m_angularErrorWarpMinAngleThreshold, 0.0f);
  EXPECT_FLOAT_EQ(a.m_angularErrorWarpAngleThreshold, 0.0f);

  a.SetLongitudinalErrorWarping(Zuv::ELongitudinalErrorWarp::Stride, {0.5f, 2.0f});
  EXPECT_EQ(a.LongErrorWarpType(), Zuv::ELongitudinalErrorWarp::Stride);
  EXPECT_EQ(a.m_speedWarpLimits, glm::vec2(0.5f, 2.0f));
  // The event hooks give no warp until events are played.
  EXPECT_EQ(a.UpdateEventWarping(a.FetchEventLookupData()), glm::vec3(0.0f));
  EXPECT_EQ(a.UpdateEventRotWarping(a.FetchEventLookupData()), glm::quat(1, 0, 0, 0));
}

}  // namespace
