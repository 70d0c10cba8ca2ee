/*
 * Decides which bones of an avatar a mask lets through, from on/off flags per body part and per
 * transform path. IsBoneActive combines the two: it maps human bones to parts with BodyPartOf,
 * then tries the paths, then the mapped ancestors. BoneFlags runs that decision over a whole
 * skeleton.
 */
#include "engine/animation/avatar_mask.h"

#include "engine/assets/asset_registration.h"

namespace engine {

AvatarMaskBodyPart BodyPartOf(HumanBodyBones bone) {
  using B = HumanBodyBones;
  using P = AvatarMaskBodyPart;
  const int i = static_cast<int>(bone);
  // The finger tests compare enum values, so the finger bones of each hand must stay contiguous in
  // HumanBodyBones, from the proximal thumb to the distal little finger.
  if (i >= static_cast<int>(B::LeftThumbProximal) && i <= static_cast<int>(B::LeftLittleDistal)) return P::LeftFingers;
  if (i >= static_cast<int>(B::RightThumbProximal) && i <= static_cast<int>(B::RightLittleDistal))
    return P::RightFingers;
  switch (bone) {
    case B::Hips:
    case B::Spine:
    case B::Chest:
    case B::UpperChest:
      return P::Body;
    case B::Neck:
    case B::Head:
    case B::LeftEye:
    case B::RightEye:
    case B::Jaw:
      return P::Head;
    case B::LeftUpperLeg:
    case B::LeftLowerLeg:
    case B::LeftFoot:
    case B::LeftToes:
      return P::LeftLeg;
    case B::RightUpperLeg:
    case B::RightLowerLeg:
    case B::RightFoot:
    case B::RightToes:
      return P::RightLeg;
    case B::LeftShoulder:
    case B::LeftUpperArm:
    case B::LeftLowerArm:
    case B::LeftHand:
      return P::LeftArm;
    case B::RightShoulder:
    case B::RightUpperArm:
    case B::RightLowerArm:
    case B::RightHand:
      return P::RightArm;
    default:
      return P::LastBodyPart;
  }
}

ENGINE_REGISTER_ASSET(AvatarMask);

AvatarMask::AvatarMask(std::string name) : Asset(std::move(name)) {}

bool AvatarMask::GetHumanoidBodyPartActive(AvatarMaskBodyPart part) const {
  const int i = static_cast<int>(part);
  // LastBodyPart is one past the final flag, so the "no part" result of BodyPartOf reads as off.
  return i >= 0 && static_cast<size_t>(i) < m_bodyParts.size() && m_bodyParts[static_cast<size_t>(i)];
}

void AvatarMask::SetHumanoidBodyPartActive(AvatarMaskBodyPart part, bool active) {
  const int i = static_cast<int>(part);
  if (i < 0 || i >= static_cast<int>(AvatarMaskBodyPart::LastBodyPart)) return;
  m_bodyParts[static_cast<size_t>(i)] = active;
}

int AvatarMask::AddTransformPath(std::string path, bool active) {
  for (size_t i = 0; i < m_transforms.size(); ++i) {
    // Updating in place keeps a path from being listed twice through this method and leaves
    // existing indices unchanged.
    if (m_transforms[i].first == path) {
      m_transforms[i].second = active;
      return static_cast<int>(i);
    }
  }
  m_transforms.push_back(MaskTransform{std::move(path), active});
  return static_cast<int>(m_transforms.size()) - 1;
}

const std::string& AvatarMask::GetTransformPath(int index) const {
  // Static so that a bad index can still return a reference that outlives the call.
  static const std::string kEmpty;
  return index >= 0 && index < TransformCount() ? m_transforms[static_cast<size_t>(index)].first : kEmpty;
}

bool AvatarMask::GetTransformActive(int index) const {
  return index >= 0 && index < TransformCount() && m_transforms[static_cast<size_t>(index)].second;
}

void AvatarMask::SetTransformActive(int index, bool active) {
  if (index >= 0 && index < TransformCount()) m_transforms[static_cast<size_t>(index)].second = active;
}

bool AvatarMask::IsBoneActive(const Avatar& avatar, int boneIndex) const {
  const Skeleton& skeleton = avatar.GetSkeleton();
  if (boneIndex < 0 || boneIndex >= skeleton.BoneCount()) return false;
  const bool human = avatar.IsHuman();
  if (human) {
    const HumanBodyBones bone = avatar.GetHumanBone(boneIndex);
    // A mapped bone is settled here; a transform entry for the same bone is not consulted.
    if (bone != HumanBodyBones::LastBone) return GetHumanoidBodyPartActive(BodyPartOf(bone));
  }
  if (!m_transforms.empty()) {
    const std::string path = skeleton.GetPath(boneIndex);
    for (const auto& [p, active] : m_transforms)
      if (p == path) return active;
  }
  if (human) {
    // Climbs to the nearest mapped ancestor, so an unmapped prop bone under the left hand follows
    // LeftArm. An explicit path entry has already won by this point.
    for (int b = skeleton.GetBone(boneIndex).parent; b >= 0; b = skeleton.GetBone(b).parent) {
      const HumanBodyBones bone = avatar.GetHumanBone(b);
      if (bone != HumanBodyBones::LastBone) return GetHumanoidBodyPartActive(BodyPartOf(bone));
    }
  }
  return m_transforms.empty() ? GetHumanoidBodyPartActive(AvatarMaskBodyPart::Root) : false;
}

// Flags are indexed by bone number. They are a snapshot: later changes to the mask need a new
// call.
std::vector<bool> AvatarMask::BoneFlags(const Avatar& avatar) const {
  std::vector<bool> flags(static_cast<size_t>(avatar.GetSkeleton().BoneCount()));
  for (int i = 0; i < avatar.GetSkeleton().BoneCount(); ++i) flags[static_cast<size_t>(i)] = IsBoneActive(avatar, i);
  return flags;
}

}  // namespace engine
