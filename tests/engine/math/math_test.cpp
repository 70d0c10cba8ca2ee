/*
 * Pins the numeric conventions of the math library with tables of inputs and expected results:
 * left-handed axes with y up, Euler angles reported in [0, 360), halves rounded to even, and float
 * to int conversion that saturates. A typical test walks a local table and passes the results to a
 * comparison helper. Vectors are compared by component and rotations up to sign, while exact
 * equality is kept for results that must carry no rounding error. Degenerate input such as zero
 * vectors, NaN and opposite directions has a defined result that is checked too.
 */
#include "engine/math/math.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace engine::math {
namespace {

constexpr float kTolerance = 1e-5f;
// Angles in degrees need a looser bound than vector components: near 360 adjacent floats are
// already about 3e-5 apart, more than kTolerance.
constexpr float kDegreeTolerance = 2e-3f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation (q and -q are equal rotations).
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected) {
  // For unit quaternions the dot product is the cosine of half the angle between the rotations, so
  // it is 1 for q against q and -1 for q against -q; fabs accepts both.
  EXPECT_NEAR(std::fabs(Dot(actual, expected)), 1.0f, 1e-5f)
      << actual.w << " " << actual.x << " " << actual.y << " " << actual.z;
}

TEST(MathConstants, LiteralValues) {
  EXPECT_EQ(kEpsilon, std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(kEpsilon, 1.401298464e-45f);
  // kEpsilon is subnormal, so this holds at run time only while subnormals are not treated as
  // zero.
  EXPECT_GT(kEpsilon, 0.0f);
  EXPECT_EQ(kMaxFloat, 3.4028235e38f);
  EXPECT_EQ(kDeg2Rad, 0.017453292f);
  EXPECT_EQ(kRad2Deg, 57.29578f);
  EXPECT_EQ(sizeof(Vector3), 12u);  // packed in native arrays
}

TEST(MathAxes, AngleAxisFollowsLeftHandedYUp) {
  struct Case {
    float degrees;
    Vector3 axis;
    Vector3 input;
    Vector3 expected;
  };
  const Case cases[] = {
      {90.0f, kUp, kForward, kRight},  // turning right about up
      {-90.0f, kUp, kForward, kLeft},
      {180.0f, kUp, kForward, kBack},
      {90.0f, kRight, kUp, kForward},               // +x takes +y towards +z
      {90.0f, kRight, kForward, kDown},             // pitch +90 looks straight down
      {90.0f, kForward, kRight, kUp},               // +z takes +x towards +y
      {90.0f, Vector3(0, 2, 0), kForward, kRight},  // the axis need not be unit length
      {90.0f, kZero3, kForward, kForward},          // zero axis: identity
  };
  for (const Case& c : cases) {
    ExpectNear(AngleAxis(c.degrees, c.axis) * c.input, c.expected);
  }
  // The cross product must agree with the rotation sense: up x forward = (0,1,0) x (0,0,1) =
  // (1,0,0), the same right that a +90 turn about up gives.
  EXPECT_EQ(Cross(kUp, kForward), kRight);
  ExpectNear(AngleAxisRadians(kPi * 0.5f, kUp) * kForward, kRight);
}

TEST(MathEuler, AppliesZThenXThenY) {
  struct Case {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
  };
  // Rows that combine two turns are the ones that fix the order. For {90, 90, 0} on up, turning y
  // first would leave up alone and x would then give forward, not right.
  const Case cases[] = {
      {{0, 90, 0}, kForward, kRight}, {{90, 0, 0}, kForward, kDown},
      {{0, 0, 90}, kRight, kUp},      {{90, 90, 0}, kUp, kRight},  // x first (up -> forward), then y (forward -> right)
      {{0, 90, 90}, kRight, kUp},                                  // z first (right -> up), y keeps up
      {{90, 37, 0}, kForward, kDown},                              // a minimap at any yaw looks straight down
  };
  for (const Case& c : cases) {
    ExpectNear(Euler(c.euler) * c.input, c.expected);
  }
}

TEST(MathEuler, EulerAnglesRoundTripIntoZeroTo360) {
  // Each x lies in [0, 90] or [270, 360), where the angles can be compared one by one. A pitch
  // beyond straight up or down has a second triple for the same rotation: (100, 0, 0) equals (80,
  // 180, 180).
  const Vector3 cases[] = {
      {30, 45, 60}, {10, 200, 350}, {80, 10, 20}, {300, 120, 5}, {0, 0, 0}, {0, 359, 0}, {271, 180, 90}, {45, 0, 180},
  };
  for (const Vector3& angles : cases) {
    const Vector3 back = EulerAngles(Euler(angles));
    SCOPED_TRACE(std::to_string(angles.x) + " " + std::to_string(angles.y) + " " + std::to_string(angles.z));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
      // Comparing through DeltaAngle measures around the circle, so 359.9999 counts as close to 0.
      // The two range checks above are still needed, because 360 would pass here as 0.
      EXPECT_NEAR(DeltaAngle(back[i], angles[i]), 0.0f, kDegreeTolerance) << "axis " << i;
    }
    ExpectSameRotation(Euler(back), Euler(angles));
  }
  // Negative and wrapped inputs come back in [0, 360).
  ExpectNear(EulerAngles(Euler(-30, -90, -10)), {330, 270, 350}, kDegreeTolerance);
  // Gimbal lock: x = +-90 keeps z at 0 and puts the turn in y.
  ExpectNear(EulerAngles(Euler(90, 30, 0)), {90, 30, 0}, kDegreeTolerance);
  // The opposite pole, with -90 reported as 270. At either pole yaw and roll turn about the same
  // line, so only their combination is determined and a fixed choice of z makes the answer unique.
  ExpectNear(EulerAngles(Euler(-90, 30, 0)), {270, 30, 0}, kDegreeTolerance);
}

