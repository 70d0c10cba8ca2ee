// Casts and overlaps against known geometry: exact distances and normals, layer masks, trigger
// modes, refusals.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "physics_fixture.h"
#include "tests/support/glm_expect.h"

namespace {

using engine::EQueryTriggerInteraction;
using engine::PhysicsWorld;
using engine::RaycastHit;
using physicstest::AddBox;
using physicstest::AddSphere;

// Runs physics queries on small scenes whose answers can be worked out by hand. The Queries
// fixture builds the same six named colliders afresh for each of its tests, and a hit is
// recognised by the name of the object that owns the collider. The plain tests after it make their
// own worlds to check gravity and layer settings, mesh input, and when a changed collider becomes
// visible to queries. Where non-finite or broken input must be refused, a LogCapture made just
// before the call counts the messages it causes.
constexpr uint32_t kAll = engine::PhysicsLayers::kAllLayers;

// Geometry:
//   "Box"     2 m cube centred at (0, 0, 5): its -z face at z = 4
//   "Ball"    sphere r = 1 at (10, 0, 5)
//   "Gate"    trigger slab across z = 2 (x in [-1, 1]), layer 0
//   "Far"     2 m cube at (20, 0, 5) on layer 5
//   "Ground"  triangle mesh plane y = -1 around (0, -1, 0)
//   "Rod"     capsule along x, r = 0.5, length 3, centred at (-10, 0, 5)
class Queries : public ::testing::Test {
 protected:
  // The tests of this fixture query straight after this setup without a tick, so each collider
  // must already be known to the physics world at its final place, size and layer when SetUp
  // returns.
  void SetUp() override {
    AddBox(world, "Box", {0, 0, 5}, {2, 2, 2});
    AddSphere(world, "Ball", {10, 0, 5}, 1.0f);
    // The slab is 0.2 thick and centred at z = 2, so its near face is at z = 1.9. It stands in
    // front of "Box" on the same line, which lets one ray tell the trigger modes apart: "Gate" at
    // 1.9 if triggers count, "Box" at 4 if not.
    AddBox(world, "Gate", {0, 0, 2}, {2, 2, 0.2f}).SetIsTrigger(true);
    AddBox(world, "Far", {20, 0, 5}, {2, 2, 2}, glm::quat(1, 0, 0, 0), 5);
    auto& ground = physicstest::Place(world, "Ground", {0, -1, 0});
    // Vertices are in the object's own space. The plane is flat at local y = 0 and comes to lie at
    // y = -1 through the object's position.
    const std::vector<glm::vec3> vertices{{-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}};
    // The winding makes both triangles face up: for 0, 1, 2 the edges (0, 0, 100) and (100, 0,
    // 100) have a cross product along +y. The mesh rows expect the normal (0, 1, 0).
    const std::vector<int> indices{0, 1, 2, 0, 2, 3};
    ground.AddComponent<engine::MeshCollider>()->SetMesh(vertices, indices);
    auto* rod = physicstest::Place(world, "Rod", {-10, 0, 5}).AddComponent<engine::CapsuleCollider>();
    rod->SetRadius(0.5f);
    // The height includes the round ends, so the rod spans x = -11.5 to -8.5. A ray from x = -15
    // along +x therefore travels 3.5.
    rod->SetHeight(3.0f);
    rod->SetDirection(engine::ECapsuleDirection::X);
  }
  // Must stay declared before `physics`: members are initialised in declaration order, and the
  // reference below is obtained from this world.
  engine::World world;
  PhysicsWorld& physics = PhysicsWorld::Of(world);
};

enum class Cast { Ray, Sphere, Box };

// One row of the cast table. Rays leave `size` at 0, and for rows that expect no hit the distance
// and normal are not read.
struct CastCase {
  const char* label;
  Cast cast;
  glm::vec3 origin;
  glm::vec3 direction;
  float size;  // sphere radius or box half extent (cube)
  float maxDistance;
  uint32_t mask;
  EQueryTriggerInteraction triggers;
  const char* expected;  // collider object's name, or nullptr for no hit
  float distance;
  glm::vec3 normal;
};

TEST_F(Queries, CastsAgainstKnownGeometry) {
  const float inf = engine::kInfiniteDistance;
  const auto use = EQueryTriggerInteraction::UseGlobal;
  const auto ignore = EQueryTriggerInteraction::Ignore;
  const auto collide = EQueryTriggerInteraction::Collide;
  // Sphere r = 0.5 at height 1.2 meets the box's top edge (y = 1, z = 4): it touches when the
  // centre is sqrt(0.25 - 0.04) in front of the edge.
  const float edge = 4.0f - std::sqrt(0.21f);
  // Rows that pass `ignore` keep "Gate" out of the way of "Box". A swept shape stops its own size
  // short of the surface: radius 0.5 against the face at z = 4 gives 3.5, and against the gate at
  // 1.9 gives 1.4. In the row that starts inside "Box" and hits the ground, the centre must drop
  // 0.5 before the sphere touches y = -1, and the diagonal direction turns that into 0.5 *
  // sqrt(2), about 0.707.
  const CastCase cases[] = {
      {"ray hits face", Cast::Ray, {0, 0.5f, 0}, {0, 0, 1}, 0, inf, kAll, ignore, "Box", 4.0f, {0, 0, -1}},
      {"unnormalised direction", Cast::Ray, {0, 0.5f, 0}, {0, 0, 7}, 0, inf, kAll, ignore, "Box", 4.0f, {0, 0, -1}},
      {"ray stops short", Cast::Ray, {0, 0.5f, 0}, {0, 0, 1}, 0, 3.9f, kAll, ignore, nullptr, 0, {}},
      {"ray hits trigger (global on)", Cast::Ray, {0, 0.5f, 0}, {0, 0, 1}, 0, inf, kAll, use, "Gate", 1.9f, {0, 0, -1}},
      {"ray hits trigger (collide)",
       Cast::Ray,
       {0, 0.5f, 0},
       {0, 0, 1},
       0,
       inf,
       kAll,
       collide,
       "Gate",
       1.9f,
       {0, 0, -1}},
      {"ray hits sphere", Cast::Ray, {10, 0, 0}, {0, 0, 1}, 0, inf, kAll, ignore, "Ball", 4.0f, {0, 0, -1}},
      {"ray hits mesh", Cast::Ray, {3, 3, 3}, {0, -1, 0}, 0, inf, kAll, ignore, "Ground", 4.0f, {0, 1, 0}},
      {"ray hits capsule end", Cast::Ray, {-15, 0, 5}, {1, 0, 0}, 0, inf, kAll, ignore, "Rod", 3.5f, {-1, 0, 0}},
      {"mask skips layer 5", Cast::Ray, {20, 0.5f, 0}, {0, 0, 1}, 0, inf, 1u, ignore, nullptr, 0, {}},
      {"mask selects layer 5", Cast::Ray, {20, 0.5f, 0}, {0, 0, 1}, 0, inf, 1u << 5, ignore, "Far", 4.0f, {0, 0, -1}},
      {"ray from inside misses that box", Cast::Ray, {0, 0, 5}, {0, 0, 1}, 0, inf, kAll, ignore, nullptr, 0, {}},
      {"zero direction", Cast::Ray, {0, 0, 0}, {0, 0, 0}, 0, inf, kAll, ignore, nullptr, 0, {}},
      {"zero distance", Cast::Ray, {0, 0.5f, 3.99f}, {0, 0, 1}, 0, 0.0f, kAll, ignore, nullptr, 0, {}},
      {"sphere hits face", Cast::Sphere, {0, 0, 0}, {0, 0, 1}, 0.5f, inf, kAll, ignore, "Box", 3.5f, {0, 0, -1}},
      {"sphere hits edge",
       Cast::Sphere,
       {0, 1.2f, 0},
       {0, 0, 1},
       0.5f,
       inf,
       kAll,
       ignore,
       "Box",
       edge,
       {0, 0.4f, -std::sqrt(0.21f) / 0.5f}},
      {"sphere hits sphere", Cast::Sphere, {10, 0, 0}, {0, 0, 1}, 0.5f, inf, kAll, ignore, "Ball", 3.5f, {0, 0, -1}},
      {"sphere hits mesh", Cast::Sphere, {3, 3, 3}, {0, -1, 0}, 0.25f, inf, kAll, ignore, "Ground", 3.75f, {0, 1, 0}},
      {"sphere hits trigger", Cast::Sphere, {0, 0, 0}, {0, 0, 1}, 0.5f, inf, kAll, collide, "Gate", 1.4f, {0, 0, -1}},
      {"sphere starting in box skips it",
       Cast::Sphere,
       {0, 0, 4.2f},
       {0, 0, 1},
       0.5f,
       20.0f,
       kAll,
       ignore,
       nullptr,
       0,
       {}},
      {"sphere starting in box hits ground",
       Cast::Sphere,
       {0.5f, 0, 5},
       {-1, -1, 0},
       0.5f,
       inf,
       kAll,
       ignore,
       "Ground",
       (1.0f - 0.5f) * std::sqrt(2.0f),
       {0, 1, 0}},
      {"zero radius", Cast::Sphere, {0, 0, 0}, {0, 0, 1}, 0.0f, inf, kAll, ignore, nullptr, 0, {}},
      {"box hits face", Cast::Box, {0, 0, 0}, {0, 0, 1}, 0.5f, inf, kAll, ignore, "Box", 3.5f, {0, 0, -1}},
      {"box hits mesh", Cast::Box, {3, 3, 3}, {0, -1, 0}, 0.25f, inf, kAll, ignore, "Ground", 3.75f, {0, 1, 0}},
      {"box mask skips", Cast::Box, {0, 0, 0}, {0, 0, 1}, 0.5f, inf, 1u << 7, ignore, nullptr, 0, {}},
  };
  for (const CastCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Made anew for each row, so a collider left over from an earlier hit cannot upset the null
    // check on a miss.
    RaycastHit hit;
    bool found = false;
    switch (c.cast) {
      case Cast::Ray:
        found = physics.Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
        break;
      case Cast::Sphere:
        found = physics.SphereCast(c.origin, c.size, c.direction, hit, c.maxDistance, c.mask, c.triggers);
        break;
      case Cast::Box:
        // The single size becomes the half extent on all three axes, so 0.5 sweeps a cube with an
        // edge of 1.
        found = physics.BoxCast(c.origin, glm::vec3(c.size), c.direction, hit, glm::quat(1, 0, 0, 0), c.maxDistance,
                                c.mask, c.triggers);
        break;
    }
    // A mismatch here ends the whole test, not just this row, because the checks below depend on
    // whether there is a hit to read.
    ASSERT_EQ(found, c.expected != nullptr);
    if (!found) {
      EXPECT_EQ(hit.collider, nullptr);
      continue;
    }
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->GetGameObject()->GetName(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_VEC3_NEAR(hit.normal, c.normal, 1e-4f);
    // Distance is in world units whatever the length of the direction, hence the normalize: with
    // direction (0, 0, 7) and distance 4 the point is at z = 4, not 28. The check is limited to
    // rays because the contact point of a swept sphere or box need not lie on the path of its
    // centre.
    if (c.cast == Cast::Ray) EXPECT_VEC3_NEAR(hit.point, c.origin + glm::normalize(c.direction) * c.distance, 1e-4f);
  }
}

TEST_F(Queries, GlobalTriggerSettingDecidesUseGlobal) {
  RaycastHit hit;
  physics.SetQueriesHitTriggers(false);
  // The trigger mode is left out here, so the world's setting decides. With that setting
  // untouched, the UseGlobal row of the cast table hits "Gate" along the same line.
  ASSERT_TRUE(physics.Raycast({0, 0.5f, 0}, {0, 0, 1}, hit, engine::kInfiniteDistance, kAll));
  EXPECT_EQ(hit.collider->GetGameObject()->GetName(), "Box");
  // An explicit Collide wins over the setting that was just switched off.
  ASSERT_TRUE(physics.Raycast({0, 0.5f, 0}, {0, 0, 1}, hit, engine::kInfiniteDistance, kAll,
                              EQueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider->GetGameObject()->GetName(), "Gate");
}

TEST_F(Queries, RaycastAllReportsEachColliderOnceNearestFirst) {
  AddBox(world, "Behind", {0, 0, 8}, {2, 2, 2});
  std::vector<RaycastHit> hits;
  // The ray enters and leaves three boxes, but the count must be 3: a collider is not reported a
  // second time for its far side.
  ASSERT_EQ(physics.RaycastAll({0, 0.5f, 0}, {0, 0, 1}, hits, engine::kInfiniteDistance, kAll,
                               EQueryTriggerInteraction::Collide),
            3);
  std::vector<std::string> names;
  for (const RaycastHit& hit : hits) names.push_back(hit.collider->GetGameObject()->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Gate", "Box", "Behind"}));
  // "Behind" is centred at z = 8 with a half depth of 1, so its near face is at 7.
  EXPECT_NEAR(hits[2].distance, 7.0f, 1e-4f);
  // Within 3 units the ray meets just the gate at 1.9, and that is a trigger, so ignoring triggers
  // leaves nothing.
  EXPECT_EQ(physics.RaycastAll({0, 0.5f, 0}, {0, 0, 1}, hits, 3.0f, kAll, EQueryTriggerInteraction::Ignore), 0);
}

TEST_F(Queries, OverlapsFindTouchingCollidersByMaskAndTriggerMode) {
  std::vector<engine::Collider*> found;
  // Reaches the box face (z = 4) and the gate (z in [1.9, 2.1]).
  EXPECT_EQ(physics.OverlapSphere({0, 0.5f, 3}, 1.05f, found, kAll, EQueryTriggerInteraction::Collide), 2);
  // `found` still holds the two colliders from the call before. The size check that follows needs
  // the query to replace the contents, not append to them.
  EXPECT_EQ(physics.OverlapSphere({0, 0.5f, 3}, 1.05f, found, kAll, EQueryTriggerInteraction::Ignore), 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->GetGameObject()->GetName(), "Box");
  // The near face of "Far" is at z = 4, which is 1.1 from the centre and inside the radius of 1.2.
  // The next line repeats the query with the mask of layer 0 alone, so the layer is what makes the
  // difference.
  EXPECT_TRUE(physics.CheckSphere({20, 0.5f, 2.9f}, 1.2f, 1u << 5));
  EXPECT_FALSE(physics.CheckSphere({20, 0.5f, 2.9f}, 1.2f, 1u));
  // The sphere ends at z = 3.5, half a unit short of the box, and the ground is 1.5 below its
  // centre.
  EXPECT_FALSE(physics.CheckSphere({0, 0.5f, 3}, 0.5f, kAll, EQueryTriggerInteraction::Ignore));
  EXPECT_FALSE(physics.CheckSphere({0, 0.5f, 3}, 0.0f, kAll));
}

TEST_F(Queries, NonFiniteInputsAreRefusedWithOneWarning) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Refusal {
    const char* label;
    std::function<bool()> query;
  };
  RaycastHit hit;
  std::vector<engine::Collider*> found;
  // Each row spoils one argument and keeps the others valid, so a failure points at the check for
  // that argument.
  const Refusal cases[] = {
      {"ray origin",
       [&] {
         return physics.Raycast({nan, 0, 0}, {0, 0, 1}, hit);
       }},
      {"ray direction",
       [&] {
         return physics.Raycast({0, 0, 0}, {0, inf, 1}, hit);
       }},
      {"ray distance",
       [&] {
         return physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, nan);
       }},
      {"sphere radius",
       [&] {
         return physics.SphereCast({0, 0, 0}, nan, {0, 0, 1}, hit);
       }},
      {"box extents",
       [&] {
         return physics.BoxCast({0, 0, 0}, {inf, 1, 1}, {0, 0, 1}, hit);
       }},
      {"overlap radius",
       [&] {
         // The overlap query returns a count. The comparison turns it into the yes or no that the
         // other rows give.
         return physics.OverlapSphere({0, 0, 0}, nan, found) > 0;
       }},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.label);
    // A new capture per row, so the count of 1 belongs to this one call.
    engine::LogCapture log;
    EXPECT_FALSE(c.query());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  }
}

TEST(PhysicsSettings, GravityAndLayerMatrixRefuseBadValues) {
  engine::World world;
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  // A tolerance of zero asks for the exact default. The same check below then proves that the
  // refused vector changed no component.
  EXPECT_VEC3_NEAR(physics.GetGravity(), glm::vec3(0, -9.81f, 0), 0.0f);
  engine::LogCapture log;
  physics.SetGravity({0, std::numeric_limits<float>::quiet_NaN(), 0});
  // Layers are bits of a 32-bit mask, so 31 is the highest and 32 must be refused. The two bad
  // calls together account for the two warnings.
  physics.IgnoreLayerCollision(3, 32);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
  EXPECT_VEC3_NEAR(physics.GetGravity(), glm::vec3(0, -9.81f, 0), 0.0f);
  physics.IgnoreLayerCollision(3, 8);
  // The pair was set as (3, 8) and is read back as (8, 3): ignoring is symmetric.
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(8, 3));
  // Bit 8 alone is cleared, which also shows that the refused call with layer 32 left no trace in
  // the row of layer 3.
  EXPECT_EQ(physics.GetLayerCollisionMask(3), ~(1u << 8));
  EXPECT_EQ(&engine::PhysicsWorld::Of(world), &physics);
}

