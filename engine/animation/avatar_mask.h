#pragma once
// Avatar masks: which parts of a character a layer drives. Humanoid body parts and transform paths,
// each on or off.
//
// IsBoneActive rules:
//   - bones mapped to a human bone follow their body part (Hips, spine and chest: Body);
//   - other bones listed in the transform paths follow their entry;
//   - other unlisted bones follow the body part of their nearest mapped ancestor; bones above the
//     hips (or on a rig that is not human) follow Root when no transform paths are set, and are off
//     when paths are set but do not list them.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/assets/asset.h"
#include "engine/assets/fields.h"

namespace engine {

enum class AvatarMaskBodyPart : int {
  Root = 0,
  Body = 1,
  Head = 2,
  LeftLeg = 3,
  RightLeg = 4,
  LeftArm = 5,
  RightArm = 6,
  LeftFingers = 7,
  RightFingers = 8,
  LeftFootIK = 9,
  RightFootIK = 10,
  LeftHandIK = 11,
  RightHandIK = 12,
  LastBodyPart = 13,
};

// The body part a human bone belongs to (LastBodyPart for LastBone).
AvatarMaskBodyPart BodyPartOf(HumanBodyBones bone);

// A transform-path entry of a mask.
struct MaskTransform {
  std::string first;   // "/"-path from the root
  bool second = true;  // active

  template <class V> void Fields(V& v) {
    v("m_path", first);
    v("m_active", second);
  }
};

class AvatarMask : public Asset {
  ENGINE_ASSET_TYPE(AvatarMask, "AvatarMask")

  explicit AvatarMask(std::string name = {});

  // Every part starts on. Out-of-range parts read false and ignore writes.
  bool GetHumanoidBodyPartActive(AvatarMaskBodyPart part) const;
  void SetHumanoidBodyPartActive(AvatarMaskBodyPart part, bool active);

  int TransformCount() const { return static_cast<int>(m_transforms.size()); }
  // Adds or updates a "/"-path entry ("Hips/Spine/Chest"). Returns its index.
  int AddTransformPath(std::string path, bool active = true);
  // Out-of-range: "" and false.
  const std::string& GetTransformPath(int index) const;
  bool GetTransformActive(int index) const;
  void SetTransformActive(int index, bool active);
  void ClearTransformPaths() { m_transforms.clear(); }

  bool IsBoneActive(const Avatar& avatar, int boneIndex) const;
  // One flag per bone of the avatar's skeleton (for layer blending).
  std::vector<bool> BoneFlags(const Avatar& avatar) const;

  template <class V> void Fields(V& v) {
    v("m_bodyParts", m_bodyParts);
    v("m_transforms", m_transforms);
  }

  // Serialised; one flag per body part.
  std::array<bool, static_cast<size_t>(AvatarMaskBodyPart::LastBodyPart)> m_bodyParts = MakeAllOn();
  std::vector<MaskTransform> m_transforms;

 private:
  static std::array<bool, static_cast<size_t>(AvatarMaskBodyPart::LastBodyPart)> MakeAllOn() {
    std::array<bool, static_cast<size_t>(AvatarMaskBodyPart::LastBodyPart)> on;
    on.fill(true);
    return on;
  }
};

}  // namespace engine
