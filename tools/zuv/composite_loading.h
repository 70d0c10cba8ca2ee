#pragma once
// Loading an authored clip composite together with the clips and avatar it references, for the
// commands that read composites (author verify, play --inspect).

#include <filesystem>
#include <vector>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "engine/assets/asset_store.h"

namespace zuv_tool {

// Loads every clip (.clip.json / .clip.cbor) and avatar (.avatar.json) below `assetDirs` into
// `store` quietly (a broken neighbour is not the composite's fault; the composite's own file is
// skipped), then the composite at `file`, and binds the references. Null, after one Error line, when
// the file does not read, is not a composite, or its primary clip is unset or not in the folders:
// "<file>: field PrimaryClip: ...". Dangling before / after clips or avatar are left to the caller.
ZuvEditor::ZuvAnimationClipComposite* LoadCompositeWithAssets(engine::AssetStore& store,
                                                              const std::filesystem::path& file,
                                                              const std::vector<std::filesystem::path>& assetDirs);

// The folders a composite's assets are looked for in: `assetDirs` when given, else the file's own.
std::vector<std::filesystem::path> CompositeAssetDirs(const std::filesystem::path& file,
                                                      const std::vector<std::filesystem::path>& assetDirs);

}  // namespace zuv_tool