TEST(MeshColliderInput, DegenerateOrBrokenMeshGivesOneErrorAndNoShape) {
  struct MeshCase {
    const char* label;
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first row has three points on one line, and the second names vertex 0 twice. With three
  // vertices the valid indices are 0 to 2, so 3 and -1 both fall outside.
  const MeshCase cases[] = {
      {"all triangles degenerate", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}},
      {"repeated vertex", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 0, 2}},
      {"index out of range", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}},
      {"negative index", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 2}},
      {"count not a multiple of 3", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}},
      {"empty", {}, {}},
      {"non-finite vertex", {{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}}, {0, 1, 2}},
  };
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.label);
    engine::World world;
    auto* mesh = world.CreateGameObject("Mesh").AddComponent<engine::MeshCollider>();
    engine::LogCapture log;
    EXPECT_FALSE(mesh->SetMesh(c.vertices, c.indices));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_FALSE(mesh->IsInWorld());
    RaycastHit hit;
    // The ray passes through x = 0.2, z = 0.2, inside the triangle that several rows would form if
    // their bad value were let through.
    EXPECT_FALSE(PhysicsWorld::Of(world).Raycast({0.2f, 1, 0.2f}, {0, -1, 0}, hit));
  }
  // A degenerate triangle next to a good one is dropped; the good one stays.
  engine::World world;
  auto* mesh = world.CreateGameObject("Mesh").AddComponent<engine::MeshCollider>();
  const std::vector<glm::vec3> vertices{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {2, 0, 0}};
  // The first triangle is sound and faces up. The second uses the points at x = 0, 1 and 2 on the
  // x axis and has no area, so three of the six indices remain.
  const std::vector<int> indices{0, 1, 2, 0, 2, 3};
  EXPECT_TRUE(mesh->SetMesh(vertices, indices));
  EXPECT_EQ(mesh->GetIndices().size(), 3u);
  RaycastHit hit;
  EXPECT_TRUE(PhysicsWorld::Of(world).Raycast({0.2f, 1, 0.2f}, {0, -1, 0}, hit));
}

TEST(ColliderState, DisabledOrMovedCollidersAreSeenAfterSync) {
  engine::World world;
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  engine::BoxCollider& box = AddBox(world, "Box", {0, 0, 5}, {2, 2, 2});
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // Switching the collider off or on takes effect in queries at once, unlike the move below, which
  // is followed by an explicit sync.
  box.SetEnabled(false);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  box.SetEnabled(true);
  box.GetTransform()->SetPosition({0, 0, 9});
  physics.SyncTransforms();
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // Centre at z = 9 minus a half depth of 1.
  EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
  box.GetTransform()->SetLocalScale({1, 1, 3});
  world.Tick(0.02f);  // the physics step syncs as well
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The scale of 3 stretches the half depth from 1 to 3, so the near face moves to 9 - 3 = 6.
  EXPECT_NEAR(hit.distance, 6.0f, 1e-4f);
  box.SetCenter({0, 0, -1});
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The centre offset is scaled too: -1 becomes -3, the box centre lands at z = 6 and the near
  // face at 3. No sync is needed after SetCenter.
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
  box.GetGameObject()->SetActive(false);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

}  // namespace
