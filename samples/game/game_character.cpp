/*
 * Assembles a playable hero from a shared database and a character factory, then attaches the
 * components that drive it. Each frame the steering component turns the input axes into a speed
 * and heading on the goal source, which is what the input controls instead of the transform. A
 * second component clears the goal sources' motion history when the hero is teleported.
 */
#include "samples/game/game_character.h"

#include <algorithm>
#include <cmath>

#include "engine/app/render/camera.h"
#include "engine/app/render/shapes.h"
#include "engine/core/input.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "game/world/city_components.h"

namespace ZuvSamples {

namespace {

// Steers the hero's goal from the movement axes, relative to the main camera's heading.
class CameraRelativeSteering final : public engine::Component {
 public:
  explicit CameraRelativeSteering(FixedGoalSource* goal) : m_goal(goal) {}
  void Update() override {
    FixedGoalSource* goal = m_goal.Get();
    if (!goal) return;
    const glm::vec2 axes(engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical"));
    // Capped so that a diagonal is not faster: axes (1, 1) have length 1.41 but count as 1.
    const float amount = std::min(1.0f, glm::length(axes));
    // Below the dead zone the goal speed is zero and the last heading is kept, so the hero stops
    // without turning to a default direction.
    if (amount < 0.1f) {
      goal->SetHeadingGoal(0.0f, m_heading);
      return;
    }
    const engine::Camera* camera = GetWorld() ? engine::Camera::Main(*GetWorld()) : nullptr;
    const float cameraYaw = camera ? engine::math::Yaw(camera->GetTransform()->GetRotation()) : 0.0f;
    // With x as the first argument, forward (0, 1) gives 0 degrees and right (1, 0) gives 90,
    // added to the camera's yaw.
    m_heading = cameraYaw + glm::degrees(std::atan2(axes.x, axes.y));
    const bool run = engine::Input::GetKey(engine::KeyCode::LeftShift);
    goal->SetHeadingGoal((run ? 3.2f : 1.4f) * amount, m_heading);
  }

 private:
  engine::Handle<FixedGoalSource> m_goal;
  float m_heading = 0.0f;
};

// Forgets the recorded motion of every goal source on the hero after a teleport.
class ResetMotionOnTeleport final : public engine::Component, public game::ITeleportListener {
 public:
  void OnTeleported(const glm::vec3&, const glm::vec3&) override {
    engine::GameObject* object = GetGameObject();
    if (!object) return;
    const float yaw = engine::math::Yaw(object->GetTransform().GetRotation());
    for (Zuv::IZuvTrajectory* source : object->GetComponents<Zuv::IZuvTrajectory>()) source->ResetMotion(yaw);
  }
};

}  // namespace

GameCharacterBuilder::GameCharacterBuilder()
    : m_database(MakePreprocessedSyntheticDatabase({.idleSet = false, .runFavourTag = false, .events = false})) {}

engine::GameObject* GameCharacterBuilder::Build(engine::World& world) {
  // The character receives a plain pointer into m_database, hence the rule that this builder
  // outlives the world.
  AnimatorCharacter hero = m_factory.Build(world, m_database.data.get());
  hero.engineAnimator->SetApplyRootMotion(true);
  hero.object->AddComponent<CameraRelativeSteering>(hero.goal);
  hero.object->AddComponent<ResetMotionOnTeleport>();
  hero.object->AddComponent<engine::SkeletonRenderer>();
  return hero.object;
}

game::CharacterBuilder GameCharacterBuilder::AsBuilder() {
  return [this](engine::World& world) { return Build(world); };
}

}  // namespace ZuvSamples
