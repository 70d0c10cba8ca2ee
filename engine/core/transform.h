#pragma once
// A game object's place in the hierarchy: local position, rotation and scale relative to the
// parent, and the world pose derived from them. Axes: +x right, +y up, +z forward; rotations
// compose parent * local. World values are computed on demand from the parent chain (no cache), so
// they are always current.
//
// Non-uniform scale: points and vectors go through the full parent chain (exact); world rotation
// ignores scale and GetLossyScale() is the per-axis product of scales (exact only without
// rotated non-uniform parents), as is usual for game engines.

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"

namespace engine {

class GameObject;

enum class ESpace { Self, World };

class Transform final : public Object {
 public:
  // Owned by its GameObject; created only by it.
  Transform(const Transform&) = delete;

  GameObject& GetGameObject() const { return *m_gameObject; }

  // World space.
  glm::vec3 GetPosition() const;
  void SetPosition(const glm::vec3& position);
  glm::quat GetRotation() const;
  void SetRotation(const glm::quat& rotation);
  void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
  // Product of local scales up the chain (see the note above).
  glm::vec3 GetLossyScale() const;

  // Relative to the parent (world space for a root).
  const glm::vec3& GetLocalPosition() const { return m_localPosition; }
  void SetLocalPosition(const glm::vec3& position) { m_localPosition = position; }
  const glm::quat& GetLocalRotation() const { return m_localRotation; }
  void SetLocalRotation(const glm::quat& rotation);
  const glm::vec3& GetLocalScale() const { return m_localScale; }
  void SetLocalScale(const glm::vec3& scale) { m_localScale = scale; }
  void SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

  // Unit world axes of this transform.
  glm::vec3 Forward() const;
  glm::vec3 Right() const;
  glm::vec3 Up() const;

  // Local to world: points get scale, rotation and translation; directions rotation only (length
  // kept); vectors scale and rotation.
  glm::vec3 TransformPoint(const glm::vec3& point) const;
  glm::vec3 TransformDirection(const glm::vec3& direction) const;
  glm::vec3 TransformVector(const glm::vec3& vector) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;
  glm::vec3 InverseTransformVector(const glm::vec3& vector) const;
  glm::mat4 GetLocalToWorldMatrix() const;
  glm::mat4 GetWorldToLocalMatrix() const;

  // Moves by a vector given in this transform's axes (Self) or in world axes (World).
  void Translate(const glm::vec3& delta, ESpace space = ESpace::Self);
  // Rotates by euler angles in degrees (z, then x, then y): Self applies rotation * q, World q *
  // rotation.
  void Rotate(const glm::vec3& eulerDegrees, ESpace space = ESpace::Self);
  // Turns forward toward a world point; nothing happens when the point is at the position.
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

  // Hierarchy. SetParent keeps the world pose (position, rotation, and scale as far as it can be
  // expressed) when worldPositionStays, otherwise keeps the local values. Null makes it a root.
  // Refused with an error line (returns false) when the new parent is this transform or one of its
  // descendants, or belongs to another world.
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* GetParent() const { return m_parent; }
  Transform& GetRoot();
  const Transform& GetRoot() const;
  int ChildCount() const { return static_cast<int>(m_children.size()); }
  // Null when out of range.
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // True for this transform itself and for any descendant of parent.
  bool IsChildOf(const Transform& parent) const;
  // Descendant by a "/"-separated path of names relative to this transform ("Hips/Spine/Chest"),
  // first match at each level, inactive objects included. Empty path: this. Null when not found.
  Transform* Find(std::string_view path) const;

 private:
  friend class GameObject;
  friend class World;

  explicit Transform(GameObject& owner);
  void AttachTo(Transform* parent);

  GameObject* m_gameObject;
  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;  // not owned (their game objects are owned by the world)
  glm::vec3 m_localPosition{0.0f};
  glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 m_localScale{1.0f};
};

}  // namespace engine
