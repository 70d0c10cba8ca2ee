/*
 * Turns SDL events and controller sticks into the per-frame input the engine reads. HandleEvent
 * gathers key states, press and release edges, mouse motion, wheel steps and typed text as events
 * arrive. Poll then copies the key and mouse state into an InputFrame, reads the sticks directly
 * from the open controllers, and clears what counts only since the last poll. Events should
 * therefore be handled before Poll for them to show in that frame. Typed text has its own outlet,
 * TakeTypedText, and Poll leaves it alone.
 */
#include "engine/app/window/window_input.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace engine {

namespace {

// Scancodes name physical key positions, so the mapping does not follow the keyboard layout. The
// three ranges are mapped by offset and need KeyCode to list A to Z, Alpha1 to Alpha9 and F1 to
// F12 consecutively: SDL_SCANCODE_D lies 3 past A and gives KeyCode::A + 3. SDL puts 0 after 9, so
// it has its own case.
KeyCode FromScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code - SDL_SCANCODE_A));
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (code - SDL_SCANCODE_1));
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (code - SDL_SCANCODE_F1));
  switch (code) {
    case SDL_SCANCODE_0:
      return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE:
      return KeyCode::Space;
    case SDL_SCANCODE_ESCAPE:
      return KeyCode::Escape;
    case SDL_SCANCODE_RETURN:
      return KeyCode::Return;
    case SDL_SCANCODE_TAB:
      return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return KeyCode::Backspace;
    case SDL_SCANCODE_DELETE:
      return KeyCode::Delete;
    case SDL_SCANCODE_LSHIFT:
      return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL:
      return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return KeyCode::RightControl;
    case SDL_SCANCODE_LALT:
      return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT:
      return KeyCode::RightAlt;
    case SDL_SCANCODE_UP:
      return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN:
      return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT:
      return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return KeyCode::RightArrow;
    default:
      return KeyCode::None;
  }
}

// Buttons borrow keyboard and mouse codes, so code that tests a KeyCode responds to a controller
// too. Unlisted buttons give None, which HandleEvent drops.
KeyCode FromControllerButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return KeyCode::Space;
    case SDL_CONTROLLER_BUTTON_B:
      return KeyCode::LeftControl;
    case SDL_CONTROLLER_BUTTON_X:
      return KeyCode::K;
    case SDL_CONTROLLER_BUTTON_Y:
      return KeyCode::H;
    case SDL_CONTROLLER_BUTTON_START:
      return KeyCode::Escape;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return KeyCode::LeftShift;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return KeyCode::Mouse1;
    default:
      return KeyCode::None;
  }
}

KeyCode FromMouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return KeyCode::Mouse0;
    case SDL_BUTTON_RIGHT:
      return KeyCode::Mouse1;
    case SDL_BUTTON_MIDDLE:
      return KeyCode::Mouse2;
    default:
      return KeyCode::None;
  }
}

// Maps a raw axis to [-1, 1] with a dead zone. The dead zone is subtracted before rescaling, so
// the value rises from 0 at its edge instead of jumping to 0.2: raw 16384 is about 0.5 and gives
// (0.5 - 0.2) / 0.8 = 0.375. The clamp catches raw -32768, which divides to slightly below -1.
float StickValue(Sint16 raw) {
  const float v = static_cast<float>(raw) / 32767.0f;
  constexpr float kDeadZone = 0.2f;
  if (std::fabs(v) < kDeadZone) return 0.0f;
  return std::clamp((v - std::copysign(kDeadZone, v)) / (1.0f - kDeadZone), -1.0f, 1.0f);
}

}  // namespace

WindowInput::WindowInput() = default;

