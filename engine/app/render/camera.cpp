/*
 * Builds a camera's view and projection matrices and finds a world's main camera by a depth-first
 * walk from each root. Both matrices are left-handed, and the projection uses OpenGL's -1 to 1
 * clip depth.
 */
#include "engine/app/render/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

// The matrix is built from position and rotation alone, so a scaled object does not distort the
// view.
glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = *GetTransform();
  const glm::mat4 world = glm::translate(glm::mat4(1.0f), t.GetPosition()) * glm::mat4_cast(t.GetRotation());
  return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix(float aspect, float farLimit) const {
  const float nearClip = std::max(1e-4f, m_nearClip);
  // Far stays above near, otherwise the depth range would be empty: near 0.1 with a limit of 0.05
  // gives 0.1001.
  const float farClip = std::max(nearClip * 1.001f, std::min(m_farClip, farLimit));
  aspect = std::max(1e-4f, aspect);
  if (m_projection == CameraProjection::Orthographic) {
    const float h = std::max(1e-4f, m_orthographicSize), w = h * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(glm::radians(std::clamp(m_fieldOfView, 1.0f, 179.0f)), aspect, nearClip, farClip);
}

namespace {
void FindMain(const Transform& at, Camera*& best) {
  const GameObject& object = at.GetGameObject();
  if (!object.ActiveInHierarchy()) return;
  for (const auto& component : object.Components()) {
    auto* camera = dynamic_cast<Camera*>(component.get());
    // The strict comparison lets the first camera found win a tie.
    if (camera && camera->GetEnabled() && !camera->IsBeingDestroyed() && !camera->m_targetTexture &&
        (!best || camera->m_depth > best->m_depth))
      best = camera;
  }
  for (int i = 0; i < at.ChildCount(); ++i) FindMain(*at.GetChild(i), best);
}
}  // namespace

Camera* Camera::Main(const World& world) {
  Camera* best = nullptr;
  for (GameObject* root : world.Roots()) FindMain(root->GetTransform(), best);
  return best;
}

}  // namespace engine
