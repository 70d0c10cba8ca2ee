// Trigger and collision messages, rigid bodies under gravity, the layer matrix, and the physics
// step inside the frame loop.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "physics_fixture.h"

namespace {

using physicstest::AddBox;

// Counts the messages its object receives and names the other collider's object.
class ContactRecorder final : public engine::Component {
 public:
  int enters = 0, stays = 0, exits = 0, collisions = 0;
  std::vector<std::string> log;  // "enter Other", "exit Other", "collision Other"
  std::function<void(engine::Collider&)> onEnter, onStay;

  void OnTriggerEnter(engine::Collider& other) override {
    ++enters;
    log.push_back("enter " + other.GetGameObject()->GetName());
    if (onEnter) onEnter(other);
  }
  void OnTriggerStay(engine::Collider& other) override {
    ++stays;
    if (onStay) onStay(other);
  }
  void OnTriggerExit(engine::Collider& other) override {
    ++exits;
    log.push_back("exit " + other.GetGameObject()->GetName());
  }
  void OnCollisionEnter(const engine::Collision& collision) override {
    ++collisions;
    log.push_back("collision " + collision.gameObject->GetName());
    lastCollision = collision;
  }
  engine::Collision lastCollision;
};

// Moves its object to (0, y, z0 + k * dz) at the k-th FixedUpdate.
class Slider final : public engine::Component {
 public:
  Slider(float z0, float dz, float y = 0.0f) : m_z0(z0), m_dz(dz), m_y(y) {}
  void FixedUpdate() override { GetTransform()->SetPosition({0, m_y, m_z0 + m_dz * static_cast<float>(m_k++)}); }

