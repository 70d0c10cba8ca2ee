// Navigation mesh building and sampling, agents walking around obstacles, failures and bad input.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/box_collider.h"
#include "tests/support/glm_expect.h"

namespace {

using engine::NavigationWorld;
using engine::NavMesh;
using engine::NavMeshAgent;
using engine::NavMeshHit;

engine::BoxCollider& AddBox(engine::World& world, const char* name, const glm::vec3& position, const glm::vec3& size) {
  engine::GameObject& object = world.CreateGameObject(name);
  object.GetTransform().SetPosition(position);
  auto* box = object.AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  return *box;
}

// A 30 m square floor (top at y = 0) with a wall across the middle (x in [-8, 8], z in [-0.5, 0.5],
// 2 m high), and a separate raised platform far off the floor.
class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    AddBox(world, "Floor", {0, -0.5f, 0}, {30, 1, 30});
    AddBox(world, "Wall", {0, 1, 0}, {16, 2, 1});
    AddBox(world, "Island", {40, 2.5f, 0}, {6, 1, 6});  // top at y = 3, unreachable
    ASSERT_TRUE(navigation.BuildFromScene());
  }
  NavMeshAgent& MakeAgent(const glm::vec3& position) {
    engine::GameObject& object = world.CreateGameObject("Agent");
    object.GetTransform().SetPosition(position);
    return *object.AddComponent<NavMeshAgent>();
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) world.Tick(0.02f);
  }
  engine::World world;
  NavigationWorld& navigation = NavigationWorld::Of(world);
};

TEST_F(Navigation, SamplePositionFindsTheMeshBelowAPointAndFailsBeyondTheDistance) {
  struct SampleCase {
    const char* label;
    glm::vec3 point;
    float maxDistance;
    int areaMask;
    bool hit;
    glm::vec3 position;
  };
  const SampleCase cases[] = {
      {"above the floor", {3, 2, -6}, 3.0f, 1, true, {3, 0, -6}},
      {"on the floor", {-5, 0, 6}, 0.5f, NavMesh::kAllAreas, true, {-5, 0, 6}},
      {"too high for the distance", {3, 2, -6}, 1.5f, 1, false, {}},
      {"on the island", {40, 4, 0}, 2.0f, 1, true, {40, 3, 0}},
      {"area not in the mask", {3, 2, -6}, 3.0f, 1 << 3, false, {}},
      {"far from everything", {100, 0, 100}, 5.0f, 1, false, {}},
      {"zero distance", {3, 0, -6}, 0.0f, 1, false, {}},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.label);
    NavMeshHit hit;
    EXPECT_EQ(navigation.SamplePosition(c.point, hit, c.maxDistance, c.areaMask), c.hit);
    EXPECT_EQ(hit.hit, c.hit);
    if (!c.hit) continue;
    // The mesh follows the floor to within a voxel height.
    EXPECT_VEC3_NEAR(hit.position, c.position, 0.1f);
    EXPECT_NEAR(hit.distance, glm::length(hit.position - c.point), 1e-4f);
    EXPECT_EQ(hit.mask, 1);
  }
  // The static form asks the current world.
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition({3, 2, -6}, hit, 3.0f, 1));
}

