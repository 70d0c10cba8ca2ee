#pragma once
// Analytic two-bone IK (upper limb, lower limb, end effector), in any one space.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct TwoBoneIKResult {
  glm::quat rootDelta{1.0f, 0.0f, 0.0f, 0.0f};  // pre-multiply onto the root joint's global rotation
  glm::quat midDelta{1.0f, 0.0f, 0.0f, 0.0f};   // pre-multiply onto the mid joint's global rotation
                                                //   (after rootDelta has been applied to it)
  glm::vec3 mid{0.0f};                          // the mid joint's new position
  glm::vec3 end{0.0f};                          // the end effector's new position
  bool reached = false;                         // the target was within reach (end == target)
  bool solved = false;                          // false: degenerate input, nothing to change
};

// Moves the chain root-mid-end so that end reaches target, or, beyond reach, points the straight limb
// at it (end at distance |mid-root| + |end-mid| toward target); a target closer than the limbs can fold
// is pushed out to that distance. The mid joint bends in the plane through root and target that holds
// bendHint (a point; weight in [0, 1] blends from the current bend direction toward it). When the limb
// is straight and no hint applies, it bends toward fallbackBend (a direction).
TwoBoneIKResult SolveTwoBoneIK(const glm::vec3& root, const glm::vec3& mid, const glm::vec3& end,
                               const glm::vec3& target, const glm::vec3& bendHint, float hintWeight,
                               const glm::vec3& fallbackBend);

}  // namespace engine
