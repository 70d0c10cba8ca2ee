// zuv preprocess PREPROCESS_ASSET --out FILE [--assets DIR]... [--quiet]: loads a pre-process asset
// with the assets of its folder (or the given folders), runs the pre-processor on it and writes the
// pose database (a ZuvAnimData asset; CBOR for a .cbor file, JSON for .json). On a terminal a
// progress bar shows the sources done, the poses so far and the time taken; otherwise a plain line
// every tenth of the sources. A summary follows. An asset that cannot be pre-processed gets one line
// per problem and exit code 1.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "authoring/preprocess/zuv_pre_process_data.h"
#include "authoring/preprocess/zuv_pre_processor.h"
#include "database/zuv_anim_data.h"
#include "engine/assets/asset_store.h"
#include "tools/zuv/asset_folders.h"
#include "tools/zuv/command.h"

namespace {

namespace fs = std::filesystem;

// Returns the exit code for wrong arguments, 2, so that the parser can return the call directly;
// failures while working give 1.
int Usage() {
  std::fprintf(stderr, "usage: zuv preprocess PREPROCESS_ASSET --out FILE [--assets DIR]... [--quiet]\n");
  return 2;
}

// Expects sourcesDone between 0 and sourcesTotal, since the bar's two parts must add up to its
// width. With 7 of 20 sources, 30 * 7 / 20 gives 10 hashes and 20 dots.
void PrintProgress(const ZuvEditor::PreProcessProgress& a_progress, double a_seconds, bool a_terminal) {
  if (a_terminal) {
    constexpr int kWidth = 30;
    // With no sources the bar counts as full, which also avoids dividing by zero.
    const int filled = a_progress.sourcesTotal > 0 ? kWidth * a_progress.sourcesDone / a_progress.sourcesTotal : kWidth;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    // The carriage return redraws the same terminal line; the newline comes only with the last
    // source, so that the summary starts on a line of its own.
    std::printf("\r[%s] %d/%d sources, %zu poses, %.1f s", bar.c_str(), a_progress.sourcesDone, a_progress.sourcesTotal,
                a_progress.poses, a_seconds);
    if (a_progress.sourcesDone == a_progress.sourcesTotal) std::printf("\n");
  } else {
    std::printf("progress: %d/%d sources, %zu poses, %.2f s\n", a_progress.sourcesDone, a_progress.sourcesTotal,
                a_progress.poses, a_seconds);
  }
  // A bar without a newline could otherwise sit in the stdout buffer instead of showing at once.
  std::fflush(stdout);
}

int RunPreProcess(const zuv_tool::Args& args) {
  fs::path input, out;
  std::vector<fs::path> assetDirs;
  bool quiet = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option that takes a value matches only if another argument follows, so a trailing "--out"
    // falls through to the usage text, as does a second input path. A repeated --out keeps the
    // last value, while each --assets adds a folder.
    if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (args[i] == "--assets" && i + 1 < args.size()) {
      assetDirs.emplace_back(args[++i]);
    } else if (args[i] == "--quiet") {
      quiet = true;
    } else if (!args[i].starts_with("--") && input.empty()) {
      input = args[i];
    } else {
      return Usage();
    }
  }
  if (input.empty() || out.empty()) return Usage();
  // For "data/setup.json" this is "data"; a bare file name has no parent path, so the current
  // folder is used.
  if (assetDirs.empty()) assetDirs.push_back(input.has_parent_path() ? input.parent_path() : fs::path("."));

  engine::AssetStore store;
  zuv_tool::LoadAssetFolders(store, assetDirs, {input});
  engine::Asset* asset = store.Load(input);
  if (!asset) return 1;  // the store said why
  store.ResolveAll();
  // Another kind of asset can load without trouble, so its type is checked here before any
  // processing starts.
  auto* setup = dynamic_cast<ZuvEditor::ZuvPreProcessData*>(asset);
  if (!setup) {
    std::fprintf(stderr, "zuv preprocess: %s is a %s, not a pre-process asset\n", input.string().c_str(),
                 asset->GetTypeName());
    return 1;
  }

