// zuv inspect FILE [--json]: an asset file's type, name, id and fields (kind, size, value), plus the
// details its type adds. Types this program does not link are described from the file's structure.
// A file that does not read gives the loader's one error line "<path>: <what is wrong>" and exit code
// 1; so does an asset that reads but breaks its type's invariants (one line per problem, after the
// summary). With --json the summary is one JSON object on stdout whose "errors" array holds the same
// problems (empty for a valid asset); a file that does not read gives {"path", "errors"}.
//
// zuv inspect --check FILE [--assets DIR]: loads an authored asset (pre-process asset, animation
// module, composite, blend space, idle set) with the assets of its folder (or DIR), runs the checks
// the pre-processor relies on and prints what they find; exit code 1 when it cannot be pre-processed.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_file.h"
#include "engine/assets/asset_summary.h"
#include "engine/core/log.h"
#include "tools/zuv/command.h"
#include "tools/zuv/inspect_check.h"

namespace {

constexpr const char* kUsage = "usage: zuv inspect FILE [--json]\n       zuv inspect --check FILE [--assets DIR]\n";

void PrintJson(const nlohmann::json& json) {
  std::printf("%s\n", json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

// Source formats that `zuv import` turns into assets; inspect reads only the assets.
const char* ImportFormatName(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".bvh") return "BVH";
  if (extension == ".fbx") return "FBX";
  if (extension == ".gltf" || extension == ".glb") return "glTF";
  return nullptr;
}

int RunInspect(const zuv_tool::Args& args) {
  bool json = false;
  bool check = false;
  std::string path;
  std::vector<std::filesystem::path> assetDirs;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--json") {
      json = true;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--assets") {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "zuv inspect: --assets needs a value\n%s", kUsage);
        return 2;
      }
      assetDirs.emplace_back(args[++i]);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "zuv inspect: unknown option '%s'\n%s", arg.c_str(), kUsage);
      return 2;
    } else if (path.empty()) {
      path = arg;
    } else {
      std::fprintf(stderr, "zuv inspect: one file at a time\n%s", kUsage);
      return 2;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  if (!assetDirs.empty() && !check) {
    std::fprintf(stderr, "zuv inspect: --assets goes with --check\n%s", kUsage);
    return 2;
  }
  if (check && json) {
    std::fprintf(stderr, "zuv inspect: --check prints text only\n%s", kUsage);
    return 2;
  }
  if (const char* format = ImportFormatName(path)) {
    std::fprintf(stderr,
                 "zuv inspect: %s is %s %s file; inspect reads assets (.json, .cbor). "
                 "zuv import takes %s: zuv import %s --out DIR\n",
                 path.c_str(), format[0] == 'F' ? "an" : "a", format, format, path.c_str());
    return 2;
  }

  if (check) return zuv_tool::CheckAuthoredAsset(path, assetDirs);

  std::vector<uint8_t> bytes;
  std::string error;
  engine::AssetSummary summary;
  if (!engine::ReadFileBytes(path, bytes, error) ||
      !engine::SummarizeAssetBytes(bytes, engine::DetectAssetFormat(path, bytes) == engine::EAssetFormat::Cbor, summary,
                                   error)) {
    engine::Log::Error(path + ": " + error);
    if (json) PrintJson({{"path", path}, {"errors", {error}}});
    return 1;
  }
  if (json)
    PrintJson(engine::SummaryToJson(summary));
  else
    std::printf("%s", engine::SummaryToText(summary).c_str());
  std::fflush(stdout);
  for (const std::string& problem : summary.errors)
    engine::Log::Error(path + ": invalid " + summary.type + ": " + problem);
  return summary.errors.empty() ? 0 : 1;
}

}  // namespace

ZUV_COMMAND("inspect", "inspect FILE [--json] | inspect --check FILE [--assets DIR]",
            "an asset file's type, name, id and fields (--check: can it be pre-processed?)", RunInspect);
ZUV_COMMAND_OPTIONS("inspect",
                    "  --json         one JSON object: typed values, units in the keys, \"errors\" (empty when valid)\n"
                    "  --check        for a pre-process asset, animation module, composite, blend space or idle\n"
                    "                 set: loads it with the assets of its folder, runs ValidateData,\n"
                    "                 ValidateEventMarkers and CheckAnimationCompatibility, prints what they find\n"
                    "                 and every reason it cannot be pre-processed (then exit code 1)\n"
                    "  --assets DIR   with --check: load the referenced assets from DIR (repeatable)");
