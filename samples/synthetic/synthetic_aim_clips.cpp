#include "samples/synthetic/synthetic_aim_clips.h"

#include <glm/gtc/quaternion.hpp>

#include "samples/synthetic/synthetic_clips.h"

namespace engine {

namespace {

const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kRight(1.0f, 0.0f, 0.0f);

// The rotation that turns the straight-ahead aim toward `position` (unit layout): yaw about up
// (positive to the right), then pitch about the right axis (positive up).
glm::quat AimRotation(glm::vec2 position) {
  return glm::angleAxis(glm::radians(position.x * kSyntheticAimYaw), kUp) *
         glm::angleAxis(glm::radians(-position.y * kSyntheticAimPitch), kRight);
}

BoneTrack* Find(AnimationClip& clip, std::string_view bone) {
  for (BoneTrack& track : clip.Tracks())
    if (track.bone == bone) return &track;
  return nullptr;
}

}  // namespace

const std::vector<SyntheticAimClip>& SyntheticAimClips() {
  static const std::vector<SyntheticAimClip> clips = {{"aim_centre", {0.0f, 0.0f}},
                                                      {"aim_left", {-1.0f, 0.0f}},
                                                      {"aim_right", {1.0f, 0.0f}},
                                                      {"aim_up", {0.0f, 1.0f}},
                                                      {"aim_down", {0.0f, -1.0f}}};
  return clips;
}

std::unique_ptr<AnimationClip> CreateSyntheticAimClip(std::string_view name) {
  const SyntheticAimClip* aim = nullptr;
  for (const SyntheticAimClip& candidate : SyntheticAimClips())
    if (candidate.name == name) aim = &candidate;
  if (!aim) return nullptr;
  std::unique_ptr<AnimationClip> clip = CreateSyntheticClip("idle");
  if (!clip) return nullptr;
  clip->SetName(std::string(name));
  const glm::quat turn = AimRotation(aim->position);
  // The rig's arms lie along -x and +x in the bind pose: a quarter turn about up brings each ahead.
  const glm::quat leftAhead = glm::angleAxis(glm::radians(90.0f), kUp);
  const glm::quat rightAhead = glm::angleAxis(glm::radians(-90.0f), kUp);
  auto hold = [&](std::string_view bone, const glm::quat& rotation) {
    if (BoneTrack* track = Find(*clip, bone))
      for (glm::quat& key : track->rotations) key = rotation;
  };
  hold("LeftUpperArm", turn * leftAhead);
  hold("RightUpperArm", turn * rightAhead);
  hold("LeftLowerArm", glm::identity<glm::quat>());
  hold("RightLowerArm", glm::identity<glm::quat>());
  if (BoneTrack* neck = Find(*clip, "Neck"))
    for (glm::quat& key : neck->rotations) key = glm::slerp(glm::identity<glm::quat>(), turn, 0.5f) * key;
  return clip;
}

}  // namespace engine
