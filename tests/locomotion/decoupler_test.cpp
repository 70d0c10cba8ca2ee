// The animation decoupler: phase 2's reconciliation of model and controller with the lock modes and
// the limit, the root-motion blending helpers, the integrated fall, the missing collaborators, and
// the decouple applicator's call of phase 1 after each move.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animation_curve.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/motion/zuv_animation_decoupler.h"
#include "locomotion/motion/zuv_decouple_motion_applicator.h"
#include "samples/demo/animator_character.h"

namespace {

using Zuv::EDecoupleMode;
using Zuv::ZuvAnimationDecoupler;

// A body object with the decoupler, and the animated model (a character without data) below it.
struct DecoupledCharacter {
  // Builds the pair and runs one tick, so a test begins with started components. With
  // engineAnimator false the model has no engine animator, which is how the missing-animator case
  // is set up.
  explicit DecoupledCharacter(float maxDecouple = 0.3f, bool engineAnimator = true) {
    body = &world.CreateGameObject("Body");
    decoupler = body->AddComponent<ZuvAnimationDecoupler>();
    decoupler->m_maxDecouple = maxDecouple;
    model =
        factory.Build(world, nullptr, {.name = "Model", .addGoalSource = false, .addEngineAnimator = engineAnimator});
    // The model must hang below the body before the first tick, because the decoupler looks for
    // its animators when it starts and disables itself if they are missing.
    model.object->GetTransform().SetParent(&body->GetTransform(), false);
    world.Tick(1.0f / 60.0f);  // starts everything
    // The tests move the model themselves.
    if (model.engineAnimator) model.engineAnimator->SetEnabled(false);
    model.zuv->SetEnabled(false);
  }
  engine::Transform& bodyT() { return body->GetTransform(); }
  engine::Transform& modelT() { return model.object->GetTransform(); }

