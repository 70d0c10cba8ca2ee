/*
 * Keeps one frame's values so they can be read after the animator has moved on. Records and lists
 * are held by value, so copying a frame copies them too, while masks and clips are borrowed
 * pointers that must outlive every copy. A filler calls the two sizing functions first and then
 * writes entries by index; calling them again discards what was written. The other lists start
 * empty and have to be sized by the filler.
 */
#pragma once
// A snapshot of one animator for inspection tools: settings, slots, goal, search, event, idle and
// layer state of one frame. A value record sized by SetChannelCount / SetTrajectoryCount and filled
// by debugging tools; the animator itself never fills it.

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "animator/zuv_animator_enums.h"
#include "database/records/anim_types.h"
#include "database/records/event_contact.h"
#include "database/records/event_data.h"
#include "database/records/idle_set_data.h"
#include "database/records/pose_data.h"
#include "database/records/tags.h"
#include "database/records/trajectory_point.h"

namespace engine {
class AnimationClip;
class AvatarMask;
}  // namespace engine

namespace Zuv {

struct ZuvDebugFrame {
  // One mixer slot. The defaults, ids of -1 and status None, make an entry that was sized but not
  // filled read as a free slot.
  struct PlayableStateDebugData {
    int StartPoseId = -1;
    int AnimId = -1;
    EZuvAnimtype AnimType = EZuvAnimtype::Clip;
    float Age = 0.0f, DecayAge = 0.0f, Weight = 0.0f;  // seconds, seconds, [0, 1]
    EBlendStatus BlendStatus = EBlendStatus::None;
    float Speed = 1.0f;
  };
  // One animation layer. SubLayerWeights is not tied to MaxClips by anything here, so readers
  // should go by the vector's own size.
  struct LayerData {
    int LayerId = 0;
    int MaxClips = 0;
    float Weight = 0.0f;
    bool Additive = false;
    float Time = 0.0f;
    const engine::AvatarMask* Mask = nullptr;     // not owned
    const engine::AnimationClip* Clip = nullptr;  // not owned
    int PrimaryInputId = 0;
    float TransitionRate = 0.0f;
    std::vector<float> SubLayerWeights;
  };

  // Nothing in this record sets the flag; the filler must raise it, so that an untouched frame can
  // be told from a recorded one.
  bool Used = false;
  float Time = 0.0f, DeltaTime = 0.0f;  // seconds
  glm::vec3 Position{0.0f};
  glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
  int AnimatorState = 0;  // an EZuvStates id

  // Settings copies.
  float UpdateInterval = 0.0f, PlaybackSpeed = 0.0f, PlaybackSmoothRate = 0.0f;
  float MatchBlendTime = 0.0f, EventBlendTime = 0.0f, IdleBlendTime = 0.0f;
  bool ApplyTrajectoryBlending = false;
  float TrajectoryBlendingWeight = 0.0f;
  bool FavourCurrentPose = false;
  float CurrentPoseFavour = 0.0f;
  // Modes are stored as plain int here, so a filler casts the animator's enum values on the way in
  // and a reader casts them back.
  int AngularWarpType = 0, AngularWarpMethod = 0;
  float AngularWarpRate = 0.0f, AngularWarpThreshold = 0.0f, AngularWarpAngleThreshold = 0.0f;
  int LongErrorWarpType = 0;
  glm::vec2 SpeedWarpLimits{0.0f};

  // The two blend channels are slot indices. They can index playableStates only when
  // SetChannelCount was given the animator's slot count, and an index must be checked against its
  // size first.
  int AnimDataId = 0, CalibrationDataId = 0, PrimaryBlendChannel = 0, DominantBlendChannel = 0;
  std::vector<PlayableStateDebugData> playableStates;
  std::vector<TrajectoryPoint> DesiredGoal, DesiredGoalBase;

  // Search.
  float TimeSinceMotionUpdate = 0.0f, TimeSinceMotionChosen = 0.0f, DesiredPlaybackSpeed = 0.0f;
  bool EnforceClipChange = false;
  float PoseInterpolationValue = 0.0f;
  PoseData CurrentInterpolatedPose;
  float LateralWarpAngle = 0.0f, LongitudinalWarpScale = 0.0f;
  bool UpdateThisFrame = false;
  float LastChosenCost = 0.0f, LastPoseCost = 0.0f, LastTrajectoryCost = 0.0f;
  ETags RequiredTags = ETags::None, FavourTags = ETags::None;
  float FavourTagMultiplier = 0.0f;

  // Blend spaces.
  int CurrentBlendSpaceChannel = 0;
  glm::vec2 BlendSpacePosition{0.0f}, DesiredBlendSpacePosition{0.0f};

  // Event.
  EventData CurrentEvent;
  int EventType = 0, CurrentEventState = 0;
  float EventLength = 0.0f, TimeSinceEventTriggered = 0.0f;
  int CurrentEventPriority = 0;
  bool ExitWithMotion = false;
  int ContactCountToWarp = 0, WarpType = 0, RotWarpType = 0, TimeWarpType = 0;
  float EventStartTimeOffset = 0.0f;
  int CurrentEventContactIndex = 0;
  float CurrentEventContactTime = 0.0f;
  glm::vec3 LinearWarpRate{0.0f};
  float LinearWarpRotRate = 0.0f;
  EventContact CurrentEventRootWorld, DesiredEventRootWorld;
  std::vector<EventContact> CurrentEventContacts;
  int PostEventTrajectoryMode = 0;
  float CumulativeActionDuration = 0.0f;

  // Idle.
  IdleSetData CurrentIdleSet;
  int CurrentIdleState = 0, CurrentIdleSetId = 0;
  float IdleDetectTimer = 0.0f;
  int LastSecondaryIdleClipId = 0, LastIdleGlobalClipId = 0;
  float TimeSinceLastIdleStarted = 0.0f;
  int ChosenIdleLoopCount = 0;

  // Layers and the engine animator-controller layer.
  std::vector<LayerData> Layers;
  bool ControllerLayer = false;
  float ControllerLayerWeight = 0.0f;
  const engine::AvatarMask* ControllerMask = nullptr;  // not owned

  // New arrays of `count` entries (a negative count gives empty ones).
  void SetChannelCount(int count) { playableStates.assign(count > 0 ? static_cast<size_t>(count) : 0u, {}); }
  // Gives both goal lists the same length, so one index addresses the same point in each. Existing
  // entries are replaced by defaults even when the count does not change.
  void SetTrajectoryCount(int count) {
    // A negative count is caught before the cast, which would otherwise turn -1 into an enormous
    // size.
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0u;
    DesiredGoal.assign(n, TrajectoryPoint());
    DesiredGoalBase.assign(n, TrajectoryPoint());
  }
};

}  // namespace Zuv