TEST(MathEuler, RoundTripStaysExactNearStraightUpAndDown) {
  // Pitches within a degree of +-90, where the yaw and roll are ill-conditioned individually but
  // the rotation they give back must still be the original one.
  const float pitches[] = {89.0f, 89.75f, 89.99f, 90.0f, 90.002f, 90.25f, -89.8f, -90.0f, -90.05f};
  // x holds the yaw and z the roll, passed to Euler after the pitch.
  const Vector3 yawRolls[] = {{30, 0, 0}, {200, 0, 20}, {0, 0, 45}, {120, 0, 300}};
  for (float pitch : pitches) {
    for (const Vector3& yr : yawRolls) {
      const Quaternion q = Euler(pitch, yr.x, yr.z);
      // The angles themselves are not compared, since a pitch such as 90.25 can come back as 89.75
      // with yaw and roll each shifted by 180. Rotated axes are compared instead of a quaternion
      // dot product, which changes only with the square of a small angle.
      const Quaternion back = Euler(EulerAngles(q));
      SCOPED_TRACE("pitch " + std::to_string(pitch) + " yaw " + std::to_string(yr.x) + " roll " + std::to_string(yr.z));
      // 1e-4 of a unit axis is about 0.006 degrees.
      for (const Vector3& axis : {kForward, kUp, kRight}) EXPECT_LT(Magnitude(q * axis - back * axis), 1e-4f);
    }
  }
}

