#pragma once
// Values shared by the physics queries and components: layer masks, the trigger mode of a query,
// and what a cast reports.

#include <cstdint>
#include <limits>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// Layer masks are 32-bit: bit n selects game-object layer n (0..31).
namespace PhysicsLayers {
inline constexpr uint32_t kDefault = 1u << 0;
// Objects on this layer are skipped by queries that use the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
}  // namespace PhysicsLayers

// Whether a query reports trigger colliders.
enum class EQueryTriggerInteraction {
  UseGlobal = 0,  // the physics world's queriesHitTriggers setting (on by default)
  Ignore = 1,     // never
  Collide = 2,    // always
};

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

// The nearest surface a ray or shape met on its way.
struct RaycastHit {
  glm::vec3 point{0.0f};         // world space; for a shape cast, the contact point on the surface
  glm::vec3 normal{0.0f};        // unit surface normal at the point, pointing back at the caster
  float distance = 0.0f;         // metres along the cast direction from its origin
  Collider* collider = nullptr;  // not owned; valid until the collider is destroyed

  Transform* GetTransform() const;
  Rigidbody* GetRigidbody() const;
};

}  // namespace engine
