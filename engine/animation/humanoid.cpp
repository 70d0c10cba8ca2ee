#include "engine/animation/humanoid.h"

namespace engine {

namespace {

constexpr const char* kHumanBoneNames[kHumanBoneCount] = {
    "Hips",
    "LeftUpperLeg",
    "RightUpperLeg",
    "LeftLowerLeg",
    "RightLowerLeg",
    "LeftFoot",
    "RightFoot",
    "Spine",
    "Chest",
    "Neck",
    "Head",
    "LeftShoulder",
    "RightShoulder",
    "LeftUpperArm",
    "RightUpperArm",
    "LeftLowerArm",
    "RightLowerArm",
    "LeftHand",
    "RightHand",
    "LeftToes",
    "RightToes",
    "LeftEye",
    "RightEye",
    "Jaw",
    "LeftThumbProximal",
    "LeftThumbIntermediate",
    "LeftThumbDistal",
    "LeftIndexProximal",
    "LeftIndexIntermediate",
    "LeftIndexDistal",
    "LeftMiddleProximal",
    "LeftMiddleIntermediate",
    "LeftMiddleDistal",
    "LeftRingProximal",
    "LeftRingIntermediate",
    "LeftRingDistal",
    "LeftLittleProximal",
    "LeftLittleIntermediate",
    "LeftLittleDistal",
    "RightThumbProximal",
    "RightThumbIntermediate",
    "RightThumbDistal",
    "RightIndexProximal",
    "RightIndexIntermediate",
    "RightIndexDistal",
    "RightMiddleProximal",
    "RightMiddleIntermediate",
    "RightMiddleDistal",
    "RightRingProximal",
    "RightRingIntermediate",
    "RightRingDistal",
    "RightLittleProximal",
    "RightLittleIntermediate",
    "RightLittleDistal",
    "UpperChest",
};

using B = HumanBodyBones;

int Idx(B b) { return static_cast<int>(b); }

}  // namespace

const char* HumanBodyBonesName(HumanBodyBones bone) {
  const int i = Idx(bone);
  return (i >= 0 && i < kHumanBoneCount) ? kHumanBoneNames[i] : "";
}

std::optional<HumanBodyBones> ParseHumanBodyBones(std::string_view name) {
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (name == kHumanBoneNames[i]) return static_cast<HumanBodyBones>(i);
  return std::nullopt;
}

bool IsRequiredHumanBone(HumanBodyBones bone) {
  switch (bone) {
    case B::Hips:
    case B::Spine:
    case B::Head:
    case B::LeftUpperLeg:
    case B::RightUpperLeg:
    case B::LeftLowerLeg:
    case B::RightLowerLeg:
    case B::LeftFoot:
    case B::RightFoot:
    case B::LeftUpperArm:
    case B::RightUpperArm:
    case B::LeftLowerArm:
    case B::RightLowerArm:
    case B::LeftHand:
    case B::RightHand:
      return true;
    default:
      return false;
  }
}

HumanBodyBones HumanParentBone(HumanBodyBones bone) {
  const int i = Idx(bone);
  if (i >= Idx(B::LeftThumbProximal) && i <= Idx(B::RightLittleDistal)) {
    const int local = (i - Idx(B::LeftThumbProximal)) % 3;
    const bool left = i <= Idx(B::LeftLittleDistal);
    if (local == 0) return left ? B::LeftHand : B::RightHand;
    return static_cast<B>(i - 1);
  }
  switch (bone) {
    case B::LeftUpperLeg:
    case B::RightUpperLeg:
    case B::Spine:
      return B::Hips;
    case B::LeftLowerLeg:
      return B::LeftUpperLeg;
    case B::RightLowerLeg:
      return B::RightUpperLeg;
    case B::LeftFoot:
      return B::LeftLowerLeg;
    case B::RightFoot:
      return B::RightLowerLeg;
    case B::LeftToes:
      return B::LeftFoot;
    case B::RightToes:
      return B::RightFoot;
    case B::Chest:
      return B::Spine;
    case B::UpperChest:
      return B::Chest;
    case B::Neck:
      return B::UpperChest;
    case B::Head:
      return B::Neck;
    case B::LeftEye:
    case B::RightEye:
    case B::Jaw:
      return B::Head;
    case B::LeftShoulder:
    case B::RightShoulder:
      return B::UpperChest;
    case B::LeftUpperArm:
      return B::LeftShoulder;
    case B::RightUpperArm:
      return B::RightShoulder;
    case B::LeftLowerArm:
      return B::LeftUpperArm;
    case B::RightLowerArm:
      return B::RightUpperArm;
    case B::LeftHand:
      return B::LeftLowerArm;
    case B::RightHand:
      return B::RightLowerArm;
    default:
      return B::LastBone;
  }
}

HumanBoneMap EmptyHumanBoneMap() {
  HumanBoneMap map;
  map.fill(-1);
  return map;
}

Avatar::Avatar(Skeleton skeleton, const HumanBoneMap& map) : m_skeleton(std::move(skeleton)) {
  m_humanBones.fill(-1);
  for (int i = 0; i < kHumanBoneCount; ++i) SetBoneIndex(static_cast<B>(i), map[static_cast<size_t>(i)]);
}

int Avatar::GetBoneIndex(HumanBodyBones bone) const {
  const int i = Idx(bone);
  if (i < 0 || i >= kHumanBoneCount) return -1;
  return m_humanBones[static_cast<size_t>(i)];
}

bool Avatar::SetBoneIndex(HumanBodyBones bone, int boneIndex) {
  const int i = Idx(bone);
  if (i < 0 || i >= kHumanBoneCount || boneIndex < -1 || boneIndex >= m_skeleton.BoneCount()) return false;
  m_humanBones[static_cast<size_t>(i)] = boneIndex;
  return true;
}

HumanBodyBones Avatar::GetHumanBone(int boneIndex) const {
  if (boneIndex < 0) return B::LastBone;
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (m_humanBones[static_cast<size_t>(i)] == boneIndex) return static_cast<B>(i);
  return B::LastBone;
}

bool Avatar::IsHuman() const {
  if (m_skeleton.IsEmpty()) return false;
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (IsRequiredHumanBone(static_cast<B>(i)) && m_humanBones[static_cast<size_t>(i)] < 0) return false;
  return true;
}

}  // namespace engine
