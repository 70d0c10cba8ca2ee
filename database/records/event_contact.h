#pragma once
// A contact point of an event: a position and a yaw.

#include <glm/vec3.hpp>

namespace Zuv {

struct EventContact {
  glm::vec3 Position{0.0f};  // metres
  float RotationY = 0.0f;    // yaw, degrees

  EventContact() = default;
  EventContact(const glm::vec3& a_position, float a_rotationY) : Position(a_position), RotationY(a_rotationY) {}

  bool operator==(const EventContact&) const = default;

  template <class V> void Fields(V& v) {
    v("Position", Position);
    v("RotationY", RotationY);
  }
};

}  // namespace Zuv
