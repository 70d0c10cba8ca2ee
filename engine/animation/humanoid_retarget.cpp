#include "engine/animation/humanoid_retarget.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/pose.h"

namespace engine {

namespace {

using HB = HumanBodyBones;

// Directions and lengths under this (metres) are treated as no direction at all.
constexpr float kMinLength = 1e-4f;

// The human bone whose position a bone points at, in order of preference: the next bone down its
// chain. Hands, fingers, toes, the head, eyes and jaw have none here (they follow their parent).
constexpr std::array<std::pair<HB, std::array<HB, 4>>, 15> kAimAt{{
    {HB::LeftUpperLeg, {HB::LeftLowerLeg, HB::LeftFoot, HB::LastBone, HB::LastBone}},
    {HB::RightUpperLeg, {HB::RightLowerLeg, HB::RightFoot, HB::LastBone, HB::LastBone}},
    {HB::LeftLowerLeg, {HB::LeftFoot, HB::LastBone, HB::LastBone, HB::LastBone}},
    {HB::RightLowerLeg, {HB::RightFoot, HB::LastBone, HB::LastBone, HB::LastBone}},
    {HB::LeftFoot, {HB::LeftToes, HB::LastBone, HB::LastBone, HB::LastBone}},
    {HB::RightFoot, {HB::RightToes, HB::LastBone, HB::LastBone, HB::LastBone}},
    {HB::Spine, {HB::Chest, HB::UpperChest, HB::Neck, HB::Head}},
    {HB::Chest, {HB::UpperChest, HB::Neck, HB::Head, HB::LastBone}},
    {HB::UpperChest, {HB::Neck, HB::Head, HB::LastBone, HB::LastBone}},
    {HB::Neck, {HB::Head, HB::LastBone, HB::LastBone, HB::LastBone}},
    {HB::LeftShoulder, {HB::LeftUpperArm, HB::LeftLowerArm, HB::LastBone, HB::LastBone}},
    {HB::RightShoulder, {HB::RightUpperArm, HB::RightLowerArm, HB::LastBone, HB::LastBone}},
    {HB::LeftUpperArm, {HB::LeftLowerArm, HB::LeftHand, HB::LastBone, HB::LastBone}},
    {HB::RightUpperArm, {HB::RightLowerArm, HB::RightHand, HB::LastBone, HB::LastBone}},
    {HB::LeftLowerArm, {HB::LeftHand, HB::LastBone, HB::LastBone, HB::LastBone}},
}};

float LegLength(const Avatar& avatar, const std::vector<BoneTransform>& bindModel) {
  float total = 0.0f;
  for (const auto& [upper, lower, foot] : {std::array<HB, 3>{HB::LeftUpperLeg, HB::LeftLowerLeg, HB::LeftFoot},
                                           std::array<HB, 3>{HB::RightUpperLeg, HB::RightLowerLeg, HB::RightFoot}}) {
    const int a = avatar.GetBoneIndex(upper), b = avatar.GetBoneIndex(lower), c = avatar.GetBoneIndex(foot);
    if (a < 0 || b < 0 || c < 0) return 0.0f;
    const auto at = [&](int i) { return bindModel[static_cast<size_t>(i)].position; };
    total += glm::length(at(b) - at(a)) + glm::length(at(c) - at(b));
  }
  return 0.5f * total;
}

std::vector<BoneTransform> BindModel(const Skeleton& skeleton) {
  std::vector<BoneTransform> model;
  ComputeModelSpace(skeleton, Pose::FromBind(skeleton), model);
  return model;
}

// The shortest rotation that turns unit vector a onto unit vector b.
glm::quat ShortestArc(const glm::vec3& a, const glm::vec3& b) {
  const float d = glm::dot(a, b);
  if (d > 1.0f - 1e-7f) return glm::identity<glm::quat>();
  if (d < -1.0f + 1e-7f) {
    glm::vec3 axis = glm::cross(a, glm::vec3(1, 0, 0));
    if (glm::length(axis) < 1e-3f) axis = glm::cross(a, glm::vec3(0, 1, 0));
    return glm::angleAxis(3.14159265f, glm::normalize(axis));
  }
  return glm::normalize(glm::quat(1.0f + d, glm::cross(a, b)));
}

// The hips' frame in the bind pose: x from the right to the left upper leg, y the model's up (made
// square to x; rigs stand upright in their bind pose, while their backs may lean), z = x cross y
// (forward). False when the upper legs share a position or stand one above the other.
bool HipsFrame(const Avatar& avatar, const std::vector<BoneTransform>& bindModel, glm::quat& out) {
  const auto at = [&](HB bone) { return bindModel[static_cast<size_t>(avatar.GetBoneIndex(bone))].position; };
  glm::vec3 x = at(HB::LeftUpperLeg) - at(HB::RightUpperLeg);
  glm::vec3 y(0.0f, 1.0f, 0.0f);
  if (glm::length(x) < kMinLength) return false;
  x = glm::normalize(x);
  y -= x * glm::dot(x, y);
  if (glm::length(y) < kMinLength) return false;
  y = glm::normalize(y);
  out = glm::normalize(glm::quat_cast(glm::mat3(x, y, glm::cross(x, y))));
  return true;
}

// The model-space offset from a bone to the first of `aims` mapped on the avatar; zero when none is.
glm::vec3 AimOffset(const Avatar& avatar, const Avatar& other, const std::vector<BoneTransform>& bindModel, HB bone,
                    const std::array<HB, 4>& aims) {
  for (HB aim : aims) {
    if (aim == HB::LastBone) break;
    const int i = avatar.GetBoneIndex(aim);
    if (i < 0 || other.GetBoneIndex(aim) < 0) continue;
    return bindModel[static_cast<size_t>(i)].position -
           bindModel[static_cast<size_t>(avatar.GetBoneIndex(bone))].position;
  }
  return glm::vec3(0.0f);
}

}  // namespace

float HumanLegLengthRatio(const Avatar& source, const Avatar& target) {
  const float from = LegLength(source, BindModel(source.GetSkeleton()));
  const float to = LegLength(target, BindModel(target.GetSkeleton()));
  if (!(from > kMinLength) || !(to > kMinLength)) return 0.0f;
  return to / from;
}

std::unique_ptr<AnimationClip> RetargetHumanoidClip(const AnimationClip& clip, const Avatar& source,
                                                    const Avatar& target, std::string* error) {
  auto fail = [&](std::string what) -> std::unique_ptr<AnimationClip> {
    if (error) *error = std::move(what);
    return nullptr;
  };
  if (!source.IsHuman()) return fail("the source avatar is not human");
  if (!target.IsHuman()) return fail("the target avatar is not human");
  const Skeleton& from = source.GetSkeleton();
  const Skeleton& to = target.GetSkeleton();
  const std::vector<BoneTransform> fromBind = BindModel(from);
  const std::vector<BoneTransform> toBind = BindModel(to);
  const float scale = HumanLegLengthRatio(source, target);
  if (!(scale > 0.0f)) return fail("an avatar has legs of no length");

  // Per human bone mapped on both rigs: the rotation that takes the target bone's bind posture onto
  // the source bone's (model space, applied before the target's bind rotation).
  glm::quat fromHips, toHips;
  if (!HipsFrame(source, fromBind, fromHips) || !HipsFrame(target, toBind, toHips))
    return fail("an avatar's hips have no left-right or up direction in the bind pose");
  std::array<glm::quat, kHumanBoneCount> align;
  align.fill(glm::identity<glm::quat>());
  std::array<bool, kHumanBoneCount> done{};
  align[0] = glm::normalize(fromHips * glm::inverse(toHips));
  done[0] = true;
  // Human parents come before their children in id order except UpperChest (54), which sits
  // between Chest and Neck: resolve on demand.
  auto resolve = [&](auto&& self, HB bone) -> glm::quat {
    const size_t h = static_cast<size_t>(bone);
    if (done[h]) return align[h];
    HB parent = HumanParentBone(bone);
    while (parent != HB::LastBone && (source.GetBoneIndex(parent) < 0 || target.GetBoneIndex(parent) < 0))
      parent = HumanParentBone(parent);
    const glm::quat inherited = parent == HB::LastBone ? align[0] : self(self, parent);
    glm::quat result = inherited;
    for (const auto& [aimer, aims] : kAimAt) {
      if (aimer != bone) continue;
      const glm::vec3 a = inherited * AimOffset(target, source, toBind, bone, aims);
      const glm::vec3 b = AimOffset(source, target, fromBind, bone, aims);
      if (glm::length(a) >= kMinLength && glm::length(b) >= kMinLength)
        result = glm::normalize(ShortestArc(glm::normalize(a), glm::normalize(b)) * inherited);
    }
    align[h] = result;
    done[h] = true;
    return result;
  };

  // Target bone -> source bone of the same human bone (-1: not mapped on both), and its alignment.
  const int boneCount = to.BoneCount();
  std::vector<int> sourceOf(static_cast<size_t>(boneCount), -1);
  std::vector<glm::quat> alignOf(static_cast<size_t>(boneCount), glm::identity<glm::quat>());
  for (int h = 0; h < kHumanBoneCount; ++h) {
    const HB bone = static_cast<HB>(h);
    const int t = target.GetBoneIndex(bone), s = source.GetBoneIndex(bone);
    if (t < 0 || s < 0) continue;
    sourceOf[static_cast<size_t>(t)] = s;
    alignOf[static_cast<size_t>(t)] = resolve(resolve, bone);
  }
  const int toHipsBone = target.GetBoneIndex(HB::Hips);
  const int fromHipsBone = source.GetBoneIndex(HB::Hips);

  const int frames = clip.FrameCount();
  auto out = std::make_unique<AnimationClip>(clip.GetName());
  out->SetFrames(frames, clip.GetFrameRate());
  out->SetLooping(clip.IsLooping());
  out->SetHumanoid(true);
  for (const ClipCurve& curve : clip.Curves()) out->SetCurve(curve.first, curve.second);

  std::vector<BoneTrack> tracks(static_cast<size_t>(boneCount));
  for (int i = 0; i < boneCount; ++i) {
    tracks[static_cast<size_t>(i)].bone = to.GetBone(i).name;
    if (sourceOf[static_cast<size_t>(i)] >= 0)
      tracks[static_cast<size_t>(i)].rotations.resize(static_cast<size_t>(frames));
  }
  tracks[static_cast<size_t>(toHipsBone)].positions.resize(static_cast<size_t>(frames));

  const ClipBinding binding(clip, from);
  Pose pose;
  std::vector<BoneTransform> fromModel;
  std::vector<BoneTransform> toModel(static_cast<size_t>(boneCount));
  for (int f = 0; f < frames; ++f) {
    clip.SampleLocal(binding, from, static_cast<float>(f) / clip.GetFrameRate(), pose);
    ComputeModelSpace(from, pose, fromModel);
    for (int i = 0; i < boneCount; ++i) {
      const size_t u = static_cast<size_t>(i);
      const Bone& bone = to.GetBone(i);
      const BoneTransform parent = bone.parent >= 0 ? toModel[static_cast<size_t>(bone.parent)] : BoneTransform{};
      BoneTransform local{bone.localPosition, bone.localRotation, bone.localScale};
      const int s = sourceOf[u];
      if (s >= 0) {
        const size_t v = static_cast<size_t>(s);
        const glm::quat model =
            fromModel[v].rotation * glm::inverse(fromBind[v].rotation) * alignOf[u] * toBind[u].rotation;
        local.rotation = glm::normalize(glm::inverse(parent.rotation) * model);
        tracks[u].rotations[static_cast<size_t>(f)] = local.rotation;
      }
      if (i == toHipsBone) {
        const glm::vec3 model = fromModel[static_cast<size_t>(fromHipsBone)].position * scale;
        local.position = BoneTransform::Inverse(parent).TransformPoint(model);
        tracks[u].positions[static_cast<size_t>(f)] = local.position;
      }
      toModel[u] = BoneTransform::Compose(parent, local);
    }
  }
  for (BoneTrack& track : tracks)
    if (!track.rotations.empty() || !track.positions.empty()) out->SetTrack(std::move(track));

  if (clip.HasRootMotion()) {
    std::vector<RootSample> root = clip.RootMotionTrack();
    for (RootSample& sample : root) sample.position *= scale;
    out->SetRootMotion(to.GetPath(toHipsBone), std::move(root));
  }
  return out;
}

}  // namespace engine
