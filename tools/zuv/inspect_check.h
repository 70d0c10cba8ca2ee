#pragma once
// `zuv inspect --check FILE`: loads an authored asset with the assets of its folder (or the given
// folders), runs the checks the pre-processor relies on and prints what they find.

#include <filesystem>
#include <string>
#include <vector>

namespace zuv_tool {

// 0 when the asset can be pre-processed (or, for a module or source, can be part of a pre-process
// run), 1 when it cannot or does not read, 2 for a type the checks do not cover.
int CheckAuthoredAsset(const std::filesystem::path& file, std::vector<std::filesystem::path> assetDirs);

}  // namespace zuv_tool
