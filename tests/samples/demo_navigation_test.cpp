// The demo's navigation-driven walker (three destinations around the wall) and its decoupled
// character (a capsule on a scripted rectangle, the model following by root motion).

#include "samples/demo/demo_navigation.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoNavigation, WalkerArrivesAroundTheWallAndTheDecoupledModelStaysWithinItsLimit) {
  ZuvSamples::NavigationDemoOptions options;
  options.decoupleSeconds = 8.0f;  // two sides of the rectangle and a wait
  const ZuvSamples::NavigationDemoSummary s = ZuvSamples::RunNavigationDemo(options);
  ASSERT_TRUE(s.navMeshBuilt);
  ASSERT_EQ(s.arrivals.size(), 3u);
  for (const ZuvSamples::NavigationArrival& a : s.arrivals) {
    SCOPED_TRACE(testing::Message() << "destination " << a.destination.x << ", " << a.destination.z);
    EXPECT_TRUE(a.reached);
    EXPECT_LT(a.seconds, 20.0);
    EXPECT_LT(a.finalDistance, 1.25);
  }
  // The agent starts each step from the walker: it never runs off on its own.
  EXPECT_LT(s.agentDistanceMean, 0.05);
  EXPECT_LT(s.agentDistanceMax, 0.5);
  // The agent takes the root motion's pace.
  EXPECT_GT(s.movingFrames, 600);
  EXPECT_NEAR(s.speedRatioMean, 1.0, 0.1);
  EXPECT_GT(s.speedWithin10Fraction, 0.8);
  // Around the wall, not through it (the capsule's radius is 0.3 m).
  EXPECT_GT(s.wallClearanceMin, 0.25);

  EXPECT_FLOAT_EQ(s.maxDecouple, 0.3f);
  EXPECT_GT(s.capsuleTravelled, 6.0);
  EXPECT_GT(s.modelTravelled, 0.8 * s.capsuleTravelled);
  EXPECT_LE(s.modelCapsuleMax, s.maxDecouple + 1e-4);
  EXPECT_GT(s.modelCapsuleMax, 0.0);
}

}  // namespace
