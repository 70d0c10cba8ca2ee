/*
 * Gathers debug lines, tubes and balls in three lists until Clear empties them.
 */
#include "engine/app/render/debug_draw.h"

namespace engine {

DebugDraw::DebugDraw() {
  m_lines.reserve(1024);
  m_segments.reserve(1024);
  m_points.reserve(1024);
}

void DebugDraw::AddLine(const glm::vec3& a, const glm::vec3& b, const glm::vec4& color) {
  m_lines.push_back({a, b, color});
}

void DebugDraw::AddSegment(const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec4& color) {
  m_segments.push_back({a, b, radius, color});
}

// Four points give three tubes and four balls; a single point gives just its ball. The balls are
// 1.8 times as thick, so they stand out from the tubes.
void DebugDraw::AddPolyline(std::span<const glm::vec3> points, float radius, const glm::vec4& color) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) AddSegment(points[i - 1], points[i], radius, color);
    AddPoint(points[i], radius * 1.8f, color);
  }
}

void DebugDraw::AddPoint(const glm::vec3& position, float radius, const glm::vec4& color) {
  m_points.push_back({position, radius, color});
}

// clear() keeps the vectors' capacity for the next frame.
void DebugDraw::Clear() {
  m_lines.clear();
  m_segments.clear();
  m_points.clear();
}

}  // namespace engine
