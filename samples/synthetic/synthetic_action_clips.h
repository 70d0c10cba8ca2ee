#pragma once
// Synthetic one-shot actions for the default character, each standing at the start and at the end
// (the idle's upper body throughout), root along +z, not looping, 30 fps:
//   "slide" (1.8 s): a running slide feet first: the root leaves at 4 m/s and slows evenly to a
//           stop at 1.3 s (2.6 m); the hips drop to 0.36 m with the right leg reaching out ahead,
//           heel down and toes up, and the left folded under, leaning back, then the body gets up
//           again;
//   "jump"  (1.6 s): a standing long jump: a crouch, take-off at 0.3 s, 0.6 s in the air (the
//           hips rising up to 0.5 m over the standing height while the root covers 2 m), landing
//           at 0.9 s into a crouch that straightens by 1.25 s, the feet flat whenever down.
// Each comes with its event timing: the contact is where the root is at the end of the first
// action (the slide's stop, the jump's landing), on the ground.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "samples/synthetic/synthetic_clips.h"

namespace engine {

struct SyntheticActionClip {
  std::string name;
  // Event timing (seconds): wind-up, the single action (ending at the contact), follow-through and
  // recovery; they add up to the clip's length.
  float windup = 0.0f;
  float action = 0.0f;
  float followThrough = 0.0f;
  float recovery = 0.0f;
};

// "slide" then "jump".
const std::vector<SyntheticActionClip>& SyntheticActionClips();
const SyntheticActionClip* FindSyntheticActionClip(std::string_view name);

// One action clip by name; null for another name. `info` gets the name, the direction (+z), the
// starting speed and the intervals with both feet on the ground.
std::unique_ptr<AnimationClip> CreateSyntheticActionClip(std::string_view name, SyntheticClipInfo* info = nullptr);

}  // namespace engine
