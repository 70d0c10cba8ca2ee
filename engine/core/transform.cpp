/*
 * Places objects in a parent/child tree and converts between local and world space by walking the
 * parent chain on each call. Only local values are stored, so the world setters first convert into
 * the parent's space, and moving a parent moves its descendants with no update step. Hierarchy
 * changes go through SetParent, which checks the request, relinks with AttachTo and then has the
 * World run the activation handlers. AttachTo keeps three things in step: the parent pointer, the
 * parent's child list and the World's root list.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"

namespace engine {

namespace {

// A zero scale has no inverse; returning 0 collapses that axis to 0 instead of spreading
// infinities or NaN through the inverse transforms.
float SafeInverse(float s) { return s != 0.0f ? 1.0f / s : 0.0f; }

}  // namespace

Transform::Transform(GameObject& owner) : Object(owner.GetName()), m_gameObject(&owner) {}

glm::mat4 Transform::GetLocalToWorldMatrix() const {
  const glm::mat4 local = math::TRS(m_localPosition, m_localRotation, m_localScale);
  return m_parent ? m_parent->GetLocalToWorldMatrix() * local : local;
}

// Needs an invertible matrix, so no scale in the chain may be zero here.
glm::mat4 Transform::GetWorldToLocalMatrix() const { return glm::inverse(GetLocalToWorldMatrix()); }

glm::vec3 Transform::GetPosition() const {
  return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

// The local position is a point in the parent's space, so the world point is taken back through
// the whole parent chain.
void Transform::SetPosition(const glm::vec3& position) {
  m_localPosition = m_parent ? m_parent->InverseTransformPoint(position) : position;
}

glm::quat Transform::GetRotation() const {
  // Renormalized at each level so that rounding in the products does not build up along a deep
  // chain.
  return m_parent ? glm::normalize(m_parent->GetRotation() * m_localRotation) : m_localRotation;
}

void Transform::SetRotation(const glm::quat& rotation) {
  const glm::quat unit = glm::normalize(rotation);
  // Solves parent * local = world for local. With the parent turned 90 degrees about y and 120
  // about y wanted, local becomes 30 about y.
  m_localRotation = m_parent ? glm::normalize(glm::inverse(m_parent->GetRotation()) * unit) : unit;
}

void Transform::SetLocalRotation(const glm::quat& rotation) { m_localRotation = glm::normalize(rotation); }

void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

void Transform::SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  m_localPosition = position;
  SetLocalRotation(rotation);
}

glm::vec3 Transform::GetLossyScale() const {
  return m_parent ? m_parent->GetLossyScale() * m_localScale : m_localScale;
}

glm::vec3 Transform::Forward() const { return GetRotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return GetRotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return GetRotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
  // Scale, then rotation, then translation. With local position (1,0,0), scale 2 and no rotation,
  // the point (1,0,0) becomes (3,0,0) in the parent's space.
  glm::vec3 p = m_localPosition + m_localRotation * (m_localScale * point);
  return m_parent ? m_parent->TransformPoint(p) : p;
}

glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const { return GetRotation() * direction; }

glm::vec3 Transform::TransformVector(const glm::vec3& vector) const {
  glm::vec3 v = m_localRotation * (m_localScale * vector);
  return m_parent ? m_parent->TransformVector(v) : v;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
  // Undoes the outermost ancestor first, then this level in the reverse order of TransformPoint:
  // (3,0,0) minus position (1,0,0) is (2,0,0), and half of that is (1,0,0).
  const glm::vec3 p = m_parent ? m_parent->InverseTransformPoint(point) : point;
  const glm::vec3 invScale(SafeInverse(m_localScale.x), SafeInverse(m_localScale.y), SafeInverse(m_localScale.z));
  return invScale * (glm::inverse(m_localRotation) * (p - m_localPosition));
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
  return glm::inverse(GetRotation()) * direction;
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& vector) const {
  const glm::vec3 v = m_parent ? m_parent->InverseTransformVector(vector) : vector;
  const glm::vec3 invScale(SafeInverse(m_localScale.x), SafeInverse(m_localScale.y), SafeInverse(m_localScale.z));
  return invScale * (glm::inverse(m_localRotation) * v);
}

void Transform::Translate(const glm::vec3& delta, ESpace space) {
  // A Self delta is only rotated, so the distance moved in world units does not depend on scale.
  const glm::vec3 worldDelta = space == ESpace::World ? delta : TransformDirection(delta);
  SetPosition(GetPosition() + worldDelta);
}

void Transform::Rotate(const glm::vec3& eulerDegrees, ESpace space) {
  const glm::quat q = math::Euler(eulerDegrees);
  if (space == ESpace::Self)
    SetLocalRotation(m_localRotation * q);
  else
    SetRotation(q * GetRotation());
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
  const glm::vec3 direction = worldPoint - GetPosition();
  const float length = glm::length(direction);
  // Written as a negated comparison so that a NaN length is rejected too, before the division
  // below.
  if (!(length > 1e-6f)) return;
  const glm::vec3 forward = direction / length;
  glm::vec3 up = worldUp;
  // A near-zero cross product means the up hint is parallel to forward, or zero, and cannot fix
  // the roll.
  if (glm::length(glm::cross(forward, up)) < 1e-6f) {
    // Looking along the up hint: any perpendicular up will do; keep the current one if it serves.
    up = Up();
    if (glm::length(glm::cross(forward, up)) < 1e-6f) up = glm::vec3(0, 0, 1);
  }
  SetRotation(glm::quatLookAtLH(forward, glm::normalize(up)));
}

bool Transform::IsChildOf(const Transform& parent) const {
  for (const Transform* at = this; at; at = at->m_parent)
    if (at == &parent) return true;
  return false;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == m_parent) return true;
  // IsChildOf is also true for the transform itself, so this one test covers both self-parenting
  // and cycles, which would make the parent walks endless.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("Cannot parent '" + GetGameObject().GetName() + "' under '" + parent->GetGameObject().GetName() +
               "': it would become its own ancestor");
    return false;
  }
  if (parent && &parent->GetGameObject().GetWorld() != &GetGameObject().GetWorld()) {
    Log::Error("Cannot parent '" + GetGameObject().GetName() + "' under '" + parent->GetGameObject().GetName() +
               "': the objects belong to different worlds");
    return false;
  }
  GameObject& object = GetGameObject();
  const bool wasActive = object.ActiveInHierarchy();
  if (worldPositionStays) {
    // The world pose has to be read before AttachTo, because the getters go through m_parent.
    const glm::vec3 position = GetPosition();
    const glm::quat rotation = GetRotation();
    const glm::vec3 lossy = GetLossyScale();
    AttachTo(parent);
    SetPositionAndRotation(position, rotation);
    // Divides out the new parent's scale per axis: a world scale of 2 under a parent of scale 4
    // gives a local 0.5. A parent axis of 0 gives 0.
    const glm::vec3 parentScale = parent ? parent->GetLossyScale() : glm::vec3(1.0f);
    m_localScale = glm::vec3(lossy.x * SafeInverse(parentScale.x), lossy.y * SafeInverse(parentScale.y),
                             lossy.z * SafeInverse(parentScale.z));
  } else {
    AttachTo(parent);
  }
  // OnEnable / OnDisable of the moved subtree run only now, so that they see the final pose.
  object.RefreshActiveInHierarchy(parent ? parent->GetGameObject().ActiveInHierarchy() : true);
  if (object.ActiveInHierarchy() != wasActive) {
    World& world = object.GetWorld();
    if (wasActive)
      world.Deactivate(object);
    else
      world.Activate(object);
  }
  return true;
}

// Does no checks of its own; SetParent has ruled out cycles and foreign worlds. The transform
// becomes the last child of its new parent.
void Transform::AttachTo(Transform* parent) {
  GameObject& object = GetGameObject();
  World& world = object.GetWorld();
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  m_parent = parent;
  if (parent) parent->m_children.push_back(this);
  world.UpdateRoot(object, parent == nullptr);
}

Transform& Transform::GetRoot() {
  Transform* at = this;
  while (at->m_parent) at = at->m_parent;
  return *at;
}

const Transform& Transform::GetRoot() const {
  const Transform* at = this;
  while (at->m_parent) at = at->m_parent;
  return *at;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return m_children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!m_parent) {
    const auto& roots = GetGameObject().GetWorld().Roots();
    auto it = std::find(roots.begin(), roots.end(), &GetGameObject());
    // For a root this is its place in the world's root list, or 0 if it is not listed.
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  const auto& siblings = m_parent->m_children;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!m_parent) return;
  auto& siblings = m_parent->m_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // Clamped after the removal, so the index refers to the list without this child. Moving A to 2
  // in A B C D gives B C A D; index 9 becomes 3, the end.
  const int clamped = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + clamped, this);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  size_t start = 0;
  // The bound includes path.size() so that an empty path, or the empty part after a trailing
  // slash, still gets one pass.
  while (start <= path.size() && at) {
    const size_t slash = path.find('/', start);
    const std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Empty parts are skipped, so "Hips//Spine/" finds the same transform as "Hips/Spine".
    if (!part.empty()) {
      const Transform* next = nullptr;
      for (const Transform* child : at->m_children) {
        if (child->GetGameObject().GetName() == part) {
          next = child;
          break;
        }
      }
      at = next;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(at);
}

}  // namespace engine
