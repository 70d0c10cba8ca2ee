/*
 * Runs the physics world on Bullet: it mirrors colliders and rigid bodies into collision objects,
 * steps the simulation, sends trigger and collision messages, answers ray, sweep and overlap
 * queries, and moves character controllers. RebuildObject is the central path: additions, removals
 * and changes of shape, layer or scale take a game object's Bullet objects out and put them back
 * as the components now describe them. Step first pushes moved transforms into Bullet, then
 * simulates, writes body poses back and compares the new contact pairs with those of the last
 * step. Bullet's user pointers lead back to a ProxyInfo, which the pair filter and the query
 * filters read. Message handlers may add or remove objects, so pair lists are brought up to date
 * before messages go out.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

using detail::BodyState;
using detail::ColliderState;
using detail::ProxyInfo;

namespace {

using engine::math::IsFinite;

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 ToGlm(const btVector3& v) {
  return glm::vec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}
// The component order differs: Bullet's constructor takes x, y, z, w while glm's takes w first, so
// these two conversions must reorder and can't be a plain copy.
btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
glm::quat ToGlm(const btQuaternion& q) {
  return glm::quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                   static_cast<float>(q.z()));
}
btTransform MakeBt(const glm::vec3& position, const glm::quat& rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}

std::string Text(const glm::vec3& v) {
  std::string text = "(";
  text += std::to_string(v.x);
  text += ", ";
  text += std::to_string(v.y);
  text += ", ";
  text += std::to_string(v.z);
  text += ")";
  return text;
}

// The comparison is exact on purpose, without a tolerance: the stored pose was read from the same
// transform, so an untouched object compares equal bit for bit. Two quaternions of opposite sign
// count as different although they describe the same rotation, which costs no more than one
// needless update.
bool SamePose(const glm::vec3& p0, const glm::quat& r0, const glm::vec3& p1, const glm::quat& r1) {
  return p0 == p1 && r0.x == r1.x && r0.y == r1.y && r0.z == r1.z && r0.w == r1.w;
}

// Gives null for a null object and for one without a user pointer, such as the temporary probe in
// OverlapSphere. The result points into a ColliderState or BodyState and lives only as long as
// that state.
const ProxyInfo* InfoOf(const btCollisionObject* object) {
  return object ? static_cast<const ProxyInfo*>(object->getUserPointer()) : nullptr;
}

// Decides which pairs the broadphase hands to the narrowphase: the layer matrix, never two shapes
// of one object, triggers only with something that moves, solid pairs only with a dynamic body.
struct PairFilter final : btOverlapFilterCallback {
  // Borrowed from the physics world's own table, so a change made by IgnoreLayerCollision is seen
  // here without copying. It must be set before the first object enters the Bullet world, because
  // adding an object already asks this filter.
  const uint32_t* layerMasks = nullptr;
  // Reading only the first object's row of the matrix is enough because IgnoreLayerCollision keeps
  // both rows in step. The trigger test comes before the solid one, so a kinematic body still
  // pairs with a trigger, while the same body against a static wall gives no pair since neither
  // side is dynamic.
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
    const ProxyInfo* a = InfoOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    const ProxyInfo* b = InfoOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    if (!a || !b || a->placeholder || b->placeholder || a->gameObject == b->gameObject) return false;
    if (!(layerMasks[a->layer] & (1u << b->layer))) return false;
    if (a->trigger || b->trigger) return a->moving || b->moving;
    return a->dynamic || b->dynamic;
  }
};

}  // namespace

// The member order matters: the Bullet world is built from the addresses of the four members above
// it, so they must be constructed before it and destroyed after it.
struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  PairFilter filter;

  std::vector<ColliderState*> colliders;  // registration order; owned
  std::vector<BodyState*> bodies;         // owned
  uint64_t nextOrder = 0;

  struct Pair {
    // Made by PairKey from both instance ids; the lists are sorted by it so that they can be
    // binary searched.
    uint64_t key = 0;
    Handle<Collider> first;  // the lower instance id
    Handle<Collider> second;
  };
  std::vector<Pair> triggerPairs;  // overlapping after the last step, sorted by key
  std::vector<uint64_t> touching;  // solid pairs in contact after the last step, sorted

  // Runs while the Bullet world member still exists, so the states' objects must already have been
  // taken out of it; the physics world's destructor does that before this one runs.
  ~Impl() {
    for (ColliderState* state : colliders) delete state;
    for (BodyState* state : bodies) delete state;
  }
};

namespace {

// The key is the same whichever way round the colliders come: the smaller id fills the upper 32
// bits. Ids 7 and 3 both ways give (3 << 32) | 7 = 12884901895. Casting to 32 bits unsigned first
// keeps a negative id from spreading its sign bits into the other half.
uint64_t PairKey(const Collider& a, const Collider& b) {
  const auto ia = static_cast<uint32_t>(a.GetInstanceID());
  const auto ib = static_cast<uint32_t>(b.GetInstanceID());
  return ia < ib ? (uint64_t(ia) << 32) | ib : (uint64_t(ib) << 32) | ia;
}

// The collider a contact or query result refers to: the standalone collider, or the body's child
// at childIndex.
Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
  const ProxyInfo* info = InfoOf(object);
  if (!info) return nullptr;
  if (info->collider) return info->collider->collider;
  if (info->body) {
    const auto& children = info->body->children;
    // RebuildObject adds to the compound and to this list together, so a Bullet child index is
    // also an index here. An index outside the list, such as the -1 used when Bullet gives no
    // shape information, falls back to the first child; a body without colliders yields null.
    if (childIndex >= 0 && childIndex < static_cast<int>(children.size()))
      return children[static_cast<size_t>(childIndex)];
    return children.empty() ? nullptr : children.front();
  }
  return nullptr;
}

// Query filter: layer mask, trigger mode, one excluded object (a controller's own capsule).
struct QueryFilter {
  uint32_t layerMask = PhysicsLayers::kAllLayers;
  bool hitTriggers = true;
  const btCollisionObject* exclude = nullptr;
  // Rejects objects without a ProxyInfo, placeholder bodies and the excluded object before looking
  // at layers. The layer is used as a shift count, so it has to lie within 0..31. With hitTriggers
  // off a trigger fails even when its layer is selected.
  bool Accept(const btCollisionObject* object) const {
    const ProxyInfo* info = InfoOf(object);
    if (!info || info->placeholder || object == exclude) return false;
    if (!(layerMask & (1u << info->layer))) return false;
    return hitTriggers || !info->trigger;
  }
};

// Bullet's closest-hit callback keeps the object but not which part of it was hit, so this adds
// the child index that ColliderOf needs to pick one collider out of a body's compound.
struct ClosestRay final : btCollisionWorld::ClosestRayResultCallback {
  QueryFilter filter;
  int childIndex = -1;
  ClosestRay(const btVector3& from, const btVector3& to, const QueryFilter& f)
      : ClosestRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    const btScalar fraction = ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    // Bullet carries a compound's child index in the triangle index field and passes no shape
    // information for a plain convex object, hence the -1. Later, nearer hits overwrite the value,
    // so it belongs to the hit that is finally kept.
    if (m_collisionObject == result.m_collisionObject)
      childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return fraction;
  }
};

// Collects one entry for each collider along the ray. The closest fraction is returned unchanged
// on every path, because Bullet shortens the ray to whatever a callback returns and would then
// drop the hits behind it.
struct AllRays final : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  btVector3 from, to;
  struct Entry {
    Collider* collider;
    float fraction;
    btVector3 normal;
  };
  std::vector<Entry> entries;
  AllRays(const btVector3& f, const btVector3& t, const QueryFilter& q) : filter(q), from(f), to(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    Collider* collider = ColliderOf(result.m_collisionObject, child);
    if (!collider) return m_closestHitFraction;
    btVector3 normal = normalInWorldSpace
                           ? result.m_hitNormalLocal
                           : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    const float fraction = static_cast<float>(result.m_hitFraction);
    // A mesh can report several triangles and they come in no set order. With hits at fractions
    // 0.6 and then 0.3 on the same collider, the entry ends at 0.3 with that triangle's normal.
    for (Entry& entry : entries) {
      if (entry.collider != collider) continue;
      if (fraction < entry.fraction) {
        entry.fraction = fraction;
        entry.normal = normal;
      }
      return m_closestHitFraction;
    }
    entries.push_back({collider, fraction, normal});
    // Makes the base class's hasHit() report true, as it only looks at this pointer.
    m_collisionObject = result.m_collisionObject;
    return m_closestHitFraction;  // keep going: every hit counts
  }
};

// Closest shape-cast hit that is entered (not one overlapping at the start, not one the shape
// moves away from).
struct ClosestSweep final : btCollisionWorld::ClosestConvexResultCallback {
  QueryFilter filter;
  btVector3 direction;
  bool keepStartOverlaps = false;  // controllers: a touching surface ahead still blocks
  int childIndex = -1;
  // The two end points must differ, because the direction is normalised from their difference;
  // MoveController's sweep returns early for motions up to 1e-7 long, and the public casts refuse
  // a zero distance.
  ClosestSweep(const btVector3& from, const btVector3& to, const QueryFilter& f)
      : ClosestConvexResultCallback(from, to), filter(f), direction((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    const btVector3 normal =
        normalInWorldSpace ? result.m_hitNormalLocal
                           : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // The normal points back at the moving shape, so a surface met head on gives about -1 and one
    // the shape glides along gives 0. Dropping everything above -1e-4 lets a capsule standing on a
    // floor move sideways without the floor blocking it. Returning the old fraction keeps the
    // sweep searching.
    if (normal.dot(direction) > btScalar(-1e-4)) return m_closestHitFraction;  // leaving it
    // Fraction 0 means the shape already touched this object at the start. Casts skip such objects
    // and may still find one further on; controllers set keepStartOverlaps, since they often rest
    // against the wall they push into.
    if (!keepStartOverlaps && result.m_hitFraction <= btScalar(0)) return m_closestHitFraction;
    const btScalar fraction = ClosestConvexResultCallback::addSingleResult(result, true);
    // The base class was told the normal is in world space and stored it as it came, which is
    // wrong for a local one, so the converted unit normal replaces it here.
    m_hitNormalWorld = normal.normalized();
    childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return fraction;
  }
};

// Contacts of one object against the world, for overlap tests and recovery.
struct Contacts final : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  // The object under test. Bullet may pass it as either side of a contact, so addSingleResult
  // compares against this pointer to learn which side is the other object.
  const btCollisionObject* self = nullptr;
  struct Entry {
    const btCollisionObject* other;
    int childIndex;
    btVector3 push;  // unit, moves self out of other
    btScalar distance;
  };
  std::vector<Entry> entries;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  // Bullet's normal points from the second object towards the first. It therefore pushes self out
  // when self is first and is negated otherwise. A negative distance is a penetration depth.
  // Several contacts with one object give several entries, which the callers sort out themselves.
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int /*part0*/, int index0,
                           const btCollisionObjectWrapper* wrap1, int /*part1*/, int index1) override {
    const bool selfFirst = wrap0->getCollisionObject() == self;
    const btCollisionObject* other = selfFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
    const btVector3 push = selfFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
    entries.push_back({other, selfFirst ? index1 : index0, push, point.getDistance()});
    return 0;
  }
};

