#include "tools/zuv/scene_view.h"

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "animator/zuv_animator.h"
#include "engine/app/render/camera.h"
#include "engine/app/render/camera_rig.h"
#include "engine/app/render/shapes.h"
#include "engine/math/quaternion.h"
#include "engine/core/transform.h"

namespace zuv_tool {

namespace {

constexpr glm::vec4 kGoalColor{0.20f, 0.85f, 0.30f, 1.0f};
constexpr glm::vec4 kCurrentColor{0.25f, 0.55f, 1.00f, 1.0f};
constexpr glm::vec4 kChosenColor{1.00f, 0.55f, 0.15f, 1.0f};
constexpr float kLift = 0.03f;  // metres above the ground, so lines are not hidden in it

glm::vec3 FacingTick(float degrees) {
  const float r = degrees * 0.017453292f;
  return glm::vec3(std::sin(r), 0.0f, std::cos(r)) * 0.18f;
}

// Points in character space (relative to the root, facing relative to the character) to world.
template <class Points>
void DrawCharacterSpace(engine::DebugDraw& debug, const Points& points, const glm::vec3& origin,
                        const glm::quat& rotation, float yaw, const glm::vec4& color) {
  glm::vec3 last = origin + glm::vec3(0, kLift, 0);
  for (const auto& point : points) {
    const glm::vec3 at = origin + rotation * point.Position + glm::vec3(0, kLift, 0);
    debug.AddSegment(last, at, 0.018f, color);
    debug.AddPoint(at, 0.035f, color);
    debug.AddLine(at, at + FacingTick(yaw + point.FacingAngle), color);
    last = at;
  }
}

}  // namespace

engine::GameObject& DressForRendering(engine::World& world, engine::Transform* hero) {
  for (Zuv::ZuvAnimator* animator : world.FindObjectsOfType<Zuv::ZuvAnimator>())
    if (!animator->GetGameObject()->GetComponent<engine::SkeletonRenderer>())
      animator->GetGameObject()->AddComponent<engine::SkeletonRenderer>();
  if (engine::GameObject* walker = world.Find("Walker"))
    walker->AddComponent<engine::ShapeRenderer>(engine::ShapeKind::Capsule, glm::vec3(0.25f, 1.6f, 0.25f),
                                                glm::vec4(0.35f, 0.55f, 0.80f, 1.0f), glm::vec3(0, 0.8f, 0));
  if (engine::GameObject* prop = world.Find("Turntable/Prop"))
    prop->AddComponent<engine::ShapeRenderer>(engine::ShapeKind::Box, glm::vec3(0.6f),
                                              glm::vec4(0.80f, 0.30f, 0.25f, 1.0f), glm::vec3(0, 0.3f, 0));
  engine::GameObject& cameraObject = world.CreateGameObject("Main Camera");
  cameraObject.AddComponent<engine::Camera>();
  auto* rig = cameraObject.AddComponent<engine::CameraRig>();
  rig->m_yaw = 35.0f;
  rig->m_pitch = 28.0f;
  rig->m_distance = 4.2f;
  rig->m_pivotHeight = 0.9f;
  rig->SetFollowTarget(hero);
  rig->Snap();
  return cameraObject;
}

void DrawAnimatorTrajectories(engine::DebugDraw& debug, const Zuv::ZuvAnimator& animator) {
  const engine::Transform& transform = *animator.GetTransform();
  const glm::vec3 origin = transform.GetPosition();
  const glm::quat rotation = transform.GetRotation();
  const float yaw = engine::math::Yaw(rotation);

  // The goal: world-axis offsets from the character, world facings.
  glm::vec3 last = origin + glm::vec3(0, kLift, 0);
  for (const Zuv::TrajectoryPoint& point : animator.DesiredGoal()) {
    const glm::vec3 at = origin + point.Position + glm::vec3(0, kLift, 0);
    debug.AddSegment(last, at, 0.022f, kGoalColor);
    debug.AddPoint(at, 0.045f, kGoalColor);
    debug.AddLine(at, at + FacingTick(point.FacingAngle), kGoalColor);
    last = at;
  }
  DrawCharacterSpace(debug, animator.CurrentInterpolatedPose().Trajectory, origin, rotation, yaw, kCurrentColor);
  DrawCharacterSpace(debug, animator.ChosenPose().Trajectory, origin, rotation, yaw, kChosenColor);
  debug.AddPoint(origin + glm::vec3(0, 0.01f, 0), 0.05f, glm::vec4(1.0f));
}

}  // namespace zuv_tool
