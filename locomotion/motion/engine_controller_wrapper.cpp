/*
 * Forwards movement and capsule settings to the CharacterController cached in Awake, and writes
 * the object's transform where the controller is not to be used. Move chooses between the two from
 * the collision flag and the presence of a controller; rotation and direct placement go to the
 * transform in either case. Each method checks the handle itself, so calls stay valid when Awake
 * found nothing.
 */
#include "locomotion/motion/engine_controller_wrapper.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace ZuvGameplay {

// The controller is looked up only here; the other methods use the cached handle.
void EngineControllerWrapper::Awake() {
  m_characterController.Reset(GetComponent<engine::CharacterController>());
  if (!m_characterController) {
    engine::Log::Error(
        "EngineControllerWrapper: no CharacterController was found on this object. The EngineControllerWrapper is "
        "disabled.");
    SetEnabled(false);
    return;
  }
  m_characterController->SetEnableOverlapRecovery(true);
}

void EngineControllerWrapper::OnEnable() {
  if (engine::CharacterController* controller = m_characterController.Get()) controller->SetEnabled(true);
}

void EngineControllerWrapper::OnDisable() {
  if (engine::CharacterController* controller = m_characterController.Get()) controller->SetEnabled(true);
}

bool EngineControllerWrapper::IsGrounded() const {
  const engine::CharacterController* controller = m_characterController.Get();
  return controller && controller->IsGrounded();
}

glm::vec3 EngineControllerWrapper::Velocity() const {
  const engine::CharacterController* controller = m_characterController.Get();
  return controller ? controller->GetVelocity() : glm::vec3(0.0f);
}

// The flag is compared and stored even without a controller, so CollisionEnabled reports what was
// last requested and not the state of a collider.
void EngineControllerWrapper::SetCollisionEnabled(bool enabled) {
  if (enabled == m_enableCollision) return;
  if (engine::CharacterController* controller = m_characterController.Get()) controller->SetEnabled(enabled);
  m_enableCollision = enabled;
}

// The controller's own move is used only when collision is on and a controller exists. Otherwise
// the whole delta is added to the position: from (1, 0, 0), a delta of (0, 0, 2) ends at (1, 0, 2)
// whatever lies between.
void EngineControllerWrapper::Move(const glm::vec3& delta) {
  engine::CharacterController* controller = m_characterController.Get();
  if (m_enableCollision && controller) {
    controller->Move(delta);
    return;
  }
  engine::Transform& transform = *GetTransform();
  transform.SetPosition(transform.GetPosition() + delta);
}

// The delta is in world axes, so turning first does not redirect it: after a 90 degree yaw, a
// delta of (0, 0, 1) still moves along world z.
void EngineControllerWrapper::MoveAndRotate(const glm::vec3& delta, const glm::quat& rotDelta) {
  Rotate(rotDelta);
  Move(delta);
}

// Multiplying on the right applies the delta in the body's own axes. For an upright body at yaw
// 30, a yaw delta of 15 gives 45.
void EngineControllerWrapper::Rotate(const glm::quat& rotDelta) {
  engine::Transform& transform = *GetTransform();
  transform.SetRotation(transform.GetRotation() * rotDelta);
}

// Zero also stands for a missing controller here, as in Height, Center and Radius, so a caller
// cannot tell that case from a real zero.
float EngineControllerWrapper::MaxStepHeight() const {
  const engine::CharacterController* controller = m_characterController.Get();
  return controller ? controller->GetStepOffset() : 0.0f;
}

// Without a controller the value is dropped and not kept for later; the other capsule setters
// behave the same way.
void EngineControllerWrapper::SetMaxStepHeight(float height) {
  if (engine::CharacterController* controller = m_characterController.Get()) controller->SetStepOffset(height);
}

float EngineControllerWrapper::Height() const {
  const engine::CharacterController* controller = m_characterController.Get();
  return controller ? controller->GetHeight() : 0.0f;
}

void EngineControllerWrapper::SetHeight(float height) {
  if (engine::CharacterController* controller = m_characterController.Get()) controller->SetHeight(height);
}

glm::vec3 EngineControllerWrapper::Center() const {
  const engine::CharacterController* controller = m_characterController.Get();
  return controller ? controller->GetCenter() : glm::vec3(0.0f);
}

void EngineControllerWrapper::SetCenter(const glm::vec3& center) {
  if (engine::CharacterController* controller = m_characterController.Get()) controller->SetCenter(center);
}

float EngineControllerWrapper::Radius() const {
  const engine::CharacterController* controller = m_characterController.Get();
  return controller ? controller->GetRadius() : 0.0f;
}

void EngineControllerWrapper::SetRadius(float radius) {
  if (engine::CharacterController* controller = m_characterController.Get()) controller->SetRadius(radius);
}

// Sets the same option as Awake, so calling it again changes nothing further.
void EngineControllerWrapper::Initialize() {
  if (engine::CharacterController* controller = m_characterController.Get()) controller->SetEnableOverlapRecovery(true);
}

// Placement bypasses the controller even while collision is on, unlike Move, so nothing stops the
// body from ending up inside geometry.
void EngineControllerWrapper::SetPosition(const glm::vec3& position) { GetTransform()->SetPosition(position); }

void EngineControllerWrapper::SetRotation(const glm::quat& rotation) { GetTransform()->SetRotation(rotation); }

void EngineControllerWrapper::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  GetTransform()->SetPositionAndRotation(position, rotation);
}

}  // namespace ZuvGameplay
