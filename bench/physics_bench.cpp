// Physics and navigation costs: casts against 1,000 boxes, 100 character controllers over stepped
// ground, navigation mesh builds and path queries on a 100 m x 100 m scene with 200 obstacles, 100
// agents, and 100 controllers + 100 agents in one frame (target: under 1 ms on one core).

#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/box_scene.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"

namespace {

// Times casts, character controllers, navigation builds, path queries and agents, each benchmark
// in a World of its own whose set-up stays outside the timed loop. Helpers fill the world and
// return plain pointers to the components, and the loops then drive those once per iteration.
// Where paths or agents are measured, the navigation mesh is built after the boxes are placed and
// before the first query or update. The smoke switch tests only whether the variable exists, so an
// empty value or 0 also selects the small sizes.
bool Smoke() { return std::getenv("ZUV_BENCH_SMOKE") != nullptr; }

using zuv_bench::AddBox;
using zuv_bench::Scatter;

// A 100 m x 100 m floor (top at y = 0) and `count` boxes standing on it.
void BuildScene(engine::World& world, int count, float maxHeight) { zuv_bench::BuildBoxScene(world, count, maxHeight); }

void BM_Raycast(benchmark::State& state) {
  engine::World world;
  BuildScene(world, 1000, 4.0f);
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
  Scatter scatter;
  std::vector<glm::vec3> origins, directions;
  // Inputs are drawn up front so that the loop times casts and not random numbers. The count must
  // stay a power of two, because the loop wraps with & 1023: iteration 1024 reads entry 0 again.
  for (int i = 0; i < 1024; ++i) {
    origins.emplace_back(scatter.Next(-50, 50), scatter.Next(0.1f, 3.0f), scatter.Next(-50, 50));
    directions.emplace_back(scatter.Next(-1, 1), scatter.Next(-0.3f, 0.1f), scatter.Next(-1, 1));
  }
  size_t i = 0;
  int hits = 0;
  engine::RaycastHit hit;
  for (auto _ : state) {
    hits += physics.Raycast(origins[i & 1023], directions[i & 1023], hit, 30.0f) ? 1 : 0;
    ++i;
  }
  // Uses the sum of all results, so the compiler cannot drop the casts as dead code.
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_SphereCast(benchmark::State& state) {
  engine::World world;
  BuildScene(world, 1000, 4.0f);
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
  Scatter scatter;
  std::vector<glm::vec3> origins, directions;
  for (int i = 0; i < 1024; ++i) {
    // Origins start at 1.0 m, not 0.1 m as for rays: a 0.3 m sphere then begins at least 0.7 m
    // above the floor.
    origins.emplace_back(scatter.Next(-50, 50), scatter.Next(1.0f, 3.0f), scatter.Next(-50, 50));
    directions.emplace_back(scatter.Next(-1, 1), scatter.Next(-0.3f, 0.1f), scatter.Next(-1, 1));
  }
  size_t i = 0;
  int hits = 0;
  engine::RaycastHit hit;
  for (auto _ : state) {
    hits += physics.SphereCast(origins[i & 1023], 0.3f, directions[i & 1023], hit, 10.0f) ? 1 : 0;
    ++i;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Stepped ground: rows of 0.15 m steps across the walking area.
std::vector<engine::CharacterController*> AddControllers(engine::World& world, int count) {
  std::vector<engine::CharacterController*> controllers;
  for (int i = 0; i < count; ++i) {
    engine::GameObject& object = world.CreateGameObject("Character");
    // Ten columns 8 m apart, filled row by row: i = 37 is column 7, row 3, so x = 16 and z = -16.
    // A count of 100 spans -40 to 32 on both axes.
    object.GetTransform().SetPosition(
        {-40.0f + 8.0f * static_cast<float>(i % 10), 0.02f, -40.0f + 8.0f * static_cast<float>(i / 10)});
    auto* controller = object.AddComponent<engine::CharacterController>();
    controller->SetCenter({0, 1, 0});
    controllers.push_back(controller);
  }
  return controllers;
}

void AddSteps(engine::World& world) {
  AddBox(world, {0, -0.5f, 0}, {100, 1, 100});
  // Each strip is centred at half its height, so it rises from y = 0 to 0.15. Strips are 2 m deep
  // at 5 m intervals, which leaves 3 m of flat floor between them.
  for (int row = 0; row < 20; ++row)
    AddBox(world, {0, 0.075f, -45.0f + 5.0f * static_cast<float>(row)}, {100, 0.15f, 2.0f});
}

void MoveAll(const std::vector<engine::CharacterController*>& controllers, int frame) {
  const float dt = 1.0f / 60.0f;
  // The heading turns 0.01 rad a frame while a step covers 1.5 / 60 = 0.025 m, so an unhindered
  // walk is a circle of radius 0.025 / 0.01 = 2.5 m, closed after about 628 frames. Controllers
  // thus stay near their start and on the floor however many iterations run.
  const float heading = 0.01f * static_cast<float>(frame);
  // The small downward part, about 0.016 m a frame, presses the controllers towards the ground; no
  // fall speed builds up between frames.
  const glm::vec3 walk(std::sin(heading) * 1.5f * dt, -9.81f * dt * 0.1f, std::cos(heading) * 1.5f * dt);
  for (engine::CharacterController* controller : controllers) controller->Move(walk);
}

void BM_Controllers(benchmark::State& state) {
  engine::World world;
  AddSteps(world);
  const auto controllers = AddControllers(world, static_cast<int>(state.range(0)));
  int frame = 0;
  // Only the Move calls are timed, as the world is never ticked here. The frame number runs on
  // across iterations, so the walk continues instead of repeating one step.
  for (auto _ : state) MoveAll(controllers, frame++);
}

void BM_NavMeshBuild(benchmark::State& state) {
  engine::World world;
  BuildScene(world, static_cast<int>(state.range(0)), 2.5f);
  engine::NavigationWorld& navigation = engine::NavigationWorld::Of(world);
  // Every iteration builds again from the same unchanged scene; the polygon count is read once,
  // after the last build.
  for (auto _ : state) benchmark::DoNotOptimize(navigation.BuildFromScene());
  state.counters["polygons"] = navigation.PolygonCount();
}

void BM_PathQuery(benchmark::State& state) {
  engine::World world;
  BuildScene(world, 200, 2.5f);
  engine::NavigationWorld& navigation = engine::NavigationWorld::Of(world);
  navigation.BuildFromScene();
  Scatter scatter;
  std::vector<glm::vec3> points;
  // Points keep 2 m away from the floor's edges, but may fall on an obstacle. The query's result
  // is not checked, so queries without a path count in the time too.
  for (int i = 0; i < 1024; ++i) points.emplace_back(scatter.Next(-48, 48), 0.0f, scatter.Next(-48, 48));
  std::vector<glm::vec3> corners;
  size_t i = 0;
  for (auto _ : state) {
    // Start and end lie 511 entries apart, so they never share an index: i = 600 pairs with 1111 &
    // 1023 = 87.
    benchmark::DoNotOptimize(
        navigation.CalculatePath(points[i & 1023], points[(i + 511) & 1023], engine::NavMesh::kAllAreas, corners));
    ++i;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

std::vector<engine::NavMeshAgent*> AddAgents(engine::World& world, int count) {
  std::vector<engine::NavMeshAgent*> agents;
  Scatter scatter;
  for (int i = 0; i < count; ++i) {
    engine::GameObject& object = world.CreateGameObject("Agent");
    object.GetTransform().SetPosition({scatter.Next(-45, 45), 0.0f, scatter.Next(-45, 45)});
    agents.push_back(object.AddComponent<engine::NavMeshAgent>());
  }
  return agents;
}

// Agents keep walking: a new destination whenever one gets close to its own.
void Retarget(const std::vector<engine::NavMeshAgent*>& agents, Scatter& scatter) {
  // The path test comes first, so the distance is measured only for agents that have one. Agents
  // without a path, such as new ones, get a destination at once.
  for (engine::NavMeshAgent* agent : agents)
    if (!agent->HasPath() || glm::length(agent->GetNextPosition() - agent->GetDestination()) < 1.0f)
      agent->SetDestination({scatter.Next(-45, 45), 0.0f, scatter.Next(-45, 45)});
}

void BM_Agents(benchmark::State& state) {
  engine::World world;
  BuildScene(world, 200, 2.5f);
  engine::NavigationWorld& navigation = engine::NavigationWorld::Of(world);
  navigation.BuildFromScene();
  const auto agents = AddAgents(world, static_cast<int>(state.range(0)));
  Scatter scatter;
  // Thirty frames, half a second, take the initial burst of destinations for all agents out of the
  // timing. Later retargeting stays inside the loop and is part of the cost.
  for (int warm = 0; warm < 30; ++warm) {
    Retarget(agents, scatter);
    navigation.Update(1.0f / 60.0f);
  }
  for (auto _ : state) {
    Retarget(agents, scatter);
    navigation.Update(1.0f / 60.0f);
  }
}

// A whole frame of the world with 100 controllers moved in Update and 100 agents: World::Tick at
// 60 Hz (fixed steps at 50 Hz, so most frames run one physics step).
class ControllerDriver final : public engine::Component {
 public:
  std::vector<engine::CharacterController*> controllers;
  int frame = 0;
  void Update() override { MoveAll(controllers, frame++); }
};

void BM_ControllersAndAgentsFrame(benchmark::State& state) {
  engine::World world;
  AddSteps(world);
  // Rows share their z with the step strips (-45, -40, and so on), so each box stands through a
  // strip: its top is at 2 m, 1.85 m above the step.
  for (int i = 0; i < 200; ++i) {
    const float x = -45.0f + 9.0f * static_cast<float>(i % 10) + 4.5f;
    const float z = -47.5f + 5.0f * static_cast<float>(i / 10) + 2.5f;
    AddBox(world, {x, 1.0f, z}, {1.0f, 2.0f, 1.0f});
  }
  engine::NavigationWorld& navigation = engine::NavigationWorld::Of(world);
  // Built before any character or agent exists, so only the floor, steps and boxes can shape the
  // mesh.
  navigation.BuildFromScene();
  auto* driver = world.CreateGameObject("Driver").AddComponent<ControllerDriver>();
  // Must be filled before the first Tick, since the driver moves just the controllers in this
  // list.
  driver->controllers = AddControllers(world, 100);
  const auto agents = AddAgents(world, 100);
  Scatter scatter;
  for (int warm = 0; warm < 30; ++warm) {
    Retarget(agents, scatter);
    world.Tick(1.0f / 60.0f);
  }
  for (auto _ : state) {
    Retarget(agents, scatter);
    world.Tick(1.0f / 60.0f);
  }
}

}  // namespace

BENCHMARK(BM_Raycast);
BENCHMARK(BM_SphereCast);
BENCHMARK(BM_Controllers)->Arg(Smoke() ? 10 : 100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavMeshBuild)->Arg(Smoke() ? 20 : 200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathQuery);
BENCHMARK(BM_Agents)->Arg(Smoke() ? 10 : 100)->Unit(benchmark::kMicrosecond);
// Takes no size argument: it runs 100 controllers and 100 agents in smoke mode as well.
BENCHMARK(BM_ControllersAndAgentsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
