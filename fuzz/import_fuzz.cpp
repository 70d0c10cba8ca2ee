// libFuzzer entry for the import path of one source format (built once per format: BVH, glTF and
// FBX, see CMakeLists.txt). The importer takes files, so each input is written to a file of that
// format's extension in a private temporary folder (a glTF input starting with the GLB magic is
// written as .glb). What it accepts must be valid: every clip passes Validate and the avatar stores
// and rebuilds. Refusals are fine; crashes, hangs and sanitizer reports are not.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/animation/avatar_asset.h"
#include "engine/core/log.h"
#include "engine/import/clip_importer.h"
#include "fuzz/asset_fuzz_check.h"

#ifndef ZUV_IMPORT_EXTENSION
#error "ZUV_IMPORT_EXTENSION names the source format's extension, e.g. \".bvh\""
#endif

namespace {

std::filesystem::path g_folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetDefaultSinkEnabled(false);
  engine::RegisterAnimationAssetTypes();
  const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/zuv_import_fuzz_XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("import fuzz: mkdtemp");
    std::abort();
  }
  g_folder = pattern;
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string extension = ZUV_IMPORT_EXTENSION;
  if (extension == ".gltf" && size >= 4 && std::memcmp(data, "glTF", 4) == 0) extension = ".glb";
  const std::filesystem::path file = g_folder / ("input" + extension);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::ImportOptions options;
  options.maxFrames = 20000;  // keeps one input's work small; the limit itself is what is tested
  engine::ImportResult result;
  if (engine::ImportAnimationFile(file, options, result)) {
    std::string error;
    for (const auto& clip : result.clips)
      zuv_fuzz::Check(clip->Validate(&error), "an imported clip is invalid", clip->GetName() + ": " + error);
    engine::AvatarAsset avatar;
    avatar.SetAvatar(result.avatar);
    zuv_fuzz::Check(avatar.Validate(&error), "the imported avatar is invalid", error);
  }
  return 0;
}