TEST(MathEuler, YawIsEulerYInZeroTo360) {
  struct Case {
    Quaternion rotation;
    float yaw;
  };
  // Turns outside one circle wrap: -30 becomes 330 and 450 becomes 450 - 360 = 90. The Euler(30,
  // 120, 10) row checks that pitch and roll do not leak into the yaw.
  const Case cases[] = {
      {Identity(), 0},
      {AngleAxis(45, kUp), 45},
      {AngleAxis(90, kUp), 90},
      {AngleAxis(180, kUp), 180},
      {AngleAxis(270, kUp), 270},
      {AngleAxis(-90, kUp), 270},
      {AngleAxis(-30, kUp), 330},
      {AngleAxis(360, kUp), 0},
      {AngleAxis(450, kUp), 90},
      {Euler(30, 120, 10), 120},
      {LookRotation(kRight), 90},
      {LookRotation(kBack), 180},
      {LookRotation(kLeft), 270},
  };
  for (const Case& c : cases) {
    const float yaw = Yaw(c.rotation);
    EXPECT_GE(yaw, 0.0f);
    EXPECT_LT(yaw, 360.0f);
    EXPECT_NEAR(DeltaAngle(yaw, c.yaw), 0.0f, kDegreeTolerance) << c.yaw << " got " << yaw;
  }
}

TEST(MathAngles, DeltaLerpMoveTowardsAndRepeat) {
  struct Delta {
    float current, target, expected;
  };
  // The result lies in (-180, 180], so a half turn is +180 in both directions. For {0, 190} the
  // difference 190 exceeds 180 and becomes 190 - 360 = -170; for {-720, 30} the difference 750
  // drops two full turns to 30.
  const Delta deltas[] = {{0, 90, 90},   {90, 0, -90},  {350, 10, 20},  {10, 350, -20}, {0, 180, 180}, {0, -180, 180},
                          {180, 0, 180}, {0, 540, 180}, {0, 190, -170}, {-720, 30, 30}, {45, 45, 0}};
  for (const Delta& d : deltas) {
    EXPECT_NEAR(DeltaAngle(d.current, d.target), d.expected, 1e-4f) << d.current << " -> " << d.target;
  }
  struct Interpolation {
    float a, b, t, expected;
  };
  // LerpAngle takes the short way and does not wrap its result: from 350 to 10 the delta is 20, so
  // halfway is 350 + 10 = 360. t is clamped to [0, 1], hence 90 for t = 2.
  const Interpolation angles[] = {{350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 90, 2, 90}, {0, 90, -1, 0}};
  for (const Interpolation& c : angles) EXPECT_NEAR(LerpAngle(c.a, c.b, c.t), c.expected, 1e-4f);
  // Here t is the largest step. It never overshoots the target, and a negative step moves away
  // from it: 0 with step -2 gives -2.
  const Interpolation moves[] = {{0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {5, 5, 1, 5}, {0, 10, -2, -2}};
  for (const Interpolation& c : moves) EXPECT_EQ(MoveTowards(c.a, c.b, c.t), c.expected);
  const Interpolation lerps[] = {{0, 10, 1.5f, 10}, {0, 10, -0.5f, 0}, {0, 10, 0.25f, 2.5f}};
  for (const Interpolation& c : lerps) EXPECT_EQ(Lerp(c.a, c.b, c.t), c.expected);
  EXPECT_EQ(LerpUnclamped(0, 10, 1.5f), 15.0f);
  // Here t is the value to locate between a and b. A reversed range works, (2.5 - 10) / (0 - 10) =
  // 0.75, and an empty range gives 0 instead of dividing 0 by 0.
  const Interpolation inverse[] = {{0, 10, 5, 0.5f}, {0, 10, 15, 1}, {10, 0, 2.5f, 0.75f}, {3, 3, 3, 0}};
  for (const Interpolation& c : inverse) EXPECT_EQ(InverseLerp(c.a, c.b, c.t), c.expected);
  EXPECT_EQ(Repeat(370, 360), 10.0f);
  EXPECT_EQ(Repeat(-10, 360), 350.0f);
  EXPECT_EQ(Repeat(-720, 360), 0.0f);
  EXPECT_EQ(std::fmod(-10.0f, 360.0f), -10.0f);  // the dividend's sign, unlike Repeat
  // Adding 360 to -1e-8 in float rounds to exactly 360, which would break the half-open range, so
  // the expected result is 0.
  EXPECT_EQ(WrapDegrees(-1e-8f), 0.0f);          // never 360
  EXPECT_EQ(Clamp01(2.0f), 1.0f);
  EXPECT_EQ(Clamp(5, 0, 3), 3);
}

TEST(MathRounding, HalfToEven) {
  struct Case {
    float value, expected;
  };
  // 0.49999997 is the float just below one half; adding 0.5 and taking the floor would give 1,
  // because the sum rounds up to 1.0. 2.5000002 is just above a tie and therefore goes up to 3.
  const Case cases[] = {{0.5f, 0},   {1.5f, 2},        {2.5f, 2},       {3.5f, 4}, {-0.5f, -0}, {-1.5f, -2},
                        {-2.5f, -2}, {0.49999997f, 0}, {2.5000002f, 3}, {2.4f, 2}, {-2.6f, -3}};
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.value), c.expected) << c.value;
    EXPECT_EQ(RoundToInt(c.value), static_cast<int>(c.expected)) << c.value;
  }
  // The table cannot show this, because -0.0f == 0.0f; only the sign bit tells them apart.
  EXPECT_TRUE(std::signbit(Round(-0.5f)));
}