WindowInput::~WindowInput() {
  for (void* controller : m_controllers)
    if (controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
}

void WindowInput::HandleEvent(const SDL_Event& event) {
  // Records an edge only when the held state changes. A key pressed and released between two polls
  // leaves both edges set though m_held is false again, so a quick tap is not lost.
  auto press = [this](KeyCode key, bool down) {
    if (key == KeyCode::None) return;
    const auto i = static_cast<size_t>(key);
    if (down && !m_held[i]) m_pressed[i] = true;
    if (!down && m_held[i]) m_released[i] = true;
    m_held[i] = down;
  };
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat events are dropped, as they are not new presses.
      if (!event.key.repeat) press(FromScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      press(FromMouseButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEMOTION:
      m_mousePosition = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
      // Adds up, since several motion events can arrive per frame. SDL's y grows downwards, so
      // yrel is negated to make up positive.
      m_mouseDelta += glm::vec2(static_cast<float>(event.motion.xrel), static_cast<float>(-event.motion.yrel));
      break;
    case SDL_MOUSEWHEEL:
      m_wheel += static_cast<float>(event.wheel.y);
      break;
    case SDL_TEXTINPUT:
      m_typed += event.text.text;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      for (void*& slot : m_controllers) {
        // Takes the first free slot. If opening fails the slot stays null and free; with all four
        // in use, a further controller is ignored.
        if (!slot) {
          slot = SDL_GameControllerOpen(event.cdevice.which);
          break;
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (void*& slot : m_controllers) {
        auto* controller = static_cast<SDL_GameController*>(slot);
        // The removal event carries a joystick instance id, while the added event carries a device
        // index, so the open controllers are searched for a matching id.
        if (controller && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == event.cdevice.which) {
          SDL_GameControllerClose(controller);
          slot = nullptr;
        }
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      press(FromControllerButton(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    default:
      break;
  }
}

// Edges are handed over once and then reset, while m_held persists until a release event arrives.
void WindowInput::Poll(InputFrame& frame, int64_t /*frameCount*/) {
  frame.held = m_held;
  frame.pressedSinceLast = m_pressed;
  frame.releasedSinceLast = m_released;
  m_pressed.reset();
  m_released.reset();
  auto held = [this](KeyCode key) { return m_held[static_cast<size_t>(key)] ? 1.0f : 0.0f; };
  // The larger of the two keys counts, so D with the right arrow gives 1, not 2, and D with A
  // gives 0.
  float horizontal =
      std::max(held(KeyCode::D), held(KeyCode::RightArrow)) - std::max(held(KeyCode::A), held(KeyCode::LeftArrow));
  float vertical =
      std::max(held(KeyCode::W), held(KeyCode::UpArrow)) - std::max(held(KeyCode::S), held(KeyCode::DownArrow));
  glm::vec2 look = m_mouseDelta * 0.1f;
  for (void* slot : m_controllers) {
    auto* controller = static_cast<SDL_GameController*>(slot);
    if (!controller) continue;
    const float sx = StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    // SDL reports a stick pushed up as negative, hence the sign change.
    const float sy = -StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    // The stick wins only when pushed further than the value so far: 0.375 replaces 0 but not a
    // held key's 1.
    if (std::fabs(sx) > std::fabs(horizontal)) horizontal = sx;
    if (std::fabs(sy) > std::fabs(vertical)) vertical = sy;
    // Added for each connected controller on every poll, so a stick held over keeps turning the
    // view, while mouse motion counts once. The look axes are not clamped.
    look.x += 2.0f * StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX));
    look.y -= 2.0f * StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
  }
  frame.axes[0] = std::clamp(horizontal, -1.0f, 1.0f);
  frame.axes[1] = std::clamp(vertical, -1.0f, 1.0f);
  frame.axes[2] = look.x;
  frame.axes[3] = look.y;
  frame.axes[4] = m_wheel;
  frame.mousePosition = m_mousePosition;
  m_mouseDelta = glm::vec2(0.0f);
  m_wheel = 0.0f;
}

std::string WindowInput::TakeTypedText() {
  std::string text;
  // The swap empties m_typed, so each character is handed out once; text builds up until someone
  // takes it.
  text.swap(m_typed);
  return text;
}

}  // namespace engine
