// The city scene's components: camera and canvas cycling, the character toggle, teleports, enter
// prompts by tag, the top-down and minimap followers, floaters on water and the collision props.

#include "game/world/city_components.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "tests/game/game_fixture.h"

namespace {

using engine::GameObject;

// Drives the city components in a small world stepped by fixed frames, or calls them directly on
// plain local objects where no engine callback is needed. CityTest holds the world and the log;
// PromptTest adds a trigger zone with its prompt, and FloaterTest adds water and floating bodies.
// Tests that depend on physics place colliders by their transforms or let them fall, then run
// several frames so that contacts and trigger events can arrive before the result is read. Fields
// are wired after AddComponent but before the first frame, since some components act on them when
// they start.
constexpr float kFrame = GameTest::kFrame;

class CityTest : public ::testing::Test {
 protected:
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Tick(kFrame);
  }
  // Numbers the names from 0, so index i in the returned list is the object called prefix + i. The
  // world owns the objects; the pointers dangle once one is destroyed.
  std::vector<GameObject*> Objects(const char* prefix, int count, bool active) {
    std::vector<GameObject*> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(&world.CreateGameObject(prefix + std::to_string(i)));
      out.back()->SetActive(active);
    }
    return out;
  }
  static std::vector<bool> ActiveFlags(const std::vector<GameObject*>& objects) {
    std::vector<bool> flags;
    for (GameObject* o : objects) flags.push_back(o->ActiveSelf());
    return flags;
  }
  // Members are destroyed in reverse order, so the capture outlives the world and whatever is
  // logged during its teardown.
  engine::LogCapture log;
  engine::World world;
};

TEST_F(CityTest, CamerasCycleWithExactlyOneOnAfterAChange) {
  std::vector<GameObject*> cams = Objects("Cam", 3, false);
  cams[0]->SetActive(true);  // a scene state the start keeps
  auto* manager = world.CreateGameObject("Manager").AddComponent<game::EnterExitMG>();
  manager->cams = {cams[0], cams[1], cams[2]};
  // Set before the first frame because the start reads it. Camera 2 is then switched on beside
  // camera 0, which was already on, so two are active until the first change.
  manager->arraypos = 2;
  Frames(1);
  EXPECT_EQ(ActiveFlags(cams), (std::vector<bool>{true, false, true})) << "start switches on cams[arraypos] only";
  manager->ChangeCam();
  // The index wraps from the last camera, 2, to 0, and the change also clears the extra camera
  // left on by the start.
  EXPECT_EQ(manager->arraypos, 0);
  EXPECT_EQ(ActiveFlags(cams), (std::vector<bool>{true, false, false}));
  manager->ChangeCam();
  EXPECT_EQ(ActiveFlags(cams), (std::vector<bool>{false, true, false}));

  // No cameras, or a destroyed one: nothing breaks.
  game::EnterExitMG empty;
  empty.ChangeCam();
  empty.NextCamera();
  // The destroyed camera keeps its slot in the cycle: the index goes from 1 to 2, where nothing
  // can be switched on, and then to 0.
  world.DestroyImmediate(cams[2]);
  manager->ChangeCam();
  manager->ChangeCam();
  EXPECT_EQ(manager->arraypos, 0);
}

TEST_F(CityTest, CanvasesCycleSoThatExactlyOneIsOn) {
  std::vector<GameObject*> canvases = Objects("Canvas", 3, true);
  game::EnterExitMG manager;
  manager.canvas = {canvases[0], canvases[1], canvases[2]};
  // All three canvases start active, so the first call has to switch off every other canvas and
  // not just the previous one. The index advances before it is used, which is why canvas 1 comes
  // first.
  const std::vector<std::vector<bool>> expected = {
      {false, true, false}, {false, false, true}, {true, false, false}, {false, true, false}};
  for (size_t i = 0; i < expected.size(); ++i) {
    manager.NextCamera();
    EXPECT_EQ(ActiveFlags(canvases), expected[i]) << "call " << i + 1;
  }
  // Four steps from 0 over three canvases: 1, 2, 0, 1.
  EXPECT_EQ(manager.m_CurrentActiveObject, 1);
}

