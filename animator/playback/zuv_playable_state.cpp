/*
 * Forwards time and speed changes to the slot's target behind a validity check, so an empty slot
 * can be driven without a test by the caller. The setters are const because they change the node,
 * not the slot's own clocks.
 */
#include "animator/playback/zuv_playable_state.h"

#include "database/records/pose_data.h"

namespace Zuv {

void ZuvPlayableState::SetTime(float seconds) const {
  if (TargetPlayable.IsValid()) TargetPlayable.SetTime(seconds);
}

void ZuvPlayableState::SetTimeX2(float seconds) const {
  if (!TargetPlayable.IsValid()) return;
  TargetPlayable.SetTime(seconds);
  // The second call makes the node's previous time equal its current one, so no interval is left
  // to sweep.
  TargetPlayable.SetTime(seconds);
}

float ZuvPlayableState::Speed() const {
  return TargetPlayable.IsValid() ? static_cast<float>(TargetPlayable.GetSpeed()) : 1.0f;
}

void ZuvPlayableState::SetSpeed(float speed) const {
  if (TargetPlayable.IsValid()) TargetPlayable.SetSpeed(speed);
}

void ZuvPlayableState::SetTimeRecursive(engine::PlayableHandle node, float seconds) {
  if (!node.IsValid()) return;
  node.SetTime(seconds);
  node.SetTime(seconds);
  const int count = node.GetInputCount();
  // An input that is not valid ends its branch at the check above.
  for (int i = 0; i < count; ++i) SetTimeRecursive(node.GetInput(i), seconds);
}

void ZuvPlayableState::SetAsChosenWithPose(const PoseData& pose, float startAge) {
  Weight = 0.0f;
  HighestWeight = 0.0f;
  AnimType = pose.AnimType;
  AnimId = pose.AnimId;
  StartPoseId = pose.PoseId;
  StartTime = pose.Time;
  Age = startAge;
  // With pose time 2.0 and startAge 0.1, Time() reads 2.1 at once.
  ElapsedTime = startAge;
  PlaybackRate = 1.0f;
  DecayAge = 0.0f;
  BlendStatus = EBlendStatus::Chosen;
}

void ZuvPlayableState::Release() {
  Weight = 0.0f;
  HighestWeight = 0.0f;
  StartPoseId = -1;
  Age = 0.0f;
  DecayAge = 0.0f;
  ElapsedTime = 0.0f;
  PlaybackRate = 1.0f;
  // AnimType, AnimId, StartTime and AnimDataId keep their old values, so this status is what marks
  // the slot free.
  BlendStatus = EBlendStatus::None;
}

}  // namespace Zuv