 private:
  float m_z0, m_dz, m_y;
  int m_k = 0;
};

// A trigger slab (2 m cube at z = 5) and a kinematic sphere (r = 0.5) sliding through it by
// 0.1 m per fixed step from z = 0.05: it overlaps for z in (3.5, 6.5), i.e. 30 steps.
struct TriggerScene {
  engine::World world;
  ContactRecorder* gate = nullptr;
  ContactRecorder* mover = nullptr;
  engine::GameObject* moverObject = nullptr;
  TriggerScene() {
    engine::BoxCollider& box = AddBox(world, "Gate", {0, 0, 5}, {2, 2, 2});
    box.SetIsTrigger(true);
    gate = box.GetGameObject()->AddComponent<ContactRecorder>();
    moverObject = &physicstest::Place(world, "Mover", {0, 0, -1});
    moverObject->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    moverObject->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    moverObject->AddComponent<Slider>(0.05f, 0.1f);
    mover = moverObject->AddComponent<ContactRecorder>();
  }
  void Run(int fixedSteps) {
    for (int i = 0; i < fixedSteps; ++i) world.Tick(0.02f);
  }
};

TEST(Triggers, EnterStayExitCountsOverAScriptedPass) {
  TriggerScene scene;
  scene.Run(100);
  for (ContactRecorder* side : {scene.gate, scene.mover}) {
    EXPECT_EQ(side->enters, 1);
    EXPECT_EQ(side->stays, 29);
    EXPECT_EQ(side->exits, 1);
  }
  EXPECT_EQ(scene.gate->log, (std::vector<std::string>{"enter Mover", "exit Mover"}));
  EXPECT_EQ(scene.mover->log, (std::vector<std::string>{"enter Gate", "exit Gate"}));
}

TEST(Triggers, OtherSideDestroyedInsideACallbackGivesOneExit) {
  TriggerScene scene;
  scene.gate->onEnter = [&scene](engine::Collider& other) { scene.world.Destroy(other.GetGameObject()); };
  scene.Run(100);
  EXPECT_EQ(scene.gate->enters, 1);
  EXPECT_EQ(scene.gate->stays, 0);
  EXPECT_EQ(scene.gate->exits, 1);
  EXPECT_EQ(scene.world.Find("Mover"), nullptr);
}

TEST(Triggers, DeactivatingInsideACallbackEndsThePairAtOnce) {
  TriggerScene scene;
  scene.mover->onStay = [&scene](engine::Collider&) {
    if (scene.mover->stays == 3) scene.moverObject->SetActive(false);
  };
  scene.Run(100);
  EXPECT_EQ(scene.gate->enters, 1);
  EXPECT_EQ(scene.gate->stays, 3);
  EXPECT_EQ(scene.gate->exits, 1);
  EXPECT_EQ(scene.mover->exits, 0);  // its own object is inactive
}

TEST(Triggers, StaticShapesAndIgnoredLayersSendNothing) {
  engine::World world;
  engine::BoxCollider& box = AddBox(world, "Gate", {0, 0, 0}, {2, 2, 2});
  box.SetIsTrigger(true);
  auto* gate = box.GetGameObject()->AddComponent<ContactRecorder>();
  AddBox(world, "StaticInside", {0, 0, 0}, {1, 1, 1});
  auto& body = physicstest::Place(world, "Body", {0, 0, 0}, glm::quat(1, 0, 0, 0), 4);
  body.AddComponent<engine::SphereCollider>();
  body.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  engine::PhysicsWorld::Of(world).IgnoreLayerCollision(0, 4);
  world.Tick(0.1f);
  EXPECT_EQ(gate->enters, 0);
  engine::PhysicsWorld::Of(world).IgnoreLayerCollision(0, 4, false);
  world.Tick(0.02f);
  EXPECT_EQ(gate->log, (std::vector<std::string>{"enter Body"}));
}

TEST(Triggers, ControllerMovingThroughATriggerIsReported) {
  engine::World world;
  AddBox(world, "Ground", {0, -0.5f, 0}, {100, 1, 100});
  engine::BoxCollider& box = AddBox(world, "Gate", {0, 1, 3}, {4, 2, 1});
  box.SetIsTrigger(true);
  auto* gate = box.GetGameObject()->AddComponent<ContactRecorder>();
  auto& character = physicstest::Place(world, "Character", {0, 0.02f, 0});
  auto* controller = character.AddComponent<engine::CharacterController>();
  controller->SetCenter({0, 1, 0});
  for (int i = 0; i < 60; ++i) {
    controller->Move({0, -0.01f, 0.1f});
    world.Tick(0.02f);
  }
  EXPECT_GT(character.GetTransform().GetPosition().z, 5.0f);  // triggers do not block
  EXPECT_EQ(gate->log, (std::vector<std::string>{"enter Character", "exit Character"}));
}

TEST(RigidBodies, FallLandAndSendOneCollisionEnterToBothSides) {
  engine::World world;
  engine::BoxCollider& ground = AddBox(world, "Ground", {0, -0.5f, 0}, {20, 1, 20});
  auto* groundLog = ground.GetGameObject()->AddComponent<ContactRecorder>();
  auto& ball = physicstest::Place(world, "Ball", {0, 2, 0});
  ball.AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  auto* body = ball.AddComponent<engine::Rigidbody>();
  auto* ballLog = ball.AddComponent<ContactRecorder>();
  for (int i = 0; i < 100; ++i) world.Tick(0.02f);
  EXPECT_NEAR(ball.GetTransform().GetPosition().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(body->GetVelocity()), 0.0f, 0.05f);
  EXPECT_EQ(groundLog->log, (std::vector<std::string>{"collision Ball"}));
  EXPECT_EQ(ballLog->log, (std::vector<std::string>{"collision Ground"}));
  ASSERT_FALSE(ballLog->lastCollision.contacts.empty());
  EXPECT_NEAR(ballLog->lastCollision.contacts[0].normal.y, 1.0f, 1e-3f);  // from the ground to the ball
  EXPECT_GT(groundLog->lastCollision.relativeVelocity.y, -7.0f);
  EXPECT_LT(groundLog->lastCollision.relativeVelocity.y, -3.0f);  // it came down at ~5 m/s
}

TEST(RigidBodies, GravityForcesAndLayerMatrixDecideTheMotion) {
  struct BodyCase {
    const char* label;
    glm::vec3 gravity;
    bool useGravity;
    bool ignoreGround;
    glm::vec3 acceleration;         // added each fixed step (EForceMode::Acceleration)
    float expectedY;                // after 25 steps of 0.02 s from y = 10, symplectic Euler
    bool retuneAfterForce = false;  // drag and angular drag set again after each force
  };
  // Drop after n steps of dt under g: g dt^2 n (n + 1) / 2.
  const float n = 25.0f, dt = 0.02f;
  const float drop = dt * dt * n * (n + 1.0f) / 2.0f;
  const BodyCase cases[] = {
      {"default gravity", {0, -9.81f, 0}, true, false, {0, 0, 0}, 10.0f - 9.81f * drop},
      {"stronger gravity", {0, -20.0f, 0}, true, false, {0, 0, 0}, 10.0f - 20.0f * drop},
      {"gravity off", {0, -9.81f, 0}, false, false, {0, 0, 0}, 10.0f},
      {"upward acceleration cancels gravity", {0, -9.81f, 0}, true, false, {0, 9.81f, 0}, 10.0f},
      // Tuning drag on a live body keeps the forces added since the last step.
      {"forces survive a drag change", {0, -9.81f, 0}, true, false, {0, 9.81f, 0}, 10.0f, true},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.label);
    engine::World world;
    engine::PhysicsWorld::Of(world).SetGravity(c.gravity);
    auto& ball = physicstest::Place(world, "Ball", {0, 10, 0});
    ball.AddComponent<engine::SphereCollider>();
    auto* body = ball.AddComponent<engine::Rigidbody>();
    body->SetMass(3.0f);
    body->SetUseGravity(c.useGravity);
    for (int i = 0; i < 25; ++i) {
      body->AddForce(c.acceleration, engine::EForceMode::Acceleration);
      if (c.retuneAfterForce) {
        body->SetDrag(0.0f);
        body->SetAngularDrag(0.05f);
      }
      world.Tick(0.02f);
    }
    EXPECT_NEAR(ball.GetTransform().GetPosition().y, c.expectedY, 1e-3f);
  }
  // A layer that ignores the ground's falls through it.
  engine::World world;
  AddBox(world, "Ground", {0, -0.5f, 0}, {20, 1, 20});
  engine::PhysicsWorld::Of(world).IgnoreLayerCollision(0, 9);
  auto& ghost = physicstest::Place(world, "Ghost", {0, 1, 0}, glm::quat(1, 0, 0, 0), 9);
  ghost.AddComponent<engine::SphereCollider>();
  ghost.AddComponent<engine::Rigidbody>();
  for (int i = 0; i < 50; ++i) world.Tick(0.02f);
  EXPECT_LT(ghost.GetTransform().GetPosition().y, -1.0f);
}

// The physics step runs after FixedUpdate in each fixed step, and its messages come before the
// next fixed step's FixedUpdate.
TEST(PhysicsStep, RunsInsideTheFixedStepAfterFixedUpdate) {
  TriggerScene scene;
  std::vector<std::string> journal;
  struct Probe final : engine::Component {
    std::vector<std::string>* journal = nullptr;
    ContactRecorder* gate = nullptr;
    void FixedUpdate() override {
      journal->push_back("fixed " + std::to_string(gate->enters + gate->stays));
      EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.02f);
    }
  };
  auto* probe = scene.world.CreateGameObject("Probe").AddComponent<Probe>();
  probe->journal = &journal;
  probe->gate = scene.gate;
  // Reaches the gate at the 36th fixed step; three frames of two fixed steps each from there.
  scene.Run(35);
  journal.clear();
  for (int i = 0; i < 3; ++i) scene.world.Tick(0.04f);
  EXPECT_EQ(journal, (std::vector<std::string>{"fixed 0", "fixed 1", "fixed 2", "fixed 3", "fixed 4", "fixed 5"}));
}

}  // namespace
