#pragma once
// What OnCollisionEnter receives: the other side of a new contact, seen from the receiving object.

#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  glm::vec3 point{0.0f};    // world space, midway between the two surfaces
  glm::vec3 normal{0.0f};   // unit, from the other collider toward the receiving one
  float separation = 0.0f;  // metres; negative when the surfaces overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

class Collision {
 public:
  Collider* collider = nullptr;      // the other collider; not owned
  GameObject* gameObject = nullptr;  // its object
  Transform* transform = nullptr;    // its transform
  Rigidbody* rigidbody = nullptr;    // its rigid body, null for a static collider
  glm::vec3 relativeVelocity{0.0f};  // metres per second, the other's velocity minus ours
  std::vector<ContactPoint> contacts;
};

}  // namespace engine
