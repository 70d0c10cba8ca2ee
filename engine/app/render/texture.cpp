/*
 * Keeps an image in CPU memory and mirrors it into an OpenGL texture on demand. Edits change only
 * the byte array and raise a dirty flag; NativeId sees the flag and uploads the whole image again,
 * so many edits between two draws cost one upload.
 */
#include "engine/app/render/texture.h"

#include <algorithm>

#include "engine/app/render/gl.h"

namespace engine {

glm::u8vec4 ToRgba8(const glm::vec4& colour) {
  // Adding 0.5 makes the truncating casts round to nearest: 0.5 gives 127.5 + 0.5 = 128. Full
  // intensity gives 255.5, which still truncates to 255.
  const glm::vec4 c = glm::clamp(colour, glm::vec4(0.0f), glm::vec4(1.0f)) * 255.0f + 0.5f;
  return glm::u8vec4(static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y), static_cast<uint8_t>(c.z),
                     static_cast<uint8_t>(c.w));
}

Texture2D::Texture2D(int width, int height, const glm::vec4& colour)
    : m_width(std::max(1, width)), m_height(std::max(1, height)) {
  m_pixels.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
  const glm::u8vec4 c = ToRgba8(colour);
  for (size_t i = 0; i < m_pixels.size(); i += 4) {
    m_pixels[i] = c.x;
    m_pixels[i + 1] = c.y;
    m_pixels[i + 2] = c.z;
    m_pixels[i + 3] = c.w;
  }
}

Texture2D::~Texture2D() {
  if (m_id) glDeleteTextures(1, &m_id);
}

glm::u8vec4 Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return glm::u8vec4(0);
  // Row by row, four bytes per pixel: in a texture 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4
  // = 92.
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4;
  return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2], m_pixels[i + 3]};
}

void Texture2D::SetPixel(int x, int y, const glm::vec4& colour) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4;
  const glm::u8vec4 c = ToRgba8(colour);
  m_pixels[i] = c.x;
  m_pixels[i + 1] = c.y;
  m_pixels[i + 2] = c.z;
  m_pixels[i + 3] = c.w;
  m_dirty = true;
}

unsigned Texture2D::NativeId() {
  if (!m_id) glGenTextures(1, &m_id);
  if (m_dirty) {
    // The binding changes only when an upload is due, so callers must bind the returned name
    // themselves.
    glBindTexture(GL_TEXTURE_2D, m_id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
    m_dirty = false;
  }
  return m_id;
}

}  // namespace engine
