// Navigation-driven goal sources: 100 path-corner generators with their navigation agents per
// frame, and the path prediction on its own.
//
//   BM_AIGeneratorsFrame/g   one world frame of g walkers, each a ZuvTrajectoryGenerator_AI with a
//                            NavMeshAgent (object in charge) heading across a 40 m floor: the crowd
//                            update, the root-speed feedback and the main-thread path prediction
//   BM_PathPrediction/n      PredictAlongPath over n samples of a three-corner path

#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/box_collider.h"
#include "locomotion/trajectory/ai_steering.h"
#include "locomotion/trajectory/zuv_trajectory_generator_ai.h"

namespace {

// Only the presence of the variable counts; even an empty value turns smoke mode on.
bool Smoke() { return std::getenv("ZUV_BENCH_SMOKE") != nullptr; }

const std::vector<float> kTimes = {-0.3f, -0.15f, 0.2f, 0.4f, 0.6f, 1.0f};

// Builds the floor, the navigation mesh and the walkers before timing starts, so that the measured
// loop holds nothing but world ticks. Smoke mode uses 4 walkers whatever the argument.
void BM_AIGeneratorsFrame(benchmark::State& state) {
  const int count = Smoke() ? 4 : static_cast<int>(state.range(0));
  engine::World world;
  auto* floor = world.CreateGameObject("Floor").AddComponent<engine::BoxCollider>();
  // A 1 m thick box centred at -0.5 has its top at y = 0, the height at which the walkers are
  // placed.
  floor->SetCenter({0.0f, -0.5f, 0.0f});
  floor->SetSize({44.0f, 1.0f, 44.0f});
  // The mesh is built before any agent exists; without one the benchmark is reported as skipped.
  if (!engine::NavigationWorld::Of(world).BuildFromScene()) {
    state.SkipWithError("no navigation mesh");
    return;
  }
  std::vector<engine::NavMeshAgent*> agents;
  for (int i = 0; i < count; ++i) {
    engine::GameObject& walker = world.CreateGameObject("Walker");
    // Walkers stand on a 10 by 10 grid from -19 to 19, 3 m inside the floor's edges. Walker 0 is
    // at (-19, -19) and walker 99 at (19, 19); more than 100 would reuse positions.
    const float x = -19.0f + 38.0f * static_cast<float>(i % 10) / 9.0f;
    const float z = -19.0f + 38.0f * static_cast<float>(i / 10 % 10) / 9.0f;
    walker.GetTransform().SetPosition({x, 0.0f, z});
    auto* agent = walker.AddComponent<engine::NavMeshAgent>();
    agent->SetUpdatePosition(false);
    agent->SetUpdateRotation(false);
    walker.AddComponent<Zuv::ZuvTrajectoryGenerator_AI>()->SetGoalRequirements(kTimes);
    agents.push_back(agent);
  }
  // One tick runs before the destinations are set, outside the timed loop, so the cost of the
  // first frame is not counted.
  world.Tick(1.0f / 60.0f);
  // Each walker heads for the mirrored x on the line z = 0: one starting at x = -19 goes to (19,
  // 0, 0).
  for (size_t i = 0; i < agents.size(); ++i)
    agents[i]->SetDestination({-agents[i]->GetTransform()->GetPosition().x, 0, 0});
  for (auto _ : state) world.Tick(1.0f / 60.0f);
  state.counters["generators"] = count;
  // The rate multiplies the count by the iterations and divides by the time; kInvert turns that
  // into time per generator and frame. A frame of 200 microseconds with 100 generators shows as 2
  // microseconds.
  state.counters["per_generator"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AIGeneratorsFrame)->Arg(100)->Unit(benchmark::kMicrosecond);

// Answers with constants and a fixed path, so the timing covers the prediction and no navigation
// queries.
class CornerAgent final : public Zuv::INavigationAgent {
 public:
  glm::vec3 GetDestination() const override { return {6, 0, 3}; }
  glm::vec3 GetSteeringTarget() const override { return {0, 0, 2}; }
  float GetRemainingDistance() const override { return 8.0f; }
  glm::vec3 GetVelocity() const override { return {0, 0, 1}; }
  int GetPathCorners(std::span<glm::vec3> out) const override {
    const glm::vec3 corners[] = {{0, 0, 0}, {0, 0, 2}, {3, 0, 3}, {6, 0, 3}};
    // Copies no more corners than the caller's span can hold and returns the number written.
    const size_t n = std::min(out.size(), std::size(corners));
    for (size_t i = 0; i < n; ++i) out[i] = corners[i];
    return static_cast<int>(n);
  }
  float GetSpeed() const override { return 1.0f; }
  void SetSpeed(float) override {}
  float GetStoppingDistance() const override { return 0.0f; }
};

void BM_PathPrediction(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  CornerAgent agent;
  Zuv::PathPrediction settings;
  settings.deltaTime = 1.0f / 60.0f;
  // The buffers are allocated once, outside the loop, so allocating them is not timed. The 10
  // corner slots leave room for the agent's 4.
  std::vector<glm::vec3> corners(10), positions(n), scratch(n);
  std::vector<float> facings(n);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Zuv::PredictAlongPath(agent, glm::vec3(0.0f), settings, corners, positions, facings, scratch));
    // Makes the compiler treat the results written to the buffers as read, so it cannot drop the
    // writes.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PathPrediction)->Arg(20)->Arg(60);

}  // namespace

BENCHMARK_MAIN();
