// Pieces shared by the synthetic clip generators: the frame rate and clip set-up, the easing, the
// analytic two-bone leg and the hips-height limit that keeps both ankles within reach, and the
// table of tracks a generator fills frame by frame. Internal to samples/synthetic.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/humanoid.h"

namespace engine::synthetic_rig {

inline constexpr float kFrameRate = 30.0f;  // every synthetic clip's
inline constexpr float kPi = 3.14159265f;
inline const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Smoothstep of x clamped to [0, 1].
inline float Smooth(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

// An empty humanoid clip sampled at kFrameRate covering `seconds` (both ends on a frame).
std::unique_ptr<AnimationClip> NewClip(std::string name, float seconds, bool looping);

// Rotation whose -y axis points along `down` and whose +z axis is as close to `forward` as allows.
glm::quat BoneFrame(const glm::vec3& down, const glm::vec3& forward);

struct LegSolution {
  glm::quat upper;  // world (clip frame) rotations
  glm::quat lower;
  bool reached;  // the target was within the leg's reach (otherwise the leg points at it)
};

// Analytic two-bone IK: hip joint at `hip`, ankle target `target`, bone lengths a and b, the knee
// bending toward `pole`.
LegSolution SolveLeg(const glm::vec3& hip, const glm::vec3& target, float a, float b, const glm::vec3& pole);

// `height` lowered so that an ankle at `ankle` stays within `legReach` of the hip joint: `hip` gives
// the joint's horizontal place, `hipDrop` its height above the hips (usually negative). Unchanged
// when the ankle is horizontally out of reach anyway.
float ReachLimitedHipsHeight(float height, const glm::vec3& hip, const glm::vec3& ankle, float hipDrop, float legReach);

// One track per animated bone, in the order given; filled frame by frame, then moved into a clip.
class AnimatedTracks {
 public:
  AnimatedTracks(const Avatar& avatar, std::initializer_list<HumanBodyBones> bones);
  // The bone's track; the first one for a bone that is not animated.
  BoneTrack& operator()(HumanBodyBones bone);
  // Hands every track to `clip`, in order.
  void MoveInto(AnimationClip& clip);

 private:
  std::vector<HumanBodyBones> m_bones;
  std::vector<BoneTrack> m_tracks;
};

}  // namespace engine::synthetic_rig
