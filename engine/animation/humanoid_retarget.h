#pragma once
// Moving a humanoid clip from one rig to another through the two avatars' humanoid maps.
//
// Clips bind to a skeleton by bone name, so a take recorded on one rig drives only the bones of
// another rig whose names happen to match. RetargetHumanoidClip rewrites such a clip for the target
// rig: every frame is posed on the source rig, and each human bone mapped on both rigs takes the
// source bone's model-space rotation relative to its bind pose. The two rigs' bind poses need not be
// the same posture, nor their bones share local axes: each target bone is first turned so that, in
// the bind pose, it points where the source bone points (its direction toward the next mapped human
// bone down the chain), with the hips aligned as a whole frame (left-right across the upper legs,
// and the model's up). Bones that only one rig maps keep their bind pose relative to their parent.
//
// Lengths: the hips' position and the clip's root-motion track are scaled by the ratio of the two
// rigs' leg lengths (upper plus lower leg, both sides), so that strides keep their proportion to the
// legs and the feet stay planted. Float curves, frame rate, frame count and the loop flag are kept.

#include <memory>
#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/animation/humanoid.h"

namespace engine {

// Metres of the target's legs per metre of the source's (upper plus lower leg, averaged over both
// sides); 0 when either avatar lacks a leg bone or has legs of no length.
float HumanLegLengthRatio(const Avatar& source, const Avatar& target);

// The clip, recorded on `source`, rewritten for `target` (named like the clip). Null, with the
// reason in *error, when either avatar is not human (see Avatar::IsHuman) or has legs of no length.
std::unique_ptr<AnimationClip> RetargetHumanoidClip(const AnimationClip& clip, const Avatar& source,
                                                    const Avatar& target, std::string* error = nullptr);

}  // namespace engine
