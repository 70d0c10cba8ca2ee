#pragma once
// A headless game: the scenes registered on a scene manager, scripted input, the test-mode
// advertisement provider, a recording address opener, the stored settings in a temporary folder and
// the log captured. Frames are 1/60 s; buttons are clicked by object name in the active scene.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/app/ads/test_ad_service.h"
#include "engine/app/application/application.h"
#include "engine/app/scenes/scene_manager.h"
#include "engine/app/settings/player_settings.h"
#include "engine/app/settings/quality_settings.h"
#include "engine/app/ui/widgets.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/flow/game_config.h"
#include "game/flow/scene_flow.h"
#include "game/scenes/game_scenes.h"

namespace GameTest {

inline constexpr float kFrame = 1.0f / 60.0f;

// Settings, advertisements, opener, platform and pause flag set up for a test and put back after.
class GameEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("zuv-game-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::PlayerSettings::SetDirectory(dir);
    engine::QualitySettings::ResetToDefaults();
    engine::Advertisement::SetService(&ads);
    engine::Application::SetUrlOpener(&opener);
    engine::Application::ResetQuit();
    game::pause_menu::GameIsPaused = false;
  }
  void TearDown() override {
    engine::Advertisement::SetService(nullptr);
    engine::Application::SetUrlOpener(nullptr);
    engine::Application::SetPlatformOverride(std::nullopt);
    engine::Application::ResetQuit();
    engine::QualitySettings::ResetToDefaults();
    game::GameConfig::Set({});
    game::pause_menu::GameIsPaused = false;
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  engine::TestAdService ads;
  engine::RecordingUrlOpener opener;
  engine::LogCapture log;
};

class GameFlowTest : public GameEnvironment {
 protected:
  void SetUp() override {
    GameEnvironment::SetUp();
    indices = game::RegisterGameScenes(scenes, options);
  }

  engine::World& World() { return *scenes.ActiveWorld(); }
  const std::string& Active() const { return scenes.GetActiveScene().name; }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      World().SetInputSource(&input);
      scenes.Tick(kFrame);
      ads.Update(kFrame);
    }
  }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  engine::Button* FindButton(const std::string& name) {
    engine::GameObject* object = World().Find(name);
    return object ? object->GetComponent<engine::Button>() : nullptr;
  }
  // Clicks the named button of the active scene, as the interface does between two frames.
  void Click(const std::string& name) {
    engine::Button* button = FindButton(name);
    ASSERT_NE(button, nullptr) << "no button '" << name << "' in scene " << Active();
    EXPECT_TRUE(button->Click()) << name;
  }
  void TapKey(engine::KeyCode key) {
    input.Tap(key);
    Frames(1);
  }

  game::GameSceneOptions options;
  engine::SceneManager scenes;
  game::GameSceneIndices indices;
  engine::ScriptedInput input;
};

}  // namespace GameTest