// Settles the trigger mode once for the whole query: Collide gives true, Ignore gives false and
// UseGlobal takes the world's setting. No object is excluded unless the caller sets one
// afterwards.
QueryFilter MakeFilter(uint32_t layerMask, EQueryTriggerInteraction triggers, bool globalHitsTriggers) {
  QueryFilter filter;
  filter.layerMask = layerMask;
  filter.hitTriggers = triggers == EQueryTriggerInteraction::Collide ||
                       (triggers == EQueryTriggerInteraction::UseGlobal && globalHitsTriggers);
  return filter;
}

float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

PhysicsWorld::PhysicsWorld(World& world) : m_world(world), m_impl(std::make_unique<Impl>()) {
  // Every layer meets every other, itself included, until IgnoreLayerCollision clears a bit. The
  // table is filled and handed to the filter before any collider can be added, so the filter has
  // masks to read from the first pair on.
  for (uint32_t& mask : m_layerMasks) mask = PhysicsLayers::kAllLayers;
  m_impl->filter.layerMasks = m_layerMasks;
  m_impl->world.getPairCache()->setOverlapFilterCallback(&m_impl->filter);
  m_impl->world.setGravity(ToBt(m_gravity));
  // Only shapes that moved get new bounds (SyncTransforms and the bodies do it themselves).
  m_impl->world.setForceUpdateAllAabbs(false);
  // The listener captures this world by pointer, which is why the destructor has to remove it
  // before anything else is torn down.
  m_stepListener = world.Stages().physicsStep.AddListener([this](float dt) { Step(dt); });
}

PhysicsWorld::~PhysicsWorld() {
  m_world.Stages().physicsStep.RemoveListener(m_stepListener);
  // Normally every collider has left with its object; whatever is left forgets this world.
  for (ColliderState* state : m_impl->colliders) {
    // Objects leave the Bullet world here because the states that own them are deleted before that
    // world is destroyed, and its destructor still walks the objects it holds.
    if (state->object) m_impl->world.removeCollisionObject(state->object.get());
    // Clearing both pointers tells a surviving component that it has no physics state any more;
    // IsInWorld then answers false instead of reading a deleted state.
    state->collider->m_physics = nullptr;
    state->collider->m_state = nullptr;
  }
  for (BodyState* state : m_impl->bodies) {
    if (state->rigid && state->inWorld) m_impl->world.removeRigidBody(state->rigid.get());
    state->body->m_physics = nullptr;
    state->body->m_state = nullptr;
  }
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  // A NaN or infinite component would spread into every falling body's velocity and pose within
  // one step, so the whole vector is refused and the old gravity stays.
  if (!IsFinite(gravity)) {
    Log::Warning("Physics gravity " + Text(gravity) + " is not finite; ignored");
    return;
  }
  // Kept here as well as in Bullet, because bodies built or retuned later take their gravity from
  // this copy.
  m_gravity = gravity;
  m_impl->world.setGravity(ToBt(gravity));
  for (BodyState* state : m_impl->bodies)
    if (state->rigid && state->inWorld && state->body->GetUseGravity()) state->rigid->activate(true);
}

// Changes the matrix symmetrically. Ignoring layers 2 and 5 clears bit 5 in row 2 and bit 2 in row
// 5, so both orders of a pair give the same answer. The two layers may be equal, which stops
// objects of one layer from meeting each other.
void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
    Log::Warning("IgnoreLayerCollision: layers " + std::to_string(layer1) + " and " + std::to_string(layer2) +
                 " must be within 0..31");
    return;
  }
  const bool before = GetIgnoreLayerCollision(layer1, layer2);
  if (ignore) {
    m_layerMasks[layer1] &= ~(1u << layer2);
    m_layerMasks[layer2] &= ~(1u << layer1);
  } else {
    m_layerMasks[layer1] |= 1u << layer2;
    m_layerMasks[layer2] |= 1u << layer1;
  }
  // Rebuilding goes through each registered object, so a call that changes nothing stops here.
  if (before == ignore) return;
  // The pair cache only asks the filter for new overlaps: re-add every shape so that it asks again.
  std::vector<GameObject*> objects;
  for (ColliderState* state : m_impl->colliders) objects.push_back(state->collider->GetGameObject());
  for (BodyState* state : m_impl->bodies) objects.push_back(state->body->GetGameObject());
  // An object with three colliders and a body appears four times in the list; sorting brings the
  // copies together so that unique leaves one and the object is rebuilt once.
  std::sort(objects.begin(), objects.end());
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
  for (GameObject* object : objects) RebuildObject(*object);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return !(m_layerMasks[layer1] & (1u << layer2));
}

uint32_t PhysicsWorld::GetLayerCollisionMask(int layer) const {
  return layer < 0 || layer > 31 ? 0u : m_layerMasks[layer];
}

int PhysicsWorld::ColliderCount() const { return static_cast<int>(m_impl->colliders.size()); }

// Appends to the list without clearing it first. Left out are triggers, controllers, colliders
// without a shape and shapes carried in a body's compound. The last test covers colliders that
// belong to a body yet stay outside its compound, as mesh colliders do.
void PhysicsWorld::GetStaticColliders(std::vector<Collider*>& out) const {
  for (const ColliderState* state : m_impl->colliders) {
    const Collider& collider = *state->collider;
    if (collider.GetIsTrigger() || collider.GetShapeType() == EColliderShape::Controller) continue;
    if (state->body || !state->shape) continue;
    if (collider.GetAttachedRigidbody()) continue;
    out.push_back(state->collider);
  }
}

// ---------------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::AddCollider(Collider& collider) {
  // The state is linked to the collider and listed before the rebuild, because RebuildObject finds
  // an object's colliders by walking that list. The whole object is rebuilt since a new collider
  // may have to join the compound of a body beside it.
  auto* state = new ColliderState();
  state->collider = &collider;
  state->order = m_impl->nextOrder++;
  state->info.collider = state;
  collider.m_physics = this;
  collider.m_state = state;
  m_impl->colliders.push_back(state);
  RebuildObject(*collider.GetGameObject());
}

// The order matters. Detaching comes first, while the state is still listed, so that Bullet lets
// go of the object and the compound pointing at this shape is dropped before the shape is deleted.
// The rest of the object is then rebuilt without it. The exit messages go last, because their
// handlers run with the lists already consistent. A second call finds no state and does nothing.
void PhysicsWorld::RemoveCollider(Collider& collider) {
  ColliderState* state = collider.m_state;
  if (!state) return;
  GameObject& object = *collider.GetGameObject();
  DetachObject(object);
  auto& list = m_impl->colliders;
  list.erase(std::remove(list.begin(), list.end(), state), list.end());
  delete state;
  collider.m_state = nullptr;
  collider.m_physics = nullptr;
  RebuildObject(object);
  EndPairsOf(collider);
}

// Forces a new Bullet shape even when the scale is unchanged, for instance after a new radius or
// centre. A collider that isn't registered needs nothing, as its state starts out dirty when it is
// added.
void PhysicsWorld::ColliderChanged(Collider& collider) {
  if (!collider.m_state) return;
  collider.m_state->shapeDirty = true;
  RebuildObject(*collider.GetGameObject());
}

