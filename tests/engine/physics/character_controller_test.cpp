// The character controller's move: steps, walls, tunnelling, landing, slopes, overlap recovery and
// refusals.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "physics_fixture.h"
#include "tests/support/glm_expect.h"

namespace {

using engine::CharacterController;
using engine::ECollisionFlags;
using physicstest::AddBox;

// Ground: the top face of a large box at y = 0. Controllers: feet at the object's position
// (centre (0, 1, 0)), height 2, radius 0.5, step offset 0.3, slope limit 45, skin 0.02.
class Controller : public ::testing::Test {
 protected:
  void SetUp() override { AddBox(world, "Ground", {0, -0.5f, 0}, {200, 1, 200}); }

  CharacterController& Make(const glm::vec3& feet) {
    auto& object = physicstest::Place(world, "Character", feet);
    auto* controller = object.AddComponent<CharacterController>();
    controller->SetCenter({0, 1, 0});
    return *controller;
  }
  // Feet position of the controller's object.
  static glm::vec3 Feet(const CharacterController& controller) { return controller.GetTransform()->GetPosition(); }
  // Moves n times by step (a frame's walk plus a little gravity).
  static void Walk(CharacterController& controller, const glm::vec3& step, int n) {
    for (int i = 0; i < n; ++i) controller.Move(step);
  }

  engine::World world;
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
  const float skin = 0.02f;
};

// At walking speed a frame moves the capsule only a little further than its skin width: it must still
// get onto a step it is pressed against (resting on the step's edge on the way), and still not onto
// one above the step offset.
TEST_F(Controller, ClimbsStepsInSmallMovesToo) {
  struct StepCase {
    float height, stride;
    bool climbs;
  };
  const StepCase cases[] = {{0.25f, 0.02f, true}, {0.25f, 0.05f, true}, {0.1f, 0.02f, true}, {0.35f, 0.02f, false}};
  for (const StepCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " m in " << c.stride << " m moves");
    engine::World local;
    AddBox(local, "Ground", {0, -0.5f, 0}, {200, 1, 200});
    AddBox(local, "Step", {0, c.height * 0.5f, 4}, {10, c.height, 4});  // front face at z = 2
    auto* controller = physicstest::Place(local, "Character", {0, skin, 0}).AddComponent<CharacterController>();
    controller->SetCenter({0, 1, 0});
    // Walking, no vertical motion: it must stay grounded on the floor and on the step.
    int airborne = 0;
    for (int i = 0; i < static_cast<int>(3.5f / c.stride); ++i) {
      controller->Move({0, 0, c.stride});
      if (!controller->IsGrounded()) ++airborne;
    }
    const glm::vec3 feet = controller->GetTransform()->GetPosition();
    if (c.climbs) {
      EXPECT_NEAR(feet.y, c.height + skin, 0.01f);
      EXPECT_GT(feet.z, 3.0f);
      EXPECT_EQ(airborne, 0);
    } else {
      EXPECT_GE(feet.y, 0.0f);
      EXPECT_LE(feet.y, skin + 1e-3f);
      EXPECT_NEAR(feet.z, 2.0f - 0.5f - skin, 0.05f);
    }
  }
}

TEST_F(Controller, ClimbsStepsUpToTheStepOffsetOnly) {
  struct StepCase {
    float height;
    bool climbs;
  };
  const StepCase cases[] = {{0.1f, true}, {0.25f, true}, {0.35f, false}, {0.6f, false}};
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.height);
    engine::World local;
    AddBox(local, "Ground", {0, -0.5f, 0}, {200, 1, 200});
    AddBox(local, "Step", {0, c.height * 0.5f, 4}, {10, c.height, 4});  // front face at z = 2
    auto* controller = physicstest::Place(local, "Character", {0, 0.1f, 0}).AddComponent<CharacterController>();
    controller->SetCenter({0, 1, 0});
    Walk(*controller, {0, -0.05f, 0.1f}, 60);
    const glm::vec3 feet = controller->GetTransform()->GetPosition();
    if (c.climbs) {
      EXPECT_NEAR(feet.y, c.height + skin, 0.01f);
      EXPECT_GT(feet.z, 5.8f);  // the edge costs a little of the walk
      EXPECT_TRUE(controller->IsGrounded());
    } else {
      // Never below the floor, at most a skin width above it; held back by the step's face.
      EXPECT_GE(feet.y, 0.0f);
      EXPECT_LE(feet.y, skin + 1e-3f);
      EXPECT_NEAR(feet.z, 2.0f - 0.5f - skin, 0.05f);
      EXPECT_TRUE(Any(controller->GetCollisionFlags() & ECollisionFlags::Sides));
    }
  }
}

