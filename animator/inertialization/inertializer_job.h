#pragma once
// InertializerJob: the animation job that smooths a pose switch by decaying the offset between what
// the character showed and the pose the graph produces now along a fifth-degree polynomial
// (inertialization), instead of blending two animations.
//
// Every bound bone i: target = its pose in the stream (the input mixed in, this evaluation),
// current = the pose this job output for it last evaluation (what was shown before anything after
// the graph, such as foot IK, changed it), previous = the output of the evaluation before. While
// BlendActive the output is target + the offset current - target decayed one frame step ahead
// along the polynomial, with RemainingTime as duration and (current - previous) / DeltaTime as the
// offset's rate; otherwise the target. The offset is re-taken every evaluation.
//
// Each position offset decays as a distance along its own direction and each rotation offset as an
// angle about its own axis (the Inertialize forms below), with the duration shortened for an offset
// already closing.
//
// All poses are in character space, so the character's own motion between frames is not part of
// the offset. The current pose is the job's own output rather than the scene's bones: a correction
// applied to the scene after the graph (foot IK lifting a foot, lowering the pelvis) would otherwise
// be taken for part of the offset, carried into the next output and applied again on top.
//
// One pass over the skeleton, parents first: each bone's character-space target is its parent's
// target composed with its local pose, and a bound bone's output is written back as a local pose
// under its parent's output, so an unbound bone follows its parent's output unchanged.
//
// Runs inside the graph's evaluation; it reads and writes only its stream and the spans (owned by
// InertialBlendModule, which outlives the node, sized when the bones are bound). Allocates nothing.

#include <span>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "database/records/transform_data.h"
#include "engine/animation/animation_stream.h"
#include "engine/animation/pose.h"

namespace Zuv {

struct InertializerJob {
  bool BlendActive = false;
  float DeltaTime = 0.0f;      // seconds of one frame step
  float RemainingTime = 0.0f;  // seconds of blend left
  std::span<const engine::TransformStreamHandle> TargetAnimationTransforms;
  std::span<TransformData> CurrentAnimationTransforms;   // last evaluation's output
  std::span<TransformData> PreviousAnimationTransforms;  // the output before that
  std::span<const int> BoundIndexOfBone;                 // per skeleton bone: its bound index, or -1
  std::span<engine::BoneTransform> TargetModel;          // per skeleton bone, scratch
  std::span<engine::BoneTransform> OutputModel;          // per skeleton bone, scratch

  void ProcessRootMotion(engine::AnimationStream& stream);
  void ProcessAnimation(engine::AnimationStream& stream);

  // The decayed offset at time t of a blend of duration tf from offset x0 with offset velocity v0
  // (per second): x0 with slope v0 at 0, reaching 0 with zero slope and curvature at tf. tf is
  // shortened to -5 x0 / v0 when that is positive, so the offset never overshoots; a duration below
  // 0.00001 s gives 0.
  static float Inertialize(float x0, float v0, float dt, float tf, float t);
  // The forms the job uses per bone, a distance along the offset's direction and an angle about its
  // axis.
  // Positions: the offset current - target decays along its own direction. A frame step dt that is
  // not positive counts as no offset velocity (a paused or first frame).
  static glm::vec3 Inertialize(const glm::vec3& previous, const glm::vec3& current, const glm::vec3& target, float dt,
                               float tf, float t);
  // Rotations: the rotation offset current * inverse(target) decays about its own axis, taken the
  // short way round.
  static glm::quat Inertialize(glm::quat previous, glm::quat current, glm::quat target, float dt, float tf, float t);
  // Unit axis and angle (radians, 0 .. pi for a quaternion with w >= 0) of a unit quaternion; the
  // axis is (1, 0, 0) for the identity.
  static std::pair<glm::vec3, float> ToAxisAngle(const glm::quat& q);

  // The bone's output for one evaluation: its position and its rotation each inertialized by the
  // forms above, from previous and current toward target.
  static TransformData InertializeBone(const TransformData& previous, const TransformData& current,
                                       const TransformData& target, float dt, float tf, float t);
};

}  // namespace Zuv
