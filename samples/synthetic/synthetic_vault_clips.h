#pragma once
// Synthetic vault clips for the default character: walking at 1.2 m/s along +z (the walk cycle's
// rhythm and step length, so that they start from a walk) into an obstacle placed in the clip's
// own frame, and walking on after it:
//   "step_up"   onto a 0.4 m high box whose near face is at z = 1.422 (left foot first onto the top,
//               the root rising 0.4 m while the weight moves onto it), walking on along its top;
//   "step_over" over a 0.4 m high, 0.4 m deep box at the same place (left foot onto the top, the
//               right foot swung over the box to the ground behind, the left following it);
//   "step_off"  off a 1 m ledge whose edge is at z = 1.672 (the left foot plants at the edge, the
//               right leads down, both are briefly in the air and land on the lower ground).
// Every foot plant stands on its surface and every swing rises above the obstacle's top before
// it moves over it, so the soles clear the top in the clip itself (the root's vertical motion is
// part of the root track). Looping: none. 30 fps.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "samples/synthetic/synthetic_clips.h"

namespace engine {

// What a vault clip was made around, in the clip's frame (the root starts at the origin facing +z).
struct SyntheticVaultClip {
  std::string name;
  float obstacleNear = 0.0f;  // z of the obstacle's near face, or of the edge (step-off)
  float obstacleFar = 0.0f;   // z of the far face (step-over); a large value when the top runs on
  float obstacleTop = 0.0f;   // height of the top (step-up, step-over) or of the ground below the edge
  // Event timing (seconds): wind-up, the action before each contact, follow-through, recovery.
  float windup = 0.0f;
  std::vector<float> actions;
  float followThrough = 0.0f;
  float recovery = 0.0f;
  std::vector<int> contactFeet;  // the foot landing at each contact: 0 left, 1 right
  // The airborne stretch (user tags 1 and 2: no gravity, no collision), seconds.
  float airborneStart = 0.0f;
  float airborneEnd = 0.0f;
};

// The three clips' descriptions, in the order above.
const std::vector<SyntheticVaultClip>& SyntheticVaultClips();
const SyntheticVaultClip* FindSyntheticVaultClip(std::string_view name);

// One vault clip by name; null for another name. `info` gets the clip's name, speed, direction
// and stance intervals like the locomotion clips'.
std::unique_ptr<AnimationClip> CreateSyntheticVaultClip(std::string_view name, SyntheticClipInfo* info = nullptr);

}  // namespace engine
