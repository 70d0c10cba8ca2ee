// The game drawn in a hidden window (Xvfb in CI; skipped without a display elsewhere): the main
// menu's buttons land on the frame, and the game scene shows the animated character where it
// stands. The frames are kept as PNGs under the test's temporary folder for a look.

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/app/application/game_view.h"
#include "engine/app/render/camera.h"
#include "engine/app/window/window.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/world/city_components.h"
#include "samples/game/game_character.h"
#include "tests/game/game_fixture.h"

namespace {

#define ZUV_REQUIRE_DISPLAY()                                                  \
  do {                                                                         \
    if (!::engine::Window::DisplayAvailable()) {                               \
      if (std::getenv("CI")) FAIL() << "no display for an OpenGL 3.3 context"; \
      GTEST_SKIP() << "no display for an OpenGL 3.3 context";                  \
    }                                                                          \
  } while (0)

constexpr int kWidth = 640, kHeight = 360;

glm::ivec3 PixelAt(const std::vector<uint8_t>& rgba, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

int MaxDifference(const glm::ivec3& a, const glm::ivec3& b) {
  const glm::ivec3 d = glm::abs(a - b);
  return std::max(d.x, std::max(d.y, d.z));
}

class GameRenderTest : public GameTest::GameEnvironment {
 protected:
  void Frames(engine::SceneManager& scenes, engine::GameView& view, int count) {
    for (int i = 0; i < count; ++i) {
      scenes.ActiveWorld()->SetInputSource(&input);
      scenes.Tick(GameTest::kFrame);
      ads.Update(GameTest::kFrame);
      view.Render(*scenes.ActiveWorld(), GameTest::kFrame);
    }
  }
  std::vector<uint8_t> Capture(engine::GameView& view, const char* name) {
    EXPECT_TRUE(view.SaveFrame(dir / name));
    std::vector<uint8_t> rgba;
    view.Frame().ReadPixels(rgba);
    EXPECT_EQ(view.Frame().Width(), kWidth);
    EXPECT_EQ(view.Frame().Height(), kHeight);
    return rgba;
  }
  engine::ScriptedInput input;
};

TEST_F(GameRenderTest, TheMenuShowsItsButtonsAndTheGameSceneItsCharacter) {
  ZUV_REQUIRE_DISPLAY();
  std::unique_ptr<engine::GameView> view =
      engine::GameView::Create({.title = "game test", .width = kWidth, .height = kHeight, .hidden = true});
  ASSERT_NE(view, nullptr);
  engine::QualitySettings::SetQualityLevel(0);  // no multisampling
  ZuvSamples::GameCharacterBuilder player;
  engine::SceneManager scenes;
  game::RegisterGameScenes(scenes, {.buildCharacter = player.AsBuilder()});

  // The main menu: each button's face (beside its label) has the button colour.
  scenes.LoadScene("MainMenu");
  Frames(scenes, *view, 2);
  const std::vector<uint8_t> menu = Capture(*view, "main-menu.png");
  const glm::vec2 screen(kWidth, kHeight);
  for (const char* name : {"Play", "Settings", "Quit"}) {
    SCOPED_TRACE(name);
    const engine::Button* button = scenes.ActiveWorld()->Find(name)->GetComponent<engine::Button>();
    const float scale = scenes.ActiveWorld()->Find("MenuCanvas")->GetComponent<engine::Canvas>()->ScaleFor(screen);
    const engine::ScreenRect rect = button->GetScreenRect(screen, scale);
    const glm::ivec3 face =
        PixelAt(menu, static_cast<int>(rect.min.x + 0.08f * rect.Size().x), static_cast<int>(rect.Center().y));
    const glm::ivec3 want = glm::ivec3(glm::vec3(button->m_color) * 255.0f + 0.5f);
    EXPECT_LE(MaxDifference(face, want), 24) << face.x << " " << face.y << " " << face.z;
  }

  // The game scene from the follow camera: drawing the character changes the pixels around the
  // screen's centre, where the camera looks at it; hiding it takes them away again.
  scenes.LoadScene(game::kGameSceneName);
  Frames(scenes, *view, 30);
  ASSERT_NE(scenes.ActiveWorld()->FindWithTag("Player"), nullptr);
  const std::vector<uint8_t> shown = Capture(*view, "game-scene.png");
  scenes.ActiveWorld()->FindObjectOfType<game::EnterExitMG>()->showhidepanel();
  Frames(scenes, *view, 1);
  const std::vector<uint8_t> hidden = Capture(*view, "game-scene-hidden.png");
  int changed = 0, changedNearCentre = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (MaxDifference(PixelAt(shown, x, y), PixelAt(hidden, x, y)) <= 30) continue;
      ++changed;
      if (std::abs(x - kWidth / 2) < kWidth / 6 && std::abs(y - kHeight / 2) < kHeight / 3) ++changedNearCentre;
    }
  EXPECT_GT(changedNearCentre, 400) << "the character's body near the centre";
  EXPECT_GT(changedNearCentre, changed * 7 / 10) << "and little elsewhere (the minimap's dot)";
}

}  // namespace