TEST_F(CityTest, ShowHidePanelTogglesByParityFirstCallHides) {
  GameObject& character = world.CreateGameObject("Character");
  GameObject& exitpoint = world.CreateGameObject("Exit");
  game::EnterExitMG manager;
  manager.Character.Reset(&character);
  game::EnterexitPoint point;
  point.exitpoint.Reset(&exitpoint);
  // Odd calls hide and even calls show. Both objects start active, so the first call has a visible
  // effect. The two components are separate and each keeps its own count.
  const bool expected[] = {false, true, false, true};
  for (int call = 0; call < 4; ++call) {
    manager.showhidepanel();
    point.showhidepanel();
    EXPECT_EQ(character.ActiveSelf(), expected[call]) << "call " << call + 1;
    EXPECT_EQ(exitpoint.ActiveSelf(), expected[call]) << "call " << call + 1;
  }
}

// Hears teleports of the object it is on.
struct TeleportRecorder final : engine::Component, game::ITeleportListener {
  // One (from, to) pair per teleport, in the order they were heard.
  std::vector<std::pair<glm::vec3, glm::vec3>> heard;
  void OnTeleported(const glm::vec3& from, const glm::vec3& to) override { heard.emplace_back(from, to); }
};

TEST_F(CityTest, TeleportsMoveTheCharacterKeepItsRotationAndTellItsListeners) {
  GameObject& character = world.CreateGameObject("Hero");
  const glm::quat facing = engine::math::Euler(0.0f, 37.0f, 0.0f);
  character.GetTransform().SetPositionAndRotation({1.0f, 0.0f, 2.0f}, facing);
  // The recorder sits on a child, so the notice must reach listeners below the character and not
  // only those on the character itself.
  GameObject& bones = world.CreateGameObject("Bones", &character.GetTransform());
  auto* recorder = bones.AddComponent<TeleportRecorder>();
  game::EnterExitMG manager;
  manager.character.Reset(&character);
  struct Case {
    const char* name;
    glm::vec3 at;
    // A pointer to member lets the table name which City method belongs to each point.
    void (game::EnterExitMG::*go)();
  };
  const Case cases[] = {{"ExitPoint", {-8.0f, 0.0f, -10.0f}, &game::EnterExitMG::City1},
                        {"Teleport", {8.0f, 0.5f, 18.0f}, &game::EnterExitMG::City2},
                        {"VehicleSwamp", {0.0f, 0.0f, 22.0f}, &game::EnterExitMG::City3}};
  for (const Case& c : cases) {
    GameObject& point = world.CreateGameObject(c.name);
    // The points face 90 degrees while the character faces 37, so a teleport that copied the
    // point's rotation would be caught.
    point.GetTransform().SetPositionAndRotation(c.at, engine::math::Euler(0.0f, 90.0f, 0.0f));
    if (std::string(c.name) == "ExitPoint") manager.ExitPoint.Reset(&point);
    if (std::string(c.name) == "Teleport") manager.Teleport.Reset(&point);
    if (std::string(c.name) == "VehicleSwamp") manager.VehicleSwamp.Reset(&point);
  }
  glm::vec3 from = character.GetTransform().GetPosition();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (manager.*c.go)();
    // Exact equality holds because the position is assigned rather than reached by movement.
    EXPECT_EQ(character.GetTransform().GetPosition(), c.at);
    EXPECT_LT(engine::math::Angle(character.GetTransform().GetRotation(), facing), 1e-3f);
    ASSERT_FALSE(recorder->heard.empty());
    // Each teleport starts where the last one ended: the first reports (1, 0, 2), the second (-8,
    // 0, -10), the third (8, 0.5, 18).
    EXPECT_EQ(recorder->heard.back().first, from);
    EXPECT_EQ(recorder->heard.back().second, c.at);
    from = c.at;
  }
  // Exactly one notice for each of the three moves.
  EXPECT_EQ(recorder->heard.size(), 3u);
  // A missing point or character leaves everything where it is.
  manager.VehicleSwamp.Reset();
  manager.City3();
  EXPECT_EQ(recorder->heard.size(), 3u);
}

