// libFuzzer entry for avatar and mask assets (AvatarAsset, AvatarMask, registered as the zuv tool
// registers them) in JSON and CBOR: besides the loader's round trip, an accepted avatar is rebuilt
// and validated, and a valid one is masked and has a clip bound and sampled on its skeleton.

#include <cstdint>
#include <memory>
#include <span>

#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_asset.h"
#include "engine/animation/avatar_mask.h"
#include "engine/core/log.h"
#include "fuzz/asset_fuzz_check.h"
#include "samples/synthetic/synthetic_clips.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace {

const engine::AnimationClip& Walk() {
  static const std::unique_ptr<engine::AnimationClip> clip = engine::CreateSyntheticClip("walk_forward");
  return *clip;
}

void Use(const engine::AvatarAsset& asset) {
  engine::Avatar avatar;
  std::string error;
  const bool valid = asset.Validate(&error);
  if (!asset.GetAvatar(avatar, &error)) {
    zuv_fuzz::Check(!valid, "an avatar that does not build is valid", "");
    return;
  }
  engine::AvatarMask mask;
  mask.SetHumanoidBodyPartActive(engine::AvatarMaskBodyPart::LeftArm, false);
  const std::vector<bool> flags = mask.BoneFlags(avatar);
  zuv_fuzz::Check(static_cast<int>(flags.size()) == avatar.GetSkeleton().BoneCount(), "mask flags", "");
  engine::Pose pose;
  Walk().SampleLocal(avatar.GetSkeleton(), 0.3f, pose);
}

void Use(const engine::AvatarMask& mask) {
  const engine::Avatar humanoid = engine::CreateSyntheticHumanoid();
  (void)mask.BoneFlags(humanoid);
  for (int i = -1; i <= mask.TransformCount(); ++i) (void)mask.GetTransformActive(i);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetDefaultSinkEnabled(false);
  engine::RegisterAnimationAssetTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuv_fuzz::ForEachAcceptedAsset(data, size, [](const engine::Asset& asset) {
    if (const auto* avatar = dynamic_cast<const engine::AvatarAsset*>(&asset)) Use(*avatar);
    if (const auto* mask = dynamic_cast<const engine::AvatarMask*>(&asset)) Use(*mask);
  });
  return 0;
}
