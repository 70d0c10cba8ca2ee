#pragma once
// Input from the window's keyboard, mouse and game controllers, as an engine input source.
//   "Horizontal": D / right arrow minus A / left arrow, or the left stick's x when it is pushed
//                 further; "Vertical": W / up arrow minus S / down arrow, or the left stick's y (up
//                 is +1).
//   "Mouse X" / "Mouse Y": mouse motion since the last frame in pixels times 0.1 (y up), plus the
//                 right stick; "Mouse ScrollWheel": wheel steps this frame.
//   Keys as KeyCode; controller buttons: A -> Space, B -> LeftControl, X -> K, Y -> H,
//   Start -> Escape, left shoulder -> LeftShift, right shoulder -> Mouse1 (orbit).
// Characters typed this frame are kept for the UI's text fields.

#include <array>
#include <bitset>
#include <string>

#include "engine/core/input.h"

union SDL_Event;

namespace engine {

class WindowInput final : public IInputSource {
 public:
  WindowInput();
  ~WindowInput() override;
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  // Takes one SDL event; the window calls it for every event it polls.
  void HandleEvent(const SDL_Event& event);
  void Poll(InputFrame& frame, int64_t frameCount) override;

  // UTF-8 text typed since the last call.
  std::string TakeTypedText();

 private:
  std::bitset<kKeyCodeCount> m_held, m_pressed, m_released;
  glm::vec2 m_mousePosition{0.0f};
  glm::vec2 m_mouseDelta{0.0f};
  float m_wheel = 0.0f;
  std::string m_typed;
  std::array<void*, 4> m_controllers{};
};

}  // namespace engine