// A trigger zone with a prompt, and colliders walked through it by their transforms.
class PromptTest : public CityTest {
 protected:
  // The zone is a 2 m cube at the origin, reaching 1 m to each side. The prompt starts disabled,
  // so a test that finds it enabled knows that the zone did it.
  void SetUp() override {
    GameObject& zoneObject = world.CreateGameObject("Zone");
    auto* box = zoneObject.AddComponent<engine::BoxCollider>();
    box->SetSize(glm::vec3(2.0f));
    box->SetIsTrigger(true);
    zone = zoneObject.AddComponent<game::EnterexitPoint>();
    prompt = world.CreateGameObject("Prompt").AddComponent<engine::Image>();
    prompt->SetEnabled(false);
    zone->Enterpoint.Reset(prompt);
  }
  // Starts at x = 5 with a radius of 0.3, well clear of the zone's edge at x = 1. The body is
  // kinematic, so gravity doesn't move it and only the test's transform changes do.
  GameObject& Walker(const char* tag) {
    GameObject& object = world.CreateGameObject(tag);
    object.SetTag(tag);
    object.GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    object.AddComponent<engine::CapsuleCollider>()->SetRadius(0.3f);
    object.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    return object;
  }
  game::EnterexitPoint* zone = nullptr;
  engine::Image* prompt = nullptr;
};

TEST_F(PromptTest, ThePromptShowsOnlyWhileAPlayerIsInside) {
  GameObject& player = Walker("Player");
  Frames(3);
  EXPECT_FALSE(prompt->GetEnabled());
  player.GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
  // A changed transform takes effect only when the physics steps, so a few frames pass before the
  // trigger result is read.
  Frames(3);
  EXPECT_TRUE(prompt->GetEnabled());
  Frames(30);
  EXPECT_TRUE(prompt->GetEnabled()) << "staying keeps it";
  player.GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
  Frames(3);
  EXPECT_FALSE(prompt->GetEnabled());
}

TEST_F(PromptTest, OtherTagsChangeNothing) {
  GameObject& enemy = Walker("Enemy");
  enemy.GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
  Frames(3);
  EXPECT_FALSE(prompt->GetEnabled());
  // Forced on by hand: the enemy's exit could not be told from doing nothing if the prompt were
  // already off.
  prompt->SetEnabled(true);
  enemy.GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
  Frames(3);
  EXPECT_TRUE(prompt->GetEnabled());
}

