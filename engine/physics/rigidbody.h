#pragma once
// A rigid body: puts the colliders of its own object (box, sphere and capsule; not triggers, not
// meshes) under simulation as one body whose origin is the object's position. Non-kinematic bodies
// are moved by the physics step (gravity, forces, contacts) and write their pose to the transform
// after it; kinematic bodies follow their transform and push others. A transform change made
// between steps teleports the body. No interpolation: the transform shows the last step's pose.

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class PhysicsWorld;

namespace detail {
struct BodyState;
}

enum class EForceMode {
  Force,           // newtons, integrated over the step (mass-dependent)
  Acceleration,    // metres per second squared, integrated over the step (ignores mass)
  Impulse,         // newton seconds, at once (mass-dependent)
  VelocityChange,  // metres per second, at once (ignores mass)
};

class Rigidbody final : public ClonableComponent<Rigidbody> {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  // Kilograms, > 0 and finite (default 1); other values are refused with a warning line.
  float GetMass() const { return m_mass; }
  void SetMass(float mass);
  // Linear and angular damping per second, >= 0 and finite (defaults 0 and 0.05).
  float GetDrag() const { return m_drag; }
  void SetDrag(float drag);
  float GetAngularDrag() const { return m_angularDrag; }
  void SetAngularDrag(float angularDrag);
  bool GetUseGravity() const { return m_useGravity; }
  void SetUseGravity(bool useGravity);
  bool GetIsKinematic() const { return m_isKinematic; }
  void SetIsKinematic(bool isKinematic);

  // Metres per second and radians per second, world space. Setting refuses non-finite values.
  glm::vec3 GetVelocity() const;
  void SetVelocity(const glm::vec3& velocity);
  glm::vec3 GetAngularVelocity() const;
  void SetAngularVelocity(const glm::vec3& angularVelocity);

  // World-space force through the centre of mass; ignored by kinematic bodies; non-finite values
  // are refused with a warning line. Force and Acceleration act over the next physics step.
  void AddForce(const glm::vec3& force, EForceMode mode = EForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void Changed();

  float m_mass = 1.0f;
  float m_drag = 0.0f;
  float m_angularDrag = 0.05f;
  bool m_useGravity = true;
  bool m_isKinematic = false;
  glm::vec3 m_velocity{0.0f};  // kept while the body is not in the world
  glm::vec3 m_angularVelocity{0.0f};
  PhysicsWorld* m_physics = nullptr;
  detail::BodyState* m_state = nullptr;  // owned by m_physics
};

}  // namespace engine
