#pragma once
// The crowd stress test run headless: a grid of stress actors (samples/scripts/scripts_scene.h)
// spawned by StressTestSpawner and ticked for a number of frames at a fixed step, timing every
// frame's world tick on the wall clock.

namespace ZuvSamples {

struct StressRunOptions {
  int rows = 10;
  int cols = 10;
  float spacing = 1.0f;
  long frames = 600;
  float frameSeconds = 1.0f / 60.0f;
  float updateInterval = 0.012f;  // seconds between each actor's pose searches
  int workers = -1;               // job worker threads; negative: the default (all but one hardware thread)
};

struct StressRunSummary {
  int actors = 0;
  long frames = 0;                                                // frames timed (after one start-up frame, not timed)
  int workers = 0;                                                // worker threads the jobs ran on
  double medianMs = 0.0, p99Ms = 0.0, meanMs = 0.0, maxMs = 0.0;  // wall time of one world tick
  long searches = 0;                                              // pose searches over every actor in the timed frames
  double searchesPerSecond = 0.0;                                 // searches per second of wall time spent ticking
  double simulatedSeconds = 0.0;                                  // frames x frame step
};

StressRunSummary RunStressGrid(const StressRunOptions& options = {});

}  // namespace ZuvSamples
