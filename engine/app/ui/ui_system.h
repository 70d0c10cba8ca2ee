#pragma once
// Draws and runs the UI widgets of a world over the rendered frame, on Dear ImGui. Input comes from
// the world's input snapshot (mouse position and buttons, keys) plus typed text, so a scripted input
// source drives the UI exactly as the window does.
//
// Per frame: BeginFrame, DrawCanvases (and any immediate-mode panels: the ImGui calls of the editor
// helpers), EndFrame (draws into the frame buffer bound at that moment). Needs a current OpenGL
// context from construction to destruction.

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Canvas;
class InputState;
class Transform;
class World;

class UiSystem {
 public:
  UiSystem();
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // screenSize in pixels; deltaTime in seconds of real time (a minimum is used at 0).
  void BeginFrame(const glm::vec2& screenSize, const InputState& input, float deltaTime,
                  std::string_view typedText = {});
  // Every active canvas of the world, lowest sort order first.
  void DrawCanvases(const World& world);
  void EndFrame();

  // True while the pointer is over a widget or a panel (the scene should not take the click).
  bool WantsMouse() const;
  glm::vec2 ScreenSize() const { return m_screenSize; }

 private:
  void DrawCanvas(const Canvas& canvas);
  void DrawWidgets(const Transform& transform, float scale);
  void CollectCanvases(const Transform& transform);

  void* m_context = nullptr;  // ImGuiContext
  glm::vec2 m_screenSize{0.0f};
  std::vector<const Canvas*> m_canvases;
  bool m_inFrame = false;
};

}  // namespace engine
