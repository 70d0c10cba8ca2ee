// Window events to the engine's input: keys to named axes and key codes, mouse to axes and buttons.

#include "engine/app/window/window_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// The event starts zeroed, so repeat is 0 and a key-down counts as a fresh press. Only the
// scancode is set, so the tests go by physical key, not by keyboard layout.
SDL_Event Key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event MouseButton(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  return e;
}

TEST(WindowInputTest, KeysDriveTheHorizontalAndVerticalAxes) {
  const struct {
    std::vector<SDL_Scancode> held;
    float horizontal, vertical;
  } cases[] = {
      {{}, 0, 0},
      {{SDL_SCANCODE_W}, 0, 1},
      {{SDL_SCANCODE_UP}, 0, 1},
      {{SDL_SCANCODE_S}, 0, -1},
      {{SDL_SCANCODE_D, SDL_SCANCODE_W}, 1, 1},
      {{SDL_SCANCODE_LEFT}, -1, 0},
      {{SDL_SCANCODE_A, SDL_SCANCODE_D}, 0, 0},   // opposite keys cancel
      {{SDL_SCANCODE_W, SDL_SCANCODE_UP}, 0, 1},  // both forward keys: still 1
  };
  for (const auto& c : cases) {
    // A new WindowInput per case, so no key stays held from the case before.
    engine::WindowInput input;
    for (SDL_Scancode code : c.held) input.HandleEvent(Key(code, true));
    engine::InputFrame frame;
    input.Poll(frame, 1);
    EXPECT_FLOAT_EQ(frame.axes[0], c.horizontal);
    EXPECT_FLOAT_EQ(frame.axes[1], c.vertical);
  }
}

TEST(WindowInputTest, KeysReportDownHeldAndUpOnce) {
  engine::WindowInput input;
  engine::InputFrame frame;
  const auto escape = static_cast<size_t>(engine::KeyCode::Escape);
  input.HandleEvent(Key(SDL_SCANCODE_ESCAPE, true));
  input.Poll(frame, 1);
  EXPECT_TRUE(frame.pressedSinceLast[escape]);
  EXPECT_TRUE(frame.held[escape]);
  SDL_Event repeat = Key(SDL_SCANCODE_ESCAPE, true);
  repeat.key.repeat = 1;  // auto-repeat is not a new press
  input.HandleEvent(repeat);
  // The press shows up in one poll only; the repeat leaves held set and must not raise
  // pressedSinceLast again.
  input.Poll(frame, 2);
  EXPECT_FALSE(frame.pressedSinceLast[escape]);
  EXPECT_TRUE(frame.held[escape]);
  input.HandleEvent(Key(SDL_SCANCODE_ESCAPE, false));
  input.Poll(frame, 3);
  EXPECT_TRUE(frame.releasedSinceLast[escape]);
  EXPECT_FALSE(frame.held[escape]);
  // No event came in between, so this poll alone has to clear the release flag.
  input.Poll(frame, 4);
  EXPECT_FALSE(frame.releasedSinceLast[escape]);
}

TEST(WindowInputTest, MouseGivesButtonsMotionAxesAndWheel) {
  engine::WindowInput input;
  // SDL numbers the right button 3, yet it must arrive as Mouse1, so the key code is not simply
  // SDL's number less one.
  input.HandleEvent(MouseButton(SDL_BUTTON_RIGHT, true));
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 300;
  motion.motion.y = 200;
  motion.motion.xrel = 20;
  motion.motion.yrel = -10;  // up on the screen
  input.HandleEvent(motion);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  input.HandleEvent(wheel);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The text lives in a fixed array inside the SDL event, so the copy is bounded by its size.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "42");
  input.HandleEvent(text);
  engine::InputFrame frame;
  input.Poll(frame, 1);
  EXPECT_TRUE(frame.held[static_cast<size_t>(engine::KeyCode::Mouse1)]);
  EXPECT_EQ(frame.mousePosition, glm::vec2(300, 200));
  EXPECT_FLOAT_EQ(frame.axes[2], 2.0f);  // Mouse X: pixels * 0.1
  // SDL's y grows downwards, so the sign flips as well: -10 * -0.1 = 1.
  EXPECT_FLOAT_EQ(frame.axes[3], 1.0f);  // Mouse Y: up is positive
  EXPECT_FLOAT_EQ(frame.axes[4], 2.0f);  // wheel steps
  EXPECT_EQ(input.TakeTypedText(), "42");
  // The first call took the text away, so the second finds nothing and no character is delivered
  // twice.
  EXPECT_EQ(input.TakeTypedText(), "");
  // With no new events, a second poll must see motion and wheel back at zero, or the view would
  // keep turning after the mouse stops.
  input.Poll(frame, 2);
  EXPECT_FLOAT_EQ(frame.axes[2], 0.0f);  // motion is per frame
  EXPECT_FLOAT_EQ(frame.axes[4], 0.0f);
}

}  // namespace
