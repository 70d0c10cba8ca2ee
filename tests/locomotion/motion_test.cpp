// Controller wrappers and root-motion applicators: the wrapper's operations against the engine's
// character controller, the applicators' routing, locks and gravity, and the animator's fallback
// that adds the standard applicator by type name.

#include <cmath>
#include <limits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "locomotion/locomotion_registration.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/motion/root_motion_applicator_template.h"
#include "locomotion/motion/zuv_decouple_motion_applicator.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "samples/demo/animator_character.h"
#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/animator_test_database.h"

namespace {

using ZuvGameplay::EngineControllerWrapper;
using ZuvGameplay::GenericControllerWrapper;

// Checks where motion handed to an applicator ends up: in a controller wrapper, or straight in a
// transform. The wrapper tests drive a real character controller through a small physics scene,
// while the applicator tests swap in a wrapper that writes down its calls and moves nothing, so a
// changed transform proves that the wrapper was passed by. Wrapper and root are looked up when an
// applicator is created, so the tests put them in place first and start log capture before the
// step whose messages they read. The last test goes through the animator, which creates the
// applicator itself on its first tick.
constexpr const char* kNoWrapperWarning =
    "Attached Generic Controller Wrapper is null. Root motion will be applied directly to transform";

// The up axis is +Y, so Yaw(90) turns the forward axis +Z onto +X. YawOf reads angles back with
// the same sign.
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// Turns +Z by the quaternion and measures its heading in the XZ plane: for Yaw(90) the forward
// vector is (1, 0, 0) and atan2(1, 0) gives 90. Results lie between -180 and 180, so expected
// angles must stay in that range, and pitch or roll is not reported.
float YawOf(const glm::quat& q) {
  const glm::vec3 f = q * glm::vec3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}

// A wrapper that records what it is asked and answers from settable values.
class RecordingWrapper : public GenericControllerWrapper {
 public:
  // A part that the call did not carry keeps its neutral value, zero for the delta and identity
  // for the rotation. glm's quaternion constructor takes w first, so {1, 0, 0, 0} is the identity.
  struct Call {
    char kind;  // 'm' Move, 'b' MoveAndRotate, 'r' Rotate
    glm::vec3 delta{0.0f};
    glm::quat rotation{1, 0, 0, 0};
  };
  // The answers below are set by a test before it calls the applicator. They stay as set, since no
  // recorded move changes them.
  bool grounded = false;
  glm::vec3 velocity{0.0f};
  bool gravityWhenGrounded = false;
  std::vector<Call> calls;
  // Placements are kept apart from `calls`, so a test can count moves and turns without teleports
  // among them. Just the position is recorded; a rotation given with it is dropped.
  std::vector<glm::vec3> placed;

  bool IsGrounded() const override { return grounded; }
  glm::vec3 Velocity() const override { return velocity; }
  bool CollisionEnabled() const override { return true; }
  void SetCollisionEnabled(bool) override {}
  // Records without touching the transform. Tests rely on this: a character still at the origin
  // shows that the applicator did not also move it by itself.
  void Move(const glm::vec3& d) override { calls.push_back({'m', d, glm::quat(1, 0, 0, 0)}); }
  void MoveAndRotate(const glm::vec3& d, const glm::quat& r) override { calls.push_back({'b', d, r}); }
  void Rotate(const glm::quat& r) override { calls.push_back({'r', glm::vec3(0.0f), r}); }
  float MaxStepHeight() const override { return 0.3f; }
  void SetMaxStepHeight(float) override {}
  float Height() const override { return 2.0f; }
  void SetHeight(float) override {}
  glm::vec3 Center() const override { return glm::vec3(0, 1, 0); }
  void SetCenter(const glm::vec3&) override {}
  float Radius() const override { return 0.5f; }
  void SetRadius(float) override {}
  bool ApplyGravityWhenGrounded() const override { return gravityWhenGrounded; }
  void Initialize() override {}
  void SetPosition(const glm::vec3& p) override { placed.push_back(p); }
  void SetRotation(const glm::quat&) override {}
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat&) override { placed.push_back(p); }
  glm::vec3 GetCachedMoveDelta() const override { return glm::vec3(0.0f); }
  glm::quat GetCachedRotDelta() const override { return glm::quat(1, 0, 0, 0); }
};

