#pragma once
// Lines, thick segments and points drawn over one frame (trajectories, contacts, gizmos), unlit.
// Everything added is drawn by the next render and then cleared. Storage is kept between frames,
// so a steady scene adds nothing to the heap.

#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class DebugDraw {
 public:
  struct Line {
    glm::vec3 a, b;
    glm::vec4 color;
  };
  struct Segment {
    glm::vec3 a, b;
    float radius;
    glm::vec4 color;
  };
  struct Point {
    glm::vec3 position;
    float radius;
    glm::vec4 color;
  };

  DebugDraw();

  // A one-pixel line.
  void AddLine(const glm::vec3& a, const glm::vec3& b, const glm::vec4& color);
  // A tube of that radius (metres), visible at any resolution.
  void AddSegment(const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec4& color);
  // Consecutive points joined by tubes, with a ball at each point.
  void AddPolyline(std::span<const glm::vec3> points, float radius, const glm::vec4& color);
  void AddPoint(const glm::vec3& position, float radius, const glm::vec4& color);
  void Clear();

  const std::vector<Line>& Lines() const { return m_lines; }
  const std::vector<Segment>& Segments() const { return m_segments; }
  const std::vector<Point>& Points() const { return m_points; }

 private:
  std::vector<Line> m_lines;
  std::vector<Segment> m_segments;
  std::vector<Point> m_points;
};

}  // namespace engine
