#pragma once
// Affine matrices from translation, rotation and scale (column vectors: M * p).

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine::math {

// Scale first, then rotate, then translate.
inline glm::mat4 TRS(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
  glm::mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(position, 1.0f);
  return m;
}

}  // namespace engine::math