// ---- EngineControllerWrapper against the engine's controller -------------------------------------

class WrapperTest : public ::testing::Test {
 protected:
  // Order matters: overlap recovery is switched off before the wrapper is added, so the first test
  // can see that adding the wrapper switches it on. The ground box is 1 high and centred at -0.5,
  // which puts its top at y = 0, and the body starts 0.02 above it.
  void SetUp() override {
    physicstest::AddBox(world, "Ground", {0, -0.5f, 0}, {100, 1, 100});
    physicstest::AddBox(world, "Wall", {0, 1, 2}, {10, 2, 0.2f});  // face at z = 1.9
    engine::GameObject& body = physicstest::Place(world, "Body", {0, 0.02f, 0});
    controller = body.AddComponent<engine::CharacterController>();
    controller->SetCenter({0, 1, 0});
    controller->SetEnableOverlapRecovery(false);
    wrapper = body.AddComponent<EngineControllerWrapper>();
  }
  glm::vec3 Position() const { return wrapper->GetTransform()->GetPosition(); }

  engine::World world;
  engine::CharacterController* controller = nullptr;
  EngineControllerWrapper* wrapper = nullptr;
};

TEST_F(WrapperTest, AnswersFromTheControllerAndTurnsOnOverlapRecovery) {
  EXPECT_TRUE(controller->GetEnableOverlapRecovery());  // turned on when the wrapper was created
  // Values are written on one side and read on the other, step offset from controller to wrapper
  // and height the other way, which shows that both share one set of numbers.
  controller->SetStepOffset(0.25f);
  wrapper->SetHeight(1.8f);
  wrapper->SetRadius(0.4f);
  wrapper->SetCenter({0, 0.9f, 0});
  EXPECT_FLOAT_EQ(wrapper->MaxStepHeight(), 0.25f);
  EXPECT_FLOAT_EQ(controller->GetHeight(), 1.8f);
  EXPECT_FLOAT_EQ(wrapper->Radius(), 0.4f);
  EXPECT_EQ(wrapper->Center(), glm::vec3(0, 0.9f, 0));
  EXPECT_FALSE(wrapper->ApplyGravityWhenGrounded());
  EXPECT_EQ(wrapper->GetCachedMoveDelta(), glm::vec3(0.0f));
  EXPECT_EQ(wrapper->GetCachedRotDelta(), glm::quat(1, 0, 0, 0));
  // The grounded state is asked for after a move with a downward part, which is what brings the
  // body against the ground.
  wrapper->Move({0, -0.01f, 0.1f});
  EXPECT_TRUE(wrapper->IsGrounded());
  EXPECT_EQ(wrapper->IsGrounded(), controller->IsGrounded());
  EXPECT_EQ(wrapper->Velocity(), controller->GetVelocity());
}

TEST_F(WrapperTest, CollisionOnStopsAtTheWallOffPassesThrough) {
  // Asks for 40 x 0.1 = 4 m, far more than the room there is. The body's centre stops one radius
  // (0.5) and one skin width short of the wall face at 1.9.
  for (int i = 0; i < 40; ++i) wrapper->Move({0, -0.01f, 0.1f});
  EXPECT_NEAR(Position().z, 1.9f - 0.5f - controller->GetSkinWidth(), 0.03f);
  EXPECT_TRUE(wrapper->IsGrounded());

  wrapper->SetCollisionEnabled(false);
  EXPECT_FALSE(wrapper->CollisionEnabled());
  EXPECT_FALSE(controller->GetEnabled());
  const glm::vec3 before = Position();
  // With collision off, 20 x 0.1 = 2 m is covered in full, from about 1.4 to about 3.4, which is
  // beyond the wall's far face at 2.1. The height is compared exactly because the delta has no
  // vertical part and nothing else may add one.
  for (int i = 0; i < 20; ++i) wrapper->Move({0, 0, 0.1f});
  EXPECT_NEAR(Position().z, before.z + 2.0f, 1e-4f);  // plain translation through the wall
  EXPECT_EQ(Position().y, before.y);
  EXPECT_TRUE(wrapper->IsGrounded());  // the controller's last grounded state
}

