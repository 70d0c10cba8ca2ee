#pragma once
// GenericControllerWrapper: whatever moves a character's collision body. The root-motion
// applicators (and later the decoupler, vault detection and the demonstration scripts) never move
// the body directly; they go through this component, so that a game may put its own controller
// behind it. EngineControllerWrapper implements it over the engine's CharacterController.
//
// Displacements are world-space metres. Rotations are unit quaternions; a rotation delta is
// multiplied on the right of the current rotation (new = current * delta).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace ZuvGameplay {

class GenericControllerWrapper : public engine::Component {
 public:
  // The body stands on ground (as of its last move).
  virtual bool IsGrounded() const = 0;
  // The body's current velocity, metres per second.
  virtual glm::vec3 Velocity() const = 0;
  virtual bool CollisionEnabled() const = 0;
  virtual void SetCollisionEnabled(bool enabled) = 0;
  virtual void Move(const glm::vec3& delta) = 0;
  // Rotates by rotDelta first, then moves by delta (still in world axes).
  virtual void MoveAndRotate(const glm::vec3& delta, const glm::quat& rotDelta) = 0;
  virtual void Rotate(const glm::quat& rotDelta) = 0;
  virtual float MaxStepHeight() const = 0;  // metres
  virtual void SetMaxStepHeight(float height) = 0;
  virtual float Height() const = 0;  // metres
  virtual void SetHeight(float height) = 0;
  virtual glm::vec3 Center() const = 0;  // body centre relative to the object, metres
  virtual void SetCenter(const glm::vec3& center) = 0;
  virtual float Radius() const = 0;  // metres
  virtual void SetRadius(float radius) = 0;
  // Gravity is still applied while grounded (read by the root-motion applicator).
  virtual bool ApplyGravityWhenGrounded() const = 0;
  // Prepares the body for use.
  virtual void Initialize() = 0;
  // Place the object at once, without collision.
  virtual void SetPosition(const glm::vec3& position) = 0;
  virtual void SetRotation(const glm::quat& rotation) = 0;
  virtual void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) = 0;
  // Movement accumulated but not applied yet, for wrappers that defer moves to a physics step.
  virtual glm::vec3 GetCachedMoveDelta() const = 0;
  virtual glm::quat GetCachedRotDelta() const = 0;
};

}  // namespace ZuvGameplay
