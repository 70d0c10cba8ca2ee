// zuv chain [DATA_DIR] --out DIR [--frames N]: the whole chain on the real motion-capture takes of the
// shared data folder (default ../shared/data from the current folder): import, author (foot-step
// tracks, standing stretches as an idle set), pre-process, save the assets to DIR, and run the demo's
// scripted stick on the result. Prints what each step made and the run's figures; exit code 1 when a
// step fails. The saved files go on through `zuv preprocess DIR/cmu.preprocess.json --out ...` and
// `zuv demo --data DIR/cmu.animdata.cbor --model DIR/cmu.avatar.json` (scripts/real-data-chain.sh).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "samples/demo/real_data_chain.h"
#include "tools/zuv/command.h"

namespace {

int RunChain(const zuv_tool::Args& args) {
  std::filesystem::path dataDir = "../shared/data", out;
  long frames = -1;
  bool dataGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (args[i] == "--frames" && i + 1 < args.size()) {
      char* end = nullptr;
      errno = 0;
      frames = std::strtol(args[++i].c_str(), &end, 10);
      if (args[i].empty() || *end != '\0' || errno != 0 || frames < 0 || frames > 10'000'000) {
        std::fprintf(stderr, "zuv chain: --frames needs a whole number from 0 to 10000000, got '%s'\n",
                     args[i].c_str());
        return 2;
      }
    } else if (!args[i].starts_with("--") && !dataGiven) {
      dataDir = args[i];
      dataGiven = true;
    } else {
      std::fprintf(stderr, "usage: zuv chain [DATA_DIR] --out DIR [--frames N]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: zuv chain [DATA_DIR] --out DIR [--frames N]\n");
    return 2;
  }
  const ZuvSamples::RealDataChainResult r = ZuvSamples::RunRealDataChain(dataDir, out, frames);
  if (!r.ok) {
    std::fprintf(stderr, "zuv chain: %s\n", r.error.c_str());
    return 1;
  }
  std::printf("imported %d takes from %s\n", r.takes, dataDir.string().c_str());
  for (const ZuvSamples::RealDataTake& take : r.perTake)
    std::printf("  %s%s%s: %d left and %d right foot-step ranges\n", take.name.c_str(),
                take.bindFrameDropped ? " (opening bind-pose frame cut)" : "",
                take.retargeted ? " (retargeted onto the first take's rig)" : "", take.leftSteps, take.rightSteps);
  std::printf("authored: %d foot-step ranges, %d standing stretches, %zu idle sets\n", r.footsteps, r.standingStretches,
              r.idleSets);
  std::printf("pre-processed: %zu poses, %zu events in %.3f s\n", r.poses, r.events, r.preprocessSeconds);
  std::printf("saved: %s, %s, %s\n", r.preProcessFile.string().c_str(), r.dataFile.string().c_str(),
              r.avatarFile.string().c_str());
  if (frames != 0) {
    const ZuvSamples::DemoSummary& s = r.demo;
    std::printf("demo run: %ld frames, %zu poses, %d pose searches, %ld transitions\n", s.frames, s.heroPoses,
                s.searches, s.transitions);
    std::printf(
        "trajectory following (%.1f s ahead, %ld frames): mean %.3f m, maximum %.3f m; facing error mean %.1f "
        "deg\n",
        s.lookAhead, s.followSamples, s.followErrorMean, s.followErrorMax, s.facingErrorMean);
    std::printf("states: Matching %.2f s, Idle %.2f s, Event %.2f s; travelled %.3f m\n", s.matchingSeconds,
                s.idleSeconds, s.eventSeconds, s.travelled);
  }
  return 0;
}

}  // namespace

ZUV_COMMAND("chain", "chain [DATA_DIR] --out DIR [--frames N]",
            "import, author, pre-process and animate the real motion-capture takes", RunChain);
ZUV_COMMAND_OPTIONS("chain",
                    "  DATA_DIR       the shared data folder (default ../shared/data)\n"
                    "  --out DIR      where the authored assets and the database are saved\n"
                    "  --frames N     frames of the demo run (default: the whole stick script; 0: no run)");
