/*
 * Loads a composite after the assets it may refer to: clips and avatars below the given folders go
 * into the store first, then the composite, and ResolveAll binds the references last. Only the
 * primary clip is required to resolve. The result lives in the caller's store, which must outlast
 * its use.
 */
#include "tools/zuv/composite_loading.h"

#include <string>

#include "engine/core/log.h"

namespace zuv_tool {

namespace fs = std::filesystem;

ZuvEditor::ZuvAnimationClipComposite* LoadCompositeWithAssets(engine::AssetStore& store, const fs::path& file,
                                                              const std::vector<fs::path>& assetDirs) {
  for (const fs::path& dir : assetDirs) {
    // The error_code forms keep an absent or unreadable folder from throwing; its walk just ends
    // and the next folder follows.
    std::error_code code;
    for (auto it = fs::recursive_directory_iterator(dir, code); !code && it != fs::recursive_directory_iterator();
         it.increment(code)) {
      const fs::path path = it->path();
      const std::string name = path.filename().string();
      const bool asset = name.ends_with(".clip.json") || name.ends_with(".clip.cbor") || name.ends_with(".avatar.json");
      std::error_code same;
      if (asset && fs::is_regular_file(path, code) && !fs::equivalent(path, file, same)) {
        engine::LogCapture quiet;  // a broken neighbour is not this composite's fault
        store.Load(path);
      }
    }
  }
  auto* composite = store.Load<ZuvEditor::ZuvAnimationClipComposite>(file);
  if (!composite) return nullptr;
  store.ResolveAll();
  const std::string name = file.string();
  if (composite->PrimaryClip.IsDangling()) {
    engine::Log::Error(name + ": field PrimaryClip: no clip with id " +
                       engine::AssetIdToString(composite->PrimaryClip.GetId()) + " in the asset folders");
    return nullptr;
  }
  if (!composite->PrimaryClip.Get()) {
    engine::Log::Error(name + ": field PrimaryClip: no primary clip set");
    return nullptr;
  }
  return composite;
}

// Given folders replace the composite's own folder and do not add to it.
std::vector<fs::path> CompositeAssetDirs(const fs::path& file, const std::vector<fs::path>& assetDirs) {
  if (!assetDirs.empty()) return assetDirs;
  return {file.has_parent_path() ? file.parent_path() : fs::path(".")};
}

}  // namespace zuv_tool