TEST_F(Controller, SlidesAlongAWallMetAtFortyFiveDegrees) {
  AddBox(world, "Wall", {0, 1, 3}, {100, 2, 0.2f});  // face at z = 2.9
  CharacterController& controller = Make({0, skin, 0});
  const glm::vec3 step = glm::vec3(1, 0, 1) * (0.1f / std::sqrt(2.0f));
  Walk(controller, step + glm::vec3(0, -0.01f, 0), 60);
  const glm::vec3 feet = Feet(controller);
  EXPECT_NEAR(feet.z, 2.9f - 0.5f - skin, 0.01f);
  // Blocked across the wall, every frame keeps its motion along it: 60 * 0.0707 m.
  EXPECT_NEAR(feet.x, 60 * step.x, 0.05f);
  EXPECT_TRUE(Any(controller.GetCollisionFlags() & ECollisionFlags::Sides));
  EXPECT_TRUE(controller.IsGrounded());
}

TEST_F(Controller, DoesNotTunnelThroughAThinWallAtTenMetresPerMove) {
  AddBox(world, "ThinWall", {0, 1, 5}, {100, 2, 0.05f});
  CharacterController& controller = Make({0, skin, 0});
  EXPECT_TRUE(Any(controller.Move({0, 0, 10}) & ECollisionFlags::Sides));
  EXPECT_NEAR(Feet(controller).z, 5.0f - 0.025f - 0.5f - skin, 0.01f);
  controller.Move({0, 0, 10});
  EXPECT_LT(Feet(controller).z, 5.0f);
}

TEST_F(Controller, LandsAndReportsGrounded) {
  CharacterController& controller = Make({0, 3, 0});
  controller.Move({0, -1, 0});
  EXPECT_FALSE(controller.IsGrounded());
  EXPECT_EQ(controller.GetCollisionFlags(), ECollisionFlags::None);
  controller.Move({0, -1.5f, 0});
  EXPECT_FALSE(controller.IsGrounded());
  EXPECT_EQ(controller.Move({0, -1, 0}), ECollisionFlags::Below);
  EXPECT_TRUE(controller.IsGrounded());
  EXPECT_NEAR(Feet(controller).y, skin, 1e-3f);
  // Walking on flat ground keeps it there.
  Walk(controller, {0.1f, -0.01f, 0}, 10);
  EXPECT_TRUE(controller.IsGrounded());
  EXPECT_NEAR(Feet(controller).y, skin, 1e-3f);
  EXPECT_NEAR(Feet(controller).x, 1.0f, 1e-3f);
}

TEST_F(Controller, RespectsTheSlopeLimit) {
  struct SlopeCase {
    float degrees;
    bool climbs;
  };
  const SlopeCase cases[] = {{20.0f, true}, {35.0f, true}, {55.0f, false}, {70.0f, false}};
  for (const SlopeCase& c : cases) {
    SCOPED_TRACE(c.degrees);
    engine::World local;
    AddBox(local, "Ground", {0, -0.5f, 0}, {200, 1, 200});
    physicstest::AddRamp(local, "Ramp", c.degrees);
    auto* controller = physicstest::Place(local, "Character", {0, skin, -2}).AddComponent<CharacterController>();
    controller->SetCenter({0, 1, 0});
    Walk(*controller, {0, -0.05f, 0.1f}, 60);
    const glm::vec3 feet = controller->GetTransform()->GetPosition();
    if (c.climbs) {
      // On the slope: a capsule resting on a plane tilted by a has its lowest point
      // r (1 / cos a - 1) above the plane, plus the skin.
      const float a = glm::radians(c.degrees);
      EXPECT_GT(feet.z, 3.0f);
      EXPECT_NEAR(feet.y, std::tan(a) * feet.z + (0.5f + skin) / std::cos(a) - 0.5f, 0.02f);
      EXPECT_TRUE(controller->IsGrounded());
    } else {
      EXPECT_LT(feet.y, 0.3f);
      EXPECT_LT(feet.z, 0.5f);
    }
  }
}

