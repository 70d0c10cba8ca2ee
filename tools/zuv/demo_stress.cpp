// zuv demo --stress ROWSxCOLS [--frames N] [--interval S]
// Spawns the stress test's grid of motion-matching characters (rows and columns 1 to 100 each),
// ticks it for N frames at 1/60 s (default 600) with every character searching every S seconds
// (default 0.012, the animator's default), and prints the wall time of one frame (median, 99th
// percentile, mean, largest) and the pose searches per second of wall time: first with one job
// worker, then with all of them.

#include "tools/zuv/demo_stress.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "samples/scripts/stress_run.h"
#include "samples/scripts/stress_test_spawner.h"

namespace zuv_tool {

namespace {

int Usage(const std::string& message) {
  std::fprintf(stderr, "zuv demo: %s\nusage: zuv demo --stress ROWSxCOLS [--frames N] [--interval S]\n",
               message.c_str());
  return 2;
}

// "10x10" -> 10, 10; each side a whole number from 1 to the spawner's cap.
bool ParseGrid(const std::string& text, int& rows, int& cols) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  return StressTestSpawner::ParseGridCount(text.substr(0, x), rows) &&
         StressTestSpawner::ParseGridCount(text.substr(x + 1), cols);
}

void Print(const char* label, const ZuvSamples::StressRunSummary& s) {
  std::printf(
      "stress %s: %d workers, %d characters, %ld frames: frame %.2f ms median, %.2f ms p99, %.2f ms mean, "
      "%.2f ms max; %ld searches, %.0f searches/s\n",
      label, s.workers, s.actors, s.frames, s.medianMs, s.p99Ms, s.meanMs, s.maxMs, s.searches, s.searchesPerSecond);
}

}  // namespace

bool WantsStressDemo(const Args& args) {
  for (const std::string& arg : args)
    if (arg == "--stress") return true;
  return false;
}

int RunStressDemo(const Args& args) {
  ZuvSamples::StressRunOptions options;
  bool grid = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i + 1 >= args.size() && (arg == "--stress" || arg == "--frames" || arg == "--interval"))
      return Usage(arg + " needs a value");
    if (arg == "--stress") {
      if (!ParseGrid(args[++i], options.rows, options.cols))
        return Usage("--stress needs ROWSxCOLS, each a whole number from 1 to " +
                     std::to_string(StressTestSpawner::kMaxGridSide) + ", got '" + args[i] + "'");
      grid = true;
    } else if (arg == "--frames") {
      char* end = nullptr;
      errno = 0;
      const long frames = std::strtol(args[++i].c_str(), &end, 10);
      if (args[i].empty() || *end != '\0' || errno != 0 || frames < 1 || frames > 1'000'000)
        return Usage("--frames needs a whole number from 1 to 1000000, got '" + args[i] + "'");
      options.frames = frames;
    } else if (arg == "--interval") {
      char* end = nullptr;
      const double interval = std::strtod(args[++i].c_str(), &end);
      if (args[i].empty() || *end != '\0' || !std::isfinite(interval) || interval < 0.0 || interval > 3.0)
        return Usage("--interval needs seconds from 0 to 3, got '" + args[i] + "'");
      options.updateInterval = static_cast<float>(interval);
    } else {
      return Usage("'" + arg + "' does not go with --stress");
    }
  }
  if (!grid) return Usage("--stress needs ROWSxCOLS");
  options.workers = 1;
  Print("1 worker", ZuvSamples::RunStressGrid(options));
  std::fflush(stdout);
  options.workers = -1;
  Print("all workers", ZuvSamples::RunStressGrid(options));
  return 0;
}

}  // namespace zuv_tool
