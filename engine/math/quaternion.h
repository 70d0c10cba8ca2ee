#pragma once
// Quaternions are GLM's (w, x, y, z storage order aside, components are named x, y, z, w).
// `a * b` applies b first. Euler angles in degrees apply z, then x, then y: R = Ry * Rx * Rz.
// AngleAxis(90, kUp) * kForward == kRight.

#include <glm/gtc/quaternion.hpp>

#include "engine/math/vector.h"

namespace engine {
using Quaternion = glm::quat;
}  // namespace engine

namespace engine::math {

inline const Quaternion kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// True when every component is a number and not infinite.
inline bool IsFinite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline Quaternion Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation of `degrees` about `axis` (any length); identity for a zero axis.
Quaternion AngleAxis(float degrees, const Vector3& axis);
Quaternion AngleAxisRadians(float radians, const Vector3& axis);

// R = Ry(y) * Rx(x) * Rz(z), degrees.
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

// The Euler angles (x, y, z) of q in degrees, each in [0, 360), such that Euler() of them gives q
// back. At x = +-90 (gimbal lock) z is 0 and y carries the whole turn.
Vector3 EulerAngles(const Quaternion& q);

// The Euler y of q in degrees, [0, 360).
inline float Yaw(const Quaternion& q) { return EulerAngles(q).y; }

// The rotation that turns kForward onto `forward` and keeps kUp as close to `up` as possible.
// Identity for a zero forward; when forward is parallel to up, the shortest rotation from kForward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp);

// The shortest rotation taking the direction of `from` onto that of `to`. Identity when either is
// zero; for opposite vectors a half turn about the part of kUp perpendicular to `from`.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

inline Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }
inline Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }
inline float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }

// Unit quaternion; identity when the 4D length is below `minLength` (or not finite).
Quaternion Normalize(const Quaternion& q, float minLength = kEpsilon);

// Spherical / normalised linear interpolation the short way round, t clamped to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);

// Angle between two rotations in degrees, [0, 180]; 0 when they are (nearly) equal.
float Angle(const Quaternion& a, const Quaternion& b);

}  // namespace engine::math
