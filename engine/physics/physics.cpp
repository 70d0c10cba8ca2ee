/*
 * Forwards the static Physics calls to the PhysicsWorld of the current World, which is looked up
 * again on each call, so no state is held here. Without a current world, setters do nothing,
 * queries find nothing and getters return fixed defaults. Queries that fill an output reset it
 * before the lookup, so callers never see results left from an earlier call.
 */
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {

// A hit without a collider yields null here rather than failing.
Transform* RaycastHit::GetTransform() const { return collider ? collider->GetTransform() : nullptr; }
// Null has two causes: there is no collider, or the collider has no enabled body, as with static
// geometry.
Rigidbody* RaycastHit::GetRigidbody() const { return collider ? collider->GetAttachedRigidbody() : nullptr; }

namespace {
// Null when no World is current; each caller has to test for it before use.
PhysicsWorld* Current() {
  World* world = World::Current();
  return world ? &PhysicsWorld::Of(*world) : nullptr;
}
}  // namespace

glm::vec3 Physics::GetGravity() {
  PhysicsWorld* physics = Current();
  // With no world the answer is 9.81 m/s² down the y axis, so callers get a usable vector either
  // way.
  return physics ? physics->GetGravity() : glm::vec3(0.0f, -9.81f, 0.0f);
}
void Physics::SetGravity(const glm::vec3& gravity) {
  // A value set while no world is current is not remembered for a later one.
  if (PhysicsWorld* physics = Current()) physics->SetGravity(gravity);
}
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (PhysicsWorld* physics = Current()) physics->IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  PhysicsWorld* physics = Current();
  return physics && physics->GetIgnoreLayerCollision(layer1, layer2);
}
bool Physics::GetQueriesHitTriggers() {
  PhysicsWorld* physics = Current();
  // The fallback here is true, unlike GetIgnoreLayerCollision, which answers false without a
  // world.
  return !physics || physics->GetQueriesHitTriggers();
}
void Physics::SetQueriesHitTriggers(bool hit) {
  if (PhysicsWorld* physics = Current()) physics->SetQueriesHitTriggers(hit);
}
void Physics::SyncTransforms() {
  if (PhysicsWorld* physics = Current()) physics->SyncTransforms();
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, EQueryTriggerInteraction triggers) {
  // Overwrites the caller's hit even if the ray then misses, so copy an earlier result before
  // reusing the variable.
  hit = RaycastHit{};
  PhysicsWorld* physics = Current();
  return physics && physics->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
int Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, std::vector<RaycastHit>& hits,
                        float maxDistance, uint32_t layerMask, EQueryTriggerInteraction triggers) {
  // Old entries are cleared, not appended to, so one vector can be reused between calls.
  hits.clear();
  PhysicsWorld* physics = Current();
  return physics ? physics->RaycastAll(origin, direction, hits, maxDistance, layerMask, triggers) : 0;
}
bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, EQueryTriggerInteraction triggers) {
  hit = RaycastHit{};
  PhysicsWorld* physics = Current();
  return physics && physics->SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}
bool Physics::BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                      RaycastHit& hit, const glm::quat& orientation, float maxDistance, uint32_t layerMask,
                      EQueryTriggerInteraction triggers) {
  hit = RaycastHit{};
  PhysicsWorld* physics = Current();
  // The && stops at a null world, so the call is made only on a valid pointer. Note that hit comes
  // before orientation in the argument order.
  return physics &&
         physics->BoxCast(center, halfExtents, direction, hit, orientation, maxDistance, layerMask, triggers);
}
bool Physics::CheckSphere(const glm::vec3& position, float radius, uint32_t layerMask,
                          EQueryTriggerInteraction triggers) {
  PhysicsWorld* physics = Current();
  return physics && physics->CheckSphere(position, radius, layerMask, triggers);
}
int Physics::OverlapSphere(const glm::vec3& position, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                           EQueryTriggerInteraction triggers) {
  // The list receives plain pointers that own nothing; an entry must not be used after its
  // collider is destroyed.
  out.clear();
  PhysicsWorld* physics = Current();
  return physics ? physics->OverlapSphere(position, radius, out, layerMask, triggers) : 0;
}

}  // namespace engine
