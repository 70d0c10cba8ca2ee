#pragma once
// The physics world of one engine::World: a Bullet simulation holding every enabled collider,
// rigid body and character controller of that world, its gravity, the layer-collision matrix and
// the queries. It is created on first use (a collider being enabled, a query, a setting) and stepped
// by the world's physics stage, once per fixed step after FixedUpdate and the physics-step
// animators:
//   1. shapes and bodies changed since the last step are rebuilt; static, trigger and kinematic
//      shapes and controllers take their transforms' poses (dynamic bodies too, when their
//      transform was moved since the last step: a teleport)
//   2. Bullet steps by the fixed step (one step, no sub-steps)
//   3. dynamic bodies write their poses to their transforms
//   4. trigger enter / stay / exit and collision enter messages, pair by pair in a stable order
//      (by the colliders' instance ids); each pair's message goes to the first collider's object,
//      then to the second's, with the other collider. Handlers may destroy or deactivate objects.
// A collider leaving the world (disabled, deactivated, destroyed) ends its trigger pairs at once:
// the other side gets OnTriggerExit right then.
//
// Queries see shapes where the last step (or SyncTransforms) put them, and shapes created since.
// Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_types.h"

namespace engine {

class CharacterController;
class Collider;
class Rigidbody;
enum class ECollisionFlags : uint32_t;

class PhysicsWorld final : public WorldExtension {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The physics world of world, created on first use.
  static PhysicsWorld& Of(World& world) { return world.GetExtension<PhysicsWorld>(); }

  World& GetWorld() const { return m_world; }

  // Metres per second squared (default (0, -9.81, 0)); non-finite values are refused with a
  // warning line.
  const glm::vec3& GetGravity() const { return m_gravity; }
  void SetGravity(const glm::vec3& gravity);

  // The layer-collision matrix (symmetric; every pair collides by default). Layers outside 0..31
  // are refused with a warning line. Ignored pairs neither block each other nor send messages.
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  // Bit n set: the layer collides with layer n.
  uint32_t GetLayerCollisionMask(int layer) const;

  // Whether queries using EQueryTriggerInteraction::UseGlobal report triggers (default true).
  bool GetQueriesHitTriggers() const { return m_queriesHitTriggers; }
  void SetQueriesHitTriggers(bool hit) { m_queriesHitTriggers = hit; }

  // Queries. Directions need not be unit length; a zero direction, a zero or negative distance or
  // size hits nothing. Non-finite inputs are refused with a warning line (no hit). Shapes that
  // already overlap the cast at its start are not reported, and surfaces are hit only when entered.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
               float maxDistance = kInfiniteDistance, uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
               EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);
  // Every collider the ray enters (one hit per collider, the nearest), nearest first; returns the
  // count and replaces hits' contents.
  int RaycastAll(const glm::vec3& origin, const glm::vec3& direction, std::vector<RaycastHit>& hits,
                 float maxDistance = kInfiniteDistance, uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                 EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);
  bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                  float maxDistance = kInfiniteDistance, uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                  EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);
  // An oriented box of halfExtents (metres) swept from center.
  bool BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction, RaycastHit& hit,
               const glm::quat& orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f), float maxDistance = kInfiniteDistance,
               uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
               EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);
  // Whether any collider overlaps or touches the sphere.
  bool CheckSphere(const glm::vec3& position, float radius, uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                   EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);
  // The colliders overlapping or touching the sphere, in registration order; replaces out.
  int OverlapSphere(const glm::vec3& position, float radius, std::vector<Collider*>& out,
                    uint32_t layerMask = PhysicsLayers::kAllLayers,
                    EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);

  // Pushes transform poses to the simulation now (the step does it by itself). With auto sync on
  // (default off), every query does it first: simpler for code that moves static shapes between
  // steps, and linear in the number of shapes per query.
  void SyncTransforms();
  bool GetAutoSyncTransforms() const { return m_autoSyncTransforms; }
  void SetAutoSyncTransforms(bool autoSync) { m_autoSyncTransforms = autoSync; }
  // One physics step of dt seconds with its messages; the world's physics stage calls it.
  void Step(float dt);

  // Enabled colliders (controllers included) currently in the world.
  int ColliderCount() const;
  // Every enabled collider without a rigid body, triggers excluded (what a navigation mesh is
  // built from); appends.
  void GetStaticColliders(std::vector<Collider*>& out) const;

  struct Impl;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterController;

  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void ColliderChanged(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  // A change of mass or kinematic flag: the body is built again.
  void BodyChanged(Rigidbody& body);
  // A change of drag, angular drag or gravity: set on the live body, which keeps the forces added
  // since the last step.
  void BodyTuned(Rigidbody& body);
  ECollisionFlags MoveController(CharacterController& controller, const glm::vec3& delta);
  void RebuildObject(GameObject& object);
  void DetachObject(GameObject& object);
  void EndPairsOf(Collider& collider);
  void DeliverContacts();

  World& m_world;
  std::unique_ptr<Impl> m_impl;
  glm::vec3 m_gravity{0.0f, -9.81f, 0.0f};
  uint32_t m_layerMasks[32];
  bool m_queriesHitTriggers = true;
  bool m_autoSyncTransforms = false;
  uint64_t m_stepListener = 0;
};

// The same settings and queries on the physics world of World::Current() (the ticking world, else
// the newest one). With no world at all, queries hit nothing and settings are ignored.
class Physics {
 public:
  static glm::vec3 GetGravity();
  static void SetGravity(const glm::vec3& gravity);
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  static bool GetQueriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);
  static void SyncTransforms();

  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance = kInfiniteDistance, uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                      EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);
  static int RaycastAll(const glm::vec3& origin, const glm::vec3& direction, std::vector<RaycastHit>& hits,
                        float maxDistance = kInfiniteDistance,
                        uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                        EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance = kInfiniteDistance,
                         uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                         EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);
  static bool BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                      RaycastHit& hit, const glm::quat& orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                      float maxDistance = kInfiniteDistance, uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                      EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(const glm::vec3& position, float radius,
                          uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                          EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);
  static int OverlapSphere(const glm::vec3& position, float radius, std::vector<Collider*>& out,
                           uint32_t layerMask = PhysicsLayers::kAllLayers,
                           EQueryTriggerInteraction triggers = EQueryTriggerInteraction::UseGlobal);
};

}  // namespace engine
