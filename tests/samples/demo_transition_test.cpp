// The demo under both transition methods: the hero walks the whole script either way, and the
// smoothness measure stays in the same range (a runaway inertializer, which once fed foot IK's own
// corrections back into its offsets, shows as accelerations of thousands of m/s^2); without foot IK
// the inertialized run is the smoother one.

#include <cmath>

#include <gtest/gtest.h>

#include "samples/demo/demo_scene.h"

namespace {

TEST(DemoTransitions, InertializationWalksTheScriptAsSmoothlyAsCrossFading) {
  const ZuvSamples::DemoSummary blend = ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{});
  const ZuvSamples::DemoSummary inertial =
      ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{.transition = Zuv::ETransitionMethod::Inertialization});
  EXPECT_EQ(blend.transitionMethod, Zuv::ETransitionMethod::Blend);
  EXPECT_EQ(inertial.transitionMethod, Zuv::ETransitionMethod::Inertialization);
  EXPECT_GT(inertial.transitions, 100);
  EXPECT_NEAR(inertial.travelled, blend.travelled, 0.1 * blend.travelled);
  EXPECT_TRUE(std::isfinite(inertial.heroAt.x) && std::isfinite(inertial.heroAt.y) && std::isfinite(inertial.heroAt.z));
  EXPECT_GT(blend.jointAccelerationP99, 0.0);
  EXPECT_LT(inertial.jointAccelerationP99, 1.5 * blend.jointAccelerationP99);
  EXPECT_LT(inertial.transitionAccelerationMax, 2.0 * blend.transitionAccelerationMax);
  EXPECT_LT(inertial.footPenetrationMax, 15.0);  // cm
  // The closing "touch" event plays under either method, start to end.
  for (const ZuvSamples::DemoSummary* run : {&blend, &inertial}) {
    EXPECT_TRUE(run->eventStarted);
    ASSERT_FALSE(run->eventStates.empty());
    EXPECT_EQ(run->eventStates.back().first, "complete");
    EXPECT_GE(run->eventContactTime, 0.0);
  }
  EXPECT_GT(inertial.eventSeconds, 1.0);
}

TEST(DemoTransitions, WithoutFootIKInertializationPopsLessThanCrossFading) {
  // The animation alone (foot IK adds its own spikes where the ground changes under the feet): the
  // inertializer carries each bone's shown motion on into the new pose, the cross-fade only mixes
  // two poses, so the pops at transitions are no larger and the run no rougher.
  const ZuvSamples::DemoSummary blend = ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{.footIK = false});
  const ZuvSamples::DemoSummary inertial = ZuvSamples::RunDemoScene(
      ZuvSamples::DemoOptions{.footIK = false, .transition = Zuv::ETransitionMethod::Inertialization});
  EXPECT_LE(inertial.jointAccelerationP99, blend.jointAccelerationP99);
  EXPECT_LE(inertial.transitionAccelerationMax, blend.transitionAccelerationMax);
}

}  // namespace
