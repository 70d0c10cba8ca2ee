#pragma once
// One mixer slot of an animator: input i of the motion-matching mixer belongs to slot i. The slot
// remembers what it plays, since when, and how much it weighs.
//
// Who uses it: ZuvAnimator keeps one per mixer input (m_animationStates, built at start-up with
// ZuvPlayableState(i, mixer)). The slot set-ups of complex_anim_playback.h fill a slot for a pose,
// and ZuvSlotBlending (zuv_slot_blending.h) picks slots, cuts and advances weights and ages over
// the whole vector each phase 2.

#include "animator/zuv_animator_enums.h"
#include "database/records/anim_types.h"
#include "engine/animation/graph/playable_handle.h"

namespace Zuv {

struct PoseData;

struct ZuvPlayableState {
  ZuvPlayableState() = default;
  ZuvPlayableState(int inputIndex, engine::PlayableHandle parentMixer)
      : ParentMixer(parentMixer), InputIndex(inputIndex) {}

  engine::PlayableHandle TargetPlayable;  // clip node or small mixer the slot plays; null when empty
  engine::PlayableHandle ParentMixer;     // the motion-matching mixer
  int InputIndex = 0;                     // mixer input of the slot
  float Weight = 0.0f;                    // current weight before normalisation, [0, 1]
  float HighestWeight = 0.0f;             // weight reached while primary; the decay starts from it
  EZuvAnimtype AnimType = EZuvAnimtype::Clip;
  int AnimId = -1;         // record id in its kind's table
  int StartPoseId = -1;    // pose the slot was started with
  float StartTime = 0.0f;  // that pose's time, seconds
  // Seconds the slot has been fading in (scaled by playback speed). A slot that starts fully faded
  // in (the start slot, a cut) holds a large age; playback position is ElapsedTime, not Age.
  float Age = 0.0f;
  float DecayAge = 0.0f;  // seconds since the slot started to decay
  EBlendStatus BlendStatus = EBlendStatus::None;
  int AnimDataId = 0;  // index of the animation data the slot plays from
  // Seconds of playback since the target was set to StartTime (scaled by playback speed, offsets
  // included), so StartTime + ElapsedTime is where the slot's animation is now.
  float ElapsedTime = 0.0f;
  // Animation seconds per playback second: the set-up's speed mod times the record's own playback
  // speed (1 when it has none). ElapsedTime advances by the scaled frame time times this, so that
  // Time() follows what the target really plays.
  float PlaybackRate = 1.0f;

  // Where the slot's animation is now: StartTime + ElapsedTime.
  float Time() const { return StartTime + ElapsedTime; }
  // Sets the target's time once (the engine sweeps root motion from the old time).
  void SetTime(float seconds) const;
  // Sets the target's time twice: a jump without root motion or events.
  void SetTimeX2(float seconds) const;
  // The target's speed; 1 when the slot has no valid target.
  float Speed() const;
  void SetSpeed(float speed) const;
  // Sets the time of `node` twice, then of each of its inputs, depth first.
  static void SetTimeRecursive(engine::PlayableHandle node, float seconds);
  // Weights 0; kind, record id, start pose and start time from the pose; Age = ElapsedTime =
  // startAge; DecayAge 0; PlaybackRate 1; status Chosen. AnimDataId and the target are the
  // caller's.
  void SetAsChosenWithPose(const PoseData& pose, float startAge);
  // Back to a free slot (weights, ages, start pose cleared, PlaybackRate 1); the target stays
  // connected and the mixer input weight is the caller's.
  void Release();
};

}  // namespace Zuv
