/*
 * Manages an off-screen frame buffer whose OpenGL objects are made by Create on first use and
 * dropped by Release when Configure changes the size or sample count. Drawing goes into the
 * multisampled buffers if there are any, else straight into the colour texture; Resolve carries
 * the samples over, and reading or saving goes through it. A non-zero m_msaaFbo is what marks a
 * target as multisampled, and m_unresolved tells whether a copy is due.
 */
#include "engine/app/render/render_target.h"

#include <algorithm>
#include <cstring>

#include <stb_image_write.h>

#include "engine/app/render/gl.h"
#include "engine/core/log.h"

namespace engine {

// Sizes are at least 1, so a minimised window's 0 x 0 still gives valid buffers and a usable
// aspect ratio. One sample means the same as none and is stored as 0.
RenderTarget::RenderTarget(int width, int height, int samples)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_samples(samples > 1 ? samples : 0) {}

RenderTarget::~RenderTarget() { Release(); }

void RenderTarget::Configure(int width, int height, int samples) {
  width = std::max(1, width);
  height = std::max(1, height);
  samples = samples > 1 ? samples : 0;
  if (width == m_width && height == m_height && samples == m_samples) return;
  Release();
  m_width = width;
  m_height = height;
  m_samples = samples;
}

// A target that was never used returns here without touching OpenGL, so it can be destroyed
// without a context. Zeroing the names matters because m_msaaFbo and m_resolveDepth are tested to
// see what exists.
void RenderTarget::Release() {
  if (!m_created) return;
  glDeleteFramebuffers(1, &m_resolveFbo);
  glDeleteTextures(1, &m_colorTexture);
  if (m_resolveDepth) glDeleteRenderbuffers(1, &m_resolveDepth);
  if (m_msaaFbo) {
    glDeleteFramebuffers(1, &m_msaaFbo);
    glDeleteRenderbuffers(1, &m_msaaColor);
    glDeleteRenderbuffers(1, &m_msaaDepth);
  }
  m_resolveFbo = m_colorTexture = m_resolveDepth = m_msaaFbo = m_msaaColor = m_msaaDepth = 0;
  m_created = false;
}

void RenderTarget::Create() {
  if (m_created) return;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // The driver's limit is known only once a context exists, so the request is lowered here: 8
  // samples on a driver that allows 4 become 4, and Samples() then reports 4.
  m_samples = std::min(m_samples, static_cast<int>(maxSamples));
  if (m_samples < 2) m_samples = 0;

  glGenTextures(1, &m_colorTexture);
  glBindTexture(GL_TEXTURE_2D, m_colorTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps; with just level 0 present the texture would be
  // incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &m_resolveFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m_resolveFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
  // Depth belongs to the buffer that is drawn into. With multisampling the resolve buffer
  // therefore carries colour alone, since Resolve copies no depth.
  if (m_samples == 0) {
    glGenRenderbuffers(1, &m_resolveDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_resolveDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, m_width, m_height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_resolveDepth);
  } else {
    glGenFramebuffers(1, &m_msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFbo);
    glGenRenderbuffers(1, &m_msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, m_msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, GL_RGBA8, m_width, m_height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColor);
    glGenRenderbuffers(1, &m_msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, GL_DEPTH_COMPONENT24, m_width, m_height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_msaaDepth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("RenderTarget: the frame buffer is incomplete.");
  // Creation leaves the window's frame buffer bound, so BindForDrawing has to bind its own after
  // calling Create.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  m_created = true;
}

void RenderTarget::BindForDrawing() {
  Create();
  glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFbo ? m_msaaFbo : m_resolveFbo);
  glViewport(0, 0, m_width, m_height);
  // Set on every bind, so the next Resolve copies the samples again.
  m_unresolved = m_msaaFbo != 0;
}

void RenderTarget::Resolve() {
  Create();
  // Only after drawing into the samples: what was drawn straight into the texture since (the UI)
  // must not be overwritten.
  if (!m_msaaFbo || !m_unresolved) return;
  m_unresolved = false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msaaFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
  // Both rectangles have the same size, as OpenGL demands when it blits from multisampled to
  // single-sampled storage.
  glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

unsigned RenderTarget::ColorTexture() {
  Create();
  return m_colorTexture;
}

unsigned RenderTarget::ResolvedFramebuffer() {
  Create();
  return m_resolveFbo;
}

void RenderTarget::ReadPixels(std::vector<uint8_t>& rgba) {
  Resolve();
  const size_t row = static_cast<size_t>(m_width) * 4;
  rgba.resize(row * static_cast<size_t>(m_height));
  // glReadPixels cannot read a multisampled buffer, so the resolved one is read.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFbo);
  // Rows are stored without padding, matching `row`. Under an alignment of 8, a 3 pixel row of 12
  // bytes would take up 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // OpenGL rows run bottom to top.
  m_rowScratch.resize(row);
  // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and row 2
  // stays.
  for (int y = 0; y < m_height / 2; ++y) {
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(m_height - 1 - y) * row;
    std::memcpy(m_rowScratch.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, m_rowScratch.data(), row);
  }
}

bool RenderTarget::SavePng(const std::filesystem::path& file) {
  std::vector<uint8_t> rgba;
  ReadPixels(rgba);
  return WritePng(file, m_width, m_height, rgba);
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba) {
  // The size check comes first because the encoder reads width * height * 4 bytes without knowing
  // how long the vector is.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4 ||
      !stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Error("Screenshot: could not write " + file.string() + ".");
    return false;
  }
  return true;
}

}  // namespace engine
