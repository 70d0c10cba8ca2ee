/*
 * Runs the stress grid without a display and measures how long each world tick takes.
 * RunStressGrid sets the worker count, builds a small world, spends two untimed ticks on starting
 * the spawner and then the actors, and times the rest. The worker count is shared by the whole
 * process, so the earlier one is put back at the end.
 */
#include "samples/scripts/stress_run.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "animator/zuv_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/jobs/jobs.h"
#include "engine/physics/box_collider.h"
#include "samples/scripts/scripts_scene.h"
#include "samples/scripts/stress_test_spawner.h"

namespace ZuvSamples {

StressRunSummary RunStressGrid(const StressRunOptions& options) {
  StressRunSummary summary;
  const int workersBefore = engine::Jobs::WorkerCount();
  engine::Jobs::SetWorkerCount(options.workers);
  // Read back rather than copied from the options, since a negative request stands for a default.
  summary.workers = engine::Jobs::WorkerCount();
  {
    engine::World world;
    ScriptsSceneAssets assets;
    auto* floor = world.CreateGameObject("Ground").AddComponent<engine::BoxCollider>();
    floor->SetCenter({12.0f, -0.5f, 17.0f});
    floor->SetSize({60.0f, 1.0f, 60.0f});
    auto* spawner = world.CreateGameObject("StressTest").AddComponent<StressTestSpawner>();
    spawner->Rows = options.rows;
    spawner->Cols = options.cols;
    spawner->Spacing = options.spacing;
    spawner->SpawnPrefab = [&assets](engine::World& w) { return BuildStressActor(w, assets); };
    // This tick has to come before Spawn: the spawner's Start clears m_actors and would drop the
    // handles of a grid made earlier.
    world.Tick(options.frameSeconds);  // the spawner starts
    spawner->Spawn();
    // There is no slider here, so the spawner gave the actors 0.012 s; this replaces it with the
    // requested interval.
    for (const engine::Handle<Zuv::ZuvAnimator>& actor : spawner->m_actors)
      if (actor) actor->SetUpdateInterval(options.updateInterval);
    summary.actors = static_cast<int>(spawner->m_actors.size());
    world.Tick(options.frameSeconds);  // the actors start (data, graphs, first search)

    auto searches = [&] {
      long total = 0;
      for (const engine::Handle<Zuv::ZuvAnimator>& actor : spawner->m_actors)
        if (actor) total += actor->SearchCount();
      return total;
    };
    // Taken after the start-up ticks, so the first searches are not counted.
    const long searchesBefore = searches();
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(std::max(0L, options.frames)));
    double total = 0.0;
    for (long frame = 0; frame < options.frames; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      world.Tick(options.frameSeconds);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      total += seconds;
      ms.push_back(1e3 * seconds);
    }
    summary.frames = options.frames;
    summary.searches = searches() - searchesBefore;
    summary.simulatedSeconds = static_cast<double>(options.frames) * options.frameSeconds;
    // With no timed frames the timing figures stay at zero.
    if (!ms.empty()) {
      std::sort(ms.begin(), ms.end());
      summary.medianMs = ms[ms.size() / 2];
      // For 600 frames this is index 594 of the sorted times; the minimum keeps the index inside
      // the list.
      summary.p99Ms = ms[std::min(ms.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(ms.size())))];
      summary.maxMs = ms.back();
      summary.meanMs = 1e3 * total / static_cast<double>(ms.size());
      summary.searchesPerSecond = total > 0.0 ? static_cast<double>(summary.searches) / total : 0.0;
    }
  }
  engine::Jobs::SetWorkerCount(workersBefore);
  return summary;
}

}  // namespace ZuvSamples
