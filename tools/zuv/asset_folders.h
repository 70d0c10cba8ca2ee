#pragma once
// Loading the assets an authored file refers to: every asset file in the given folders (recursively),
// quietly (a broken neighbour is not the named file's fault), except the named files themselves.

#include <filesystem>
#include <vector>

namespace engine {
class AssetStore;
}

namespace zuv_tool {

void LoadAssetFolders(engine::AssetStore& store, const std::vector<std::filesystem::path>& dirs,
                      const std::vector<std::filesystem::path>& except = {});

}  // namespace zuv_tool
