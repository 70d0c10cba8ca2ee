// End to end: the demo hero driven by the scripted stick through the player generator.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "samples/demo/demo_report.h"
#include "samples/demo/demo_scene.h"
#include "samples/demo/demo_stick.h"

namespace {

TEST(DemoFollowing, HeroFollowsTheStickAndTheRunIsTracedAndPlotted) {
  const ZuvSamples::DemoSummary s = ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{.keepFrames = true});
  ASSERT_EQ(s.frameLog.size(), static_cast<size_t>(ZuvSamples::kDemoScriptFrames));
  // every frame whose half-second look-ahead lies in the run, but for the closing event's frames (the
  // goal is not read while an event plays)
  const long eventFrames = std::lround(s.eventSeconds * 60.0);
  EXPECT_NEAR(static_cast<double>(s.followSamples),
              static_cast<double>(ZuvSamples::kDemoScriptFrames - 30 - eventFrames), 1.0);
  // Loose bounds: the figures are the demo's quality measures, reported by `zuv demo`.
  EXPECT_LT(s.followErrorMean, 0.6);
  EXPECT_LT(s.facingErrorMean, 45.0);
  // The forward walk, then the turn to the right.
  const ZuvSamples::DemoFrame& endOfWalk = s.frameLog[149];
  EXPECT_GT(endOfWalk.position.z, 2.0f);
  EXPECT_NEAR(endOfWalk.facing, 0.0f, 10.0f);
  const ZuvSamples::DemoFrame& afterTurn = s.frameLog[269];
  EXPECT_GT(afterTurn.position.x, 0.2f);
  EXPECT_NEAR(afterTurn.facing, 90.0f, 10.0f);
  for (const ZuvSamples::DemoFrame& frame : s.frameLog) {
    if (!frame.goalRead) continue;
    EXPECT_EQ(frame.goal.size(), s.predictionTimes.size());
  }

  // The stick lets go for four seconds: the hero comes to rest, idles and plays a variation; with the
  // ramp's "Run" favour tag set at the jog, the run poses are chosen most of that time.
  EXPECT_GT(s.idleSeconds, 2.5);
  EXPECT_GE(s.idleStarts, 1);
  EXPECT_GE(s.idleVariations, 1);
  // Only the closing event plays the Event state (its own checks: demo_event_test.cpp).
  EXPECT_GT(s.eventSeconds, 1.0);
  EXPECT_LT(s.eventSeconds, 1.9);
  EXPECT_NEAR(s.matchingSeconds + s.idleSeconds + s.eventSeconds, ZuvSamples::kDemoScriptFrames / 60.0, 1e-3);
  EXPECT_GT(s.favourSeconds, 2.5);
  EXPECT_GT(s.favouredSeconds / s.favourSeconds, 0.75);
  EXPECT_GT(s.favouredWinners * 4, s.favourSearches * 3);

  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string trace = (dir / "zuv_demo_following_trace.csv").string();
  const std::string plot = (dir / "zuv_demo_following_plot.svg").string();
  std::string error;
  ASSERT_TRUE(ZuvSamples::WriteDemoTrace(trace, s, error)) << error;
  ASSERT_TRUE(ZuvSamples::WriteDemoPlot(plot, s, error)) << error;
  std::ifstream csv(trace);
  std::string header, line;
  std::getline(csv, header);
  EXPECT_EQ(header.rfind("time,x,y,z,facing,goal_read,goal_x@-0.200,", 0), 0u) << header;
  int rows = 0;
  while (std::getline(csv, line)) ++rows;
  EXPECT_EQ(rows, ZuvSamples::kDemoScriptFrames);
  const std::string svg = ZuvSamples::DemoPlotSvg(s);
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  EXPECT_NE(svg.find("walk forward"), std::string::npos);
  EXPECT_NE(svg.find("strafe right"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  std::filesystem::remove(trace);
  std::filesystem::remove(plot);
  EXPECT_FALSE(ZuvSamples::WriteDemoTrace((dir / "no_such_dir" / "x.csv").string(), s, error));
}

}  // namespace