TEST_F(Controller, OverlapRecoveryPushesOutOfABoxItWasPlacedIn) {
  AddBox(world, "Crate", {0, 0.5f, 0}, {1, 1, 1});
  CharacterController& controller = Make({0.3f, skin, 0});
  controller.Move({0, -0.01f, 0});
  // The shortest way out is along +x: the capsule's side clears the crate's face at x = 0.5.
  EXPECT_GE(Feet(controller).x, 1.0f - 1e-3f);
  EXPECT_NEAR(Feet(controller).z, 0.0f, 1e-3f);
  std::vector<engine::Collider*> touching;
  EXPECT_EQ(physics.OverlapSphere(controller.GetWorldCenter() + glm::vec3(0, -0.5f, 0), 0.49f, touching,
                                  engine::PhysicsLayers::kAllLayers, engine::EQueryTriggerInteraction::Ignore),
            1);  // itself only

  CharacterController& stuck = Make({5.3f, skin, 0});
  AddBox(world, "Crate2", {5, 0.5f, 0}, {1, 1, 1});
  stuck.SetEnableOverlapRecovery(false);
  stuck.Move({0, -0.01f, 0});
  EXPECT_NEAR(Feet(stuck).x, 5.3f, 1e-3f);
}

TEST_F(Controller, HonoursTransformChangesAndItsEnabledSwitch) {
  AddBox(world, "Wall", {0, 1, 3}, {100, 2, 0.2f});
  CharacterController& controller = Make({0, skin, 0});
  // Teleported past the wall by its transform: the next move starts there.
  controller.GetTransform()->SetPosition({0, skin, 6});
  controller.Move({0, 0, 1});
  EXPECT_NEAR(Feet(controller).z, 7.0f, 1e-3f);

  // A disabled controller blocks no query and moves without collision.
  engine::RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({-5, 1, 7}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, &controller);
  controller.SetEnabled(false);
  EXPECT_FALSE(physics.Raycast({-5, 1, 7}, {1, 0, 0}, hit));
  EXPECT_EQ(controller.Move({0, 0, -6}), ECollisionFlags::None);
  EXPECT_NEAR(Feet(controller).z, 1.0f, 1e-4f);
  controller.SetEnabled(true);
  controller.Move({0, -0.1f, 0});
  EXPECT_TRUE(controller.IsGrounded());
}

TEST_F(Controller, ReportsVelocityOfTheLastMoveAndRefusesNonFiniteMotion) {
  CharacterController& controller = Make({0, skin, 0});
  controller.Move({0, -0.1f, 0});
  world.Tick(0.02f);  // frame time now 0.02 s
  controller.Move({0.1f, 0, 0});
  EXPECT_VEC3_NEAR(controller.GetVelocity(), glm::vec3(5, 0, 0), 1e-3f);

  const glm::vec3 before = Feet(controller);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  engine::LogCapture log;
  controller.Move({nan, 0, 0});
  controller.Move({0, std::numeric_limits<float>::infinity(), 0});
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
  EXPECT_VEC3_NEAR(Feet(controller), before, 0.0f);
  controller.SetRadius(-1.0f);
  controller.SetStepOffset(nan);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 4);
  EXPECT_EQ(controller.GetRadius(), 0.5f);
}

TEST_F(Controller, ControllersBlockEachOther) {
  CharacterController& first = Make({0, skin, 3});
  CharacterController& second = Make({0, skin, 0});
  second.Move({0, 0, 5});
  EXPECT_NEAR(Feet(second).z, 3.0f - 1.0f - skin, 0.01f);
  EXPECT_NEAR(Feet(first).z, 3.0f, 0.0f);
}

}  // namespace