// The rebuild moves the object's solid, non-mesh colliders from standalone objects into the new
// body's compound.
void PhysicsWorld::AddBody(Rigidbody& body) {
  auto* state = new BodyState();
  state->body = &body;
  state->info.body = state;
  body.m_physics = this;
  body.m_state = state;
  m_impl->bodies.push_back(state);
  RebuildObject(*body.GetGameObject());
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  BodyState* state = body.m_state;
  if (!state) return;
  GameObject& object = *body.GetGameObject();
  // The component keeps the last velocities after the Bullet body is gone, so a body that is added
  // again continues with them: RebuildObject reads them back.
  if (state->rigid) {
    body.m_velocity = ToGlm(state->rigid->getLinearVelocity());
    body.m_angularVelocity = ToGlm(state->rigid->getAngularVelocity());
  }
  DetachObject(object);
  auto& list = m_impl->bodies;
  list.erase(std::remove(list.begin(), list.end(), state), list.end());
  delete state;
  body.m_state = nullptr;
  body.m_physics = nullptr;
  // Without the body, the colliders it carried go back in as standalone static objects.
  RebuildObject(object);
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
  if (body.m_state) RebuildObject(*body.GetGameObject());
}

namespace {

// Drag and gravity of a live Bullet body, from the component (when it is built and after a change).
void ApplyDragAndGravity(btRigidBody& rigid, const Rigidbody& rb, const glm::vec3& worldGravity) {
  rigid.setDamping(btScalar(std::clamp(rb.GetDrag() * 0.02f, 0.0f, 1.0f)),
                   btScalar(std::clamp(rb.GetAngularDrag() * 0.02f, 0.0f, 1.0f)));
  // The flag keeps world gravity off this body when Bullet later hands gravity to its bodies, and
  // the explicit zero removes what the body has already been given. Both must be undone together
  // when gravity is turned on again.
  if (rb.GetUseGravity()) {
    rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(ToBt(worldGravity));
  } else {
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(btVector3(0, 0, 0));
  }
}

}  // namespace

// Changes a live body in place and so keeps its contacts, which a rebuild would drop. It falls
// back to a rebuild when there is no live Bullet body to change. Waking the body is needed because
// a sleeping one would not react to its new settings.
void PhysicsWorld::BodyTuned(Rigidbody& body) {
  BodyState* state = body.m_state;
  if (!state) return;
  if (!state->rigid || !state->inWorld) {
    RebuildObject(*body.GetGameObject());
    return;
  }
  ApplyDragAndGravity(*state->rigid, body, m_gravity);
  state->rigid->activate(true);
}

// Takes every Bullet object of one game object out of the simulation (shapes stay built).
void PhysicsWorld::DetachObject(GameObject& object) {
  // Safe to repeat, since the inWorld flags say what is still registered. A collider's own
  // collision object is only taken out and later reused, while the pointer to the carrying body is
  // cleared because that body's compound is about to go.
  for (ColliderState* state : m_impl->colliders) {
    if (state->collider->GetGameObject() != &object) continue;
    if (state->object && state->inWorld) m_impl->world.removeCollisionObject(state->object.get());
    state->inWorld = false;
    state->body = nullptr;
  }
  for (BodyState* state : m_impl->bodies) {
    if (state->body->GetGameObject() != &object) continue;
    if (state->rigid && state->inWorld) {
      // Saved before the Bullet body is destroyed. RebuildObject gives a dynamic body these
      // velocities again, so changing a collider or a layer in mid-flight does not stop it.
      state->body->m_velocity = ToGlm(state->rigid->getLinearVelocity());
      state->body->m_angularVelocity = ToGlm(state->rigid->getAngularVelocity());
      m_impl->world.removeRigidBody(state->rigid.get());
    }
    state->inWorld = false;
    // The rigid body holds a plain pointer to the compound, so it goes first. The compound in turn
    // only points at the colliders' shapes, which stay alive in their own states.
    state->rigid.reset();
    state->compound.reset();
    state->children.clear();
  }
}

namespace {

// Builds (or rebuilds) the collider's Bullet shape for the object's current lossy scale; null
// shape when the collider has none (a mesh collider without a valid mesh).
void BuildShape(ColliderState& state, const glm::vec3& lossyScale) {
  const Collider& collider = *state.collider;
  const glm::vec3 scale = glm::abs(lossyScale);
  // The triangle shape points into the mesh data, so the shape is released before the mesh.
  state.shape.reset();
  state.mesh.reset();
  // The signed scale is kept, although the primitive shapes use its absolute value, because it is
  // compared with the transform's scale to notice a change and because mesh vertices are mirrored
  // by a negative one.
  state.builtScale = lossyScale;
  state.shapeDirty = false;
  switch (collider.GetShapeType()) {
    case EColliderShape::Box: {
      const auto& box = static_cast<const BoxCollider&>(collider);
      // Bullet wants half extents. A size of (2, 1, 1) under a scale of (1, -3, 1) gives (1, 1.5,
      // 0.5); without the absolute value the middle one would be negative.
      auto shape = std::make_unique<btBoxShape>(ToBt(box.GetSize() * 0.5f * scale));
      // No rounding of edges and corners: casts against boxes come out exact.
      shape->setMargin(0);
      state.shape = std::move(shape);
      break;
    }
    case EColliderShape::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(collider);
      // A sphere can't be stretched, so the largest axis decides: radius 0.5 under a scale of (1,
      // 2, 1) becomes 1.
      state.shape = std::make_unique<btSphereShape>(sphere.GetRadius() * std::max(scale.x, std::max(scale.y, scale.z)));
      break;
    }
    case EColliderShape::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(collider);
      const int axis = static_cast<int>(capsule.GetDirection());
      const float along = scale[axis];
      const float across = axis == 0   ? MaxAbs(scale.y, scale.z)
                           : axis == 1 ? MaxAbs(scale.x, scale.z)
                                       : MaxAbs(scale.x, scale.y);
      const float radius = capsule.GetRadius() * across;
      // The component's height runs from tip to tip, while Bullet counts only the cylinder between
      // the two caps. Height 2 with radius 0.5 leaves a cylinder of 1; height 1 with radius 1
      // would leave -1, is held at 0 and gives a plain sphere of radius 1.
      const float cylinder = std::max(0.0f, capsule.GetHeight() * along - 2.0f * radius);
      if (axis == 0)
        state.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
      else if (axis == 1)
        state.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
      else
        state.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      break;
    }
    case EColliderShape::Controller: {
      const auto& controller = static_cast<const CharacterController&>(collider);
      // A controller's capsule stands along y whatever the object's rotation, so only the x and z
      // scales widen it and only y lengthens it.
      const float radius = controller.GetRadius() * MaxAbs(scale.x, scale.z);
      const float cylinder = std::max(0.0f, controller.GetHeight() * scale.y - 2.0f * radius);
      state.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
      break;
    }
    case EColliderShape::Mesh: {
      const auto& meshCollider = static_cast<const MeshCollider&>(collider);
      if (!meshCollider.HasMesh()) break;
      auto mesh = std::make_unique<btTriangleMesh>();
      const auto& vertices = meshCollider.GetVertices();
      const auto& indices = meshCollider.GetIndices();
      // An incomplete triple at the end of the index list is ignored. The indices are used without
      // a range check, so they must lie within the vertex list.
      for (size_t i = 0; i + 2 < indices.size(); i += 3)
        mesh->addTriangle(ToBt(vertices[static_cast<size_t>(indices[i])] * lossyScale),
                          ToBt(vertices[static_cast<size_t>(indices[i + 1])] * lossyScale),
                          ToBt(vertices[static_cast<size_t>(indices[i + 2])] * lossyScale));
      // The shape keeps the raw pointer it is given, so the mesh has to live as long as the shape;
      // moving the unique pointer into the state leaves that address unchanged.
      state.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      state.mesh = std::move(mesh);
      break;
    }
  }
}

// A trigger can't share the compound because the no-response flag applies to a whole Bullet object
// and would turn the solid shapes beside it into triggers. Bullet's triangle mesh shape is meant
// for geometry that does not move by simulation, and a controller is moved by MoveController
// instead.
bool CanJoinBody(const Collider& collider) {
  const EColliderShape shape = collider.GetShapeType();
  return !collider.GetIsTrigger() && shape != EColliderShape::Mesh && shape != EColliderShape::Controller;
}

}  // namespace

