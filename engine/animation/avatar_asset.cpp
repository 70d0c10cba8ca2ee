#include "engine/animation/avatar_asset.h"

#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_mask.h"
#include "engine/assets/asset_registration.h"

namespace engine {

ENGINE_REGISTER_ASSET(AvatarAsset);

void RegisterAnimationAssetTypes() {
  RegisterAssetType<AnimationClip>();
  RegisterAssetType<AvatarMask>();
  RegisterAssetType<AvatarAsset>();
}

AvatarAsset::AvatarAsset(std::string name) : Asset(std::move(name)) {}

void AvatarAsset::SetAvatar(const Avatar& avatar) {
  m_bones = avatar.GetSkeleton().Bones();
  m_humanBones = avatar.GetHumanBoneMap();
}

bool AvatarAsset::GetAvatar(Avatar& out, std::string* error) const {
  Skeleton skeleton;
  for (const Bone& bone : m_bones) {
    if (skeleton.AddBone(bone) < 0) {
      Skeleton probe;
      for (const Bone& b : skeleton.Bones()) probe.AddBone(b);
      if (error) {
        if (static_cast<int>(m_bones.size()) > Skeleton::kMaxBones) *error = "too many bones (" + std::to_string(m_bones.size()) + ")";
        else *error = "bone '" + bone.name + "' has an empty or repeated name or a parent that does not come before it";
      }
      return false;
    }
  }
  if (!skeleton.Validate(error)) return false;
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const int index = m_humanBones[static_cast<size_t>(i)];
    if (index < -1 || index >= skeleton.BoneCount()) {
      if (error) *error = std::string("human bone ") + HumanBodyBonesName(static_cast<HumanBodyBones>(i)) + " maps to bone " +
                          std::to_string(index) + ", which does not exist";
      return false;
    }
  }
  out = Avatar(std::move(skeleton), m_humanBones);
  return true;
}

void AvatarAsset::InspectDetails(AssetSummary& summary) const {
  Avatar avatar;
  std::string error;
  if (!GetAvatar(avatar, &error)) {
    summary.AddDetail("error", error);
    return;
  }
  const Skeleton& skeleton = avatar.GetSkeleton();
  summary.AddDetail("bones", std::to_string(skeleton.BoneCount()));
  summary.AddDetail("human", avatar.IsHuman() ? "true" : "false");
  int mapped = 0;
  for (int i = 0; i < kHumanBoneCount; ++i) mapped += avatar.GetBoneIndex(static_cast<HumanBodyBones>(i)) >= 0 ? 1 : 0;
  summary.AddDetail("human bones mapped", std::to_string(mapped));
  for (int i = 0; i < skeleton.BoneCount(); ++i) {
    const HumanBodyBones human = avatar.GetHumanBone(i);
    std::string value = skeleton.GetPath(i);
    if (human != HumanBodyBones::LastBone) value += std::string(" -> ") + HumanBodyBonesName(human);
    summary.AddDetail("bone " + std::to_string(i), value);
  }
}

}  // namespace engine