TEST_F(CityTest, FollowersKeepTheirHeightAndTheMinimapLooksStraightDown) {
  GameObject& player = world.CreateGameObject("Player");
  player.GetTransform().SetPositionAndRotation({10.0f, 0.0f, 5.0f}, engine::math::Euler(0.0f, 30.0f, 0.0f));
  GameObject& map = world.CreateGameObject("Minimap");
  map.GetTransform().SetPosition({0.0f, 50.0f, 0.0f});
  // Both followers take the player's x and z and keep their own height, 50 here and 24 for the one
  // below. The minimap also takes the player's yaw.
  map.AddComponent<game::minimap>()->PlayerTransf.Reset(&player.GetTransform());
  GameObject& top = world.CreateGameObject("Top");
  top.GetTransform().SetPositionAndRotation({3.0f, 24.0f, -1.0f}, engine::math::Euler(90.0f, 0.0f, 0.0f));
  top.AddComponent<game::Nsever>()->PlayerTransf.Reset(&player.GetTransform());
  Frames(1);

  EXPECT_EQ(map.GetTransform().GetPosition(), glm::vec3(10.0f, 50.0f, 5.0f));
  const glm::vec3 euler = engine::math::EulerAngles(map.GetTransform().GetRotation());
  EXPECT_NEAR(euler.x, 90.0f, 1e-3f);
  EXPECT_NEAR(euler.y, 30.0f, 1e-3f);
  // Wraps the roll into the range around zero, so that a reading of 359.9999 counts as -0.0001 and
  // not as a full turn away.
  EXPECT_NEAR(std::fmod(euler.z + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);
  // At a pitch of 90 degrees yaw and roll turn about the same axis, so the direction vectors are
  // checked too; they don't depend on how the angles are split.
  const glm::vec3 forward = map.GetTransform().GetRotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(forward.y, -1.0f, 1e-5f) << "looks straight down";
  // The top of the map image is the player's heading.
  const glm::vec3 up = map.GetTransform().GetRotation() * glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 heading = player.GetTransform().GetRotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(glm::dot(up, heading), 1.0f, 1e-5f);

  EXPECT_EQ(top.GetTransform().GetPosition(), glm::vec3(10.0f, 24.0f, 5.0f));
  // The player also rises to y = 2, which must not lift the follower from 24.
  player.GetTransform().SetPosition({-4.0f, 2.0f, 7.0f});
  Frames(1);
  EXPECT_EQ(top.GetTransform().GetPosition(), glm::vec3(-4.0f, 24.0f, 7.0f));

  // A player gone: the followers stay put.
  world.DestroyImmediate(&player);
  Frames(1);
  EXPECT_EQ(top.GetTransform().GetPosition(), glm::vec3(-4.0f, 24.0f, 7.0f));
}

// The lift is the depth below the water object's origin times the speed, clamped to 0..limit, then
// multiplied by gravity. At y = -0.5 and speed 1 that is 0.5 * 9.81 = 4.905; speed 2 doubles it to
// 9.81. At y = -2 the factor 2 is cut to 1.15, and at y = 0.3 the negative depth becomes 0.
TEST(MyFloaterLift, IsClampedBetweenZeroAndTheLimitTimesGravity) {
  struct Case {
    float ownY, speed, limit, lift;
  };
  const float g = 9.81f;
  const Case cases[] = {
      {-2.0f, 1.0f, 1.15f, 1.15f * g},                             // deep: clamped
      {-0.5f, 1.0f, 1.15f, 4.905f},    {0.3f, 1.0f, 1.15f, 0.0f},  // above the water object's origin
      {-0.5f, 2.0f, 1.15f, 9.81f},     {-0.5f, 1.0f, 0.25f, 0.25f * g},
  };
  for (const Case& c : cases) {
    game::MyFloater floater;
    floater.floatUpSpeed = c.speed;
    floater.floatUpSpeedLimit = c.limit;
    EXPECT_NEAR(floater.UpwardAcceleration(0.0f, c.ownY, g), c.lift, 1e-4f) << "y " << c.ownY << " speed " << c.speed;
  }
}

// A water volume on layer 11 (origin at y = 0, the volume below it) and a floater.
class FloaterTest : public CityTest {
 protected:
  // The 6 m high box is centred 3 m below the origin, so the water fills y = -6 to 0 and its
  // surface lies at the object's own height, from which the depth is measured. Sideways it ends at
  // 5 m.
  GameObject& Water(int layer) {
    GameObject& water = world.CreateGameObject("Water");
    water.SetLayer(layer);
    auto* volume = water.AddComponent<engine::BoxCollider>();
    volume->SetSize({10.0f, 6.0f, 10.0f});
    volume->SetCenter({0.0f, -3.0f, 0.0f});
    volume->SetIsTrigger(true);
    return water;
  }
  engine::Rigidbody* Floater(glm::vec3 at) {
    GameObject& object = world.CreateGameObject("Floater");
    object.GetTransform().SetPosition(at);
    object.AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
    auto* body = object.AddComponent<engine::Rigidbody>();
    object.AddComponent<game::MyFloater>();
    return body;
  }
};

TEST_F(FloaterTest, WaterLiftsSlowsAndLetsGoOnExit) {
  Water(game::kWaterLayer);
  // At 2 m deep the lift is at its limit of 1.15 g, which leaves about 0.15 g upwards before drag.
  engine::Rigidbody* body = Floater({0.0f, -2.0f, 0.0f});
  Frames(3);
  EXPECT_FLOAT_EQ(body->GetDrag(), game::MyFloater::kWaterDrag);
  EXPECT_FLOAT_EQ(body->GetAngularDrag(), game::MyFloater::kWaterAngularDrag);
  Frames(20);
  EXPECT_GT(body->GetVelocity().y, 0.0f) << "1.15 g up against 1 g down";
  // Out of the water sideways: both drags back to 0.
  body->GetTransform()->SetPosition({20.0f, -2.0f, 0.0f});
  // Stops the rise gained in the water, so that the body stays beside the volume, 15 m past its
  // edge, while the exit is handled.
  body->SetVelocity(glm::vec3(0.0f));
  Frames(3);
  EXPECT_FLOAT_EQ(body->GetDrag(), 0.0f);
  EXPECT_FLOAT_EQ(body->GetAngularDrag(), 0.0f);
}

TEST_F(FloaterTest, AboveTheOriginKeepsTheDragWithoutLiftAndOtherLayersDoNothing) {
  Water(game::kWaterLayer);
  engine::Rigidbody* body = Floater({0.0f, 0.1f, 0.0f});  // the sphere still reaches into the volume
  // With gravity on, the body would sink below the origin and gain lift, and its speed would no
  // longer show that the lift is zero. The sphere spans y = -0.15 to 0.35, so it touches the water
  // while its centre stays above.
  body->SetUseGravity(false);
  Frames(5);
  EXPECT_FLOAT_EQ(body->GetDrag(), game::MyFloater::kWaterDrag);
  EXPECT_NEAR(body->GetVelocity().y, 0.0f, 1e-5f);

  // A separate world, so the water created above can't reach this floater. The pool keeps its
  // default layer, and the unchanged drag shows that its trigger is ignored.
  engine::World other;
  GameObject& pool = other.CreateGameObject("Pool");
  auto* volume = pool.AddComponent<engine::BoxCollider>();
  volume->SetSize(glm::vec3(10.0f));
  volume->SetIsTrigger(true);
  GameObject& floater = other.CreateGameObject("Floater");
  floater.AddComponent<engine::SphereCollider>();
  auto* dry = floater.AddComponent<engine::Rigidbody>();
  dry->SetUseGravity(false);
  floater.AddComponent<game::MyFloater>();
  // Frames steps only the fixture's world, so this one is ticked directly.
  for (int i = 0; i < 5; ++i) other.Tick(kFrame);
  EXPECT_FLOAT_EQ(dry->GetDrag(), 0.0f);
  EXPECT_NEAR(dry->GetVelocity().y, 0.0f, 1e-5f);
}

TEST_F(CityTest, ACollisionGivesTheStolbOneRigidBodyOnlyEver) {
  GameObject& ground = world.CreateGameObject("Ground");
  ground.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
  ground.AddComponent<engine::BoxCollider>()->SetSize({20.0f, 1.0f, 20.0f});
  // The post gives itself the body: after that its own falling contacts keep arriving.
  GameObject& post = world.CreateGameObject("Post");
  // A 3 m post centred at 1.5 stands exactly on the ground, whose top face is at y = 0. It has no
  // rigid body yet and therefore stays put until the ball lands on it.
  post.GetTransform().SetPosition({0.0f, 1.5f, 0.0f});
  post.AddComponent<engine::BoxCollider>()->SetSize({0.3f, 3.0f, 0.3f});
  post.AddComponent<game::physics>()->stolb.Reset(&post);
  GameObject& ball = world.CreateGameObject("Ball");
  ball.GetTransform().SetPosition({0.0f, 4.0f, 0.0f});
  ball.AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  ball.AddComponent<engine::Rigidbody>();
  // Two seconds: the ball has only 0.7 m to fall to the post's top, so most of the time is left
  // for further contacts, each of which could add another body.
  Frames(120);
  ASSERT_EQ(post.GetComponents<engine::Rigidbody>().size(), 1u);
  EXPECT_FLOAT_EQ(post.GetComponent<engine::Rigidbody>()->GetMass(), 1.0f);
  // Any drop below the starting height shows that the new body really moves the post.
  EXPECT_LT(post.GetTransform().GetPosition().y, 1.5f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

  // No stolb: nothing happens.
  game::physics lone;
  // Called directly with an empty collision and no `stolb` set; it must return without touching
  // either.
  lone.OnCollisionEnter(engine::Collision{});
}

TEST_F(CityTest, ACollisionSwitchesTheTargetOff) {
  GameObject& crate = world.CreateGameObject("Crate");
  crate.AddComponent<engine::BoxCollider>();
  GameObject& lamp = world.CreateGameObject("Lamp");
  crate.AddComponent<game::DeactiveonColision>()->targetObject.Reset(&lamp);
  GameObject& ball = world.CreateGameObject("Ball");
  ball.GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
  ball.AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  ball.AddComponent<engine::Rigidbody>();
  Frames(10);
  // In 10 frames the ball has dropped only about 0.14 m from y = 3, so the lamp must still be on.
  // This rules out a switch-off at start and leaves the later contact as the cause.
  EXPECT_TRUE(lamp.ActiveSelf());
  Frames(60);
  EXPECT_FALSE(lamp.ActiveSelf());
}

}  // namespace