// Puts one game object's colliders and rigid body into the simulation as they are now.
void PhysicsWorld::RebuildObject(GameObject& object) {
  // Detaching first makes the rebuild repeatable from any state. An object that is dead or being
  // destroyed stops after it, so it leaves the simulation and is not put back in.
  DetachObject(object);
  if (!object.IsAlive() || object.IsBeingDestroyed()) return;
  Transform& transform = object.GetTransform();
  const glm::vec3 position = transform.GetPosition();
  const glm::quat rotation = transform.GetRotation();
  const glm::vec3 scale = transform.GetLossyScale();
  const int layer = object.GetLayer();

  BodyState* body = nullptr;
  for (BodyState* state : m_impl->bodies)
    if (state->body->GetGameObject() == &object) {
      body = state;
      break;
    }

  if (body) {
    const Rigidbody& rb = *body->body;
    const bool kinematic = rb.GetIsKinematic();
    body->compound = std::make_unique<btCompoundShape>(true, 2);
    for (ColliderState* state : m_impl->colliders) {
      Collider& collider = *state->collider;
      if (collider.GetGameObject() != &object || !CanJoinBody(collider)) continue;
      // Rebuilds the shape only when it is dirty, missing or made for another scale. A collider
      // that can't produce a shape, such as a mesh collider without a mesh, is tried again at each
      // rebuild and skipped until it has one.
      if (state->shapeDirty || !state->shape || state->builtScale != scale) BuildShape(*state, scale);
      if (!state->shape) continue;
      state->body = body;
      // Bullet's body pose carries no scale, so the centre is scaled here: a centre of (0, 1, 0)
      // under a scale of 2 sits at (0, 2, 0) in the compound. The compound only points at the
      // shape, which the collider's state still owns.
      body->compound->addChildShape(MakeBt(collider.GetCenter() * scale, glm::quat(1, 0, 0, 0)), state->shape.get());
      body->children.push_back(&collider);
    }
    body->info.placeholder = body->children.empty();
    if (body->info.placeholder) {
      // A body without shapes still falls and moves; it touches nothing.
      body->placeholderShape = std::make_unique<btSphereShape>(btScalar(0.01));
      body->compound->addChildShape(btTransform::getIdentity(), body->placeholderShape.get());
    }
    // Mass 0 gives a kinematic body infinite inertia in Bullet, so contacts can't push it. For a
    // dynamic one the compound's origin is the centre of mass, so the body turns about the
    // transform's position wherever its colliders' centres lie.
    const btScalar mass = kinematic ? btScalar(0) : btScalar(rb.GetMass());
    btVector3 inertia(0, 0, 0);
    if (!kinematic) body->compound->calculateLocalInertia(mass, inertia);
    // No motion state is given, so Step reads the pose straight from the Bullet body.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body->compound.get(), inertia);
    info.m_startWorldTransform = MakeBt(position, rotation);
    body->rigid = std::make_unique<btRigidBody>(info);
    btRigidBody& rigid = *body->rigid;
    rigid.setUserPointer(&body->info);
    if (kinematic) {
      rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Bullet would put a body that stands still to sleep; a kinematic one has to stay awake, as
      // its motion comes from outside the solver.
      rigid.setActivationState(DISABLE_DEACTIVATION);
    }
    if (body->info.placeholder)
      rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The proxy data is complete before addRigidBody, because adding the body at once looks for
    // overlapping objects and asks the pair filter, which reads the layer and the flags below.
    body->info.gameObject = &object;
    body->info.layer = layer;
    body->info.trigger = false;
    body->info.moving = true;
    body->info.dynamic = !kinematic;
    m_impl->world.addRigidBody(&rigid);
    // Comes after addRigidBody, which gives the body world gravity of its own accord; the
    // component's settings then have the last word.
    ApplyDragAndGravity(rigid, rb, m_gravity);
    if (!kinematic) {
      rigid.setLinearVelocity(ToBt(rb.m_velocity));
      rigid.setAngularVelocity(ToBt(rb.m_angularVelocity));
    }
    body->inWorld = true;
    // Recorded as already exchanged, so the next SyncTransforms doesn't take the starting pose for
    // a move.
    body->lastPosition = position;
    body->lastRotation = rotation;
  }

  for (ColliderState* state : m_impl->colliders) {
    Collider& collider = *state->collider;
    // What remains are triggers, meshes and controllers, or all of the object's colliders when it
    // has no body. A collider that joined the compound above has its body pointer set and is
    // skipped, so it can't be in the world twice.
    if (collider.GetGameObject() != &object || state->body) continue;
    if (state->shapeDirty || !state->shape || state->builtScale != scale) BuildShape(*state, scale);
    if (!state->shape) continue;
    if (!state->object) state->object = std::make_unique<btCollisionObject>();
    btCollisionObject& bt = *state->object;
    bt.setCollisionShape(state->shape.get());
    const bool controller = collider.GetShapeType() == EColliderShape::Controller;
    state->info.moving = controller || body != nullptr;
    int flags = 0;
    // A standalone shape next to a body follows the transform and so counts as kinematic. A static
    // one would be treated as if it never moved.
    if (controller || body)
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
      flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (collider.GetIsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    bt.setCollisionFlags(flags);
    // Static shapes sleep: the step then leaves their bounds alone (SyncTransforms updates the
    // ones that moved); moving ones stay awake.
    bt.forceActivationState(state->info.moving || collider.GetIsTrigger() ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    bt.setUserPointer(&state->info);
    state->info.gameObject = &object;
    state->info.layer = layer;
    state->info.trigger = collider.GetIsTrigger();
    state->info.moving = controller || body != nullptr;
    state->info.dynamic = false;
    state->info.placeholder = false;
    // The object sits at the collider's centre in world space, not at the transform's position, so
    // SyncTransforms has to compute it in the same way or it would see a move each time.
    state->position = transform.TransformPoint(collider.GetCenter());
    state->rotation = controller ? glm::quat(1, 0, 0, 0) : rotation;
    bt.setWorldTransform(MakeBt(state->position, state->rotation));
    // The group and mask are left wide open because the installed pair filter decides instead of
    // them. The state's info was filled in above, as adding the object can already ask that
    // filter.
    m_impl->world.addCollisionObject(&bt, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    state->inWorld = true;
  }
}

// A collider carried in a compound has no world entry of its own, so its body pointer is what
// tells that it takes part.
bool Collider::IsInWorld() const { return m_state && (m_state->inWorld || m_state->body); }

// ---------------------------------------------------------------------------------------------
// Transforms and stepping

void PhysicsWorld::SyncTransforms() {
  // Rebuilds are collected and done after both loops, since RebuildObject takes the very objects
  // apart that the loops are visiting.
  std::vector<GameObject*> rebuild;
  for (ColliderState* state : m_impl->colliders) {
    if (!state->inWorld || !state->object) continue;
    Collider& collider = *state->collider;
    GameObject& object = *collider.GetGameObject();
    Transform& transform = object.GetTransform();
    // A new layer changes which pairs are allowed and a new scale changes the shape itself; moving
    // the Bullet object would fix neither, so both need a full rebuild.
    if (object.GetLayer() != state->info.layer || transform.GetLossyScale() != state->builtScale) {
      rebuild.push_back(&object);
      continue;
    }
    const glm::vec3 position = transform.TransformPoint(collider.GetCenter());
    const glm::quat rotation =
        collider.GetShapeType() == EColliderShape::Controller ? glm::quat(1, 0, 0, 0) : transform.GetRotation();
    if (SamePose(position, rotation, state->position, state->rotation)) continue;
    state->position = position;
    state->rotation = rotation;
    state->object->setWorldTransform(MakeBt(position, rotation));
    // Automatic refreshing of all bounds is switched off in the constructor, so without this call
    // queries and pairs would still find the object at its old place.
    m_impl->world.updateSingleAabb(state->object.get());
  }
  for (BodyState* state : m_impl->bodies) {
    if (!state->inWorld || !state->rigid) continue;
    GameObject& object = *state->body->GetGameObject();
    Transform& transform = object.GetTransform();
    // Looking at the first child is enough, because a rebuild makes all of a body's shapes for the
    // same scale. A body without colliders has a placeholder of fixed size and ignores scale.
    if (object.GetLayer() != state->info.layer ||
        (!state->children.empty() && transform.GetLossyScale() != state->children.front()->m_state->builtScale)) {
      rebuild.push_back(&object);
      continue;
    }
    const glm::vec3 position = transform.GetPosition();
    const glm::quat rotation = transform.GetRotation();
    // Step stores the pose it wrote to the transform, so a difference here means that other code
    // moved the object. The body is then placed at the new pose and keeps its velocity.
    if (SamePose(position, rotation, state->lastPosition, state->lastRotation)) continue;
    state->lastPosition = position;
    state->lastRotation = rotation;
    btRigidBody& rigid = *state->rigid;
    const btTransform pose = MakeBt(position, rotation);
    rigid.setWorldTransform(pose);
    rigid.setInterpolationWorldTransform(pose);
    if (rigid.getMotionState()) rigid.getMotionState()->setWorldTransform(pose);
    rigid.activate(true);
    m_impl->world.updateSingleAabb(&rigid);
  }
  std::sort(rebuild.begin(), rebuild.end());
  rebuild.erase(std::unique(rebuild.begin(), rebuild.end()), rebuild.end());
  for (GameObject* object : rebuild) {
    // Marks all colliders of the object, including those in the compound, so that none keeps a
    // shape made for the old scale.
    for (ColliderState* state : m_impl->colliders)
      if (state->collider->GetGameObject() == object) state->shapeDirty = true;
    RebuildObject(*object);
  }
}

// Transforms are synchronised even when automatic synchronisation for queries is off. Velocities
// are noted before the simulation and contacts are delivered last, once the transforms hold the
// new poses, so handlers see the state after the step.
void PhysicsWorld::Step(float dt) {
  SyncTransforms();
  for (BodyState* state : m_impl->bodies)
    state->preStepVelocity =
        state->rigid && state->inWorld ? ToGlm(state->rigid->getLinearVelocity()) : glm::vec3(0.0f);
  if (dt > 0.0f) {
    // Zero as the substep limit makes Bullet take exactly one step of length dt, with no
    // accumulated remainder and no interpolation, so the pose read below is the simulated one.
    m_impl->world.stepSimulation(btScalar(dt), 0);
    for (BodyState* state : m_impl->bodies) {
      // The transform drives a kinematic body, not the other way round, so nothing is written back
      // for it.
      if (!state->inWorld || !state->rigid || state->body->GetIsKinematic()) continue;
      const btTransform& pose = state->rigid->getWorldTransform();
      Transform& transform = state->body->GetGameObject()->GetTransform();
      transform.SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
      // Read back from the transform rather than copied from Bullet: setting a world pose may
      // round, and the exact comparison in SyncTransforms would then see a move and wake the body
      // each step.
      state->lastPosition = transform.GetPosition();
      state->lastRotation = transform.GetRotation();
    }
    // Shapes of moved bodies are needed by the contact scan below; Bullet refreshed their bounds.
  } else {
    // With no time to simulate, contacts are still refreshed, so an object moved into a trigger
    // while dt is zero gets its enter message.
    m_impl->world.performDiscreteCollisionDetection();
  }
  DeliverContacts();
}

// ---------------------------------------------------------------------------------------------
// Trigger and collision messages

void PhysicsWorld::DeliverContacts() {
  Impl& impl = *m_impl;
  struct Found {
    uint64_t key;
    Collider* first;
    Collider* second;
    const btPersistentManifold* manifold;
  };
  std::vector<Found> overlaps;
  std::vector<Found> contacts;
  const int manifoldCount = impl.dispatcher.getNumManifolds();
  for (int i = 0; i < manifoldCount; ++i) {
    const btPersistentManifold* manifold = impl.dispatcher.getManifoldByIndexInternal(i);
    const ProxyInfo* a = InfoOf(manifold->getBody0());
    const ProxyInfo* b = InfoOf(manifold->getBody1());
    if (!a || !b) continue;
    const bool trigger = a->trigger || b->trigger;
    // Solid pairs count as touching up to a millimetre apart, since resting bodies are often held
    // just off the surface and would otherwise flicker between touching and not. A trigger needs a
    // real overlap or at least contact.
    const btScalar limit = trigger ? btScalar(0) : btScalar(0.001);
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      if (point.getDistance() > limit) continue;
      Collider* ca = ColliderOf(manifold->getBody0(), point.m_index0);
      Collider* cb = ColliderOf(manifold->getBody1(), point.m_index1);
      if (!ca || !cb) break;
      // Puts the lower id first, so a pair has the same first and second collider at each step
      // whatever order Bullet reports.
      if (ca->GetInstanceID() > cb->GetInstanceID()) std::swap(ca, cb);
      (trigger ? overlaps : contacts).push_back({PairKey(*ca, *cb), ca, cb, manifold});
      break;
    }
  }
  auto byKey = [](const Found& x, const Found& y) { return x.key < y.key; };
  std::sort(overlaps.begin(), overlaps.end(), byKey);
  overlaps.erase(
      std::unique(overlaps.begin(), overlaps.end(), [](const Found& x, const Found& y) { return x.key == y.key; }),
      overlaps.end());
  // Unlike the trigger overlaps, the contacts keep their duplicates: each manifold of a pair is
  // needed later to gather all contact points. The sort places them next to each other.
  std::sort(contacts.begin(), contacts.end(), byKey);

  // New pair list first: a collider leaving the world during a handler ends its pairs in it.
  std::vector<Impl::Pair> previous = std::move(impl.triggerPairs);
  impl.triggerPairs.clear();
  for (const Found& found : overlaps) impl.triggerPairs.push_back({found.key, found.first, found.second});
  std::vector<uint64_t> wasTouching = std::move(impl.touching);
  impl.touching.clear();
  for (const Found& found : contacts) impl.touching.push_back(found.key);
  // The contacts are sorted by key, so equal keys are neighbours here and the result stays sorted
  // for the binary search at the next step.
  impl.touching.erase(std::unique(impl.touching.begin(), impl.touching.end()), impl.touching.end());

  // Asks the live list, from which EndPairsOf removes pairs while handlers run. It erases in
  // place, so the list stays sorted and can still be searched.
  auto stillPaired = [&impl](uint64_t key) {
    return std::binary_search(impl.triggerPairs.begin(), impl.triggerPairs.end(), Impl::Pair{key, {}, {}},
                              [](const Impl::Pair& x, const Impl::Pair& y) { return x.key < y.key; });
  };
  // The kinds are 0 for enter, 1 for stay and 2 for exit. Handles are resolved at the moment of
  // sending, so a collider destroyed by an earlier handler yields null and its message is dropped.
  auto send = [](Handle<Collider>& receiver, Handle<Collider>& other, int kind) {
    Collider* r = receiver.Get();
    Collider* o = other.Get();
    if (!r || !o) return;
    GameObject& object = *r->GetGameObject();
    if (kind == 0)
      object.SendTriggerEnter(*o);
    else if (kind == 1)
      object.SendTriggerStay(*o);
    else
      object.SendTriggerExit(*o);
  };

  std::vector<Impl::Pair> current = impl.triggerPairs;  // handlers may change the live list
  for (Impl::Pair& pair : current) {
    // A pair known from the last step gets stay, a new one gets enter. Each side is sent its own
    // message with the other collider as the argument.
    const bool existed = std::binary_search(previous.begin(), previous.end(), pair,
                                            [](const Impl::Pair& x, const Impl::Pair& y) { return x.key < y.key; });
    const int kind = existed ? 1 : 0;
    // Checked before each of the two messages. If a handler removes a collider, EndPairsOf has
    // already sent the exit, and an enter or stay after it would leave the receiver believing that
    // the overlap goes on.
    if (!stillPaired(pair.key)) continue;
    send(pair.first, pair.second, kind);
    if (!stillPaired(pair.key)) continue;
    send(pair.second, pair.first, kind);
  }
  // Compared with the copy rather than the live list: a pair that vanished from the live one
  // during the loop above has had its exit from EndPairsOf and must not get a second.
  for (Impl::Pair& pair : previous) {
    if (std::binary_search(current.begin(), current.end(), pair,
                           [](const Impl::Pair& x, const Impl::Pair& y) { return x.key < y.key; }))
      continue;
    send(pair.first, pair.second, 2);
    send(pair.second, pair.first, 2);
  }

  // Collision enter: pairs touching now that were not touching after the last step.
  std::vector<Collision> messages;
  struct Delivery {
    Handle<Collider> receiver;
    Collision collision;
  };
  // Collision messages are all built before the first is sent, because building reads Bullet's
  // manifolds and a collision handler that removes an object can free them.
  std::vector<Delivery> deliveries;
  for (size_t i = 0; i < contacts.size(); ++i) {
    const Found& found = contacts[i];
    // Equal keys are adjacent, so only the first of a run starts a message; the loop over j below
    // then picks up the other manifolds of the same pair.
    if (i > 0 && contacts[i - 1].key == found.key) continue;
    if (std::binary_search(wasTouching.begin(), wasTouching.end(), found.key)) continue;
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? found.first : found.second;
      Collider* other = side == 0 ? found.second : found.first;
      Collision collision;
      collision.collider = other;
      collision.gameObject = other->GetGameObject();
      collision.transform = other->GetTransform();
      collision.rigidbody = other->GetAttachedRigidbody();
      Rigidbody* own = self->GetAttachedRigidbody();
      // Velocities from before the step: after it the solver has already resolved the contact.
      auto before = [](Rigidbody* body) {
        return body && body->m_state ? body->m_state->preStepVelocity : glm::vec3(0.0f);
      };
      const glm::vec3 otherVelocity = before(collision.rigidbody);
      const glm::vec3 ownVelocity = before(own);
      // Velocity of the other collider as seen from the receiver. A ball falling at (0, -5, 0)
      // onto a static floor gets (0, 5, 0), and the floor gets (0, -5, 0). A side without a body
      // counts as standing still.
      collision.relativeVelocity = otherVelocity - ownVelocity;
      for (size_t j = i; j < contacts.size() && contacts[j].key == found.key; ++j) {
        const btPersistentManifold* manifold = contacts[j].manifold;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
          const btManifoldPoint& point = manifold->getContactPoint(p);
          Collider* c0 = ColliderOf(manifold->getBody0(), point.m_index0);
          Collider* c1 = ColliderOf(manifold->getBody1(), point.m_index1);
          // A body may carry several colliders, so the two sides are looked up for each point and
          // points of another pair are passed over.
          if (!((c0 == self && c1 == other) || (c0 == other && c1 == self))) continue;
          ContactPoint contact;
          // Bullet gives one point on each surface; the middle lies between them and is the same
          // for both receivers. Points are copied without the distance limit used above, so a
          // separation may be positive.
          contact.point = ToGlm((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5));
          // m_normalWorldOnB points from body 1 toward body 0.
          const glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
          // Turned so that it points towards the receiver, which means the two messages of a pair
          // carry opposite normals.
          contact.normal = c0 == self ? normal : -normal;
          contact.separation = static_cast<float>(point.getDistance());
          contact.thisCollider = self;
          contact.otherCollider = other;
          collision.contacts.push_back(contact);
        }
      }
      deliveries.push_back({Handle<Collider>(self), std::move(collision)});
    }
  }
  for (Delivery& delivery : deliveries) {
    Collider* receiver = delivery.receiver.Get();
    if (!receiver || !delivery.collision.collider || !delivery.collision.collider->IsAlive()) continue;
    receiver->GetGameObject()->SendCollisionEnter(delivery.collision);
  }
}