// Two states are watched here: the wrapper's own collision flag and the collider's enabled state.
// Setting the flag to the value it already has writes nothing, so the two can disagree, and
// callers can't read one from the other.
TEST_F(WrapperTest, CollisionSwitchTouchesTheColliderOnlyOnAChange) {
  controller->SetEnabled(false);       // someone else switched the collider off
  wrapper->SetCollisionEnabled(true);  // already true: the collider is left alone
  EXPECT_FALSE(controller->GetEnabled());
  controller->SetEnabled(true);

  // Disabling the wrapper re-enables the collider, the flag keeps reading false, and switching
  // collision on again finds the collider enabled.
  wrapper->SetCollisionEnabled(false);
  EXPECT_FALSE(controller->GetEnabled());
  wrapper->SetEnabled(false);
  EXPECT_TRUE(controller->GetEnabled());
  EXPECT_FALSE(wrapper->CollisionEnabled());
  wrapper->SetEnabled(true);
  // Enabling the wrapper again does not bring back the switched-off collider, although the flag
  // still reads false at this point.
  EXPECT_TRUE(controller->GetEnabled());
  wrapper->SetCollisionEnabled(true);
  EXPECT_TRUE(controller->GetEnabled());
  EXPECT_TRUE(wrapper->CollisionEnabled());
}

TEST_F(WrapperTest, MoveAndRotateTurnsFirstAndMovesInWorldAxes) {
  // The delta is in world axes. Had it been turned with the body, +X would have become -Z under a
  // yaw of 90 and the body would stand at z = -0.1 instead of x = 0.1.
  wrapper->MoveAndRotate({0.1f, 0, 0}, Yaw(90.0f));
  EXPECT_NEAR(YawOf(wrapper->GetTransform()->GetRotation()), 90.0f, 1e-3f);
  EXPECT_NEAR(Position().x, 0.1f, 1e-4f);
  EXPECT_NEAR(Position().z, 0.0f, 1e-4f);
  wrapper->Rotate(Yaw(-30.0f));  // new = current x delta
  EXPECT_NEAR(YawOf(wrapper->GetTransform()->GetRotation()), 60.0f, 1e-3f);
  wrapper->SetPositionAndRotation({3, 0.02f, -1}, Yaw(10.0f));
  // Placement is compared exactly: the position is written as given, with no sweep against the
  // scene on the way.
  EXPECT_EQ(Position(), glm::vec3(3, 0.02f, -1));
  EXPECT_NEAR(YawOf(wrapper->GetTransform()->GetRotation()), 10.0f, 1e-3f);
}

TEST(EngineControllerWrapper, WithoutAControllerSaysSoAndDisablesItself) {
  // Capture starts before the component is added, because the error is logged while it is being
  // created.
  engine::LogCapture log;
  engine::World world;
  engine::GameObject& body = world.CreateGameObject("Body");
  auto* wrapper = body.AddComponent<EngineControllerWrapper>();
  EXPECT_FALSE(wrapper->GetEnabled());
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"EngineControllerWrapper: no CharacterController was found on this object. The "
                                     "EngineControllerWrapper is disabled."});
  // Its operations still answer, moving the object's transform.
  EXPECT_FALSE(wrapper->IsGrounded());
  EXPECT_EQ(wrapper->Velocity(), glm::vec3(0.0f));
  // With no controller to sweep the body, the delta is simply added to the transform, even though
  // the wrapper is disabled.
  wrapper->Move({1, 0, 0});
  EXPECT_EQ(body.GetTransform().GetPosition(), glm::vec3(1, 0, 0));
}

// ---- ZuvRootMotionApplicator ----------------------------------------------------------------------

