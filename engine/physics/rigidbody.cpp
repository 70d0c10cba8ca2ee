/*
 * Keeps the settings of a simulated body and passes changes to the PhysicsWorld it is registered
 * with. Enabling registers the body, disabling or destroying removes it, and in between a setter
 * either has the Bullet body rebuilt or tunes the live one. Velocities live in the Bullet body
 * while it is in the world and in the members otherwise, so the accessors test m_state first.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {

using engine::math::IsFinite;

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 ToGlm(const btVector3& v) {
  return glm::vec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}

// NaN and infinity are refused whichever bound applies. The positive flag decides about zero: a
// mass of 0 is refused, a drag of 0 is accepted.
bool Refused(float value, bool positive, const char* what) {
  if (std::isfinite(value) && (positive ? value > 0.0f : value >= 0.0f)) return false;
  Log::Warning(std::string("Rigidbody ") + what + " " + std::to_string(value) + " is invalid; ignored");
  return true;
}

}  // namespace

// Velocities are read through the getters, so a copy of a moving body starts at its current
// simulated speed. m_physics and m_state keep their null defaults: the copy is in no world until
// its own OnEnable.
Rigidbody::Rigidbody(const Rigidbody& other)
    : ClonableComponent(other),
      m_mass(other.m_mass),
      m_drag(other.m_drag),
      m_angularDrag(other.m_angularDrag),
      m_useGravity(other.m_useGravity),
      m_isKinematic(other.m_isKinematic),
      m_velocity(other.GetVelocity()),
      m_angularVelocity(other.GetAngularVelocity()) {}

Rigidbody::~Rigidbody() {
  if (m_physics) m_physics->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
  if (World* world = GetWorld()) PhysicsWorld::Of(*world).AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (m_physics) m_physics->RemoveBody(*this);
}

void Rigidbody::Changed() {
  if (m_physics) m_physics->BodyChanged(*this);
}

void Rigidbody::SetMass(float mass) {
  if (Refused(mass, true, "mass")) return;
  m_mass = mass;
  Changed();
}

void Rigidbody::SetDrag(float drag) {
  if (Refused(drag, false, "drag")) return;
  m_drag = drag;
  if (m_physics) m_physics->BodyTuned(*this);
}

void Rigidbody::SetAngularDrag(float angularDrag) {
  if (Refused(angularDrag, false, "angular drag")) return;
  m_angularDrag = angularDrag;
  if (m_physics) m_physics->BodyTuned(*this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
  if (useGravity == m_useGravity) return;
  m_useGravity = useGravity;
  if (m_physics) m_physics->BodyTuned(*this);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
  if (isKinematic == m_isKinematic) return;
  m_isKinematic = isKinematic;
  Changed();
}

glm::vec3 Rigidbody::GetVelocity() const {
  if (m_state && m_state->rigid && m_state->inWorld) return ToGlm(m_state->rigid->getLinearVelocity());
  return m_velocity;
}

glm::vec3 Rigidbody::GetAngularVelocity() const {
  if (m_state && m_state->rigid && m_state->inWorld) return ToGlm(m_state->rigid->getAngularVelocity());
  return m_angularVelocity;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  if (!IsFinite(velocity)) {
    Log::Warning("Rigidbody velocity is not finite; ignored");
    return;
  }
  m_velocity = velocity;
  if (m_state && m_state->rigid && m_state->inWorld) {
    m_state->rigid->setLinearVelocity(ToBt(velocity));
    // Bullet puts resting bodies to sleep, and setting a velocity does not wake them; without this
    // a sleeping body would stay put.
    m_state->rigid->activate(true);
  }
}

void Rigidbody::SetAngularVelocity(const glm::vec3& angularVelocity) {
  if (!IsFinite(angularVelocity)) {
    Log::Warning("Rigidbody angular velocity is not finite; ignored");
    return;
  }
  m_angularVelocity = angularVelocity;
  if (m_state && m_state->rigid && m_state->inWorld) {
    m_state->rigid->setAngularVelocity(ToBt(angularVelocity));
    m_state->rigid->activate(true);
  }
}

void Rigidbody::AddForce(const glm::vec3& force, EForceMode mode) {
  if (!IsFinite(force)) {
    Log::Warning("Rigidbody.AddForce: force is not finite; ignored");
    return;
  }
  // Without a live body the call is dropped, not kept for later as SetVelocity does with its
  // value.
  if (m_isKinematic || !m_state || !m_state->rigid || !m_state->inWorld) return;
  btRigidBody& rigid = *m_state->rigid;
  rigid.activate(true);
  // With mass 2 and a 0.02 s step, an argument of 10 adds about 0.1 m/s as Force, 0.2 as
  // Acceleration, 5 as Impulse and 10 as VelocityChange.
  switch (mode) {
    case EForceMode::Force:
      rigid.applyCentralForce(ToBt(force));
      break;
    case EForceMode::Acceleration:
      // Bullet divides by the mass when it integrates; this factor cancels that.
      rigid.applyCentralForce(ToBt(force * m_mass));
      break;
    case EForceMode::Impulse:
      rigid.applyCentralImpulse(ToBt(force));
      break;
    case EForceMode::VelocityChange:
      rigid.setLinearVelocity(rigid.getLinearVelocity() + ToBt(force));
      break;
  }
}

}  // namespace engine