void PhysicsWorld::EndPairsOf(Collider& collider) {
  Impl& impl = *m_impl;
  // The pairs are erased first and reported afterwards, because a handler may remove another
  // collider and change this same list in a nested call.
  std::vector<Impl::Pair> ended;
  auto& pairs = impl.triggerPairs;
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first.Get() == &collider || it->second.Get() == &collider) {
      ended.push_back(*it);
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  // Either half of the key may hold the id. Forgetting the solid contacts as well makes a collider
  // that comes back and touches the same thing count as a new collision.
  const int32_t id = collider.GetInstanceID();
  std::erase_if(impl.touching, [id](uint64_t key) {
    return static_cast<int32_t>(key >> 32) == id || static_cast<int32_t>(key & 0xFFFFFFFFu) == id;
  });
  for (Impl::Pair& pair : ended) {
    Collider* first = pair.first.Get();
    Collider* second = pair.second.Get();
    if (!first || !second) continue;
    first->GetGameObject()->SendTriggerExit(*second);
    // The first handler may have destroyed either collider, so both handles are asked again before
    // the second message.
    if (pair.first.Get() && pair.second.Get()) second->GetGameObject()->SendTriggerExit(*first);
  }
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

// Common refusals; true when the query should go on.
bool CheckCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, const char* name) {
  // Only NaN is refused as a distance, since infinity is a valid request and gets clipped later.
  // Values that aren't finite are logged; a distance of zero or less or a direction without length
  // just gives no hit.
  if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
    Log::Warning(std::string(name) + ": origin " + Text(origin) + ", direction " + Text(direction) + " or distance " +
                 std::to_string(maxDistance) + " is not finite; no hit");
    return false;
  }
  return maxDistance > 0.0f && glm::length(direction) > 1e-12f;
}