struct ApplicatorRig {
  engine::World world;
  engine::GameObject* object = nullptr;
  RecordingWrapper* wrapper = nullptr;
  Zuv::ZuvRootMotionApplicator* applicator = nullptr;
  // The wrapper has to be added before the applicator, which searches for one at creation and logs
  // a warning if there is none. Without a wrapper the pointer stays null, and tests that run both
  // ways check it before use.
  explicit ApplicatorRig(bool withWrapper) {
    object = &world.CreateGameObject("Character");
    if (withWrapper) wrapper = object->AddComponent<RecordingWrapper>();
    applicator = object->AddComponent<Zuv::ZuvRootMotionApplicator>();
  }
};

TEST(ZuvRootMotionApplicator, DisplacementByLockGravityAndWrapperState) {
  struct Case {
    const char* name;
    bool gravity, grounded, gravityWhenGrounded;
    glm::vec3 lock, rootDelta, warp, velocity;
    glm::vec3 expected;
  };
  const glm::vec3 one(1.0f);
  // With the numbers in: (-2 - 0.1962) x 0.02 = -0.043924 for the falling body, and -0.1962 x 0.02
  // = -0.003924 for the one that starts at rest.
  const float fall = (-2.0f - 9.81f * 0.02f) * 0.02f;  // (vy + g dt) dt
  const float settle = (0.0f - 9.81f * 0.02f) * 0.02f;
  // Root delta and warp are added first, then scaled per axis by the lock: in the first case (0.1,
  // 0.07, 0.01) times (1, 0, 1) leaves (0.1, 0, 0.01). A lock is a factor, not a switch, so 0.5
  // turns a rise of 0.04 into 0.02. In the airborne case gravity discards the whole vertical sum
  // of 0.35 and puts the fall in its place. On the ground the body's velocity of -2 is ignored
  // unless gravity while grounded is asked for.
  const Case cases[] = {
      {"lock drops vertical motion and warp",
       false,
       false,
       false,
       {1, 0, 1},
       {0.1f, 0.05f, 0},
       {0, 0.02f, 0.01f},
       {},
       {0.1f, 0, 0.01f}},
      {"no gravity: everything passes",
       false,
       false,
       false,
       one,
       {0.1f, 0.05f, 0},
       {0.01f, 0, 0},
       {0, -2, 0},
       {0.11f, 0.05f, 0}},
      {"airborne: gravity replaces the vertical",
       true,
       false,
       false,
       one,
       {0.1f, 0.05f, 0},
       {0, 0.3f, 0},
       {0, -2, 0},
       {0.1f, fall, 0}},
      {"grounded: the animation's own vertical",
       true,
       true,
       false,
       {1, 0.5f, 1},
       {0.1f, 0.04f, 0},
       {},
       {0, -2, 0},
       {0.1f, 0.02f, 0}},
      {"grounded, gravity while grounded", true, true, true, one, {0.1f, 0.04f, 0}, {}, {0, 0, 0}, {0.1f, settle, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig for each case keeps the call count at one and lets no setting carry over.
    ApplicatorRig rig(true);
    rig.applicator->m_enableGravity = c.gravity;
    rig.applicator->m_axisLock = c.lock;
    rig.wrapper->grounded = c.grounded;
    rig.wrapper->gravityWhenGrounded = c.gravityWhenGrounded;
    rig.wrapper->velocity = c.velocity;
    rig.applicator->HandleRootMotion(c.rootDelta, Yaw(5.0f), c.warp, Yaw(1.0f), 0.02f);
    // Displacement and turn must arrive together in one call. Two calls would sweep the controller
    // or turn the body more than once in a frame.
    ASSERT_EQ(rig.wrapper->calls.size(), 1u);
    EXPECT_EQ(rig.wrapper->calls[0].kind, 'b');
    EXPECT_NEAR(rig.wrapper->calls[0].delta.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(rig.wrapper->calls[0].delta.y, c.expected.y, 1e-6f);
    EXPECT_NEAR(rig.wrapper->calls[0].delta.z, c.expected.z, 1e-6f);
    EXPECT_NEAR(YawOf(rig.wrapper->calls[0].rotation), 6.0f, 1e-3f);  // root turn then warp
    EXPECT_EQ(rig.object->GetTransform().GetPosition(), glm::vec3(0.0f));
  }
}

TEST(ZuvRootMotionApplicator, RotationOnlyPausedFramesAndBadMotion) {
  {
    SCOPED_TRACE("rotation only: a turn, no displacement, not even gravity");
    ApplicatorRig rig(true);
    rig.applicator->SetRotationOnly(true);
    rig.applicator->SetEnableGravity(true);
    // Both displacements are non-zero and gravity is on, so a turn-only call shows that all three
    // were left out. The turns still add up: 3 + 2 = 5.
    rig.applicator->HandleRootMotion({0.1f, 0, 0.2f}, Yaw(3.0f), {0.5f, 0, 0}, Yaw(2.0f), 0.02f);
    ASSERT_EQ(rig.wrapper->calls.size(), 1u);
    EXPECT_EQ(rig.wrapper->calls[0].kind, 'r');
    EXPECT_NEAR(YawOf(rig.wrapper->calls[0].rotation), 5.0f, 1e-3f);
  }
  {
    SCOPED_TRACE("a frame without time only turns, keeping the body's fall");
    ApplicatorRig rig(true);
    rig.applicator->SetEnableGravity(true);
    rig.wrapper->velocity = {0, -3, 0};
    // NaN compares false with everything, so a check that merely looks for time at or below zero
    // would let it through. It has to end in the turn-only path like the other two.
    for (float dt : {0.0f, -0.01f, std::numeric_limits<float>::quiet_NaN()}) {
      rig.applicator->HandleRootMotion({0.1f, 0, 0}, Yaw(1.0f), {}, Yaw(0.0f), dt);
      // Guards the back() below, which is undefined on an empty vector. The rig is shared by the
      // three times, so the last call is the one to look at.
      ASSERT_FALSE(rig.wrapper->calls.empty());
      EXPECT_EQ(rig.wrapper->calls.back().kind, 'r');
    }
  }
  {
    SCOPED_TRACE("motion that is not finite is dropped");
    ApplicatorRig rig(true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad component drops the whole delta: the valid 0.1 on z is not applied either. The
    // rotation is judged separately and becomes the identity, and the wrapper still gets its one
    // call.
    rig.applicator->HandleRootMotion({nan, 0, 0.1f}, glm::quat(nan, 0, 0, 0), {}, Yaw(0.0f), 0.02f);
    ASSERT_EQ(rig.wrapper->calls.size(), 1u);
    EXPECT_EQ(rig.wrapper->calls[0].delta, glm::vec3(0.0f));
    EXPECT_EQ(rig.wrapper->calls[0].rotation, glm::quat(1, 0, 0, 0));
  }
}

TEST(ZuvRootMotionApplicator, WithoutAUsableWrapperTheRootTransformMoves) {
  for (const bool disabledWrapper : {false, true}) {
    SCOPED_TRACE(disabledWrapper ? "disabled wrapper" : "no wrapper");
    engine::LogCapture log;
    ApplicatorRig rig(disabledWrapper);
    // The second run has a wrapper that is still enabled when the applicator is created, so it is
    // found and no warning is logged. It is disabled afterwards, which shows that HandleRootMotion
    // looks at the enabled state when it is called.
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), disabledWrapper ? 0u : 1u);
    if (!disabledWrapper) {
      EXPECT_EQ(log.Texts(engine::LogLevel::Warning)[0], kNoWrapperWarning);
    }
    if (rig.wrapper) rig.wrapper->SetEnabled(false);
    rig.applicator->SetEnableGravity(true);  // no body to fall: the transform must not sink
    // The yaw of 90 tells world axes from local ones. A hundred steps of 0.01 on x and z end at
    // (1, 0, 1) in world axes; turned with the body they would end at z = -1.
    rig.object->GetTransform().SetRotation(Yaw(90.0f));
    for (int i = 0; i < 100; ++i)
      rig.applicator->HandleRootMotion({0.01f, 0.0f, 0.0f}, Yaw(0.0f), {0.0f, 0.0f, 0.01f}, Yaw(0.0f), 0.02f);
    const glm::vec3 p = rig.object->GetTransform().GetPosition();
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);
    EXPECT_NEAR(p.z, 1.0f, 1e-4f);
    EXPECT_EQ(p.y, 0.0f);
    if (rig.wrapper) {
      EXPECT_TRUE(rig.wrapper->calls.empty());
    }
    // Placement follows the same rule as motion here: a disabled wrapper is skipped and the
    // transform is written. The decouple applicator differs, as it places through a disabled
    // wrapper too.
    rig.applicator->SetPosition({5, 0, 5});
    EXPECT_EQ(rig.object->GetTransform().GetPosition(), glm::vec3(5, 0, 5));
  }
}

TEST(ZuvRootMotionApplicator, AngularWarpingTurnsByTheWarpAlone) {
  // A character facing 90 degrees: the warp turns it about the up axis from there.
  {
    ApplicatorRig rig(false);
    engine::LogCapture log;
    rig.object->GetTransform().SetRotation(Yaw(90.0f));
    rig.applicator->HandleAngularErrorWarping(Yaw(-4.0f));
    EXPECT_NEAR(YawOf(rig.object->GetTransform().GetRotation()), 86.0f, 1e-3f);
  }
  {
    ApplicatorRig rig(true);
    // Unlike HandleRootMotion, the angular warp goes to the wrapper even when that is disabled,
    // and the call carries the warp alone.
    rig.wrapper->SetEnabled(false);  // used whenever it exists
    rig.applicator->HandleAngularErrorWarping(Yaw(-4.0f));
    ASSERT_EQ(rig.wrapper->calls.size(), 1u);
    EXPECT_EQ(rig.wrapper->calls[0].kind, 'r');
    EXPECT_NEAR(YawOf(rig.wrapper->calls[0].rotation), -4.0f, 1e-3f);
  }
}

TEST(ZuvRootMotionApplicator, FindsTheWrapperAndTheAnimationRootWhenCreated) {
  ZuvTest::AnimatorTestDatabase db = ZuvTest::MakeAnimatorTestDatabase();
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter c = factory.Build(world, db.data.get());
  engine::GameObject& rootObject = world.CreateGameObject("Root");
  auto* rootWrapper = rootObject.AddComponent<RecordingWrapper>();
  // The animation root must be set before the applicator is added, since root and wrapper are both
  // taken at creation. The wrapper sits on the root's object and not on the character's, so
  // finding it proves that the search starts from the root.
  c.zuv->m_animationRoot.Reset(&rootObject.GetTransform());
  engine::LogCapture log;
  auto* applicator = c.object->AddComponent<Zuv::ZuvRootMotionApplicator>();
  EXPECT_EQ(applicator->RootTransform(), &rootObject.GetTransform());
  EXPECT_EQ(applicator->ControllerWrapper(), rootWrapper);  // from the root's object
  EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty());
}

