#pragma once
// Synthetic aim poses for a two-dimensional blend space on an upper-body layer: the idle's body with
// both arms held straight out ahead and the head following them, turned toward one of five aim
// directions. Looping, 2 s, 30 fps, no root motion beyond the idle's (none).
//
//   "aim_centre" straight ahead, "aim_left" / "aim_right" 60 degrees to either side,
//   "aim_up" / "aim_down" 40 degrees up or down.
// Their natural blend-space layout: centre (0, 0), left (-1, 0), right (1, 0), up (0, 1), down
// (0, -1) in unit space, with a magnitude of (60, 40) degrees.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/animation/animation_clip.h"

namespace engine {

struct SyntheticAimClip {
  std::string name;
  glm::vec2 position{0.0f};  // unit blend-space position
};

// The five aim clips in the order above, with their positions.
const std::vector<SyntheticAimClip>& SyntheticAimClips();
// Yaw (x, positive to the right) and pitch (y, positive up) extents of the layout, degrees.
inline constexpr float kSyntheticAimYaw = 60.0f;
inline constexpr float kSyntheticAimPitch = 40.0f;

// One aim clip by name; null for a name not listed above.
std::unique_ptr<AnimationClip> CreateSyntheticAimClip(std::string_view name);

}  // namespace engine
