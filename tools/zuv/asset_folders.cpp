/*
 * Fills the caller's store from folder trees, loading the .json and .cbor files that are not
 * excluded and then linking them together.
 */
#include "tools/zuv/asset_folders.h"

#include <string>

#include "engine/assets/asset_store.h"
#include "engine/core/log.h"

namespace zuv_tool {

namespace fs = std::filesystem;

void LoadAssetFolders(engine::AssetStore& store, const std::vector<fs::path>& dirs,
                      const std::vector<fs::path>& except) {
  for (const fs::path& dir : dirs) {
    std::error_code code;
    for (auto it = fs::recursive_directory_iterator(dir, code); !code && it != fs::recursive_directory_iterator();
         it.increment(code)) {
      const fs::path path = it->path();
      const std::string name = path.filename().string();
      if (!(name.ends_with(".json") || name.ends_with(".cbor")) || !fs::is_regular_file(path, code)) continue;
      bool skip = false;
      // Compares the files themselves, not the path text, so another spelling of the path still
      // matches.
      for (const fs::path& named : except) skip = skip || fs::equivalent(path, named, code);
      if (skip) continue;
      engine::LogCapture quiet;
      store.Load(path);
    }
  }
  // Runs after the last folder, so references may cross folders in either direction.
  store.ResolveAll();
}

}  // namespace zuv_tool