// ---- The decouple applicator (without its decoupler) and the template ------------------------------

TEST(ZuvDecoupleMotionApplicator, MovesTheModelOrTheControllerWithoutLocksOrGravity) {
  for (const bool toController : {false, true}) {
    SCOPED_TRACE(toController ? "to the controller" : "to the model");
    engine::World world;
    engine::GameObject& object = world.CreateGameObject("Character");
    auto* wrapper = object.AddComponent<RecordingWrapper>();
    auto* applicator = object.AddComponent<Zuv::ZuvDecoupleMotionApplicator>();
    EXPECT_EQ(applicator->RootTransform(), &object.GetTransform());  // no animator: its own transform
    applicator->SetApplyMovementToController(toController);
    // The sum (0.1, 0.05, 0.1) is expected unchanged, with its vertical part, in both modes. The
    // turns add to 2 + 1 = 3, and the angular warp of 4 follows as a second call, or brings the
    // model to 7 when the transform is written directly.
    applicator->HandleRootMotion({0.1f, 0.05f, 0}, Yaw(2.0f), {0, 0, 0.1f}, Yaw(1.0f), 0.02f);
    applicator->HandleAngularErrorWarping(Yaw(4.0f));
    if (toController) {
      ASSERT_EQ(wrapper->calls.size(), 2u);
      EXPECT_EQ(wrapper->calls[0].kind, 'b');
      EXPECT_EQ(wrapper->calls[0].delta, glm::vec3(0.1f, 0.05f, 0.1f));
      EXPECT_NEAR(YawOf(wrapper->calls[0].rotation), 3.0f, 1e-3f);
      EXPECT_EQ(wrapper->calls[1].kind, 'r');
      EXPECT_EQ(object.GetTransform().GetPosition(), glm::vec3(0.0f));
    } else {
      EXPECT_TRUE(wrapper->calls.empty());
      EXPECT_EQ(object.GetTransform().GetPosition(), glm::vec3(0.1f, 0.05f, 0.1f));
      EXPECT_NEAR(YawOf(object.GetTransform().GetRotation()), 7.0f, 1e-3f);
    }
    // Placement goes through the wrapper whenever one exists, enabled or not.
    wrapper->SetEnabled(false);
    applicator->SetPosition({2, 0, 2});
    // Holds in both modes: even when motion goes to the model, a placement is handed to the
    // wrapper.
    ASSERT_EQ(wrapper->placed.size(), 1u);
    EXPECT_EQ(wrapper->placed[0], glm::vec3(2, 0, 2));
  }
}

