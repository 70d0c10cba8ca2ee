#pragma once
// A capsule along one local axis: height is the full length, end caps included.

#include "engine/physics/collider.h"

namespace engine {

enum class ECapsuleDirection { X = 0, Y = 1, Z = 2 };

class CapsuleCollider final : public ClonableComponent<CapsuleCollider, Collider> {
 public:
  CapsuleCollider() : ClonableComponent(EColliderShape::Capsule) {}
  CapsuleCollider(const CapsuleCollider&) = default;

  float GetRadius() const { return m_radius; }
  void SetRadius(float radius);  // metres, >= 0, finite (default 0.5)
  // Metres, >= 0, finite (default 2); a height below 2 * radius makes a sphere.
  float GetHeight() const { return m_height; }
  void SetHeight(float height);
  ECapsuleDirection GetDirection() const { return m_direction; }
  void SetDirection(ECapsuleDirection direction);

 private:
  float m_radius = 0.5f;
  float m_height = 2.0f;
  ECapsuleDirection m_direction = ECapsuleDirection::Y;
};

}  // namespace engine