// Casts are clipped to this length: an infinite ray needs an end point.
constexpr float kMaxCastDistance = 1.0e6f;

// Exact entry of a ray into a standalone box or sphere. Bullet's convex ray cast carries a
// tolerance of millimetres on thin shapes; Bullet still finds the candidate, this puts the numbers
// right. False when the shape is not one of those or the ray does not enter it.
bool ExactRayEntry(const ColliderState& state, const glm::vec3& origin, const glm::vec3& dir, float& t,
                   glm::vec3& normal) {
  // A collider carried by a body has no standalone object in the world, so it is refused here and
  // the caller keeps Bullet's own result.
  if (!state.object || !state.inWorld) return false;
  const Collider& collider = *state.collider;
  const glm::vec3 scale = glm::abs(state.builtScale);
  if (collider.GetShapeType() == EColliderShape::Box) {
    const glm::vec3 half = static_cast<const BoxCollider&>(collider).GetSize() * 0.5f * scale;
    // Brings the ray into the box's own frame, where each pair of faces is a range along one axis.
    // The rotation keeps lengths, so t is still a distance in metres.
    const glm::quat inverse = glm::inverse(state.rotation);
    const glm::vec3 o = inverse * (origin - state.position);
    const glm::vec3 d = inverse * dir;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
      // A ray parallel to these two faces never crosses them: it misses when it starts outside
      // their range, and otherwise the axis sets no limit. This also avoids dividing by zero.
      if (std::abs(d[i]) < 1e-12f) {
        if (std::abs(o[i]) > half[i]) return false;
        continue;
      }
      float t1 = (-half[i] - o[i]) / d[i];
      float t2 = (half[i] - o[i]) / d[i];
      if (t1 > t2) std::swap(t1, t2);
      // The ray is inside the box once it has entered all three ranges, so the latest entry
      // counts, as does the earliest exit. For half extents of 1, an origin of (-5, 0, 0) and
      // direction (1, 0, 0), x gives 4 and 6; the entry is 4 and the normal points to -x, against
      // the ray.
      if (t1 > enter) {
        enter = t1;
        axis = i;
        sign = d[i] > 0.0f ? -1.0f : 1.0f;
      }
      leave = std::min(leave, t2);
    }
    // An entry after the earliest exit is a miss. A negative entry means that the ray starts
    // inside the box or has it behind, and neither counts as a hit.
    if (axis < 0 || enter > leave || enter < 0.0f) return false;
    glm::vec3 local(0.0f);
    local[axis] = sign;
    t = enter;
    normal = state.rotation * local;
    return true;
  }
  if (collider.GetShapeType() == EColliderShape::Sphere) {
    const float radius =
        static_cast<const SphereCollider&>(collider).GetRadius() * std::max(scale.x, std::max(scale.y, scale.z));
    const glm::vec3 w = state.position - origin;
    const float b = glm::dot(w, dir);
    // Solves for the distance to the sphere's surface and needs a unit direction. With the centre
    // 10 ahead and a radius of 2, b is 10, disc is 100 - (100 - 4) = 4 and t is 10 - 2 = 8. A
    // negative disc is a miss, and a negative t means starting inside or past the sphere.
    const float disc = b * b - (glm::dot(w, w) - radius * radius);
    if (disc < 0.0f) return false;
    t = b - std::sqrt(disc);
    if (t < 0.0f) return false;
    normal = glm::normalize(origin + dir * t - state.position);
    return true;
  }
  return false;
}

// Every object whose bounds the ray crosses, filtered.
struct RayCandidates final : btBroadphaseRayCallback {
  QueryFilter filter;
  std::vector<const btCollisionObject*> objects;
  // Fills in the fields of Bullet's base class that the broadphase reads for its box tests. A zero
  // component gets a huge inverse instead of a division by zero, and the largest lambda is the
  // length of the ray.
  RayCandidates(const btVector3& from, const btVector3& to, const QueryFilter& f) : filter(f) {
    const btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0 ? 1u : 0u;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (filter.Accept(object)) objects.push_back(object);
    return true;
  }
};

void RefineRayHit(const ColliderState* state, const glm::vec3& origin, const glm::vec3& dir, RaycastHit& hit) {
  float t = 0.0f;
  glm::vec3 normal;
  if (!state || !ExactRayEntry(*state, origin, dir, t, normal)) return;
  // When the two distances differ by more than 5 cm the exact one probably describes another
  // crossing than Bullet's hit, so the hit is left as it was.
  if (std::abs(t - hit.distance) > 0.05f) return;
  hit.distance = t;
  hit.point = origin + dir * t;
  hit.normal = normal;
}

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, EQueryTriggerInteraction triggers) {
  // Reset before the checks, so a call that fails leaves an empty hit and not the one from an
  // earlier query.
  hit = RaycastHit{};
  if (!CheckCast(origin, direction, maxDistance, "Raycast")) return false;
  if (m_autoSyncTransforms) SyncTransforms();
  const glm::vec3 dir = glm::normalize(direction);
  const float length = std::min(maxDistance, kMaxCastDistance);
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * length);
  // The broadphase gives the candidates; boxes and spheres are tested exactly here (fast, and
  // without the tolerance of Bullet's convex ray cast), other shapes by Bullet.
  RayCandidates candidates(from, to, MakeFilter(layerMask, triggers, m_queriesHitTriggers));
  m_impl->broadphase.rayTest(from, to, candidates);
  ClosestRay callback(from, to, candidates.filter);
  const btTransform fromPose(btQuaternion::getIdentity(), from);
  const btTransform toPose(btQuaternion::getIdentity(), to);
  float best = length;
  glm::vec3 bestNormal(0.0f);
  Collider* bestCollider = nullptr;
  for (const btCollisionObject* object : candidates.objects) {
    const ProxyInfo* info = InfoOf(object);
    // A body's object has no single collider, so it is treated like a mesh and handed to Bullet,
    // even when the body carries just one box.
    const ColliderState* state = info ? info->collider : nullptr;
    const EColliderShape shape = state ? state->collider->GetShapeType() : EColliderShape::Mesh;
    if (state && (shape == EColliderShape::Box || shape == EColliderShape::Sphere)) {
      float t = 0.0f;
      glm::vec3 normal;
      // best starts at the cast's length, so a surface beyond the asked distance is dropped here
      // without a separate test.
      if (ExactRayEntry(*state, origin, dir, t, normal) && t <= best) {
        best = t;
        bestNormal = normal;
        bestCollider = state->collider;
      }
      continue;
    }
    // One callback serves all remaining objects and so holds the nearest hit among them. This call
    // does not consult the callback's filter, but the candidates have already passed the same one.
    btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(object),
                                    object->getCollisionShape(), object->getWorldTransform(), callback);
  }
  if (callback.hasHit()) {
    const float t = static_cast<float>(callback.m_closestHitFraction) * length;
    // The fraction of the ray becomes metres: 0.2 of a 50 m cast is 10. On a tie the exact result
    // for a box or sphere stays, since Bullet's hit must be strictly nearer.
    if (t < best || !bestCollider) {
      if (Collider* collider = ColliderOf(callback.m_collisionObject, callback.childIndex)) {
        best = t;
        bestNormal = glm::normalize(ToGlm(callback.m_hitNormalWorld));
        bestCollider = collider;
      }
    }
  }
  if (!bestCollider) return false;
  hit.collider = bestCollider;
  hit.distance = best;
  hit.point = origin + dir * best;
  hit.normal = bestNormal;
  return true;
}

int PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, std::vector<RaycastHit>& hits,
                             float maxDistance, uint32_t layerMask, EQueryTriggerInteraction triggers) {
  hits.clear();
  if (!CheckCast(origin, direction, maxDistance, "RaycastAll")) return 0;
  if (m_autoSyncTransforms) SyncTransforms();
  const glm::vec3 dir = glm::normalize(direction);
  const float length = std::min(maxDistance, kMaxCastDistance);
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * length);
  AllRays callback(from, to, MakeFilter(layerMask, triggers, m_queriesHitTriggers));
  m_impl->world.rayTest(from, to, callback);
  for (const AllRays::Entry& entry : callback.entries) {
    RaycastHit hit;
    hit.collider = entry.collider;
    hit.distance = entry.fraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(ToGlm(entry.normal));
    // Corrects standalone boxes and spheres. The sort comes after this step because the correction
    // can swap the order of two surfaces lying close together.
    RefineRayHit(hit.collider->m_state, origin, dir, hit);
    hits.push_back(hit);
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return static_cast<int>(hits.size());
}

