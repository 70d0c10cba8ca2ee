// zuv author footsteps COMPOSITE... [--model AVATAR] [--assets DIR] [--threshold M] [--min-spacing S]
//                                  [--min-duration S] [--max-speed V] [--write]
// Runs the footstep detector on each composite's primary clip, on the avatar given or the one the
// composite names, prints the steps found per foot and, with --write, saves the composite over its
// file. Exit codes: 0 ok, 1 a file failed, 2 bad usage.

#include "tools/zuv/author_footsteps.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "authoring/footsteps/zuv_footstep_detector.h"
#include "authoring/inspect_text.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "engine/animation/avatar_asset.h"
#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "tools/zuv/composite_loading.h"

namespace zuv_tool {

namespace {

namespace fs = std::filesystem;

int Usage(const std::string& message) {
  std::fprintf(stderr,
               "zuv author: %s\nusage: zuv author footsteps COMPOSITE... [--model AVATAR] [--assets DIR] "
               "[--threshold M] [--min-spacing S] [--min-duration S] [--max-speed V] [--write]\n",
               message.c_str());
  return 2;
}

// A finite number from low to high (inclusive).
bool ParseNumber(const std::string& text, float low, float high, float& out) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < low || value > high) return false;
  out = static_cast<float>(value);
  return true;
}

std::string StepsText(const ZuvEditor::TagTrackBase& track) {
  std::string text = std::to_string(track.TagCount()) + (track.TagCount() == 1 ? " step" : " steps");
  for (size_t i = 0; i < track.TagPositions().size(); ++i) {
    const ZuvEditor::TagRange& r = track.TagPositions()[i];
    text += (i == 0 ? " " : ", ") + ZuvEditor::InspectText::Number(r.x) + "-" + ZuvEditor::InspectText::Number(r.y);
  }
  return text;
}

}  // namespace

int AuthorFootsteps(const std::vector<std::string>& args) {
  std::vector<fs::path> files, assetDirs;
  fs::path modelFile;
  ZuvEditor::FootstepThresholds thresholds;
  bool write = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--threshold" || arg == "--min-spacing" || arg == "--min-duration" || arg == "--max-speed") {
      if (i + 1 >= args.size()) return Usage(arg + " needs a value");
      const std::string& value = args[++i];
      float* field = arg == "--threshold"      ? &thresholds.groundingThreshold
                     : arg == "--min-spacing"  ? &thresholds.minSpacing
                     : arg == "--min-duration" ? &thresholds.minDuration
                                               : &thresholds.maxFootSpeed;
      if (!ParseNumber(value, 0.0f, 1000.0f, *field))
        return Usage(arg + " needs a number from 0 to 1000, got '" + value + "'");
    } else if (arg == "--model" || arg == "--assets") {
      if (i + 1 >= args.size()) return Usage(arg + " needs a value");
      if (arg == "--model")
        modelFile = args[++i];
      else
        assetDirs.emplace_back(args[++i]);
    } else if (arg == "--write") {
      write = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option '" + arg + "'");
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty()) return Usage("no composite given");

  int failures = 0;
  for (const fs::path& file : files) {
    engine::AssetStore store;
    ZuvEditor::ZuvAnimationClipComposite* composite =
        LoadCompositeWithAssets(store, file, CompositeAssetDirs(file, assetDirs));
    if (!composite) {
      ++failures;
      continue;
    }
    engine::AvatarAsset* model = composite->TargetModel();
    if (!modelFile.empty()) {
      model = store.Load<engine::AvatarAsset>(modelFile);
      if (!model) {
        ++failures;
        continue;
      }
    }
    composite->VerifyData();  // the generic tracks exist and fit the clip
    // The model's owner for the detector: a pre-process asset on that model, bones found as humanoid.
    auto* owner = store.Create<ZuvEditor::ZuvPreProcessData>(file.stem().string() + "_footsteps");
    owner->SetPrefab(model);
    // The error of a missing model comes from the detector itself; tracks are then unchanged.
    engine::LogCapture capture;
    ZuvEditor::ZuvFootstepDetector::DetectFootsteps(composite, model, owner, nullptr, thresholds);
    bool refused = false;
    for (const engine::LogLine& line : capture.Lines()) {
      std::fprintf(stderr, "[%s] %s\n", engine::LogLevelName(line.level), line.text.c_str());
      refused = refused || line.level == engine::LogLevel::Error || line.text.find("generic rigs") != std::string::npos;
    }
    if (refused) {
      ++failures;
      continue;
    }
    const std::vector<ZuvEditor::TagTrackBase*> generic = composite->GenericTagTracks();
    std::printf("%s: left %s; right %s\n", file.string().c_str(), StepsText(*generic[0]).c_str(),
                StepsText(*generic[1]).c_str());
    if (write && !store.Save(*composite, file)) ++failures;
  }
  return failures ? 1 : 0;
}

}  // namespace zuv_tool
