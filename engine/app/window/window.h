#pragma once
// A window with an OpenGL 3.3 core context (SDL2). Hidden windows serve off-screen rendering (frame
// capture, tests): everything is drawn into the renderer's own frame buffers, so nothing depends on
// the window being visible. With no display at all, SDL's off-screen driver still gives hidden
// windows a context (EGL; Mesa's software rasteriser), so frames render on a machine without X;
// visible windows then fail. Main thread only; one window per process.

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/app/window/window_input.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title = "zuv";
  int width = 1280;
  int height = 720;
  bool hidden = false;
  bool resizable = true;
  bool vsync = true;
};

class Window {
 public:
  // Null, with an error line giving the reason, when there is no OpenGL 3.3 context, or no display
  // for a window that is not hidden.
  static std::unique_ptr<Window> Create(const WindowOptions& options);
  // Whether Create can succeed for a hidden window: tries one once and remembers the answer.
  // Tests that draw skip when it is false.
  static bool DisplayAvailable();

  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Reads the window's events into the input source; false once the window was asked to close.
  bool PollEvents();
  void SwapBuffers();
  // Drawable size in pixels.
  glm::ivec2 Size() const;
  WindowInput& Input() { return m_input; }
  bool CloseRequested() const { return m_closeRequested; }
  SDL_Window* Native() const { return m_window; }

 private:
  Window() = default;

  SDL_Window* m_window = nullptr;
  void* m_context = nullptr;
  WindowInput m_input;
  bool m_closeRequested = false;
};

}  // namespace engine
