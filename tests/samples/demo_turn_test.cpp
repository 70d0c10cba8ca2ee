// The demo's turn-in-place stretch: asked for 90 and 180 degrees to either side, the idle
// character plays the matching turn event and ends within 2 degrees of the asked facing.

#include "samples/demo/demo_turn.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoTurn, EachAskedFacingIsReachedByItsTurnWithinTwoDegrees) {
  const ZuvSamples::TurnDemoSummary summary = ZuvSamples::RunTurnDemo();
  // It plays the stretches' pre-processed database: the hero's two events, four turns and the wave.
  EXPECT_EQ(summary.dataProblem, "");
  EXPECT_EQ(summary.dataEvents, 7u);
  struct Expected {
    const char* event;
    double clipSeconds;  // the turn clip's length
  };
  const Expected expected[] = {
      {"Turn90_Left", 1.4}, {"Turn90_Right", 1.4}, {"Turn180_Left", 2.3}, {"Turn180_Right", 2.3}};
  ASSERT_EQ(summary.turns.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const ZuvSamples::TurnDemoResult& turn = summary.turns[i];
    SCOPED_TRACE(turn.label);
    EXPECT_EQ(turn.event, expected[i].event);
    EXPECT_TRUE(turn.ended);
    // The event plays to its end (no input cut it short), and the character idles again.
    EXPECT_NEAR(turn.seconds, expected[i].clipSeconds, 0.1);
    EXPECT_LT(turn.facingErrorAtEnd, 2.0);
    EXPECT_LT(turn.facingError, 2.0);
    EXPECT_TRUE(turn.idleAfter);
  }
}

}  // namespace