namespace {

bool Sweep(btDiscreteDynamicsWorld& world, const btConvexShape& shape, const glm::vec3& origin,
           const glm::quat& orientation, const glm::vec3& dir, float length, const QueryFilter& filter,
           RaycastHit& hit) {
  // Expects a unit direction, as the fraction is turned into metres with the length alone. The
  // orientation stays fixed along the way. The hit is written only on success, and objects
  // overlapping the shape at the start are not reported.
  const btTransform from = MakeBt(origin, orientation);
  const btTransform to = MakeBt(origin + dir * length, orientation);
  ClosestSweep callback(from.getOrigin(), to.getOrigin(), filter);
  world.convexSweepTest(&shape, from, to, callback);
  if (!callback.hasHit()) return false;
  Collider* collider = ColliderOf(callback.m_hitCollisionObject, callback.childIndex);
  if (!collider) return false;
  hit.collider = collider;
  hit.distance = static_cast<float>(callback.m_closestHitFraction) * length;
  hit.point = ToGlm(callback.m_hitPointWorld);
  hit.normal = ToGlm(callback.m_hitNormalWorld);
  return true;
}

}  // namespace

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                              float maxDistance, uint32_t layerMask, EQueryTriggerInteraction triggers) {
  hit = RaycastHit{};
  if (!std::isfinite(radius)) {
    Log::Warning("SphereCast: radius " + std::to_string(radius) + " is not finite; no hit");
    return false;
  }
  if (!CheckCast(origin, direction, maxDistance, "SphereCast") || radius <= 0.0f) return false;
  if (m_autoSyncTransforms) SyncTransforms();
  const glm::vec3 dir = glm::normalize(direction);
  const float length = std::min(maxDistance, kMaxCastDistance);
  btSphereShape sphere(radius);
  if (!Sweep(m_impl->world, sphere, origin, glm::quat(1, 0, 0, 0), dir, length,
             MakeFilter(layerMask, triggers, m_queriesHitTriggers), hit))
    return false;
  // Bullet's sweep stops within a small tolerance of the surface; the contact point it reports is
  // exact, so the distance at which the sphere touches that point is solved for directly.
  const glm::vec3 w = hit.point - origin;
  // Finds t where the sphere's centre is exactly one radius from the contact point. With radius
  // 0.5 and the point 10 ahead on the axis, b is 10, disc is 0.25 and t is 9.5.
  const float b = glm::dot(w, dir);
  const float disc = b * b - (glm::dot(w, w) - radius * radius);
  if (disc >= 0.0f) {
    const float t = b - std::sqrt(disc);
    // Accepted only near Bullet's own answer, within 1 cm plus a hundredth of the radius: 0.015
    // for a radius of 0.5. Otherwise Bullet's distance and normal stay.
    if (t >= 0.0f && std::abs(t - hit.distance) < 0.01f + 0.01f * radius) {
      hit.distance = t;
      const glm::vec3 centre = origin + dir * t;
      const glm::vec3 n = centre - hit.point;
      // The normal runs from the contact point to the sphere's centre; a length near zero gives no
      // direction, so Bullet's normal is kept then.
      if (glm::length(n) > 1e-6f) hit.normal = glm::normalize(n);
    }
  }
  return true;
}

bool PhysicsWorld::BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                           RaycastHit& hit, const glm::quat& orientation, float maxDistance, uint32_t layerMask,
                           EQueryTriggerInteraction triggers) {
  hit = RaycastHit{};
  if (!IsFinite(halfExtents) || !IsFinite(orientation)) {
    Log::Warning("BoxCast: half extents " + Text(halfExtents) + " or orientation is not finite; no hit");
    return false;
  }
  if (!CheckCast(center, direction, maxDistance, "BoxCast")) return false;
  if (halfExtents.x <= 0.0f || halfExtents.y <= 0.0f || halfExtents.z <= 0.0f) return false;
  // The orientation is normalised for the caller, because a Bullet pose needs a unit rotation. One
  // close to zero describes no rotation and gives no hit.
  const float qlen = glm::length(orientation);
  if (qlen < 1e-6f) return false;
  if (m_autoSyncTransforms) SyncTransforms();
  const glm::vec3 dir = glm::normalize(direction);
  const float length = std::min(maxDistance, kMaxCastDistance);
  btBoxShape box(ToBt(halfExtents));
  box.setMargin(0);
  return Sweep(m_impl->world, box, center, orientation / qlen, dir, length,
               MakeFilter(layerMask, triggers, m_queriesHitTriggers), hit);
}

bool PhysicsWorld::CheckSphere(const glm::vec3& position, float radius, uint32_t layerMask,
                               EQueryTriggerInteraction triggers) {
  std::vector<Collider*> found;
  return OverlapSphere(position, radius, found, layerMask, triggers) > 0;
}

int PhysicsWorld::OverlapSphere(const glm::vec3& position, float radius, std::vector<Collider*>& out,
                                uint32_t layerMask, EQueryTriggerInteraction triggers) {
  out.clear();
  if (!IsFinite(position) || !std::isfinite(radius)) {
    Log::Warning("OverlapSphere: position " + Text(position) + " or radius " + std::to_string(radius) +
                 " is not finite; nothing found");
    return 0;
  }
  if (radius <= 0.0f) return 0;
  if (m_autoSyncTransforms) SyncTransforms();
  btSphereShape sphere(radius);
  // The probe is never added to the world, so other objects and queries don't see it; contactTest
  // takes its shape and pose directly. It and its shape only have to outlive that call.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(MakeBt(position, glm::quat(1, 0, 0, 0)));
  Contacts callback;
  callback.filter = MakeFilter(layerMask, triggers, m_queriesHitTriggers);
  callback.self = &probe;
  m_impl->world.contactTest(&probe, callback);
  std::vector<Collider*> hits;
  for (const Contacts::Entry& entry : callback.entries) {
    // Contacts may be reported for shapes that are near but apart, so a tiny gap is the limit:
    // touching counts as overlapping.
    if (entry.distance > btScalar(1e-5)) continue;
    if (Collider* collider = ColliderOf(entry.other, entry.childIndex)) hits.push_back(collider);
  }
  // Walking the registered colliders gives a stable order and lists each collider once, even when
  // it produced several contacts.
  for (ColliderState* state : m_impl->colliders)
    if (std::find(hits.begin(), hits.end(), state->collider) != hits.end()) out.push_back(state->collider);
  return static_cast<int>(out.size());
}

// ---------------------------------------------------------------------------------------------
// Character controller

namespace {

struct ControllerSweep {
  bool hit = false;
  float distance = 0.0f;  // metres along the motion to the contact
  glm::vec3 normal{0.0f};
  glm::vec3 point{0.0f};
};

}  // namespace

