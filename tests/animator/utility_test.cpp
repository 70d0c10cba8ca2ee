/*
 * Pins ZuvUtility helpers to hand-worked numbers and checks how ZuvDebugFrame sizes its arrays.
 * The utility cases call functions without shared state, so they can run in any order. The frame
 * case depends on its order, because each resize is judged by what the previous one left behind.
 */
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "animator/zuv_debug_frame.h"
#include "animator/zuv_utility.h"

namespace Zuv {
namespace {

TEST(ZuvUtilityTest, WrapAnimationTimeTable) {
  struct Case {
    float time, length, expected;
  };
  // The ends are not symmetric: a time equal to the length stays there, 2.0 in 1.0 wraps to 0, and
  // -1.0 in 1.0 gives 1.0. A plain modulo would fail the second and fourth rows.
  const Case cases[] = {
      {-0.3f, 1.0f, 0.7f},
      {-1.0f, 1.0f, 1.0f},
      {2.0f, 1.0f, 0.0f},
      {1.0f, 1.0f, 1.0f},
      {-2.5f, 1.0f, 0.5f},
      {0.25f, 1.0f, 0.25f},
      {2.3f, 1.0f, 0.3f},
      {0.0f, 2.0f, 0.0f},
      // A zero-length clip must not divide by zero.
      {0.5f, 0.0f, 0.0f},
      {-0.5f, -1.0f, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ZuvUtility::WrapAnimationTime(c.time, c.length), c.expected, 1e-6f) << c.time << " in " << c.length;
}

TEST(ZuvUtilityTest, CountFlags) {
  EXPECT_EQ(ZuvUtility::CountFlags(-1), 32);
  EXPECT_EQ(ZuvUtility::CountFlags((1 << 0) | (1 << 16)), 2);
  EXPECT_EQ(ZuvUtility::CountFlags(0), 0);
  // Only the sign bit is set, so the count has to treat it as an ordinary bit.
  EXPECT_EQ(ZuvUtility::CountFlags(INT32_MIN), 1);
}

TEST(ZuvUtilityTest, RotateVectorQuarterTurnAboutUp) {
  const glm::quat q = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  const glm::vec3 r = ZuvUtility::RotateVector(glm::vec3(1, 0, 0), q);
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 0.0f, 1e-6f);
  EXPECT_NEAR(r.z, -1.0f, 1e-6f);
  // Agrees with the quaternion product for an arbitrary rotation.
  const glm::quat a = glm::normalize(glm::quat(0.3f, 0.1f, -0.7f, 0.4f));
  const glm::vec3 v(0.2f, -1.5f, 3.0f);
  const glm::vec3 expected = a * v;
  const glm::vec3 got = ZuvUtility::RotateVector(v, a);
  EXPECT_NEAR(got.x, expected.x, 1e-5f);
  EXPECT_NEAR(got.y, expected.y, 1e-5f);
  EXPECT_NEAR(got.z, expected.z, 1e-5f);
}

TEST(ZuvDebugFrameTest, SizingGivesFreshArrays) {
  ZuvDebugFrame frame;
  frame.SetChannelCount(8);
  ASSERT_EQ(frame.playableStates.size(), 8u);
  frame.playableStates[3].Weight = 0.5f;
  // Index 3 still exists after shrinking to 4, so a resize that kept old elements would show its
  // 0.5 weight here.
  frame.SetChannelCount(4);
  ASSERT_EQ(frame.playableStates.size(), 4u);
  for (const ZuvDebugFrame::PlayableStateDebugData& state : frame.playableStates) EXPECT_FLOAT_EQ(state.Weight, 0.0f);
  frame.SetTrajectoryCount(5);
  EXPECT_EQ(frame.DesiredGoal.size(), 5u);
  EXPECT_EQ(frame.DesiredGoalBase.size(), 5u);
  frame.SetTrajectoryCount(-1);
  EXPECT_TRUE(frame.DesiredGoal.empty());
  EXPECT_TRUE(frame.DesiredGoalBase.empty());
  EXPECT_FALSE(frame.Used);
}

}  // namespace
}  // namespace Zuv
