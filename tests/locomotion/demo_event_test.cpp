// End to end: the demo's closing event, begun by name toward a mark on the ground ahead of the hero,
// reaches its contact on the mark through the character controller (Linear warping).

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "samples/demo/demo_scene.h"
#include "samples/demo/demo_stick.h"

namespace {

TEST(DemoEvent, TheClosingEventReachesTheMarkAndEndsInIdle) {
  const ZuvSamples::DemoSummary s = ZuvSamples::RunDemoScene(ZuvSamples::kDemoScriptFrames);
  ASSERT_TRUE(s.eventStarted);
  EXPECT_EQ(s.eventName, "touch");
  std::vector<std::string> states;
  for (const auto& [state, at] : s.eventStates) states.push_back(state);
  EXPECT_EQ(states, (std::vector<std::string>{"Windup", "Action", "FollowThrough", "Recovery", "complete"}));
  for (size_t i = 1; i < s.eventStates.size(); ++i) EXPECT_GT(s.eventStates[i].second, s.eventStates[i - 1].second);
  // The event begins with the script's last phase; the contact comes with the follow-through.
  EXPECT_NEAR(s.eventStates.front().second, ZuvSamples::DemoStickPhases().back().start, 1e-3);
  ASSERT_GE(s.eventStates.size(), 3u);
  EXPECT_DOUBLE_EQ(s.eventContactTime, s.eventStates[2].second);
  EXPECT_LT(s.eventContactError, 0.02);  // metres on the ground plane
  EXPECT_LT(std::fabs(s.eventContactHeight), 0.01);
  EXPECT_EQ(s.eventExitState, "Idle");
}

}  // namespace
