#pragma once
// Colliders: the shapes of a game object for the physics world. A collider on an object without a
// Rigidbody is static (it follows its transform, which is cheap for occasional moves); colliders on
// an object with an enabled Rigidbody move with that body. A trigger reports overlaps
// (OnTriggerEnter/Stay/Exit) instead of blocking; trigger messages need a Rigidbody or a
// CharacterController on one side, collision messages a non-kinematic Rigidbody.
//
// The centre is in the object's local axes; sizes are scaled by the transform's lossy scale.
// Disabling the component (or deactivating its object) takes the shape out of the world: it no
// longer blocks, is not hit by queries and sends no messages; touching triggers get their exit.

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

namespace detail {
struct ColliderState;
}

enum class EColliderShape { Box, Sphere, Capsule, Mesh, Controller };

class Collider : public Component {
 public:
  ~Collider() override;

  EColliderShape GetShapeType() const { return m_shape; }
  bool GetIsTrigger() const { return m_isTrigger; }
  void SetIsTrigger(bool isTrigger);
  const glm::vec3& GetCenter() const { return m_center; }
  // Refused with a warning line when not finite.
  void SetCenter(const glm::vec3& center);
  // The enabled Rigidbody on the same object that carries this collider, else null.
  Rigidbody* GetAttachedRigidbody() const;
  // True while the shape is part of the physics world (enabled, active, valid shape).
  bool IsInWorld() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(EColliderShape shape) : m_shape(shape) {}
  Collider(const Collider& other);
  // Size or shape changed: the physics world rebuilds the Bullet shape before its next use.
  void MarkShapeChanged();
  // Refuses a non-finite or negative size with a warning line; true when accepted.
  static bool CheckSize(float value, const char* what);

 private:
  friend class PhysicsWorld;
  friend class CharacterController;

  EColliderShape m_shape;
  bool m_isTrigger = false;
  glm::vec3 m_center{0.0f};
  PhysicsWorld* m_physics = nullptr;         // set while registered
  detail::ColliderState* m_state = nullptr;  // owned by m_physics
};

}  // namespace engine
