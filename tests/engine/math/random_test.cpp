/*
 * Draws many values from generators with fixed seeds and checks repeatability, bounds and spread.
 * Bounds are asserted on every draw, while tallies gathered in a loop are judged after it ends.
 */
#include "engine/math/random.h"

#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using engine::math::Random;

TEST(MathRandom, SameSeedSameSequence) {
  Random a(42);
  Random b(42);
  Random c(43);
  int differences = 0;
  for (int i = 0; i < 100; ++i) {
    const float va = a.Value();
    EXPECT_EQ(va, b.Value());
    // A few chance matches between different seeds are tolerated: at least 91 of 100 draws must
    // differ.
    if (va != c.Value()) ++differences;
  }
  EXPECT_GT(differences, 90);
  a.SetSeed(42);
  b.SetSeed(42);
  EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(MathRandom, RangesStayInsideTheirBounds) {
  Random random(7);
  std::array<int, 5> hits{};
  for (int i = 0; i < 5000; ++i) {
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    const int n = random.Range(0, 5);  // a uniform pick of one of 5 variants
    // These asserts leave the test on failure, so a bad n never indexes hits.
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 5);
    ++hits[static_cast<std::size_t>(n)];
    // The width here is 2^32 - 1, which does not fit in an int.
    const int wide = random.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    ASSERT_LT(wide, std::numeric_limits<int>::max());
    const float f = random.Range(-2.0f, 3.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LT(f, 3.0f);
  }
  for (int count : hits) EXPECT_GT(count, 800);  // about 1000 each
  // Empty ranges give their lower bound.
  EXPECT_EQ(random.Range(3, 3), 3);
  // Reversed bounds count as empty too, so the first argument comes back.
  EXPECT_EQ(random.Range(5, 2), 5);
  EXPECT_EQ(random.Range(1.5f, 1.5f), 1.5f);
}

TEST(MathRandom, InsideSphereStaysWithinTheRadius) {
  Random random(11);
  float largest = 0.0f;
  for (int i = 0; i < 2000; ++i) {
    const float length = engine::math::Magnitude(random.InsideSphere(4.0f));
    // The slack absorbs float rounding in the computed length.
    ASSERT_LE(length, 4.0f + 1e-5f);
    largest = std::fmax(largest, length);
  }
  EXPECT_GT(largest, 3.5f);  // fills the ball, not only its centre
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(random.InsideSphere(bad), engine::math::kZero3) << bad;
  }
}

}  // namespace
