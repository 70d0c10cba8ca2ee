// libFuzzer entry for clip assets (AnimationClip, registered as the zuv tool registers it) in JSON
// and CBOR: besides the loader's round trip, an accepted clip is validated, summarised and played on
// the synthetic humanoid, valid or not (sampling stays inside its keys whatever the file holds).

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_asset.h"
#include "engine/core/log.h"
#include "fuzz/asset_fuzz_check.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace {

const engine::Avatar& Humanoid() {
  static const engine::Avatar avatar = engine::CreateSyntheticHumanoid();
  return avatar;
}

void Play(const engine::AnimationClip& clip) {
  std::string error;
  (void)clip.Validate(&error);
  const float length = clip.GetLength();
  zuv_fuzz::Check(std::isfinite(length) && length >= 0.0f, "clip length", std::to_string(length));
  engine::Pose pose;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const float t : {0.0f, 0.5f * length, length, -1.0f, length + 1.0f, nan}) {
    clip.SampleLocal(Humanoid().GetSkeleton(), t, pose);
    zuv_fuzz::Check(static_cast<int>(pose.local.size()) == Humanoid().GetSkeleton().BoneCount(), "pose size", "");
    (void)clip.GetRootMotion(t);
    (void)clip.WrapTime(t);
    for (const auto& curve : clip.Curves()) (void)clip.EvaluateCurve(curve.first, t);
  }
  (void)clip.GetRootDelta(0.0f, length);
  (void)clip.GetRootDeltaLooped(0.0f, 2.5f * length);
  (void)clip.GetRootDeltaLooped(length, -1.5f * length);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetDefaultSinkEnabled(false);
  engine::RegisterAnimationAssetTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuv_fuzz::ForEachAcceptedAsset(data, size, [](const engine::Asset& asset) {
    if (const auto* clip = dynamic_cast<const engine::AnimationClip*>(&asset)) Play(*clip);
  });
  return 0;
}
