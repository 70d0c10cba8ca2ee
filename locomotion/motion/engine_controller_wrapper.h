#pragma once
// EngineControllerWrapper: GenericControllerWrapper over the engine's CharacterController on the
// same object (a capsule moved with collision, sliding and step climbing).
//
// Collision: while it is in use a move is the controller's collision-resolved move; switched off,
// the object is translated and the controller's collider is disabled, so the body passes through
// everything and others pass through it. Enabling or disabling the wrapper itself enables the
// collider again without changing the collision flag (a later SetCollisionEnabled(true) then finds
// the collider already enabled). Every move is applied at once, so the cached deltas are zero.
//
// Without a controller on its object the wrapper logs an error and disables itself; its operations
// then answer defaults and move the object's transform directly.

#include "engine/core/object.h"
#include "engine/physics/character_controller.h"
#include "locomotion/motion/generic_controller_wrapper.h"

namespace ZuvGameplay {

class EngineControllerWrapper : public GenericControllerWrapper {
 public:
  bool m_applyGravityWhenGrounded = false;  // answer of ApplyGravityWhenGrounded (editor value)
  engine::Handle<engine::CharacterController> m_characterController;  // found on this object at Awake
  bool m_enableCollision = true;                                      // collision in use

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool IsGrounded() const override;
  glm::vec3 Velocity() const override;
  bool CollisionEnabled() const override { return m_enableCollision; }
  void SetCollisionEnabled(bool enabled) override;
  void Move(const glm::vec3& delta) override;
  void MoveAndRotate(const glm::vec3& delta, const glm::quat& rotDelta) override;
  void Rotate(const glm::quat& rotDelta) override;
  float MaxStepHeight() const override;
  void SetMaxStepHeight(float height) override;
  float Height() const override;
  void SetHeight(float height) override;
  glm::vec3 Center() const override;
  void SetCenter(const glm::vec3& center) override;
  float Radius() const override;
  void SetRadius(float radius) override;
  bool ApplyGravityWhenGrounded() const override { return m_applyGravityWhenGrounded; }
  // Turns on the controller's overlap recovery.
  void Initialize() override;
  void SetPosition(const glm::vec3& position) override;
  void SetRotation(const glm::quat& rotation) override;
  void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) override;
  glm::vec3 GetCachedMoveDelta() const override { return glm::vec3(0.0f); }
  glm::quat GetCachedRotDelta() const override { return glm::quat(1.0f, 0.0f, 0.0f, 0.0f); }

  engine::CharacterController* Controller() const { return m_characterController.Get(); }
};

}  // namespace ZuvGameplay