  // The clock starts after loading, and the time in the summary is taken before saving, so it
  // covers set-up and pre-processing but no file access by this function.
  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  ZuvEditor::ZuvPreProcessor processor;
  // Has to succeed before PreProcessData runs; on failure the command ends here and no output file
  // is written.
  if (!processor.SetupSceneForProcessing(setup)) {
    for (const std::string& problem : processor.Problems())
      std::fprintf(stderr, "zuv preprocess: %s: %s\n", input.string().c_str(), problem.c_str());
    std::fprintf(stderr, "zuv preprocess: %s cannot be pre-processed (%zu %s)\n", input.string().c_str(),
                 processor.Problems().size(), processor.Problems().size() == 1 ? "problem" : "problems");
    return 1;
  }
  const bool terminal = isatty(fileno(stdout)) != 0;
  // Starts below any real tenth so that the first report is printed even when it falls in tenth 0.
  int lastTenth = -1;
  if (!quiet)
    processor.OnProgress = [&](const ZuvEditor::PreProcessProgress& progress) {
      if (!terminal) {
        // A plain line every tenth of the sources (and the last one).
        const int tenth = progress.sourcesTotal > 0 ? 10 * progress.sourcesDone / progress.sourcesTotal : 10;
        if (tenth == lastTenth && progress.sourcesDone != progress.sourcesTotal) return;
        lastTenth = tenth;
      }
      PrintProgress(progress, seconds(), terminal);
    };

  auto owned = std::make_unique<Zuv::ZuvAnimData>();
  // Two stems strip a double extension: "walk.anim.json" becomes "walk", and "walk.json" gives the
  // same name.
  owned->SetName(out.stem().stem().string());
  // Taken before the unique_ptr is moved into the store, because saving, validation and the
  // summary still need the object.
  Zuv::ZuvAnimData* data = owned.get();
  processor.PreProcessData(data);
  const double taken = seconds();
  store.Add(std::move(owned));
  // A bare file name has no folder to create. The error_code overload does not throw on failure;
  // whether the file could be written is decided by Save.
  if (!out.parent_path().empty()) {
    std::error_code error;
    fs::create_directories(out.parent_path(), error);
  }
  if (!store.Save(*data, out)) {
    std::fprintf(stderr, "zuv preprocess: cannot write %s\n", out.string().c_str());
    return 1;
  }
  std::string invalid;
  // Checked after saving, so an invalid database is still on disk and its summary still prints,
  // but the command ends with exit code 1.
  const bool valid = data->Validate(&invalid);

  const size_t poses = data->Poses.size();
  std::printf("zuv preprocess: %s -> %s\n", input.string().c_str(), out.string().c_str());
  std::printf(
      "poses: %zu (%zu clips, %zu clip records, %zu composites, %zu blend spaces, %zu blend clips)\n"
      "events: %zu, idle sets: %zu, tag-set copies: %d\n",
      poses, data->Clips.size(), data->ClipsData.size(), data->Composites.size(), data->BlendSpaces.size(),
      data->BlendClips.size(), data->Events.size(), data->IdleSets.size(), processor.CopiedTagSets());
  std::printf("time: %.3f s, %.0f poses per second (%lld graph evaluations)\n", taken,
              taken > 0.0 ? static_cast<double>(poses) / taken : 0.0, processor.GraphEvaluations());
  if (!valid) {
    std::fprintf(stderr, "zuv preprocess: the written asset is not valid: %s\n", invalid.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

ZUV_COMMAND("preprocess", "preprocess PREPROCESS_ASSET --out FILE",
            "pre-processes an authored set-up into a pose database (ZuvAnimData)", RunPreProcess);
// These are the options RunPreProcess parses; a new one has to be added to its loop, to this text
// and to Usage().
ZUV_COMMAND_OPTIONS("preprocess",
                    "  --out FILE     the database to write (.cbor: CBOR, .json: JSON)\n"
                    "  --assets DIR   load the referenced assets from DIR (repeatable; default: the asset's folder)\n"
                    "  --quiet        no progress output (the summary still prints)");
