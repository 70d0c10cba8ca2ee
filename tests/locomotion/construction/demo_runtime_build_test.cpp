// The demo's hero assembled while the scene starts by the run-time constructor, from the authored
// synthetic sources pre-processed then: it must walk the stick script as the hero built in code does
// (a goal handed over a frame late, for one, shows as a hero that strays from its path and never
// reaches the wall).

#include <cmath>

#include <gtest/gtest.h>

#include "samples/demo/demo_scene.h"

namespace {

TEST(DemoRuntimeBuild, BuildsTheHeroAtStartUpAndWalksTheScriptAsTheCodeBuiltHeroDoes) {
  const ZuvSamples::DemoSummary built = ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{.runtimeBuild = true});
  const ZuvSamples::DemoSummary plain = ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{});
  ASSERT_TRUE(built.heroBuiltAtRunTime);
  EXPECT_FALSE(plain.heroBuiltAtRunTime);
  EXPECT_EQ(built.heroPoses, plain.heroPoses);
  EXPECT_GT(built.heroDatabaseSeconds, 0.0) << "pre-processed at start-up";
  EXPECT_GT(built.searches, 1000);
  EXPECT_GT(built.transitions, 100);

  // It walks: as far, along the same path, following its goals as closely.
  EXPECT_NEAR(built.travelled, plain.travelled, 0.05 * plain.travelled);
  EXPECT_LT(glm::length(built.heroAt - plain.heroAt), 0.5f);
  EXPECT_GE(built.followSamples, plain.followSamples - 10);
  EXPECT_LT(built.followErrorMean, plain.followErrorMean + 0.02);
  EXPECT_LT(built.facingErrorMean, plain.facingErrorMean + 1.0);

  // Its body stands on the floor (the model's feet at the capsule's bottom), climbs the step and is
  // stopped by the wall.
  EXPECT_GT(built.groundedFraction, 0.8);
  EXPECT_TRUE(built.groundedAtEnd);
  EXPECT_GT(built.lowestY, -0.05);
  EXPECT_LT(built.highestY, 0.5);
  EXPECT_GT(built.wallBlockedFrames, 0);
  EXPECT_GT(built.matchingSeconds, 40.0);
  EXPECT_EQ(built.eventExitState, "Idle");
  EXPECT_LT(built.eventContactError, 0.01);
}

}  // namespace