  // Declared before the world, so it is already capturing when the constructor's tick runs; errors
  // logged during start-up can then be read by the test.
  engine::LogCapture log;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  engine::GameObject* body = nullptr;
  ZuvAnimationDecoupler* decoupler = nullptr;
  ZuvSamples::AnimatorCharacter model;
};

// Each case plays one frame by hand: the model takes its root motion, phase 1 calls the listener
// that stands in for the movement logic, and phase 2 reconciles the two transforms. The offset is
// checked per axis in world space.
TEST(AnimationDecoupler, PhaseTwoKeepsRootMotionPlaceWithinTheLimitAndAppliesLocks) {
  struct Case {
    const char* name;
    EDecoupleMode mode;
    float maxDecouple;         // as set in the editor
    glm::vec3 rootMove;        // the model's root motion before phase 1, world
    // Moving the body also carries its child, the model. Phase 2 has to undo that: with 0.8 m of
    // root motion and 1 m of body movement the model must end at 0.8, so the offset is 0.8 - 1 =
    // -0.2.
    glm::vec3 controllerMove;  // what the movement logic does to the body
    float controllerYaw;       // degrees, turned by the movement logic
    glm::vec3 expectedOffset;  // model - controller after phase 2
    float expectedYaw;         // the model's yaw after phase 2 (it faced 30 before)
  };
  // The 45 degree cases tell the locks apart: the model was set to 30, so a final yaw of 30 means
  // it kept its own rotation and 45 means it took the body's.
  const Case cases[] = {
      {"0.8 m root motion, 1 m controller: 0.2 m behind",
       EDecoupleMode::Decoupled,
       0.3f,
       {0, 0, 0.8f},
       {0, 0, 1},
       0,
       {0, 0, -0.2f},
       30},
      {"follows the controller in height",
       EDecoupleMode::Decoupled,
       0.3f,
       {0, 0, 0.8f},
       {0, 0.25f, 1},
       0,
       {0, 0, -0.2f},
       30},
      {"0.5 m drift is pulled to 0.3 m", EDecoupleMode::Decoupled, 0.3f, {0.5f, 0, 0}, {0, 0, 0}, 0, {0.3f, 0, 0}, 30},
      {"a negative limit acts as its magnitude",
       EDecoupleMode::Decoupled,
       -0.5f,
       {0.7f, 0, 0},
       {0, 0, 0},
       0,
       {0.5f, 0, 0},
       30},
      {"LockPosition: on the controller, rotation free",
       EDecoupleMode::LockPosition,
       0.3f,
       {0, 0, 0.8f},
       {0, 0, 1},
       45,
       {0, 0, 0},
       30},
      {"LockRotation: the controller's rotation",
       EDecoupleMode::LockRotation,
       0.3f,
       {0, 0, 0.8f},
       {0, 0, 1},
       45,
       {0, 0, -0.2f},
       45},
      {"LockAll", EDecoupleMode::LockAll, 0.3f, {0, 0, 0.8f}, {0, 0, 1}, 45, {0, 0, 0}, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh character per case, so no offset, lock mode or listener carries over from the case
    // before.
    DecoupledCharacter w(c.maxDecouple);
    EXPECT_FLOAT_EQ(w.decoupler->MaxDecouple(), std::fabs(c.maxDecouple));
    w.decoupler->m_decoupleMode = c.mode;
    // Capturing by reference is sound here because the decoupler holding the listener lives inside
    // w and ends with the same loop pass.
    w.decoupler->m_onUpdateMoveLogic.AddListener([&](float dt) {
      EXPECT_FLOAT_EQ(dt, 0.02f);
      w.bodyT().SetPositionAndRotation(w.bodyT().GetPosition() + c.controllerMove,
                                       engine::math::AngleAxis(c.controllerYaw, engine::math::kUp));
    });
    // This comes before phase 1, since the decoupler has to see where root motion left the model
    // before the body moves.
    w.modelT().SetPositionAndRotation(w.modelT().GetPosition() + c.rootMove,
                                      engine::math::AngleAxis(30.0f, engine::math::kUp));
    w.decoupler->UpdatePhase1(0.02f);
    w.decoupler->UpdatePhase2();
    const glm::vec3 offset = w.modelT().GetPosition() - w.bodyT().GetPosition();
    EXPECT_NEAR(offset.x, c.expectedOffset.x, 1e-4f);
    EXPECT_NEAR(offset.y, c.expectedOffset.y, 1e-4f);
    EXPECT_NEAR(offset.z, c.expectedOffset.z, 1e-4f);
    // Compared as a difference on the circle, so a yaw reported a full turn away still counts as
    // equal.
    EXPECT_NEAR(engine::math::DeltaAngle(engine::math::Yaw(w.modelT().GetRotation()), c.expectedYaw), 0.0f, 1e-2f);
  }
}

// The blend weight is the curve's value times p_rootMotionPercent. The curve is read at the
// angle's place between 15 and 180 degrees: (97.5 - 15) / 165 = 0.5, which is the middle key.
TEST(AnimationDecoupler, RootMotionBlendingAboveTheThresholdFollowsTheCurve) {
  DecoupledCharacter w;
  ZuvAnimationDecoupler& d = *w.decoupler;
  // The model faces +z. A curve that is 1 exactly at the middle: the 97.5 degree turn reads it there.
  d.p_rootMotionCurve = engine::AnimationCurve();
  d.p_rootMotionCurve.AddKey(0.0f, 0.0f);
  d.p_rootMotionCurve.AddKey(0.5f, 1.0f);
  d.p_rootMotionCurve.AddKey(1.0f, 0.0f);
  // No tick follows in this test, so this one delta serves as the reference for all the
  // expectations below.
  const glm::vec3 root = w.model.engineAnimator->GetDeltaPosition();
  // A 0.1 m wish turned away from the model's +z facing by the given angle, which makes the
  // argument the angle the threshold is compared with.
  auto along = [](float degrees) {
    return engine::math::AngleAxis(degrees, engine::math::kUp) * glm::vec3(0, 0, 0.1f);
  };

  // Blending off: the movement logic's own wishes.
  auto [move, yaw] = d.CalculateRootMotionBlending(along(97.5f), 20.0f, true);
  EXPECT_NEAR(engine::math::Distance(move, along(97.5f)), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(yaw, 20.0f);

  d.p_useRootMotionBlending = true;
  std::tie(move, yaw) = d.CalculateRootMotionBlending(along(10.0f), 20.0f, true);
  EXPECT_NEAR(engine::math::Distance(move, along(10.0f)), 0.0f, 1e-6f) << "below 15 degrees: no blend";
  EXPECT_FLOAT_EQ(yaw, 20.0f);

  std::tie(move, yaw) = d.CalculateRootMotionBlending(along(97.5f), 20.0f, true);
  const float w75 = 0.75f;  // curve 1 x p_rootMotionPercent
  // A weight of 0.75 leaves a quarter of the wish and takes three quarters of the root motion.
  const glm::vec3 expected = along(97.5f) + (root - along(97.5f)) * w75;
  EXPECT_NEAR(engine::math::Distance(move, expected), 0.0f, 1e-5f);
  EXPECT_TRUE(std::isfinite(yaw));
  EXPECT_GT(yaw, -180.0f);
  EXPECT_LE(yaw, 180.0f);

  // Without input and p_rootMotionOnNoInput: the root motion, the yaw untouched.
  d.p_rootMotionOnNoInput = true;
  // At 0 degrees the threshold alone would return the wish, so getting the root motion shows that
  // the no-input rule is applied regardless of the angle.
  std::tie(move, yaw) = d.CalculateRootMotionBlending(along(0.0f), 5.0f, false);
  EXPECT_NEAR(engine::math::Distance(move, root), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(yaw, 5.0f);

  // Override: pure root motion, its yaw wrapped into (-180, 180].
  d.m_rootMotionOverride = true;
  // Input is true this time, so the no-input rule set above cannot be what yields the root motion.
  std::tie(move, yaw) = d.CalculateRootMotionBlending(along(0.0f), 5.0f, true);
  EXPECT_NEAR(engine::math::Distance(move, root), 0.0f, 1e-6f);
  EXPECT_GT(yaw, -180.0f);
  EXPECT_LE(yaw, 180.0f);
  // A zero wish (no direction) does not turn into NaN.
  d.m_rootMotionOverride = false;
  std::tie(move, yaw) = d.CalculateRootMotionBlending(glm::vec3(0.0f), 0.0f, true);
  EXPECT_TRUE(std::isfinite(move.x) && std::isfinite(move.z));
}

// The speed grows by g x dt before it is multiplied by dt, so the first step already moves. For g
// = -9.81 the two deltas are -0.003924 m and -0.007848 m.
TEST(AnimationDecoupler, GravityIntegratesTheFallAndStopsWhenOff) {
  DecoupledCharacter w;
  ZuvAnimationDecoupler& d = *w.decoupler;
  const float g = engine::Physics::GetGravity().y;
  EXPECT_NEAR(d.CalculateGravityMoveDelta(0.02f), g * 0.02f * 0.02f, 1e-7f);
  EXPECT_NEAR(d.CalculateGravityMoveDelta(0.02f), 2.0f * g * 0.02f * 0.02f, 1e-7f);
  EXPECT_NEAR(d.m_verticalSpeed, 2.0f * g * 0.02f, 1e-6f);
  d.SetEnableGravity(false);
  EXPECT_EQ(d.CalculateGravityMoveDelta(0.02f), 0.0f);
  // The stored speed is cleared as well as the delta, so switching gravity on again would not
  // resume the old fall.
  EXPECT_EQ(d.m_verticalSpeed, 0.0f);
}

TEST(AnimationDecoupler, ANewFallStartsFromRestOnceTheControllerIsGrounded) {
  engine::World world;
  auto* floor = world.CreateGameObject("Floor").AddComponent<engine::BoxCollider>();
  // Half the 1 m thickness below zero puts the floor's top at y = 0.
  floor->SetCenter({0.0f, -0.5f, 0.0f});
  floor->SetSize({10.0f, 1.0f, 10.0f});
  engine::GameObject& body = world.CreateGameObject("Body");
  body.GetTransform().SetPosition({0.0f, 0.5f, 0.0f});
  auto* controller = body.AddComponent<engine::CharacterController>();
  controller->SetHeight(1.8f);
  controller->SetRadius(0.3f);
  // Half the height above the origin puts the capsule's foot at the body's position, so the fall
  // is the full 0.5 m.
  controller->SetCenter({0.0f, 0.9f, 0.0f});
  auto* wrapper = body.AddComponent<ZuvGameplay::EngineControllerWrapper>();
  auto* d = body.AddComponent<ZuvAnimationDecoupler>();
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter model = factory.Build(world, nullptr, {.name = "Model", .addGoalSource = false});
  model.object->GetTransform().SetParent(&body.GetTransform(), false);
  engine::LogCapture log;
  world.Tick(1.0f / 60.0f);
  // Fall 0.5 m onto the floor with the decoupler's integrated speed.
  const float dt = 0.02f;
  // Grounding is tested before each step, so no further delta is computed after the landing. At
  // usual gravity this takes about 16 steps, well within the cap of 100.
  for (int i = 0; i < 100 && !wrapper->IsGrounded(); ++i) wrapper->Move({0.0f, d->CalculateGravityMoveDelta(dt), 0.0f});
  ASSERT_TRUE(wrapper->IsGrounded());
  // The landing speed is still stored here; it is dropped by the next call, which sees the
  // grounded controller. Without that, the next delta would be many times g x dt x dt.
  EXPECT_LT(d->m_verticalSpeed, -2.0f);
  // Walking off a later ledge starts from rest, not at the last landing's speed.
  const float g = engine::Physics::GetGravity().y;
  EXPECT_NEAR(d->CalculateGravityMoveDelta(dt), g * dt * dt, 1e-6f);
}

// Two stages of the same lookup: first a body with no model at all, then a model that has its Zuv
// animator but no engine animator. Each has its own error line.
TEST(AnimationDecoupler, MissingAnimatorsDisableItWithTheirErrors) {
  {
    engine::LogCapture log;
    engine::World world;
    auto* d = world.CreateGameObject("Body").AddComponent<ZuvAnimationDecoupler>();
    world.Tick(1.0f / 60.0f);
    EXPECT_FALSE(d->GetEnabled());
    const auto errors = log.Texts(engine::LogLevel::Error);
    // Searched for anywhere in the list, so other errors logged in the same tick do not matter.
    EXPECT_NE(std::find(errors.begin(), errors.end(), ZuvAnimationDecoupler::k_noZuvAnimatorError), errors.end());
  }
  {
    DecoupledCharacter w(0.3f, /*engineAnimator=*/false);
    EXPECT_FALSE(w.decoupler->GetEnabled());
    const auto errors = w.log.Texts(engine::LogLevel::Error);
    EXPECT_NE(std::find(errors.begin(), errors.end(), ZuvAnimationDecoupler::k_noAnimatorError), errors.end());
    // Disabled, its phases leave the model alone.
    w.modelT().SetPosition({2.0f, 0.0f, 0.0f});
    // The model stands 2 m off against a limit of 0.3 m, so an enabled decoupler would pull it in.
    w.decoupler->UpdatePhase2();
    EXPECT_FLOAT_EQ(w.modelT().GetPosition().x, 2.0f);
  }
}

TEST(AnimationDecoupler, DecoupleApplicatorRunsPhaseOneAfterItsMove) {
  DecoupledCharacter w;
  auto* applicator = w.model.object->AddComponent<Zuv::ZuvDecoupleMotionApplicator>();
  // No tick has run since the component was added, so the decoupler above the model must be found
  // without one.
  ASSERT_EQ(applicator->Decoupler(), w.decoupler);
  int calls = 0;
  glm::vec3 seen(0.0f);
  w.decoupler->m_onUpdateMoveLogic.AddListener([&](float dt) {
    ++calls;
    EXPECT_FLOAT_EQ(dt, 0.02f);
    // Read before the body moves, because that move would carry the child model along and hide
    // where the applicator put it.
    seen = w.modelT().GetPosition();
    w.bodyT().SetPosition(w.bodyT().GetPosition() + glm::vec3(0, 0, 0.1f));
  });
  // glm::quat takes w first, so (1, 0, 0, 0) is the identity and only the 0.08 m translation acts.
  applicator->HandleRootMotion({0, 0, 0.08f}, glm::quat(1, 0, 0, 0), glm::vec3(0.0f), glm::quat(1, 0, 0, 0), 0.02f);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(seen.z, 0.08f, 1e-6f) << "the logic runs after the model has moved";
  w.decoupler->UpdatePhase2();
  // The body's 0.1 m move took the model to 0.18; phase 2 returns it to 0.08. The remaining 0.02 m
  // lag is inside the limit, so nothing is clamped.
  EXPECT_NEAR(w.modelT().GetPosition().z, 0.08f, 1e-6f);
  EXPECT_NEAR(w.bodyT().GetPosition().z, 0.1f, 1e-6f);
}

}  // namespace