TEST_F(Navigation, AgentReachesADestinationAroundAWall) {
  NavMeshAgent& agent = MakeAgent({0, 0, -5});
  ASSERT_TRUE(agent.IsOnNavMesh());
  ASSERT_TRUE(agent.SetDestination({0, 0, 5}));
  world.Tick(0.02f);
  ASSERT_TRUE(agent.HasPath());
  // Around an end of the wall: at least start, one corner per wall end side, destination.
  glm::vec3 corners[16];
  const int count = agent.GetPathCorners(corners);
  ASSERT_GE(count, 4);
  EXPECT_VEC3_NEAR(corners[count - 1], glm::vec3(0, 0, 5), 0.1f);
  EXPECT_GT(std::abs(corners[1].x), 8.0f);  // the first turn is past a wall end
  EXPECT_GT(agent.GetRemainingDistance(), 18.0f);
  EXPECT_VEC3_NEAR(agent.GetSteeringTarget(), corners[1], 1e-4f);
  // A smaller array gets the first corners only.
  glm::vec3 two[2];
  EXPECT_EQ(agent.GetPathCorners(two), 2);
  EXPECT_VEC3_NEAR(two[1], corners[1], 1e-4f);
  EXPECT_EQ(agent.GetPathCorners(std::span<glm::vec3>()), 0);

  // On its way it faces where it goes.
  Run(1.0f);
  const glm::vec3 velocity = agent.GetVelocity();
  ASSERT_GT(glm::length(velocity), 1.0f);
  EXPECT_GT(glm::dot(agent.GetTransform()->Forward(), glm::normalize(glm::vec3(velocity.x, 0, velocity.z))), 0.95f);

  Run(9.0f);
  const glm::vec3 at = agent.GetTransform()->GetPosition();
  EXPECT_LT(glm::length(at - glm::vec3(0, 0, 5)), 0.3f);
  EXPECT_LT(agent.GetRemainingDistance(), 0.3f);
  EXPECT_LT(glm::length(agent.GetVelocity()), 0.2f);
}

TEST_F(Navigation, SpeedAndStoppingDistanceShapeTheWalk) {
  NavMeshAgent& agent = MakeAgent({-5, 0, -10});
  agent.SetSpeed(2.0f);
  agent.SetStoppingDistance(2.0f);
  ASSERT_TRUE(agent.SetDestination({5, 0, -10}));
  Run(2.0f);
  EXPECT_LE(glm::length(agent.GetVelocity()), 2.0f + 1e-3f);
  EXPECT_GT(glm::length(agent.GetVelocity()), 1.5f);
  Run(8.0f);
  const float left = glm::length(agent.GetTransform()->GetPosition() - glm::vec3(5, 0, -10));
  EXPECT_GT(left, 1.0f);
  EXPECT_LT(left, 2.1f);
}

