/*
 * Ties a collider's lifetime and edits to the physics world. Enabling registers the collider, and
 * disabling or destroying it takes it out again. Setters validate first, then store, then call
 * MarkShapeChanged, so a refused value leaves both the field and the registered shape untouched.
 * The box, sphere and capsule setters follow the same pattern through CheckSize.
 */
#include "engine/physics/collider.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

// m_physics and m_state are deliberately not copied and stay null: the copy begins unregistered,
// and destroying it cannot remove a registration that belongs to the source.
Collider::Collider(const Collider& other)
    : Component(other), m_shape(other.m_shape), m_isTrigger(other.m_isTrigger), m_center(other.m_center) {}

Collider::~Collider() {
  // Normally gone through OnDisable; this covers a collider freed while still registered.
  if (m_physics) m_physics->RemoveCollider(*this);
}

void Collider::OnEnable() {
  if (World* world = GetWorld()) PhysicsWorld::Of(*world).AddCollider(*this);
}

void Collider::OnDisable() {
  if (m_physics) m_physics->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool isTrigger) {
  // Setting the current value again returns here, so it triggers no shape change.
  if (isTrigger == m_isTrigger) return;
  if (isTrigger && m_shape == EColliderShape::Controller) {
    Log::Warning("A character controller cannot be a trigger");
    return;
  }
  m_isTrigger = isTrigger;
  MarkShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
    Log::Warning("Collider centre is not finite; ignored");
    return;
  }
  m_center = center;
  MarkShapeChanged();
}

Rigidbody* Collider::GetAttachedRigidbody() const {
  // A controller reports no body even when its object has an enabled Rigidbody. For other shapes,
  // disabled bodies are skipped and the first enabled one in component order wins.
  if (!GetGameObject() || m_shape == EColliderShape::Controller) return nullptr;
  for (const auto& component : GetGameObject()->Components())
    if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->IsActiveAndEnabled()) return body;
  return nullptr;
}

// Does nothing while unregistered, so shapes can be configured before the collider is enabled.
void Collider::MarkShapeChanged() {
  if (m_physics) m_physics->ColliderChanged(*this);
}

bool Collider::CheckSize(float value, const char* what) {
  if (std::isfinite(value) && value >= 0.0f) return true;
  Log::Warning(std::string("Collider ") + what + " " + std::to_string(value) +
               " is invalid; it must be finite and >= 0");
  return false;
}

void BoxCollider::SetSize(const glm::vec3& size) {
  // All three components are checked before anything is stored: (1, -1, 1) leaves the whole old
  // size in place, and only the first bad component is logged.
  if (!CheckSize(size.x, "size") || !CheckSize(size.y, "size") || !CheckSize(size.z, "size")) return;
  m_size = size;
  MarkShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  if (!CheckSize(radius, "radius")) return;
  m_radius = radius;
  MarkShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  if (!CheckSize(radius, "radius")) return;
  m_radius = radius;
  MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!CheckSize(height, "height")) return;
  m_height = height;
  MarkShapeChanged();
}

void CapsuleCollider::SetDirection(ECapsuleDirection direction) {
  m_direction = direction;
  MarkShapeChanged();
}

}  // namespace engine
