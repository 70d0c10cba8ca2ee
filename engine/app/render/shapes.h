#pragma once
// What the renderer draws of a scene besides skeletons: shaded boxes, spheres and capsules. Any
// component can offer one shape by implementing IRenderShape (a collider of the physics layer can,
// through a small adapter); ShapeRenderer is the plain one a scene puts on its props.

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

enum class ShapeKind { Box, Sphere, Capsule };

struct RenderShape {
  ShapeKind kind = ShapeKind::Box;
  glm::mat4 transform{1.0f};  // shape space to world (translation, rotation, scale of the object)
  glm::vec3 center{0.0f};     // in shape space
  glm::vec3 size{1.0f};       // box: full extents; sphere: x = radius; capsule: x = radius, y = height
                              // (end to end, along shape-space y)
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
};

class IRenderShape {
 public:
  virtual ~IRenderShape() = default;
  // False when there is nothing to draw this frame.
  virtual bool GetRenderShape(RenderShape& out) const = 0;
};

class ShapeRenderer : public ClonableComponent<ShapeRenderer>, public IRenderShape {
 public:
  ShapeKind m_kind = ShapeKind::Box;
  glm::vec3 m_center{0.0f};
  glm::vec3 m_size{1.0f};
  glm::vec4 m_color{0.8f, 0.8f, 0.8f, 1.0f};

  ShapeRenderer() = default;
  ShapeRenderer(ShapeKind kind, const glm::vec3& size, const glm::vec4& color, const glm::vec3& center = glm::vec3(0))
      : m_kind(kind), m_center(center), m_size(size), m_color(color) {}

  bool GetRenderShape(RenderShape& out) const override;
};

// Draws the object's descendants as a skeleton: a capsule from every bone to each child bone and a
// sphere at each joint. Links from the object itself to its first bones (the root motion carrier to
// the hips) are skipped.
class SkeletonRenderer : public ClonableComponent<SkeletonRenderer> {
 public:
  float m_boneRadius = 0.045f;  // metres
  float m_jointRadius = 0.06f;
  glm::vec4 m_color{0.90f, 0.72f, 0.52f, 1.0f};
  glm::vec4 m_jointColor{0.35f, 0.38f, 0.45f, 1.0f};
};

}  // namespace engine
