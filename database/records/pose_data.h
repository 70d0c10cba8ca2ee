#pragma once
// One sampled pose of the database. A value record: copies are deep (std::vector members).

#include <vector>

#include <glm/vec3.hpp>

#include "database/records/anim_types.h"
#include "database/records/joint_data.h"
#include "database/records/tags.h"
#include "database/records/trajectory_point.h"

namespace Zuv {

struct PoseData {
  int PoseId = 0;                           // index in ZuvAnimData::Poses
  int AnimId = 0;                           // record index in the array AnimType selects; clip id for idle-set poses
  int TracksId = 0;                         // index into LeftFootSteps / RightFootSteps (outside them: no foot steps)
  int PrimaryClipId = 0;                    // clip id the pose plays; the clip-change test of the search uses it
  float Time = 0.0f;                        // seconds within the animation
  int NextPoseId = -1;                      // following pose of the same animation
  int LastPoseId = -1;                      // preceding pose of the same animation
  float Favour = 1.0f;                      // cost multiplier; below 1 makes the pose likelier to win
  glm::vec3 LocalVelocity{0.0f};            // body velocity, m/s, character space
  std::vector<JointData> JointsData;        // M entries, in MatchBones order
  std::vector<TrajectoryPoint> Trajectory;  // N entries, in PosePredictionTimes order
  ETags Tags = ETags::None;                 // required-tag set
  ETags FavourTags = ETags::None;
  EGenericTags GenericTags = EGenericTags::None;
  EUserTags UserTags = EUserTags::None;
  EZuvAnimtype AnimType = EZuvAnimtype::Composite;

  PoseData() = default;
  PoseData(int a_poseId, int a_clipId, int a_tracksId, float a_time, const glm::vec3& a_localVelocity, int a_jointCount,
           int a_trajCount, float a_favour, ETags a_tags, ETags a_favourTags, EGenericTags a_genericTags,
           EUserTags a_userTags, EZuvAnimtype a_animType)
      : PoseId(a_poseId),
        AnimId(a_clipId),
        TracksId(a_tracksId),
        PrimaryClipId(a_clipId),
        Time(a_time),
        Favour(a_favour),
        LocalVelocity(a_localVelocity),
        JointsData(static_cast<size_t>(a_jointCount > 0 ? a_jointCount : 0)),
        Trajectory(static_cast<size_t>(a_trajCount > 0 ? a_trajCount : 0)),
        Tags(a_tags),
        FavourTags(a_favourTags),
        GenericTags(a_genericTags),
        UserTags(a_userTags),
        AnimType(a_animType) {}

  template <class V> void Fields(V& v) {
    v("PoseId", PoseId);
    v("AnimId", AnimId);
    v("TracksId", TracksId);
    v("PrimaryClipId", PrimaryClipId);
    v("Time", Time);
    v("NextPoseId", NextPoseId);
    v("LastPoseId", LastPoseId);
    v("Favour", Favour);
    v("LocalVelocity", LocalVelocity);
    v("JointsData", JointsData);
    v("Trajectory", Trajectory);
    v("Tags", Tags);
    v("FavourTags", FavourTags);
    v("GenericTags", GenericTags);
    v("UserTags", UserTags);
    v("AnimType", AnimType);
  }
};

}  // namespace Zuv