ECollisionFlags PhysicsWorld::MoveController(CharacterController& controller, const glm::vec3& delta) {
  ColliderState& state = *controller.m_state;
  GameObject& object = *controller.GetGameObject();
  Transform& transform = object.GetTransform();
  const glm::vec3 start = transform.GetPosition();
  // The cached shape must match the component before it is measured below. Bullet's object may be
  // stale after a change of scale or layer, since synchronising happens at the step or at a query.
  // The controller must already be registered, as its state is used without a check.
  if (state.shapeDirty || !state.shape || transform.GetLossyScale() != state.builtScale ||
      object.GetLayer() != state.info.layer)
    ColliderChanged(controller);
  if (!state.shape || !state.object) return ECollisionFlags::None;

  const auto& capsule = static_cast<const btCapsuleShape&>(*state.shape);
  const float radius = static_cast<float>(capsule.getRadius());
  // Bullet's half height covers only the cylinder, so the cap is added: a capsule 2 high with
  // radius 0.5 gives 0.5 + 0.5 = 1.
  const float halfHeight = static_cast<float>(capsule.getHalfHeight()) + radius;
  const float skin = controller.GetSkinWidth();
  const float stepOffset = controller.GetStepOffset();
  // Comparing a unit normal's y with this cosine tests the slope angle without computing it. A
  // limit of 45 degrees gives about 0.707, so a floor with a y of 0.9 is walkable and one with 0.6
  // is not.
  const float walkableCos = std::cos(glm::radians(std::clamp(controller.GetSlopeLimit(), 0.0f, 180.0f)));
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  btCollisionObject& self = *state.object;

  QueryFilter filter;
  // The controller passes through layers that the matrix tells its own layer to ignore, and
  // through triggers. Excluding its own capsule is needed because the sweeps start right inside
  // it.
  filter.layerMask = m_layerMasks[object.GetLayer()];
  filter.hitTriggers = false;
  filter.exclude = &self;

  const glm::vec3 centre0 = transform.TransformPoint(controller.GetCenter());
  glm::vec3 centre = centre0;

  auto sweep = [&](const glm::vec3& from, const glm::vec3& motion) {
    ControllerSweep result;
    const float length = glm::length(motion);
    if (length <= 1e-7f) return result;
    const btTransform a = MakeBt(from, glm::quat(1, 0, 0, 0));
    const btTransform b = MakeBt(from + motion, glm::quat(1, 0, 0, 0));
    ClosestSweep callback(a.getOrigin(), b.getOrigin(), filter);
    // The capsule usually rests against a floor or a wall, so a surface touched at the start must
    // still stop a motion into it.
    callback.keepStartOverlaps = true;
    m_impl->world.convexSweepTest(&capsule, a, b, callback);
    if (!callback.hasHit()) return result;
    result.hit = true;
    result.distance = static_cast<float>(callback.m_closestHitFraction) * length;
    result.normal = ToGlm(callback.m_hitNormalWorld);
    result.point = ToGlm(callback.m_hitPointWorld);
    return result;
  };

  // Push out of overlaps: the deepest contact first, a few rounds.
  if (controller.GetEnableOverlapRecovery()) {
    for (int round = 0; round < 4; ++round) {
      // The contact test reads the pose from the object, so the corrected centre has to be written
      // there for each round.
      self.setWorldTransform(MakeBt(centre, glm::quat(1, 0, 0, 0)));
      Contacts contacts;
      contacts.filter = filter;
      contacts.self = &self;
      m_impl->world.contactTest(&self, contacts);
      const Contacts::Entry* deepest = nullptr;
      for (const Contacts::Entry& entry : contacts.entries)
        if (entry.distance < btScalar(0) && (!deepest || entry.distance < deepest->distance)) deepest = &entry;
      if (!deepest) break;
      // Pushes by the depth plus the skin, so a penetration of 0.03 with a skin of 0.08 moves the
      // capsule 0.11. One push can lead into another surface, hence the repeated rounds, which end
      // early once nothing overlaps.
      centre += glm::normalize(ToGlm(deepest->push)) * (static_cast<float>(-deepest->distance) + skin);
    }
  }
  const glm::vec3 recovered = centre;
  // The height of the feet before the walk, fixed for the whole move. Step heights are measured
  // from it, so climbing during the move can't raise the limit.
  const float footY = recovered.y - halfHeight;

  // The face under a contact met while coming down. On an edge or a corner (the lip of a step the
  // capsule is stepping onto) the sweep's normal points from the edge to the capsule's centre and
  // reads as a steep slope although the capsule rests on a level face. A short ray straight down
  // just beyond the contact, away from the capsule's axis, finds that face; on a real slope it finds
  // the slope itself.
  auto faceBelow = [&](const ControllerSweep& hit, const glm::vec3& capsuleAt) {
    glm::vec3 outward(hit.point.x - capsuleAt.x, 0.0f, hit.point.z - capsuleAt.z);
    const float length = glm::length(outward);
    // A contact right below the axis has no outward direction to shift the ray in, and there the
    // sweep's own normal is used.
    if (length < 1e-5f) return hit.normal;
    // The ray starts 1 cm outward and 5 cm above the contact and ends 5 cm below it, so it begins
    // over the face and can't reach a floor much further down.
    const glm::vec3 origin = hit.point + outward / length * 0.01f + up * 0.05f;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin - up * 0.1f);
    ClosestRay ray(from, to, filter);
    m_impl->world.rayTest(from, to, ray);
    if (!ray.hasHit()) return hit.normal;
    const glm::vec3 face = ToGlm(ray.m_hitNormalWorld);
    return glm::length(face) > 1e-6f ? glm::normalize(face) : hit.normal;
  };

  // Slides along whatever the motion meets; returns the flags of the contacts.
  auto slide = [&](glm::vec3& at, glm::vec3 motion, bool horizontal, glm::vec3* firstNormal) {
    ECollisionFlags flags = ECollisionFlags::None;
    glm::vec3 previousNormal(0.0f);
    for (int iteration = 0; iteration < 4; ++iteration) {
      const float length = glm::length(motion);
      if (length <= 1e-6f) break;
      const glm::vec3 dir = motion / length;
      // A skin further than the motion: a surface the capsule would end up closer to than the skin
      // width is met (and touched) now, not a frame later from inside the skin.
      const ControllerSweep hit = sweep(at, dir * (length + skin));
      if (!hit.hit) {
        at += motion;
        break;
      }
      // Stops one skin short of the surface: a hit at 0.5 with a skin of 0.08 allows 0.42. The
      // clamp keeps a capsule already closer than the skin from being moved backwards.
      const float travel = std::clamp(hit.distance - skin, 0.0f, length);
      at += dir * travel;
      glm::vec3 normal = hit.normal;
      if (!horizontal && normal.y > 0.0f && normal.y < walkableCos && hit.point.y <= footY + stepOffset + skin) {
        // Resting on the edge of a walkable face no higher than a step: standing, as on the face
        // itself (higher edges are ledges, which the capsule slides off).
        const glm::vec3 face = faceBelow(hit, at);
        if (face.y >= walkableCos) normal = face;
      }
      // Only the first contact is handed out; run uses it on the way down to tell whether the
      // capsule landed on steep ground.
      if (firstNormal && iteration == 0) *firstNormal = normal;
      const bool walkable = normal.y >= walkableCos && hit.point.y <= footY + stepOffset + skin;
      if (horizontal) {
        if (!walkable) {
          flags = flags | ECollisionFlags::Sides;
          // Steep surfaces and ledges above the step height act as walls: no climbing them.
          glm::vec3 flat(normal.x, 0.0f, normal.z);
          // With its height removed, the normal can no longer turn sideways motion into upward
          // motion. Surfaces facing clearly downwards keep theirs, so the capsule is deflected
          // under them.
          if (glm::length(flat) > 1e-4f && normal.y > -0.5f) normal = glm::normalize(flat);
        }
        if (normal.y < -walkableCos) flags = flags | ECollisionFlags::Above;
      } else {
        if (normal.y > 0.0f) flags = flags | ECollisionFlags::Below;
        if (normal.y < 0.0f) flags = flags | ECollisionFlags::Above;
        if (normal.y >= walkableCos) break;  // standing: no sliding down a walkable slope
      }
      glm::vec3 rest = dir * (length - travel);
      // Takes the part going into the surface out of what is left of the motion, so the capsule
      // slides along it during the next round.
      rest -= normal * glm::dot(rest, normal);
      // The new slide would lead back into the surface met before, so only the line shared by both
      // is left. In a corner of two upright walls that line is vertical and a level motion has no
      // part along it, so the capsule stops instead of jittering. Parallel surfaces share no such
      // line and also stop it.
      if (iteration > 0 && glm::dot(rest, previousNormal) < 0.0f) {
        glm::vec3 crease = glm::cross(previousNormal, normal);
        const float creaseLength = glm::length(crease);
        rest = creaseLength > 1e-5f ? crease / creaseLength * glm::dot(rest, crease / creaseLength) : glm::vec3(0.0f);
      }
      previousNormal = normal;
      motion = rest;
    }
    return flags;
  };

  const glm::vec3 horizontal(delta.x, 0.0f, delta.z);
  const bool movesSideways = glm::length(horizontal) > 1e-7f;

  auto run = [&](float stepUp, glm::vec3& at, bool& groundSteep) {
    ECollisionFlags flags = ECollisionFlags::None;
    // Each run starts over from the recovered position, so the second call below is not affected
    // by the first.
    at = recovered;
    float raised = 0.0f;
    const float rise = stepUp + std::max(delta.y, 0.0f);
    if (rise > 0.0f) {
      const ControllerSweep hit = sweep(at, up * (rise + skin));
      raised = hit.hit ? std::clamp(hit.distance - skin, 0.0f, rise) : rise;
      // Bumping the head while only probing for a step is not reported; the flag needs a real
      // upward motion.
      if (hit.hit && std::max(delta.y, 0.0f) > 0.0f) flags = flags | ECollisionFlags::Above;
      at += up * raised;
    }
    if (movesSideways) flags = flags | slide(at, horizontal, true, nullptr);
    // Only the part of the rise made for the step is taken back; the height gained by a jump
    // stays.
    const float stepped = std::min(raised, stepUp);
    // After a step up the way down looks a skin further: the ground the move started from lies
    // exactly a step and a skin below, where rounding decides whether a sweep of that length meets it.
    const float drop = stepped + std::max(-delta.y, 0.0f) + (stepped > 0.0f ? skin : 0.0f);
    groundSteep = false;
    if (drop > 0.0f) {
      glm::vec3 ground(0.0f);
      flags = flags | slide(at, -up * drop, false, &ground);
      // If nothing was met, the normal is still zero and the ground does not count as steep.
      groundSteep = ground.y > 0.0f && ground.y < walkableCos;
    }
    return flags;
  };

  glm::vec3 end;
  bool steep = false;
  // A walk whose rotation carries rounding gives its horizontal motion a hair of height; that still
  // steps (and comes down onto the ground after), only a real climb or jump does not.
  const float stepUp = movesSideways && delta.y <= 1e-5f ? stepOffset : 0.0f;
  ECollisionFlags flags = run(stepUp, end, steep);
  // Asks for both steep ground and a gain in height, so a controller sliding down a steep slope
  // keeps its first result.
  if (stepUp > 0.0f && steep && end.y > recovered.y + 1e-4f) {
    // The step let it climb a slope steeper than the limit: walk again without stepping.
    flags = run(0.0f, end, steep);
  }
  centre = end;

  state.position = centre;
  state.rotation = glm::quat(1, 0, 0, 0);
  self.setWorldTransform(MakeBt(centre, state.rotation));
  m_impl->world.updateSingleAabb(&self);
  // The transform moves by the distance the capsule's centre moved, including the overlap
  // recovery, which keeps the offset between the two.
  transform.SetPosition(start + (centre - centre0));
  // Computed again from the transform because setting its position may round; the exact comparison
  // in SyncTransforms then finds nothing to update.
  state.position = transform.TransformPoint(controller.GetCenter());
  const float dt = Time::DeltaTime();
  // The velocity comes from the distance really covered, so a controller walking into a wall
  // reports almost none. A frame of zero length gives zero instead of a division by zero.
  controller.m_velocity = dt > 0.0f ? (transform.GetPosition() - start) / dt : glm::vec3(0.0f);
  controller.m_flags = flags;
  return flags;
}

}  // namespace engine
