#pragma once
// Humanoid bone ids and the avatar that maps them to a skeleton's bones. The numeric values of
// HumanBodyBones are stored in data (pose joints, match bones): never renumber them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/skeleton.h"

namespace engine {

enum class HumanBodyBones : int {
  Hips = 0,
  LeftUpperLeg = 1,
  RightUpperLeg = 2,
  LeftLowerLeg = 3,
  RightLowerLeg = 4,
  LeftFoot = 5,
  RightFoot = 6,
  Spine = 7,
  Chest = 8,
  Neck = 9,
  Head = 10,
  LeftShoulder = 11,
  RightShoulder = 12,
  LeftUpperArm = 13,
  RightUpperArm = 14,
  LeftLowerArm = 15,
  RightLowerArm = 16,
  LeftHand = 17,
  RightHand = 18,
  LeftToes = 19,
  RightToes = 20,
  LeftEye = 21,
  RightEye = 22,
  Jaw = 23,
  LeftThumbProximal = 24,
  LeftThumbIntermediate = 25,
  LeftThumbDistal = 26,
  LeftIndexProximal = 27,
  LeftIndexIntermediate = 28,
  LeftIndexDistal = 29,
  LeftMiddleProximal = 30,
  LeftMiddleIntermediate = 31,
  LeftMiddleDistal = 32,
  LeftRingProximal = 33,
  LeftRingIntermediate = 34,
  LeftRingDistal = 35,
  LeftLittleProximal = 36,
  LeftLittleIntermediate = 37,
  LeftLittleDistal = 38,
  RightThumbProximal = 39,
  RightThumbIntermediate = 40,
  RightThumbDistal = 41,
  RightIndexProximal = 42,
  RightIndexIntermediate = 43,
  RightIndexDistal = 44,
  RightMiddleProximal = 45,
  RightMiddleIntermediate = 46,
  RightMiddleDistal = 47,
  RightRingProximal = 48,
  RightRingIntermediate = 49,
  RightRingDistal = 50,
  RightLittleProximal = 51,
  RightLittleIntermediate = 52,
  RightLittleDistal = 53,
  UpperChest = 54,
  LastBone = 55,
};

constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

// "Hips", "LeftUpperLeg", ... ; "" for LastBone or an out-of-range value.
const char* HumanBodyBonesName(HumanBodyBones bone);
// Exact (case-sensitive) name as returned by HumanBodyBonesName.
std::optional<HumanBodyBones> ParseHumanBodyBones(std::string_view name);
// The bones an avatar needs to count as human (hips, spine, head, both legs to the feet, both arms
// to the hands).
bool IsRequiredHumanBone(HumanBodyBones bone);
// The humanoid parent of a human bone in the standard hierarchy (Hips has none: LastBone).
HumanBodyBones HumanParentBone(HumanBodyBones bone);

// Human bone id -> skeleton bone index, -1 where the rig has no such bone.
using HumanBoneMap = std::array<int, kHumanBoneCount>;
HumanBoneMap EmptyHumanBoneMap();

// A skeleton plus its humanoid map. A value type; copies are independent.
class Avatar {
 public:
  Avatar() { m_humanBones.fill(-1); }
  explicit Avatar(Skeleton skeleton) : m_skeleton(std::move(skeleton)) { m_humanBones.fill(-1); }
  Avatar(Skeleton skeleton, const HumanBoneMap& map);

  const Skeleton& GetSkeleton() const { return m_skeleton; }
  Skeleton& GetSkeleton() { return m_skeleton; }

  // Skeleton bone index of a human bone; -1 when the rig lacks it or the id is out of range.
  int GetBoneIndex(HumanBodyBones bone) const;
  // Maps (or with boneIndex -1 unmaps) a human bone. Returns false for an out-of-range id or index.
  bool SetBoneIndex(HumanBodyBones bone, int boneIndex);
  // The human bone a skeleton bone is mapped to, or LastBone.
  HumanBodyBones GetHumanBone(int boneIndex) const;
  const HumanBoneMap& GetHumanBoneMap() const { return m_humanBones; }

  // True when every required human bone is mapped.
  bool IsHuman() const;
  bool IsValid() const { return !m_skeleton.IsEmpty(); }

 private:
  Skeleton m_skeleton;
  HumanBoneMap m_humanBones;
};

}  // namespace engine
