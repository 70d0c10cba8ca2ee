#pragma once
// Cameras: a component looking along its object's +z (y up). The enabled, active cameras render:
// those with a target texture into it (a minimap, a mirror), then the main camera (no target; the
// highest depth wins, ties go to the first in hierarchy order) into the frame. Switching a camera's
// component or object off takes it out.

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class RenderTarget;
class World;

enum class CameraProjection { Perspective, Orthographic };

class Camera : public ClonableComponent<Camera> {
 public:
  CameraProjection m_projection = CameraProjection::Perspective;
  float m_fieldOfView = 60.0f;      // vertical, degrees (perspective)
  float m_orthographicSize = 5.0f;  // half the view's height, metres (orthographic)
  float m_nearClip = 0.1f;          // metres
  float m_farClip = 500.0f;         // metres; the quality level's draw distance may cut it shorter
  glm::vec4 m_backgroundColor{0.58f, 0.70f, 0.84f, 1.0f};
  int m_depth = 0;
  RenderTarget* m_targetTexture = nullptr;  // not owned; null: renders into the frame

  // World to camera (left-handed, +z forward).
  glm::mat4 ViewMatrix() const;
  // Camera to clip space for a viewport of that aspect (width / height), far plane min(m_farClip,
  // farLimit).
  glm::mat4 ProjectionMatrix(float aspect, float farLimit) const;

  // The main camera of a world: enabled, active, no target texture, highest depth. Null when none.
  static Camera* Main(const World& world);
};

}  // namespace engine
