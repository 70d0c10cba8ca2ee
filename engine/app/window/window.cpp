/*
 * Opens the program's SDL2 window with an OpenGL context and feeds its events to the input source.
 * Create starts SDL video, sets the context attributes, makes the window and then the context, and
 * hands both to a Window whose destructor frees them. From then on PollEvents passes queued events
 * to m_input and SwapBuffers shows the drawn frame. DisplayAvailable runs a shorter form of the
 * same steps on a hidden probe window.
 */
#include "engine/app/window/window.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

namespace {

// Returns at once when video is already up, so Create and DisplayAvailable can call it in either
// order. When the first SDL_Init fails, video alone is tried, so a controller subsystem that
// cannot start does not prevent a window.
bool InitVideo(std::string& error) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program owns SIGINT / SIGTERM
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
  std::string error;
  if (!InitVideo(error)) {
    Log::Error("Window: no display (" + error + ").");
    return nullptr;
  }
  // Without a display SDL falls back to its off-screen driver (an EGL context, no window): fine
  // for hidden windows, useless for one a person should see.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!options.hidden && driver && std::string(driver) == "offscreen") {
    Log::Error("Window: no display to show a window on (set DISPLAY, or render hidden).");
    return nullptr;
  }
  // SDL applies these while creating the window and context, so they must be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* native = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
  if (!native) {
    Log::Error(std::string("Window: could not open a window (") + SDL_GetError() + ").");
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(native);
  if (!context) {
    Log::Error(std::string("Window: no OpenGL 3.3 core context (") + SDL_GetError() + ").");
    SDL_DestroyWindow(native);
    return nullptr;
  }
  SDL_GL_MakeCurrent(native, context);
  // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent. A hidden
  // window gets 0 whatever vsync says, so its swaps do not wait for a screen refresh.
  SDL_GL_SetSwapInterval(options.vsync && !options.hidden ? 1 : 0);
  std::unique_ptr<Window> window(new Window());
  window->m_window = native;
  window->m_context = context;
  return window;
}

bool Window::DisplayAvailable() {
  static int known = -1;
  if (known < 0) {
    std::string error;
    // Stored before the attempt, so a failure at any step below leaves 0 and the probe is not
    // repeated.
    known = 0;
    if (InitVideo(error)) {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
      if (SDL_Window* probe = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
        if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
          known = 1;
          SDL_GL_DeleteContext(context);
        }
        SDL_DestroyWindow(probe);
      }
    }
  }
  return known == 1;
}

Window::~Window() {
  // The context goes first, while the window it was made for still exists.
  if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
  if (m_window) SDL_DestroyWindow(m_window);
}

bool Window::PollEvents() {
  SDL_Event event;
  // Empties the queue on each call. A close request is sticky: m_closeRequested is not reset here,
  // so later calls keep returning false.
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) m_closeRequested = true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) m_closeRequested = true;
    m_input.HandleEvent(event);
  }
  return !m_closeRequested;
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(m_window); }

glm::ivec2 Window::Size() const {
  int w = 0, h = 0;
  // With SDL_WINDOW_ALLOW_HIGHDPI this can exceed the size asked for: 1280 x 720 may be 2560 x
  // 1440 pixels on a display scaled by 2.
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  return {w, h};
}

}  // namespace engine
