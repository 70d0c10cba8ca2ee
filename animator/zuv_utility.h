#pragma once
// Small shared helpers of the animator: animation-time wrapping, vector rotation, set-bit counting
// and pose copying.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Zuv {

struct PoseData;

class ZuvUtility {
 public:
  // Time in seconds wrapped into a clip of `length` seconds: below minus epsilon (the smallest
  // positive float) it is moved up by whole lengths plus one (-0.3 -> 0.7, -1 -> 1), above the
  // length down by whole lengths (2 -> 0); otherwise, and exactly at the length, unchanged.
  // A length that is not positive (a zero-length clip) gives 0 instead of a division by zero.
  static float WrapAnimationTime(float time, float length);
  // v rotated by the unit quaternion q = (u, w): (w^2 - u.u) v + 2 (u.v) u + 2 w (u x v).
  static glm::vec3 RotateVector(const glm::vec3& v, const glm::quat& q);
  // Set bits of the 32-bit word (-1 -> 32).
  static int CountFlags(int32_t flags);
  // Copies PoseId, AnimId, Time, NextPoseId, LastPoseId, Favour, LocalVelocity, Tags, GenericTags
  // and AnimType; the joint and trajectory entries go into to's own arrays, which are resized to
  // from.s lengths when shorter (never written past their end). TracksId, PrimaryClipId,
  // FavourTags and UserTags are left as they are.
  static void CopyPose(const PoseData& from, PoseData& to);
};

}  // namespace Zuv
