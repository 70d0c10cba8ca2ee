// The demo under both transition methods: the hero walks the whole script either way, and the
// smoothness measure stays in the same range (a runaway inertializer, which once fed foot IK's own
// corrections back into its offsets, shows as accelerations of thousands of m/s^2).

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
}

}  // namespace
