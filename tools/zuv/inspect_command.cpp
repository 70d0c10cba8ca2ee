// zuv inspect FILE [--json]: an asset file's type, name, id and fields (kind, size, value), plus the
// details its type adds. Types this program does not link are described from the file's structure.
// A broken file gives the loader's one error line "<path>: <what is wrong>" and exit code 1.

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_file.h"
#include "engine/assets/asset_summary.h"
#include "engine/core/log.h"
#include "tools/zuv/command.h"

namespace {

int RunInspect(const zuv_tool::Args& args) {
  bool json = false;
  std::string path;
  for (const auto& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "zuv inspect: unknown option '%s'\nusage: zuv inspect FILE [--json]\n", arg.c_str());
      return 2;
    } else if (path.empty()) {
      path = arg;
    } else {
      std::fprintf(stderr, "zuv inspect: one file at a time\nusage: zuv inspect FILE [--json]\n");
      return 2;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: zuv inspect FILE [--json]\n");
    return 2;
  }

  std::vector<uint8_t> bytes;
  std::string error;
  engine::AssetSummary summary;
  if (!engine::ReadFileBytes(path, bytes, error) ||
      !engine::SummarizeAssetBytes(bytes, engine::DetectAssetFormat(path, bytes) == engine::EAssetFormat::Cbor, summary,
                                   error)) {
    engine::Log::Error(path + ": " + error);
    return 1;
  }
  if (json) {
    std::printf("%s\n", engine::SummaryToJson(summary).dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  } else {
    std::printf("%s", engine::SummaryToText(summary).c_str());
  }
  return 0;
}

}  // namespace

ZUV_COMMAND("inspect", "inspect FILE [--json]", "an asset file's type, name, id and fields", RunInspect);
