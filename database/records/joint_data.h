#pragma once
// One matched joint of a database pose.

#include <glm/vec3.hpp>

namespace Zuv {

struct JointData {
  glm::vec3 Position{0.0f};  // metres, character space
  glm::vec3 Velocity{0.0f};  // metres per second, character space

  JointData() = default;
  JointData(const glm::vec3& _pos, const glm::vec3& _vel) : Position(_pos), Velocity(_vel) {}

  bool operator==(const JointData&) const = default;

  template <class V> void Fields(V& v) {
    v("Position", Position);
    v("Velocity", Velocity);
  }
};

}  // namespace Zuv
