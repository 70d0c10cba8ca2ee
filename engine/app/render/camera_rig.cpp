/*
 * Turns mouse input into yaw, pitch and distance, then Place clamps them, smooths the pivot and
 * sets the camera's position and rotation. A new follow target or Snap skips the smoothing once.
 */
#include "engine/app/render/camera_rig.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

glm::vec3 CameraRig::Pivot() const {
  const Transform* follow = m_follow.Get();
  const glm::vec3 base = follow ? follow->GetPosition() : GetTransform()->GetPosition();
  return base + glm::vec3(0.0f, m_pivotHeight, 0.0f);
}

void CameraRig::LateUpdate() {
  if (!m_orbitWithRightMouse || Input::GetMouseButton(1)) {
    m_yaw += Input::GetAxis("Mouse X") * m_orbitSpeed;
    m_pitch -= Input::GetAxis("Mouse Y") * m_orbitSpeed;
  }
  const float wheel = Input::GetAxis("Mouse ScrollWheel");
  // A power makes steps reversible: one step in takes 4.5 to 3.96, one step out brings it back.
  if (wheel != 0.0f) m_distance *= std::pow(1.0f - m_zoomStep, wheel);
  Place(Time::UnscaledDeltaTime(), m_snap);
  m_snap = false;
}

void CameraRig::Snap() {
  Place(0.0f, true);
  m_snap = false;
}

void CameraRig::Place(float deltaTime, bool snap) {
  m_pitch = std::clamp(m_pitch, -10.0f, 85.0f);
  m_yaw = std::fmod(m_yaw, 360.0f);
  m_distance = std::clamp(m_distance, m_minDistance, m_maxDistance);
  const glm::vec3 pivot = Pivot();
  // The exponential covers the same share of the gap however the time is split into frames:
  // sharpness 10 closes about 63% in 0.1 s.
  if (snap || m_followSharpness <= 0.0f)
    m_smoothedPivot = pivot;
  else
    m_smoothedPivot += (pivot - m_smoothedPivot) * (1.0f - std::exp(-m_followSharpness * deltaTime));

  const glm::quat orbit = glm::angleAxis(glm::radians(m_yaw), glm::vec3(0, 1, 0)) *
                          glm::angleAxis(glm::radians(m_pitch), glm::vec3(1, 0, 0));
  // Positive pitch tips the view down, which lifts the camera above the pivot.
  const glm::vec3 position = m_smoothedPivot - orbit * glm::vec3(0, 0, 1) * m_distance;
  Transform& self = *GetTransform();
  self.SetPosition(position);
  const Transform* lookAt = m_lookAt.Get();
  const glm::vec3 target = lookAt ? lookAt->GetPosition() + glm::vec3(0.0f, m_pivotHeight, 0.0f) : m_smoothedPivot;
  // A target at the camera's own position gives no direction to look in.
  if (glm::length(target - position) > 1e-4f)
    self.LookAt(target);
  else
    self.SetRotation(orbit);
}

}  // namespace engine
