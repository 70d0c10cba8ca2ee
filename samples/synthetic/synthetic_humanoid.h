#pragma once
// The embedded default character: a small synthetic humanoid (23 bones, every main human bone
// mapped, Hips the root) in metres, y up, facing +z, standing on y = 0 in its bind pose.

#include "engine/animation/humanoid.h"

namespace engine {

// Key measurements of the synthetic rig (metres), shared with the clip generator and tests.
struct SyntheticHumanoidDimensions {
  float hipHeight = 1.0f;      // hips above the ground in the bind pose
  float hipHalfWidth = 0.09f;  // hips to each upper leg, along x
  float hipJointDrop = 0.05f;  // hips to each upper leg, down
  float upperLeg = 0.43f;      // upper leg to lower leg
  float lowerLeg = 0.43f;      // lower leg to foot
  float ankleHeight = 0.09f;   // foot joint above the ground
  float footToToes = 0.14f;    // foot to toes, along +z
};

const SyntheticHumanoidDimensions& GetSyntheticHumanoidDimensions();

// Skeleton + humanoid map. IsHuman() is true.
Avatar CreateSyntheticHumanoid();

}  // namespace engine
