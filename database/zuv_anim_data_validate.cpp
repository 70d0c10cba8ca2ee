// The stored invariants of a pose database (what `zuv inspect` reports for a damaged file). The

#include "engine/math/vector.h"
// runtime guards its own reads; this names the first fault for people and tools.
#include <cmath>
#include <string>

#include "database/zuv_anim_data.h"

namespace Zuv {

namespace {

using engine::math::IsFinite;

}  // namespace

// Checks run in order and stop at the first fault. *a_error is written only on a fault, and a null
// a_error just drops the text. On success *a_error keeps whatever it held before.
bool ZuvAnimData::Validate(std::string* a_error) const {
  auto fail = [&](std::string what) {
    if (a_error) *a_error = std::move(what);
    return false;
  };
  if (!std::isfinite(PoseInterval) || !(PoseInterval > 0.0f)) return fail("PoseInterval is not a positive number");
  for (const float t : PosePredictionTimes)
    if (!std::isfinite(t)) return fail("PosePredictionTimes has a non-finite time");
  // LastBone is the exclusive upper bound, so LastBone itself is refused like a negative value.
  for (const engine::HumanBodyBones bone : MatchBones)
    if (static_cast<int>(bone) < 0 || bone >= engine::HumanBodyBones::LastBone)
      return fail("MatchBones has bone " + std::to_string(static_cast<int>(bone)) + ", which is not a human bone");
  // An empty name list is accepted; a filled one has to pair up with MatchBones one to one.
  if (!MatchBonesGeneric.empty() && MatchBonesGeneric.size() != MatchBones.size())
    return fail("MatchBonesGeneric has " + std::to_string(MatchBonesGeneric.size()) + " names for " +
                std::to_string(MatchBones.size()) + " MatchBones");
  // StartPoseId is not checked while there are no poses, so an empty database can pass with the
  // default 0.
  const int poseCount = static_cast<int>(Poses.size());
  if (poseCount > 0 && (StartPoseId < 0 || StartPoseId >= poseCount))
    return fail("StartPoseId " + std::to_string(StartPoseId) + " is not a pose (" + std::to_string(poseCount) +
                " poses)");
  for (int i = 0; i < poseCount; ++i) {
    const PoseData& pose = Poses[static_cast<size_t>(i)];
    const std::string name = "pose " + std::to_string(i);
    // Ids have to equal indexes because the links tested next are compared with the pose count as
    // indexes.
    if (pose.PoseId != i) return fail(name + " has PoseId " + std::to_string(pose.PoseId));
    // -1 passes as a link to no pose. With 10 poses the accepted values are -1 to 9.
    if (pose.NextPoseId < -1 || pose.NextPoseId >= poseCount)
      return fail(name + " has NextPoseId " + std::to_string(pose.NextPoseId) + ", which is not a pose");
    if (pose.LastPoseId < -1 || pose.LastPoseId >= poseCount)
      return fail(name + " has LastPoseId " + std::to_string(pose.LastPoseId) + ", which is not a pose");
    // An empty Clips list switches this check off. With clips present, -1 is refused here, unlike
    // in the links above.
    if (!Clips.empty() && (pose.PrimaryClipId < 0 || pose.PrimaryClipId >= static_cast<int>(Clips.size())))
      return fail(name + " has PrimaryClipId " + std::to_string(pose.PrimaryClipId) + ", which is not a clip");
    // JointsData runs parallel to MatchBones: with 3 matched bones, a pose holding 2 or 4 joints
    // fails. Trajectory is held to PosePredictionTimes in the same way.
    if (pose.JointsData.size() != MatchBones.size())
      return fail(name + " has " + std::to_string(pose.JointsData.size()) + " joints for " +
                  std::to_string(MatchBones.size()) + " MatchBones");
    if (pose.Trajectory.size() != PosePredictionTimes.size())
      return fail(name + " has " + std::to_string(pose.Trajectory.size()) + " trajectory points for " +
                  std::to_string(PosePredictionTimes.size()) + " PosePredictionTimes");
    // The sizes are settled by now, so what remains is to refuse NaN and infinity, first in the
    // pose's own values and then in its joints and trajectory points.
    if (!std::isfinite(pose.Time) || !std::isfinite(pose.Favour) || !IsFinite(pose.LocalVelocity))
      return fail(name + " has a non-finite Time, Favour or LocalVelocity");
    for (const JointData& joint : pose.JointsData)
      if (!IsFinite(joint.Position) || !IsFinite(joint.Velocity)) return fail(name + " has a non-finite joint");
    for (const TrajectoryPoint& point : pose.Trajectory)
      if (!IsFinite(point.Position) || !std::isfinite(point.FacingAngle))
        return fail(name + " has a non-finite trajectory point");
  }
  return true;
}

}  // namespace Zuv