TEST(MathRounding, FloatToIntSaturates) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    int truncated, floor, ceil, rounded;
  };
  // A plain cast of NaN or an out-of-range float to int is undefined behaviour, so these rows fix
  // the results: NaN gives 0 and the rest clamps. 2^31 is the delicate bound: kMax converted to
  // float rounds up to 2^31, so a check for values greater than that would let 2^31 itself
  // through.
  const Case cases[] = {
      {nan, 0, 0, 0, 0},
      {kInfinity, kMax, kMax, kMax, kMax},
      {-kInfinity, kMin, kMin, kMin, kMin},
      {3e9f, kMax, kMax, kMax, kMax},
      {-3e9f, kMin, kMin, kMin, kMin},
      {kMaxFloat, kMax, kMax, kMax, kMax},
      {2147483648.0f, kMax, kMax, kMax, kMax},
      {2147483520.0f, 2147483520, 2147483520, 2147483520, 2147483520},  // largest float below 2^31
      {-2147483648.0f, kMin, kMin, kMin, kMin},
      {1.9f, 1, 1, 2, 2},
      {-1.9f, -1, -2, -1, -2},
      {-1.5f, -1, -2, -1, -2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaturatingToInt(c.value), c.truncated) << c.value;
    EXPECT_EQ(FloorToInt(c.value), c.floor) << c.value;
    EXPECT_EQ(CeilToInt(c.value), c.ceil) << c.value;
    EXPECT_EQ(RoundToInt(c.value), c.rounded) << c.value;
  }
  // Only NaN fails to be a number here; infinity passes.
  EXPECT_FALSE(IsNumber(nan));
  EXPECT_TRUE(IsNumber(kInfinity));
}

TEST(MathVectors, NormalizeUsesTheLengthRule) {
  struct Case {
    Vector3 input, expected;
  };
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}}, {{1e-5f, 0, 0}, kZero3},  // length <= 1e-5 -> zero
      {{0, 0, -1e-6f}, kZero3},     {{2e-5f, 0, 0}, {1, 0, 0}}, {kZero3, kZero3},
  };
  for (const Case& c : cases) ExpectNear(Normalize(c.input), c.expected);
  EXPECT_EQ(Normalize(Vector2(0, 0)), Vector2(0, 0));
  // Whole-number lengths allow exact comparison: 9 + 16 + 144 = 169, whose root is 13.
  EXPECT_EQ(Magnitude(Vector3(3, 4, 12)), 13.0f);
  EXPECT_EQ(SqrMagnitude(Vector3(3, 4, 12)), 169.0f);
  EXPECT_EQ(Distance(Vector3(1, 1, 1), Vector3(4, 5, 1)), 5.0f);
}

