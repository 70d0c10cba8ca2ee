#pragma once
// The stored form of a skeleton and its humanoid map (what `zuv import` writes beside the clips).

#include <array>
#include <string>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/assets/asset.h"
#include "engine/assets/asset_summary.h"
#include "engine/assets/fields.h"

namespace engine {

class AvatarAsset : public Asset {
  ENGINE_ASSET_TYPE(AvatarAsset, "Avatar")

  explicit AvatarAsset(std::string name = {});

  void SetAvatar(const Avatar& avatar);
  // Rebuilds the avatar, checking the stored skeleton (parent order, names, finite bind pose) and
  // every map entry. False with the first fault in *error (out is then untouched).
  bool GetAvatar(Avatar& out, std::string* error = nullptr) const;

  template <class V> void Fields(V& v) {
    v("m_bones", m_bones);
    v("m_humanBones", m_humanBones);
  }
  // GetAvatar's checks, and no bone mapped to two human bones. False with the first fault in *error.
  bool Validate(std::string* error = nullptr) const;
  // Bone count, whether human, one line per bone (path and human bone); the JSON form lists the
  // bones as an array in hierarchy order (depth first).
  void InspectDetails(AssetSummary& summary) const;

  std::vector<Bone> m_bones;                                            // parent-before-child order
  std::array<int, kHumanBoneCount> m_humanBones = EmptyHumanBoneMap();  // bone index or -1
};

// Registers AnimationClip, AvatarMask and AvatarAsset (idempotent). Programs that only load these
// types by name (tools) call it so that the registering code is linked.
void RegisterAnimationAssetTypes();

}  // namespace engine
