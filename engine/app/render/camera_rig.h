#pragma once
// A follow-and-orbit camera rig: put it on the camera's object. In LateUpdate (after the characters
// moved) it places the camera on a sphere around the follow target and turns it toward the look-at
// target (the follow target when none is set). Holding the right mouse button orbits ("Mouse X"
// turns about the up axis, "Mouse Y" tilts), the scroll wheel zooms. Smoothing is frame-rate
// independent.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class CameraRig : public ClonableComponent<CameraRig> {
 public:
  float m_distance = 4.5f;  // metres from the pivot
  float m_minDistance = 1.0f, m_maxDistance = 30.0f;
  float m_yaw = 0.0f;               // degrees about up; 0 looks along +z
  float m_pitch = 20.0f;            // degrees down from the horizon, clamped to [-10, 85]
  float m_pivotHeight = 1.2f;       // metres above the follow target's origin
  float m_orbitSpeed = 6.0f;        // degrees per unit of mouse axis
  float m_zoomStep = 0.12f;         // fraction of the distance per wheel step
  float m_followSharpness = 10.0f;  // 1/s; higher follows more tightly, 0 snaps
  bool m_orbitWithRightMouse = true;

  void SetFollowTarget(Transform* target) {
    m_follow.Reset(target);
    m_snap = true;
  }
  void SetLookAtTarget(Transform* target) { m_lookAt.Reset(target); }
  Transform* GetFollowTarget() const { return m_follow.Get(); }
  Transform* GetLookAtTarget() const { return m_lookAt.Get(); }

  void LateUpdate() override;
  // Places the camera for the current targets and angles at once (no smoothing).
  void Snap();

 private:
  glm::vec3 Pivot() const;
  void Place(float deltaTime, bool snap);

  Handle<Transform> m_follow;
  Handle<Transform> m_lookAt;
  glm::vec3 m_smoothedPivot{0.0f};
  bool m_snap = true;
};

}  // namespace engine
