#pragma once
// A sphere; its radius scales by the largest axis of the lossy scale.

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider final : public ClonableComponent<SphereCollider, Collider> {
 public:
  SphereCollider() : ClonableComponent(EColliderShape::Sphere) {}
  SphereCollider(const SphereCollider&) = default;

  float GetRadius() const { return m_radius; }
  // Metres, >= 0 and finite (default 0.5).
  void SetRadius(float radius);

 private:
  float m_radius = 0.5f;
};

}  // namespace engine
