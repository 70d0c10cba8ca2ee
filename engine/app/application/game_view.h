#pragma once
// A window showing a world: the window with its input, the renderer, the UI and the frame target
// they draw into. A frame is
//   view.RenderScene(world); view.BeginUi(world, dt); <ImGui panels>; view.EndUi(); view.Present();
// or view.Render(world, dt) for all of it. The advertisement service's overlay is drawn with the UI.
// A hidden view renders exactly the same frames (frame capture, tests); Present then does nothing.

#include <filesystem>
#include <memory>

#include "engine/app/render/render_target.h"
#include "engine/app/render/renderer.h"
#include "engine/app/ui/ui_system.h"
#include "engine/app/window/window.h"

namespace engine {

class World;

class GameView {
 public:
  // Null (with an error line) when no window could be made.
  static std::unique_ptr<GameView> Create(const WindowOptions& options);
  ~GameView();

  Window& GetWindow() { return *m_window; }
  Renderer& GetRenderer() { return *m_renderer; }
  UiSystem& Ui() { return *m_ui; }
  RenderTarget& Frame() { return *m_frame; }

  // Window events to the input source; false once the window was closed.
  bool PollEvents() { return m_window->PollEvents(); }

  // Sizes the frame to the window and the quality level's anti-aliasing, then draws the world.
  void RenderScene(const World& world);
  void BeginUi(const World& world, float unscaledDeltaTime);
  void EndUi();
  void Present();
  void Render(const World& world, float unscaledDeltaTime);

  bool SaveFrame(const std::filesystem::path& file) { return m_frame->SavePng(file); }

 private:
  GameView() = default;

  std::unique_ptr<Window> m_window;
  std::unique_ptr<Renderer> m_renderer;
  std::unique_ptr<UiSystem> m_ui;
  std::unique_ptr<RenderTarget> m_frame;
  glm::ivec2 m_fixedSize{0};
  bool m_hidden = false;
};

}  // namespace engine
