#include "engine/math/quaternion.h"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>

namespace engine::math {

Quaternion AngleAxisRadians(float radians, const Vector3& axis) {
  const float length = Magnitude(axis);
  if (length < kEpsilon || !std::isfinite(length)) return Identity();
  const Vector3 unit = axis / length;
  const float half = radians * 0.5f;
  const float s = std::sin(half);
  return Quaternion(std::cos(half), unit.x * s, unit.y * s, unit.z * s);
}

Quaternion AngleAxis(float degrees, const Vector3& axis) { return AngleAxisRadians(degrees * kDeg2Rad, axis); }

Quaternion Euler(float x, float y, float z) {
  return AngleAxis(y, kUp) * AngleAxis(x, kRight) * AngleAxis(z, kForward);
}

Vector3 EulerAngles(const Quaternion& q) {
  // For M = Ry * Rx * Rz: M12 = -sin x, (M10, M11) = cos x * (sin z, cos z),
  // (M02, M22) = cos x * (sin y, cos y). GLM matrices are indexed [column][row]. Worked in double
  // from a quaternion re-normalised in double, with x from both its sine and cosine: in float the
  // rounding of q makes the matrix slightly non-orthogonal, which swamps the tiny (M02, M22) near
  // x = +-90 (the round trip there was off by a quarter of a degree).
  const Quaternion unit = Normalize(q);
  const glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(unit.w, unit.x, unit.y, unit.z)));
  const double sinX = std::clamp(-m[2][1], -1.0, 1.0);
  const double cosX = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
  const double x = std::atan2(sinX, cosX);
  double y = 0.0;
  double z = 0.0;
  if (cosX > 1e-9) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: only y - z (or y + z at -90) is defined; keep z = 0.
    y = std::atan2(-m[0][2], m[0][0]);
  }
  constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
  return {WrapDegrees(static_cast<float>(x * kToDegrees)), WrapDegrees(static_cast<float>(y * kToDegrees)),
          WrapDegrees(static_cast<float>(z * kToDegrees))};
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  const float fromLength = Magnitude(from);
  const float toLength = Magnitude(to);
  if (fromLength < kNormalizeMinLength || toLength < kNormalizeMinLength) return Identity();
  const Vector3 a = from / fromLength;
  const Vector3 b = to / toLength;
  const float d = Clamp(Dot(a, b), -1.0f, 1.0f);
  if (d >= 1.0f - 1e-6f) return Identity();
  if (d <= -1.0f + 1e-6f) {
    // Half turn about the part of up perpendicular to `from` (about right when `from` is vertical).
    Vector3 axis = ProjectOnPlane(kUp, a);
    if (SqrMagnitude(axis) < 1e-6f) axis = ProjectOnPlane(kRight, a);
    axis = glm::normalize(axis);
    return Quaternion(0.0f, axis.x, axis.y, axis.z);
  }
  // Half-way quaternion: (1 + d, a x b) normalised is the rotation by acos(d) about a x b.
  const Vector3 c = Cross(a, b);
  return Normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 f = Normalize(forward);
  if (f == kZero3) return Identity();
  Vector3 right = Cross(up, f);
  const float rightLength = Magnitude(right);
  if (rightLength < 1e-6f) return FromToRotation(kForward, f);
  right /= rightLength;
  const Vector3 trueUp = Cross(f, right);
  return Normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

Quaternion Normalize(const Quaternion& q, float minLength) {
  const float length = std::sqrt(glm::dot(q, q));
  if (!(length >= minLength) || !std::isfinite(length)) return Identity();
  return Quaternion(q.w / length, q.x / length, q.y / length, q.z / length);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
  const float s = Clamp01(t);
  const Quaternion target = glm::dot(a, b) < 0.0f ? -b : b;
  return Normalize(Quaternion(a.w + (target.w - a.w) * s, a.x + (target.x - a.x) * s, a.y + (target.y - a.y) * s,
                              a.z + (target.z - a.z) * s));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  const float d = std::fmin(std::fabs(glm::dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

}  // namespace engine::math
