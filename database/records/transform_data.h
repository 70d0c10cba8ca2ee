#pragma once
// A position and rotation pair.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Zuv {

struct TransformData {
  glm::vec3 Position{0.0f};
  glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};  // x, y, z, w stored; identity by default

  TransformData() = default;
  TransformData(const glm::vec3& a_position, const glm::quat& a_rotation)
      : Position(a_position), Rotation(a_rotation) {}

  void SetPositionAndRotation(const glm::vec3& a_position, const glm::quat& a_rotation) {
    Position = a_position;
    Rotation = a_rotation;
  }

  template <class V> void Fields(V& v) {
    v("Position", Position);
    v("Rotation", Rotation);
  }
};

}  // namespace Zuv
