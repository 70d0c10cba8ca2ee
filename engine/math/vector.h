#pragma once
// Vector types and helpers. Axes: +x right, +y up, +z forward (left-handed, y up). Vectors are GLM's
// tightly packed float vectors (a Vector3 is 12 bytes), so they can sit in packed native arrays.

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/math/scalar.h"

namespace engine {
using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
}  // namespace engine

namespace engine::math {

inline constexpr Vector3 kZero3{0.0f, 0.0f, 0.0f};

// True when every component is a number and not infinite.
inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline constexpr Vector3 kOne3{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 kLeft{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 kDown{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 kBack{0.0f, 0.0f, -1.0f};

// Below this length a vector normalises to zero.
inline constexpr float kNormalizeMinLength = 1e-5f;

inline float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
inline float Dot(const Vector2& a, const Vector2& b) { return glm::dot(a, b); }
// Standard component formula; with our left-handed axes Cross(kUp, kForward) == kRight.
inline Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }

inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float SqrMagnitude(const Vector2& v) { return glm::dot(v, v); }
inline float Magnitude(const Vector3& v) { return std::sqrt(glm::dot(v, v)); }
inline float Magnitude(const Vector2& v) { return std::sqrt(glm::dot(v, v)); }
inline float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }

// Unit vector, or zero when the length is <= 1e-5 (never NaN for a zero input).
inline Vector3 Normalize(const Vector3& v) {
  const float length = Magnitude(v);
  return length > kNormalizeMinLength ? v / length : kZero3;
}
inline Vector2 Normalize(const Vector2& v) {
  const float length = Magnitude(v);
  return length > kNormalizeMinLength ? v / length : Vector2(0.0f);
}

// Factor clamped to [0, 1].
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

// Componentwise product (axis locks, scales).
inline Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }

// Moves current towards target by at most maxDistance.
inline Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
  const Vector3 delta = target - current;
  const float distance = Magnitude(delta);
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + delta / distance * maxDistance;
}

// Unsigned angle between a and b in degrees, [0, 180]; 0 when either vector is (nearly) zero.
inline float Angle(const Vector3& from, const Vector3& to) {
  const float denominator = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denominator < 1e-15f) return 0.0f;
  return std::acos(Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * kRad2Deg;
}

// Angle(from, to) signed by the turn about `axis`: positive when from -> to turns the way
// AngleAxis(+angle, axis) does (so SignedAngle(kForward, kRight, kUp) == +90). A zero turn sign
// counts as positive.
inline float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  const float angle = Angle(from, to);
  return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

// The component of v along n; zero when n is zero.
inline Vector3 Project(const Vector3& v, const Vector3& n) {
  const float sqrLength = SqrMagnitude(n);
  if (sqrLength < kEpsilon) return kZero3;
  return n * (Dot(v, n) / sqrLength);
}

// v without its component along the plane normal n; v itself when n is zero.
inline Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) {
  const float sqrLength = SqrMagnitude(n);
  if (sqrLength < kEpsilon) return v;
  return v - n * (Dot(v, n) / sqrLength);
}

inline Vector3 Min(const Vector3& a, const Vector3& b) { return glm::min(a, b); }
inline Vector3 Max(const Vector3& a, const Vector3& b) { return glm::max(a, b); }

}  // namespace engine::math
