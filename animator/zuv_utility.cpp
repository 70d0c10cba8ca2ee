/*
 * Stateless helpers that work only on their arguments; CopyPose is the one that writes to an
 * argument.
 */
#include "animator/zuv_utility.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "database/records/pose_data.h"

namespace Zuv {

float ZuvUtility::WrapAnimationTime(float time, float length) {
  // Written as a negated test so that a NaN length also gives 0.
  if (!(length > 0.0f)) return 0.0f;
  const float epsilon = std::numeric_limits<float>::denorm_min();
  // For -2.3 in a 1 s clip this gives -2.3 + 2 + 1 = 0.7.
  if (time < -epsilon) return time + std::floor(std::fabs(time) / length) * length + length;
  if (time > length) return time - std::floor(time / length) * length;
  return time;
}

// Needs a unit quaternion, as any other also scales the result by its squared length. A half turn
// about y, u = (0, 1, 0) and w = 0, takes (1, 0, 0) to (-1, 0, 0).
glm::vec3 ZuvUtility::RotateVector(const glm::vec3& v, const glm::quat& q) {
  const glm::vec3 u(q.x, q.y, q.z);
  const float w = q.w;
  return (w * w - glm::dot(u, u)) * v + 2.0f * glm::dot(u, v) * u + 2.0f * w * glm::cross(u, v);
}

// std::popcount accepts only unsigned types, hence the cast.
int ZuvUtility::CountFlags(int32_t flags) { return std::popcount(static_cast<uint32_t>(flags)); }

void ZuvUtility::CopyPose(const PoseData& from, PoseData& to) {
  to.PoseId = from.PoseId;
  to.AnimId = from.AnimId;
  to.Time = from.Time;
  to.NextPoseId = from.NextPoseId;
  to.LastPoseId = from.LastPoseId;
  to.Favour = from.Favour;
  to.LocalVelocity = from.LocalVelocity;
  to.Tags = from.Tags;
  to.GenericTags = from.GenericTags;
  to.AnimType = from.AnimType;
  // A destination shorter than the source grows (its existing entries are overwritten anyway);
  // a longer one keeps its extra entries.
  if (to.JointsData.size() < from.JointsData.size()) to.JointsData.resize(from.JointsData.size());
  if (to.Trajectory.size() < from.Trajectory.size()) to.Trajectory.resize(from.Trajectory.size());
  std::copy(from.JointsData.begin(), from.JointsData.end(), to.JointsData.begin());
  std::copy(from.Trajectory.begin(), from.Trajectory.end(), to.Trajectory.begin());
}

}  // namespace Zuv
