#pragma once
// Bullet-side state of colliders and bodies; shared by the physics sources only (it names Bullet
// types, so no public header includes it).

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

namespace detail {

struct ColliderState;
struct BodyState;

// What a Bullet collision object's user pointer points at.
struct ProxyInfo {
  ColliderState* collider = nullptr;  // a standalone collider's object
  BodyState* body = nullptr;          // a rigid body's object
  GameObject* gameObject = nullptr;
  int layer = 0;
  bool trigger = false;
  bool moving = false;       // carried by a body or a controller
  bool dynamic = false;      // a non-kinematic body
  bool placeholder = false;  // a body without shapes: touches nothing
};

struct ColliderState {
  Collider* collider = nullptr;
  ProxyInfo info;
  std::unique_ptr<btCollisionShape> shape;    // null: no valid shape
  std::unique_ptr<btTriangleMesh> mesh;       // mesh colliders' triangles
  std::unique_ptr<btCollisionObject> object;  // standalone object (unused while in a body)
  BodyState* body = nullptr;                  // the body carrying this shape, else null
  glm::vec3 builtScale{0.0f};
  bool shapeDirty = true;
  bool inWorld = false;
  glm::vec3 position{0.0f};  // pose last given to Bullet
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  uint64_t order = 0;
};

struct BodyState {
  Rigidbody* body = nullptr;
  ProxyInfo info;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholderShape;
  std::unique_ptr<btRigidBody> rigid;
  std::vector<Collider*> children;  // by compound child index
  bool inWorld = false;
  glm::vec3 lastPosition{0.0f};  // pose last exchanged with the transform
  glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 preStepVelocity{0.0f};  // metres per second, before the current step
};

}  // namespace detail
}  // namespace engine
