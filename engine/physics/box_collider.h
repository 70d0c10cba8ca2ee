#pragma once
// An axis-aligned box in the object's local axes.

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider final : public ClonableComponent<BoxCollider, Collider> {
 public:
  BoxCollider() : ClonableComponent(EColliderShape::Box) {}
  BoxCollider(const BoxCollider&) = default;

  // Full extents in local metres (default 1 x 1 x 1); each component >= 0, finite.
  const glm::vec3& GetSize() const { return m_size; }
  void SetSize(const glm::vec3& size);

 private:
  glm::vec3 m_size{1.0f};
};

}  // namespace engine