TEST(RootMotionApplicatorTemplate, WritesStraightToTheRoot) {
  engine::World world;
  engine::GameObject& object = world.CreateGameObject("Character");
  auto* applicator = object.AddComponent<RootMotionApplicatorTemplate>();
  // A turned root shows that the deltas are applied in world axes: the position becomes their
  // plain sum (0.1, 0, 0.2). The heading goes 90 + 2 + 1 = 93, and the warp of -3 brings it back
  // to 90.
  object.GetTransform().SetRotation(Yaw(90.0f));
  applicator->HandleRootMotion({0.1f, 0, 0}, Yaw(2.0f), {0, 0, 0.2f}, Yaw(1.0f), 0.02f);
  EXPECT_NEAR(glm::length(object.GetTransform().GetPosition() - glm::vec3(0.1f, 0, 0.2f)), 0.0f, 1e-6f);
  EXPECT_NEAR(YawOf(object.GetTransform().GetRotation()), 93.0f, 1e-3f);
  applicator->HandleAngularErrorWarping(Yaw(-3.0f));
  EXPECT_NEAR(YawOf(object.GetTransform().GetRotation()), 90.0f, 1e-3f);
  applicator->SetPositionAndRotation({1, 2, 3}, Yaw(0.0f));
  EXPECT_EQ(object.GetTransform().GetPosition(), glm::vec3(1, 2, 3));
}

