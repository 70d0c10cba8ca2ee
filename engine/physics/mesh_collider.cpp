/*
 * Checks a triangle list, drops its degenerate triangles and stores the rest as the collider's
 * shape. Nothing is stored until all checks pass, while any refusal empties the collider.
 */
#include "engine/physics/mesh_collider.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace engine {

bool MeshCollider::SetMesh(std::span<const glm::vec3> vertices, std::span<const int> indices) {
  auto refuse = [this](const std::string& why) {
    Log::Error("MeshCollider on '" + (GetGameObject() ? GetGameObject()->GetName() : std::string()) + "': " + why +
               "; the collider has no shape");
    // A refused mesh also discards the one set earlier, and the change is reported so the
    // registered shape does not outlive its data.
    m_vertices.clear();
    m_indices.clear();
    MarkShapeChanged();
    return false;
  };
  for (const glm::vec3& v : vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return refuse("a vertex is not finite");
  if (indices.empty() || indices.size() % 3 != 0)
    return refuse("the index count " + std::to_string(indices.size()) + " is not a positive multiple of 3");
  for (int index : indices)
    if (index < 0 || static_cast<size_t>(index) >= vertices.size())
      return refuse("index " + std::to_string(index) + " is out of range");
  std::vector<int> kept;
  kept.reserve(indices.size());
  for (size_t i = 0; i < indices.size(); i += 3) {
    const glm::vec3& a = vertices[static_cast<size_t>(indices[i])];
    const glm::vec3& b = vertices[static_cast<size_t>(indices[i + 1])];
    const glm::vec3& c = vertices[static_cast<size_t>(indices[i + 2])];
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float scale = std::max(glm::dot(b - a, b - a), glm::dot(c - a, c - a));
    // The cross product's length is twice the area, and comparing it with a squared edge length
    // makes the test independent of mesh scale. Points at x = 0, 1 and 2 on one line give length 0
    // against scale 4 and are dropped; a right angle with unit edges gives 1 against 1 and is
    // kept.
    if (glm::length(n) <= 1e-6f * scale || scale <= 0.0f) continue;
    kept.insert(kept.end(), {indices[i], indices[i + 1], indices[i + 2]});
  }
  if (kept.empty()) return refuse("every triangle is degenerate");
  // Vertices of dropped triangles stay, so the kept indices remain valid without renumbering.
  m_vertices.assign(vertices.begin(), vertices.end());
  m_indices = std::move(kept);
  MarkShapeChanged();
  return true;
}

}  // namespace engine
