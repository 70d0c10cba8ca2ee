#pragma once
// Tests that draw need an OpenGL 3.3 context: a hidden window on the display (Xvfb with Mesa's
// software rasteriser in CI). Without a display they skip, except under CI, where they must run.

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "engine/app/application/game_view.h"
#include "engine/app/window/window.h"

#define ZUV_REQUIRE_DISPLAY()                                                                     \
  do {                                                                                            \
    if (!::engine::Window::DisplayAvailable()) {                                                  \
      if (std::getenv("CI")) FAIL() << "no display for an OpenGL 3.3 context (is Xvfb running?)"; \
      GTEST_SKIP() << "no display for an OpenGL 3.3 context";                                     \
    }                                                                                             \
  } while (0)

namespace ZuvAppTest {

// One hidden view for the whole test program (one window per process), made on first use.
inline engine::GameView* SharedView(int width = 320, int height = 240) {
  static std::unique_ptr<engine::GameView> view;
  if (!view && engine::Window::DisplayAvailable())
    view = engine::GameView::Create({.title = "zuv tests", .width = width, .height = height, .hidden = true});
  return view.get();
}

inline glm::u8vec4 PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

}  // namespace ZuvAppTest