TEST(MathVectors, AnglesAndProjections) {
  struct AngleCase {
    Vector3 from, to;
    float unsigned_, signedAboutUp;
  };
  // The sign tells on which side of from the target lies, seen about up. Opposite directions have
  // no side and report +180, and a zero vector on either side gives 0.
  const AngleCase angles[] = {
      {kForward, kRight, 90, 90},  {kForward, kLeft, 90, -90},        {kRight, kForward, 90, -90},
      {kForward, kBack, 180, 180}, {kForward, kForward * 3.0f, 0, 0}, {kForward, {1, 0, 1}, 45, 45},
      {kZero3, kForward, 0, 0},    {kForward, kZero3, 0, 0},
  };
  for (const AngleCase& c : angles) {
    EXPECT_NEAR(Angle(c.from, c.to), c.unsigned_, kDegreeTolerance);
    EXPECT_NEAR(SignedAngle(c.from, c.to, kUp), c.signedAboutUp, kDegreeTolerance);
  }
  ExpectNear(ProjectOnPlane({1, 2, 3}, kUp), {1, 0, 3});
  // The normal need not be unit length: the dot product 4 divided by the squared length 4 gives 1,
  // so (0, 2, 0) is removed.
  ExpectNear(ProjectOnPlane({1, 2, 3}, {0, 2, 0}), {1, 0, 3});
  ExpectNear(ProjectOnPlane({1, 2, 3}, kZero3), {1, 2, 3});
  // The part along the axis is 10 / 25 * (0, 5, 0) = (0, 2, 0). With a zero axis this part is
  // zero, while ProjectOnPlane returns its input unchanged.
  ExpectNear(Project({1, 2, 3}, {0, 5, 0}), {0, 2, 0});
  ExpectNear(Project({1, 2, 3}, kZero3), kZero3);
  ExpectNear(Lerp(Vector3(0), Vector3(10), 1.5f), Vector3(10));
  ExpectNear(MoveTowards(Vector3(0), Vector3(0, 0, 10), 4), {0, 0, 4});
  ExpectNear(MoveTowards(Vector3(0), Vector3(0, 0, 10), 40), {0, 0, 10});
}

TEST(MathQuaternions, LookRotationOfAxisDirections) {
  struct Case {
    Vector3 forward, up, expectedUp;
  };
  // In these rows the up hint is perpendicular to forward, so the rotated up must match the hint
  // itself.
  const Case cases[] = {
      {kForward, kUp, kUp},        {kRight, kUp, kUp},    {kBack, kUp, kUp},
      {kLeft, kUp, kUp},           {{0, 0, 7}, kUp, kUp},  // length does not matter
      {kForward, kRight, kRight},                          // roll: the up hint is honoured
      {kDown, kForward, kForward},                         // looking down with forward as up hint
  };
  for (const Case& c : cases) {
    const Quaternion q = LookRotation(c.forward, c.up);
    ExpectNear(q * kForward, Normalize(c.forward));
    ExpectNear(q * kUp, c.expectedUp);
  }
  ExpectSameRotation(LookRotation(kForward), Identity());
  ExpectSameRotation(LookRotation(kZero3), Identity());
  // Forward parallel to the up hint: the shortest turn from forward.
  ExpectNear(LookRotation(kUp, kUp) * kForward, kUp);
  // The shortest turn from forward to up goes about the right axis, which therefore stays in
  // place.
  ExpectNear(LookRotation(kUp, kUp) * kRight, kRight);
}