// ---- The animator's fallback ------------------------------------------------------------------------

TEST(RootMotionFallback, TheAnimatorAddsTheStandardApplicatorByName) {
  // The animator creates the applicator by its type name, so the type has to be in the registry
  // before the tick below.
  Zuv::RegisterLocomotionComponents();
  ASSERT_TRUE(engine::ComponentRegistry::Has("ZuvRootMotionApplicator"));
  ZuvTest::AnimatorTestDatabase db = ZuvTest::MakeAnimatorTestDatabase();
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter c = factory.Build(world, db.data.get());
  // Set before the first tick, where the animator initialises and looks for an applicator. None
  // was built, so it has to add one.
  c.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
  engine::LogCapture log;
  world.Tick(1.0f / 60.0f);
  auto* added = c.object->GetComponent<Zuv::ZuvRootMotionApplicator>();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(c.zuv->RootMotionHandler(), added);
  // The added applicator leaves gravity off, so a character that gets one this way does not start
  // to fall.
  EXPECT_FALSE(added->EnableGravity());
  // The order is part of the check: the new applicator complains about its missing wrapper while
  // it is being created, and the animator reports the fallback after that.
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
            (std::vector<std::string>{
                kNoWrapperWarning,
                "ZuvAnimator: Initialize - Root Motion is set to use a root motion applicator but a root motion "
                "applicator cannot be found. A basic root motion applicator has been added at runtime."}));
}

}  // namespace
