// End to end: the demo hero's capsule on the level's static geometry, moved by root motion through
// the applicator and the controller wrapper, from the start of the stick script to the end of its
// slide along the wall.

#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

#include "samples/demo/demo_scene.h"
#include "samples/demo/demo_stick.h"

namespace {

TEST(DemoBody, HeroClimbsTheStepIsStoppedByTheWallAndStaysOnTheGround) {
  // The run ends where the phase after the slide along the wall begins.
  const auto phases = ZuvSamples::DemoStickPhases();
  long frames = 0;
  for (size_t i = 0; i + 1 < phases.size(); ++i)
    if (std::string_view(phases[i].name) == "slide along the wall") frames = std::lround(phases[i + 1].start * 60.0f);
  ASSERT_GT(frames, 0);
  const ZuvSamples::DemoSummary s = ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{.frames = frames});
  ASSERT_EQ(s.frames, frames);
  // Up onto the 0.25 m step (a skin width above its top) and never into the floor.
  EXPECT_NEAR(s.highestY, 0.27, 0.01);
  EXPECT_GE(s.lowestY, 0.0);
  // Ends against the wall's east face (x = -7.8, the capsule's radius 0.3 off), having slid north
  // along it (the face ends at z = 10; the capsule still touches it up to its radius past that),
  // standing on the floor.
  EXPECT_NEAR(s.heroAt.x, -7.5f, 0.05f);
  EXPECT_GT(s.heroAt.z, 7.5f);
  EXPECT_LT(s.heroAt.z, 10.3f);
  EXPECT_NEAR(s.heroAt.y, 0.02f, 0.01f);
  EXPECT_TRUE(s.groundedAtEnd);
  EXPECT_GT(s.groundedFraction, 0.8);
  // Stopped by the wall for a while, never inside it.
  EXPECT_GT(s.wallBlockedFrames, 60);
  EXPECT_GE(s.wallClearanceMin, 0.0);
  EXPECT_GT(s.angularWarpMean, 0.0);
}

}  // namespace
