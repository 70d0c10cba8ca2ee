#pragma once
// A 2D RGBA8 texture: pixels kept on the CPU (rows top to bottom) and uploaded to OpenGL on first
// use (or again after a change). Creating and filling one needs no context.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Texture2D {
 public:
  // A width x height texture, every pixel `colour` (components in [0, 1], clamped). Sizes below 1
  // are raised to 1.
  Texture2D(int width, int height, const glm::vec4& colour = glm::vec4(0.0f));
  ~Texture2D();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // RGBA8 of (x, y), y from the top; (0, 0, 0, 0) outside the texture.
  glm::u8vec4 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const glm::vec4& colour);
  const std::vector<uint8_t>& Pixels() const { return m_pixels; }

  // The OpenGL texture name, uploading the pixels first when they changed (current context needed).
  unsigned NativeId();

 private:
  int m_width, m_height;
  std::vector<uint8_t> m_pixels;
  unsigned m_id = 0;
  bool m_dirty = true;
};

glm::u8vec4 ToRgba8(const glm::vec4& colour);

}  // namespace engine
