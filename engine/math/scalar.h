#pragma once
// Scalar helpers and constants. Angles are in degrees unless a name says radians.

#include <cmath>
#include <limits>

namespace engine::math {

// Literal values as the animation code writes them (not exactly pi / 180 and 180 / pi).
inline constexpr float kDeg2Rad = 0.017453292f;
inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kPi = 3.14159274f;
// The smallest positive float (a denormal, 1.4e-45), not FLT_EPSILON: "epsilon" in the animation
// code means "anything above zero".
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float kMaxFloat = std::numeric_limits<float>::max();  // 3.4028235e38
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// True when the value is a number and not infinite.
inline bool IsFinite(float value) { return std::isfinite(value); }

inline constexpr float Clamp(float value, float min, float max) {
  return value < min ? min : (value > max ? max : value);
}
inline constexpr int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
inline constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

// Factor clamped to [0, 1].
inline constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Where `value` lies between a and b, clamped to [0, 1]; 0 when a == b.
inline constexpr float InverseLerp(float a, float b, float value) {
  return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// t wrapped into [0, length]: a floating modulo that is never negative (std::fmod keeps the sign
// of the dividend instead).
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

// The shortest signed difference target - current, wrapped to (-180, 180].
inline float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

// Interpolates angles the shortest way round; t clamped to [0, 1]. The result is not wrapped.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// Moves current towards target by at most maxDelta (a negative maxDelta moves away).
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// An angle wrapped to [0, 360).
inline float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  if (wrapped >= 360.0f) wrapped = 0.0f;  // a tiny negative input rounds up to 360
  return wrapped;
}

// Round half to even ("round" in the animation code): 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> -0.
// Uses the current rounding mode, which the engine never changes from round-to-nearest.
inline float Round(float value) { return std::nearbyint(value); }

// Float to int by truncation towards zero, saturating: NaN gives 0, values beyond the int range
// (including infinities) give INT_MIN / INT_MAX. A plain cast is undefined behaviour there.
inline int SaturatingToInt(float value) {
  if (std::isnan(value)) return 0;
  // 2^31 is exact in float; every float below it truncates into range.
  if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}
inline int RoundToInt(float value) { return SaturatingToInt(Round(value)); }
inline int FloorToInt(float value) { return SaturatingToInt(std::floor(value)); }
inline int CeilToInt(float value) { return SaturatingToInt(std::ceil(value)); }

// True for a finite or infinite number, false for NaN.
inline bool IsNumber(float value) { return !std::isnan(value); }

}  // namespace engine::math
