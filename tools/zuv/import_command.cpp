// zuv import FILE... --out DIR: skeletons and clips (BVH, glTF/GLB, FBX) to assets. Per input file it
// writes "<stem>.avatar.json" (skeleton and humanoid map) and one "<stem>@<clip>.clip.json" per
// animation (".clip.cbor" for large clips). A file that fails to import gives its one error line and
// the command carries on with the others; the exit code is then 1.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/animation/avatar_asset.h"
#include "engine/import/clip_importer.h"
#include "engine/assets/asset_file.h"
#include "engine/core/log.h"
#include "tools/zuv/command.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: zuv import FILE... --out DIR [--scale METRES_PER_UNIT] [--mapping FILE.json] [--root BONE] [--loop]\n"
    "                  [--no-root-motion]\n";

// Clips with more keys than this are written as CBOR.
constexpr size_t kJsonKeyLimit = 20000;

std::string FileSafe(const std::string& name) {
  std::string out;
  for (char c : name) out.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_');
  return out.empty() ? "clip" : out;
}

int RunImport(const zuv_tool::Args& args) {
  engine::RegisterAnimationAssetTypes();
  std::vector<std::string> inputs;
  std::string outDir, mapping;
  engine::ImportOptions options;
  bool scaleGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](const char* option) -> const std::string* {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "zuv import: %s needs a value\n%s", option, kUsage);
        return nullptr;
      }
      return &args[++i];
    };
    if (arg == "--out") {
      const std::string* v = value("--out");
      if (!v) return 2;
      outDir = *v;
    } else if (arg == "--scale") {
      const std::string* v = value("--scale");
      if (!v) return 2;
      char* end = nullptr;
      const double scale = std::strtod(v->c_str(), &end);
      if (end == v->c_str() || *end != '\0' || !std::isfinite(scale) || !(scale > 0.0)) {
        std::fprintf(stderr, "zuv import: --scale must be a positive number, got '%s'\n", v->c_str());
        return 2;
      }
      options.unitScale = static_cast<float>(scale);
      scaleGiven = true;
    } else if (arg == "--mapping") {
      const std::string* v = value("--mapping");
      if (!v) return 2;
      mapping = *v;
    } else if (arg == "--root") {
      const std::string* v = value("--root");
      if (!v) return 2;
      options.rootMotionBone = *v;
    } else if (arg == "--loop") {
      options.loop = true;
    } else if (arg == "--no-root-motion") {
      options.extractRootMotion = false;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "zuv import: unknown option '%s'\n%s", arg.c_str(), kUsage);
      return 2;
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.empty() || outDir.empty()) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  if (!mapping.empty()) {
    const engine::ImportOptions commandLine = options;
    if (!engine::LoadImportMappingFile(mapping, options)) return 1;
    // The command line wins over the mapping file.
    if (scaleGiven) {
      options.unitScale = commandLine.unitScale;
      options.unitScaleByNamePrefix.clear();
    }
    if (!commandLine.rootMotionBone.empty()) options.rootMotionBone = commandLine.rootMotionBone;
    if (commandLine.loop) options.loop = true;
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (!fs::is_directory(outDir)) {
    engine::Log::Error(outDir + ": cannot create the output folder");
    return 1;
  }

  int failures = 0;
  for (const std::string& input : inputs) {
    engine::ImportResult result;
    if (!engine::ImportAnimationFile(input, options, result)) {
      ++failures;
      continue;
    }
    const std::string stem = fs::path(input).stem().string();
    engine::AvatarAsset avatar(stem);
    avatar.SetAvatar(result.avatar);
    bool ok = engine::SaveAssetFile(avatar, fs::path(outDir) / (stem + ".avatar.json"));
    size_t written = 0;
    for (const auto& clip : result.clips) {
      size_t keys = 0;
      for (const auto& track : clip->Tracks()) keys += track.positions.size() + track.rotations.size() + track.scales.size();
      const char* ext = keys > kJsonKeyLimit ? ".clip.cbor" : ".clip.json";
      const fs::path path = fs::path(outDir) / (stem + "@" + FileSafe(clip->GetName()) + ext);
      if (engine::SaveAssetFile(*clip, path)) ++written;
      else ok = false;
    }
    if (!ok) {
      ++failures;
      continue;
    }
    const engine::Skeleton& skeleton = result.avatar.GetSkeleton();
    std::printf("%s: %d bones (%s), %zu clip%s -> %s\n", input.c_str(), skeleton.BoneCount(),
                result.avatar.IsHuman() ? "humanoid" : "generic", written, written == 1 ? "" : "s", outDir.c_str());
    for (const auto& clip : result.clips) {
      const glm::vec3 d = clip->GetRootDisplacement();
      std::printf("  %s: %.3f s, %d frames at %g fps%s, root displacement %.3f m\n", clip->GetName().c_str(),
                  static_cast<double>(clip->GetLength()), clip->FrameCount(), static_cast<double>(clip->GetFrameRate()),
                  clip->IsLooping() ? ", looping" : "", static_cast<double>(glm::length(d)));
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

ZUV_COMMAND("import", "import FILE... --out DIR [--scale S]", "skeletons and clips (BVH, glTF, FBX) to assets", RunImport);