TEST_F(Navigation, DestinationsOffTheMeshGiveTheNearestReachablePointOrFail) {
  NavMeshAgent& agent = MakeAgent({0, 0, -5});
  // Inside the wall: the nearest mesh point, just in front of it.
  ASSERT_TRUE(agent.SetDestination({2, 1, 0}));
  EXPECT_LT(agent.GetDestination().z, 0.0f);
  // On the island, which no path reaches: walks to the nearest reachable point of the floor.
  ASSERT_TRUE(agent.SetDestination({40, 3, 0}));
  Run(12.0f);
  const glm::vec3 at = agent.GetTransform()->GetPosition();
  EXPECT_GT(at.x, 13.0f);
  EXPECT_LT(at.x, 15.0f);
  // Nothing of the mesh near: refused, the agent stops.
  EXPECT_FALSE(agent.SetDestination({200, 0, 200}));
  EXPECT_FALSE(agent.HasPath());
  Run(1.0f);
  EXPECT_LT(glm::length(agent.GetVelocity()), 0.05f);
  // Non-finite: one warning, nothing changes.
  engine::LogCapture log;
  EXPECT_FALSE(agent.SetDestination({std::numeric_limits<float>::quiet_NaN(), 0, 0}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

TEST_F(Navigation, AgentsOnAClearedMeshStopAndComeBackOnANewOne) {
  NavMeshAgent& agent = MakeAgent({-5, 0, -10});
  ASSERT_TRUE(agent.SetDestination({5, 0, -10}));
  Run(1.0f);
  navigation.Clear();
  EXPECT_FALSE(agent.IsOnNavMesh());
  const glm::vec3 stopped = agent.GetTransform()->GetPosition();
  Run(1.0f);
  EXPECT_VEC3_NEAR(agent.GetTransform()->GetPosition(), stopped, 0.0f);
  EXPECT_EQ(glm::length(agent.GetVelocity()), 0.0f);
  NavMeshHit hit;
  EXPECT_FALSE(navigation.SamplePosition({0, 0, -10}, hit, 2.0f, 1));
  ASSERT_TRUE(navigation.BuildFromScene());
  EXPECT_TRUE(agent.IsOnNavMesh());
  Run(5.0f);
  EXPECT_LT(glm::length(agent.GetTransform()->GetPosition() - glm::vec3(5, 0, -10)), 0.3f);
}

TEST_F(Navigation, WithUpdatePositionOffTheObjectLeadsAndTheAgentReports) {
  NavMeshAgent& agent = MakeAgent({-5, 0, -10});
  agent.SetUpdatePosition(false);
  agent.SetUpdateRotation(false);
  ASSERT_TRUE(agent.SetDestination({5, 0, -10}));
  Run(1.0f);
  EXPECT_VEC3_NEAR(agent.GetTransform()->GetPosition(), glm::vec3(-5, 0, -10), 0.0f);
  EXPECT_GT(agent.GetVelocity().x, 1.0f);
  EXPECT_GT(agent.GetSteeringTarget().x, 0.0f);
  // While the object stands still the agent starts every step from it: it reports the way on but
  // does not walk off by itself (its simulated position stays within one step of the object).
  EXPECT_LT(glm::length(agent.GetNextPosition() - glm::vec3(-5, 0, -10)), 0.2f);
  EXPECT_NEAR(agent.GetRemainingDistance(), 10.0f, 0.2f);
  // The character moves itself; the agent follows it.
  agent.GetTransform()->SetPosition({0, 0, -10});
  world.Tick(0.02f);
  EXPECT_NEAR(agent.GetNextPosition().x, 0.0f, 0.2f);
  EXPECT_NEAR(agent.GetRemainingDistance(), 5.0f, 0.2f);
}

TEST(NavigationBuild, MeshesThatCannotBeBuiltGiveOneErrorAndNoHits) {
  struct BuildCase {
    const char* label;
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    engine::NavMeshBuildSettings settings;
  };
  const std::vector<glm::vec3> quad{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
  const std::vector<int> quadIndices{0, 1, 2, 0, 2, 3};
  engine::NavMeshBuildSettings nanRadius;
  nanRadius.agentRadius = std::numeric_limits<float>::quiet_NaN();
  engine::NavMeshBuildSettings steep;
  steep.agentSlope = 90.0f;
  const BuildCase cases[] = {
      {"no triangles", {}, {}, {}},
      {"index out of range", quad, {0, 1, 7}, {}},
      {"non-finite vertex", {{0, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0}, {0, 0, 1}}, {0, 1, 2}, {}},
      {"only walls", {{0, 0, 0}, {0, 5, 0}, {0, 5, 5}, {0, 0, 5}}, {0, 1, 2, 0, 2, 3}, {}},
      {"too small to stand on", {{0, 0, 0}, {0, 0, 0.4f}, {0.4f, 0, 0.4f}}, {0, 1, 2}, {}},
      {"bad radius", quad, quadIndices, nanRadius},
      {"slope out of range", quad, quadIndices, steep},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.label);
    engine::World world;
    NavigationWorld& navigation = NavigationWorld::Of(world);
    ASSERT_TRUE(navigation.BuildFromTriangles(quad, quadIndices));
    engine::LogCapture log;
    EXPECT_FALSE(navigation.BuildFromTriangles(c.vertices, c.indices, c.settings));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_FALSE(navigation.HasMesh());
    NavMeshHit hit;
    EXPECT_FALSE(navigation.SamplePosition({0, 0, 0}, hit, 10.0f, NavMesh::kAllAreas));
    std::vector<glm::vec3> corners;
    EXPECT_FALSE(navigation.CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::kAllAreas, corners));
  }
  engine::World world;
  engine::LogCapture log;
  EXPECT_FALSE(NavigationWorld::Of(world).BuildFromScene());  // an empty scene
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST(NavigationBuild, TrianglesCountFromEitherSide) {
  engine::World world;
  NavigationWorld& navigation = NavigationWorld::Of(world);
  const std::vector<glm::vec3> quad{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};  // wound facing down
  ASSERT_TRUE(navigation.BuildFromTriangles(quad, std::vector<int>{0, 1, 2, 0, 2, 3}));
  std::vector<glm::vec3> corners;
  ASSERT_TRUE(navigation.CalculatePath({-3, 0, -3}, {3, 0, 3}, NavMesh::kAllAreas, corners));
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_VEC3_NEAR(corners[1], glm::vec3(3, 0, 3), 0.1f);
}

}  // namespace
