/*
 * Guards the controller's settings and chooses how a move is carried out. Move turns away bad or
 * inactive requests and short ones, then either shifts the object itself when the capsule is
 * registered with no physics world, or hands the motion to PhysicsWorld::MoveController. Height
 * and radius changes also mark the shape as changed; the remaining settings are only stored.
 */
#include "engine/physics/character_controller.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {

// True means the value must be dropped, the opposite sense of Collider::CheckSize. NaN fails
// isfinite, so it is refused as well.
bool Refused(float value, const char* what) {
  if (std::isfinite(value) && value >= 0.0f) return false;
  Log::Warning(std::string("CharacterController ") + what + " " + std::to_string(value) + " is invalid; ignored");
  return true;
}

}  // namespace

ECollisionFlags CharacterController::Move(const glm::vec3& delta) {
  if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || !std::isfinite(delta.z)) {
    Log::Warning("CharacterController.Move: the motion is not finite; ignored");
    return m_flags;
  }
  GameObject* object = GetGameObject();
  if (!object || !object->ActiveInHierarchy() || IsBeingDestroyed()) {
    Log::Warning("CharacterController.Move called on inactive controller");
    return ECollisionFlags::None;
  }
  // The comparison is strict: with a minimum of 0.1, a delta of length 0.05 stops here but one of
  // 0.2 goes on. The flags stay as they were, so a grounded controller still reads as grounded
  // while its velocity drops to zero.
  if (m_minMoveDistance > 0.0f && glm::length(delta) < m_minMoveDistance) {
    m_velocity = glm::vec3(0.0f);
    return m_flags;
  }
  if (!m_physics) {
    // Collision off: the object moves as asked and touches nothing.
    Transform& transform = object->GetTransform();
    transform.SetPosition(transform.GetPosition() + delta);
    // A delta of 0.5 m in a 0.02 s frame gives 25 m/s; the test below avoids dividing by zero when
    // the frame time is 0.
    const float dt = Time::DeltaTime();
    m_velocity = dt > 0.0f ? delta / dt : glm::vec3(0.0f);
    m_flags = ECollisionFlags::None;
    return m_flags;
  }
  return m_physics->MoveController(*this, delta);
}

glm::vec3 CharacterController::GetWorldCenter() const {
  const Transform* transform = GetTransform();
  return transform ? transform->TransformPoint(GetCenter()) : GetCenter();
}

void CharacterController::SetHeight(float height) {
  if (Refused(height, "height")) return;
  m_height = height;
  MarkShapeChanged();
}

void CharacterController::SetRadius(float radius) {
  if (Refused(radius, "radius")) return;
  m_radius = radius;
  MarkShapeChanged();
}

void CharacterController::SetStepOffset(float stepOffset) {
  if (Refused(stepOffset, "step offset")) return;
  m_stepOffset = stepOffset;
}

void CharacterController::SetSlopeLimit(float degrees) {
  if (Refused(degrees, "slope limit") || degrees > 180.0f) return;
  m_slopeLimit = degrees;
}

void CharacterController::SetSkinWidth(float skinWidth) {
  if (Refused(skinWidth, "skin width")) return;
  m_skinWidth = skinWidth;
}

void CharacterController::SetMinMoveDistance(float distance) {
  if (Refused(distance, "min move distance")) return;
  m_minMoveDistance = distance;
}

}  // namespace engine
