#pragma once
// A static triangle mesh (level geometry). Triangles are one-sided for nothing: both faces block.
// It never moves with a Rigidbody; on an object with one it stays where the object was when the
// shape was built, and follows later transform changes like any static collider.

#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider final : public ClonableComponent<MeshCollider, Collider> {
 public:
  MeshCollider() : ClonableComponent(EColliderShape::Mesh) {}
  MeshCollider(const MeshCollider&) = default;

  // Local-space vertices and three indices per triangle. Triangles with (near) zero area are
  // dropped. Refused with one error line, leaving the collider without a shape (it blocks nothing),
  // when a vertex is not finite, the index count is not a multiple of three, an index is out of
  // range, or no triangle with an area remains. Returns whether a shape was set.
  bool SetMesh(std::span<const glm::vec3> vertices, std::span<const int> indices);
  const std::vector<glm::vec3>& GetVertices() const { return m_vertices; }
  const std::vector<int>& GetIndices() const { return m_indices; }  // kept triangles only
  bool HasMesh() const { return !m_indices.empty(); }

 private:
  std::vector<glm::vec3> m_vertices;
  std::vector<int> m_indices;
};

}  // namespace engine