TEST(MathQuaternions, FromToRotation) {
  struct Case {
    Vector3 from, to;
  };
  // Opposite directions have a zero cross product and no unique turning axis, so several such
  // pairs are listed, one of them off the main axes.
  const Case turns[] = {
      {kForward, kRight}, {{0, 0, 5}, {5, 0, 0}}, {kUp, {1, 1, 0}},          {kForward, kBack},
      {kUp, kDown},       {kRight, kLeft},        {{1, 2, 3}, {-1, -2, -3}},
  };
  for (const Case& c : turns) {
    const Quaternion q = FromToRotation(c.from, c.to);
    ExpectNear(q * Normalize(c.from), Normalize(c.to));
    // The squares of all four components must sum to 1, so the result is a unit quaternion even
    // for inputs of other lengths.
    EXPECT_NEAR(Magnitude(Vector3(q.x, q.y, q.z)) * Magnitude(Vector3(q.x, q.y, q.z)) + q.w * q.w, 1.0f, 1e-5f);
  }
  // A half turn from forward goes about up, so right becomes left.
  ExpectNear(FromToRotation(kForward, kBack) * kRight, kLeft);
  // Zero on either side or no change: identity.
  ExpectSameRotation(FromToRotation(kZero3, kUp), Identity());
  ExpectSameRotation(FromToRotation(kUp, kZero3), Identity());
  // A length of 1e-6 counts as zero, in line with Normalize, which turns vectors no longer than
  // 1e-5 into zero.
  ExpectSameRotation(FromToRotation({0, 1e-6f, 0}, kUp), Identity());
  ExpectSameRotation(FromToRotation(kUp, kUp * 2.0f), Identity());
}

TEST(MathQuaternions, InterpolationAngleAndInverse) {
  const Quaternion quarter = AngleAxis(90, kUp);
  ExpectSameRotation(Slerp(Identity(), quarter, 0.5f), AngleAxis(45, kUp));
  ExpectSameRotation(Slerp(Identity(), quarter, 2.0f), quarter);
  ExpectSameRotation(Slerp(Identity(), quarter, -1.0f), Identity());
  // Lerp and Slerp agree at the midpoint by symmetry; at other fractions strictly between 0 and 1
  // they can differ.
  ExpectSameRotation(Lerp(Identity(), quarter, 0.5f), AngleAxis(45, kUp));
  ExpectSameRotation(Lerp(Identity(), quarter, 3.0f), quarter);
  // The short way round even when the second quaternion has the other sign.
  ExpectSameRotation(Slerp(Identity(), -quarter, 0.5f), AngleAxis(45, kUp));
  // Without the sign handling, -quarter would act as a turn of -270 and halfway would be -135
  // instead of 45.
  ExpectSameRotation(Lerp(Identity(), -quarter, 0.5f), AngleAxis(45, kUp));

  EXPECT_NEAR(Angle(Identity(), quarter), 90.0f, kDegreeTolerance);
  EXPECT_NEAR(Angle(quarter, AngleAxis(-90, kUp)), 180.0f, kDegreeTolerance);
  // Exact zero is a strict demand: a dot product one float step below 1 would already give about
  // 0.04 degrees through acos.
  EXPECT_EQ(Angle(quarter, quarter), 0.0f);
  EXPECT_EQ(Angle(quarter, -quarter), 0.0f);

  ExpectSameRotation(Inverse(AngleAxis(30, kUp)) * AngleAxis(30, kUp), Identity());
  ExpectNear(Inverse(quarter) * kRight, kForward);
  EXPECT_NEAR(Dot(Identity(), Identity()), 1.0f, 0.0f);
  ExpectSameRotation(Normalize(Quaternion(0, 0, 0, 0)), Identity());
  // The constructor takes w first, so this is a scaled identity and not a turn about x.
  ExpectSameRotation(Normalize(Quaternion(2, 0, 0, 0)), Identity());
  ExpectSameRotation(Normalize(Quaternion(0, 0, 1e-3f, 0)), Quaternion(0, 0, 1, 0));
  ExpectSameRotation(Normalize(Quaternion(0, 0, 1e-5f, 0), 1e-4f), Identity());  // caller's threshold
  // Comparisons with NaN are false, so a length test has to be phrased so that NaN also falls back
  // to identity.
  ExpectSameRotation(Normalize(Quaternion(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0)), Identity());
  ExpectNear(Rotate(quarter, kForward), kRight);
  ExpectSameRotation(kIdentity, Identity());
}

}  // namespace
}  // namespace engine::math
