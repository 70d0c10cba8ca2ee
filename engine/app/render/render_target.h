#pragma once
// An off-screen colour + depth target. With samples > 1 it renders into multisampled buffers and
// Resolve() averages them into the colour texture; otherwise it renders into the texture directly.
// OpenGL objects are made on first use (a context must be current then), so scenes may create
// targets (a minimap camera's) before any window exists.

#include <cstdint>
#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class RenderTarget {
 public:
  RenderTarget(int width, int height, int samples = 0);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Samples() const { return m_samples; }
  // Changes size or sample count (buffers are remade on the next bind); no-op when unchanged.
  void Configure(int width, int height, int samples);

  // Binds the buffer to draw into and sets the viewport.
  void BindForDrawing();
  // Multisampled targets: copies the samples into the colour texture, once after each drawing into
  // them (BindForDrawing); later calls keep the texture as it is.
  void Resolve();
  // The colour texture (resolved contents), for UI images and presentation.
  unsigned ColorTexture();
  unsigned ResolvedFramebuffer();

  // RGBA8, rows from the top; resolves first.
  void ReadPixels(std::vector<uint8_t>& rgba);
  // Writes the resolved contents as a PNG; false with an error line on failure.
  bool SavePng(const std::filesystem::path& file);

 private:
  void Create();
  void Release();

  int m_width, m_height, m_samples;
  bool m_created = false;
  bool m_unresolved = false;
  unsigned m_resolveFbo = 0, m_colorTexture = 0, m_resolveDepth = 0;
  unsigned m_msaaFbo = 0, m_msaaColor = 0, m_msaaDepth = 0;
  std::vector<uint8_t> m_rowScratch;
};

// RGBA8 rows from the top; false with an error line on failure.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
