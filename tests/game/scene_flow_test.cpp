// Scene flow by buttons and keys: start scene to game and back, the loading lobby's wait and
// progress, quality presets in the stored settings, the pause menu, quitting, links and the click.

#include <fstream>

#include "animator/zuv_animator.h"
#include "engine/app/render/camera.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/world/city_components.h"
#include "samples/game/game_character.h"
#include "tests/game/game_fixture.h"

namespace {

using engine::KeyCode;
using engine::LogLevel;
using GameTest::GameFlowTest;

// Looked up afresh on each call and not kept, because the component belongs to the world of
// whichever scene is active at that moment.
game::Loadlobby* Lobby(engine::World& world) { return world.FindObjectOfType<game::Loadlobby>(); }

// Walks both routes into the lobby: MainMenu's Play takes the next scene in build order, while the
// Play of MainMenuScene, reached from the pause menu, opens it by name. The assertions on the
// active scene are fatal, since the later lookups by object name only make sense in the expected
// scene.
TEST_F(GameFlowTest, ButtonsLeadFromTheStartSceneToTheGameAndThePauseMenuBackToTheMenu) {
  scenes.LoadScene(game::kStartSceneName);
  Frames(1);
  Click("StartButton");
  // A scene change asked for by a button is checked two frames later. A LoadScene called directly
  // by a test needs no such wait: other tests here use the new world before running any frame.
  Frames(2);
  ASSERT_EQ(Active(), "MainMenu");
  EXPECT_EQ(scenes.GetActiveScene().buildIndex, indices.mainMenu);

  Click("Play");  // the scene after the menu in build order
  Frames(2);
  ASSERT_EQ(Active(), "Loadlobby");
  // SceneID is a build index, so it is compared with the index returned at registration and not
  // with a fixed number.
  EXPECT_EQ(Lobby(World())->SceneID, indices.game);

  // 8.9 s become 534 frames. With the two frames already run since the click that is 536, about
  // 8.93 s, just short of the 540 frames that make 9 s.
  Seconds(8.9f);
  EXPECT_EQ(Lobby(World())->asyncOperation, nullptr) << "no load during the lobby's 9 s";
  // Then the game scene is built over a few frames, the bar and text following the progress.
  std::vector<std::string> texts;
  // Bounded to 60 frames, so a load that never finishes fails the scene check below instead of
  // looping for ever.
  for (int frame = 0; frame < 60 && Active() == "Loadlobby"; ++frame) {
    Frames(1);
    // The frame just run may have switched scenes. World() is then the game scene's world, where
    // the lobby's BarTxt must not be looked up.
    if (Active() != "Loadlobby") break;
    const std::string text = World().Find("BarTxt")->GetComponent<engine::Text>()->m_text;
    // Repeated texts are collapsed, so the list holds the sequence of values however many frames
    // each one stays. Progress of 0, 0.3 and 0.6 gives 0%, 33% and 67%; 100% is not in the list
    // because the game scene takes over first.
    if (!text.empty() && (texts.empty() || texts.back() != text)) texts.push_back(text);
  }
  // One build step per frame; the scene becomes active in the frame after its last step.
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Loading Complate   0%", "Loading Complate   33%", "Loading Complate   67%"}));
  ASSERT_EQ(Active(), game::kGameSceneName);
  EXPECT_NE(World().FindWithTag("Player"), nullptr);

  TapKey(KeyCode::Escape);
  ASSERT_TRUE(game::pause_menu::GameIsPaused);
  Click("MainMenuButton");
  Frames(2);
  ASSERT_EQ(Active(), "MainMenuScene");
  EXPECT_FALSE(game::pause_menu::GameIsPaused);
  // World() is the menu's world by now, so this checks that the pause's zero time scale did not
  // follow into the next scene.
  EXPECT_FLOAT_EQ(World().GetTime().timeScale, 1.0f);

  // Its Play opens the lobby by name, and the lobby's wait runs out again.
  Click("Play");
  Frames(2);
  ASSERT_EQ(Active(), "Loadlobby");
  // 570 frames: 540 for the wait, and about 30 left over for the build steps and the switch.
  Seconds(9.5f);
  EXPECT_EQ(Active(), game::kGameSceneName);
}

TEST_F(GameFlowTest, SceneButtonsOpenTheirNamedScenes) {
  struct Case {
    const char* scene;
    const char* button;
    const char* opens;
  };
  // Each row loads its own scene directly, so a row does not depend on where the one before it
  // ended.
  const Case cases[] = {
      {"MainMenu", "Settings", "settings"},
      {"settings", "Back", "MainMenu"},
      {"MainMenuScene", "Settings", "settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " / " + c.button);
    scenes.LoadScene(c.scene);
    Frames(1);
    Click(c.button);
    Frames(2);
    EXPECT_EQ(Active(), c.opens);
  }
  // The state manager's buttons by index and name.
  scenes.LoadScene("settings");
  Frames(1);
  auto* state = World().FindObjectOfType<game::LoadSceneID::StateManager>();
  // The component belongs to the settings scene, so the pointer is not used again once the scene
  // has changed.
  state->GoToScene(indices.start);
  Frames(2);
  EXPECT_EQ(Active(), game::kStartSceneName);
  // The start scene is active here, so a new object is given its own StateManager. GoToMainMenu
  // leads to MainMenuScene, not to MainMenu.
  World().CreateGameObject("Buttons").AddComponent<game::LoadSceneID::StateManager>()->GoToMainMenu();
  Frames(2);
  EXPECT_EQ(Active(), "MainMenuScene");
}

TEST_F(GameFlowTest, PlayOnTheLastSceneInBuildOrderIsRefusedAndTheMenuStays) {
  scenes.LoadScene("MainMenuScene");  // the last scene
  Frames(1);
  // PlayGame is called on the component because this scene's own Play button opens the lobby by
  // name and would not ask for the next build index. As no scene follows the last one, the request
  // ends in a single logged error.
  World().FindObjectOfType<game::Main_Menu>()->PlayGame();
  Frames(2);
  EXPECT_EQ(Active(), "MainMenuScene");
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(GameFlowTest, QualityButtonsKeepExactlyOneStoredKey) {
  scenes.LoadScene("settings");
  Frames(1);
  struct Step {
    const char* button;
    int level;
    const char* key;
  };
  // The order makes each of the three keys the stored one and then has another choice replace it:
  // Low gives way to High, High to Medium, and Medium to Low.
  const Step steps[] = {{"Low", 0, "LowGraphics"},
                        {"High", 2, "HighGraphics"},
                        {"Medium", 1, "MediumGraphics"},
                        {"Low", 0, "LowGraphics"}};
  const char* keys[] = {"LowGraphics", "MediumGraphics", "HighGraphics"};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.button);
    Click(step.button);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), step.level);
    for (const char* key : keys) {
      EXPECT_EQ(engine::PlayerSettings::HasKey(key), std::string(key) == step.key) << key;
    }
    // The stored value is 3 for each of the levels, so the level is told by which key exists and
    // not by its number. Two keys present at once would make the choice ambiguous.
    EXPECT_EQ(engine::PlayerSettings::GetInt(step.key), 3);
    EXPECT_FALSE(engine::PlayerSettings::Store().HasUnsavedChanges()) << "the choice is saved at once";
  }
  // The choice survives a restart and is applied again at start-up.
  engine::PlayerSettings::SetDirectory(dir);
  // The live level is moved to 2 first, so the 0 read at the end has to come from
  // RestoreStoredQuality and cannot be left over from the last click.
  engine::QualitySettings::SetQualityLevel(2);
  EXPECT_EQ(game::Settings::StoredQualityLevel(), 0);
  game::Settings::RestoreStoredQuality();
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
}

// Both functions are static, so no scene is needed. The fill is the progress divided by 0.9 and
// capped at 1: 0.45 gives 0.5, and 1.0 would give 1.11 but stays at 1. The text rounds that fill
// to a whole percent, so 0.0045 gives 0.005, half a percent, shown as 1%.
TEST(LoadlobbyText, ShowsTheRoundedPercentOfTheCappedProgress) {
  struct Case {
    float progress;
    float fill;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, 0.0f, "Loading Complate   0%"},         {0.45f, 0.5f, "Loading Complate   50%"},
      {0.3f, 1.0f / 3.0f, "Loading Complate   33%"}, {0.6f, 2.0f / 3.0f, "Loading Complate   67%"},
      {0.9f, 1.0f, "Loading Complate   100%"},       {1.0f, 1.0f, "Loading Complate   100%"},
      {0.0045f, 0.005f, "Loading Complate   1%"},  // half a percent rounds away from zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    EXPECT_NEAR(game::Loadlobby::ProgressFill(c.progress), c.fill, 1e-5f);
    EXPECT_EQ(game::Loadlobby::ProgressText(c.progress), c.text);
  }
}

TEST_F(GameFlowTest, TheLobbyWaitsNineSecondsOfGameTimeAndNotWhileTimeStands) {
  scenes.LoadScene("Loadlobby");
  Frames(1);
  World().SetTimeScale(0.0f);
  // 1200 frames are ticked, yet at time scale 0 they add nothing to the nine seconds.
  Seconds(20.0f);
  EXPECT_EQ(Lobby(World())->asyncOperation, nullptr);
  World().SetTimeScale(1.0f);
  Seconds(8.8f);
  EXPECT_EQ(Lobby(World())->asyncOperation, nullptr);
  // One frame at the start and 528 here make about 8.82 s of game time, so the load is due some 11
  // frames on. The loop searches for that frame, since summed frame times need not reach 9 s on an
  // exact count; 30 frames is the limit.
  for (int frame = 0; frame < 30 && !Lobby(World())->asyncOperation; ++frame) Frames(1);
  ASSERT_NE(Lobby(World())->asyncOperation, nullptr);
  EXPECT_NEAR(World().GetTime().time, 9.0, 0.05);
  // The bar shows, each frame, the progress the load had reached when the frame began.
  const float progress = Lobby(World())->asyncOperation->progress;
  // The load has already advanced in the frame that started it, so the fill compared below is not
  // trivially zero.
  EXPECT_GT(progress, 0.0f);
  Frames(1);
  const float fill = World().Find("LoadBar")->GetComponent<engine::Image>()->m_fillAmount;
  EXPECT_NEAR(fill, game::Loadlobby::ProgressFill(progress), 1e-5f);
}

TEST_F(GameFlowTest, ALobbyWithAnUnknownSceneLogsAndStays) {
  scenes.LoadScene("Loadlobby");
  // Set before the first frame, so the routine finds the unknown index whenever it reads it.
  Lobby(World())->SceneID = 99;
  Seconds(9.5f);
  EXPECT_EQ(Active(), "Loadlobby");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Loadlobby: scene 99 could not be loaded."));
  Frames(5);  // the routine has ended: nothing reads the missing operation
}

TEST_F(GameFlowTest, EscapePausesAndResumesAndTheButtonsFollow) {
  scenes.LoadScene(game::kGameSceneName);
  Frames(2);
  // The second argument includes inactive objects in the search; the pause canvas starts inactive.
  engine::GameObject* ui = World().Find("PauseCanvas", true);
  ASSERT_NE(ui, nullptr);
  EXPECT_FALSE(ui->ActiveSelf());

  TapKey(KeyCode::Escape);
  EXPECT_TRUE(ui->ActiveSelf());
  EXPECT_FLOAT_EQ(World().GetTime().timeScale, 0.0f);
  EXPECT_TRUE(game::pause_menu::GameIsPaused);
  const double frozen = World().GetTime().time;
  Frames(30);
  // Exact equality is meant: with a time scale of 0 the clock must not move at all during the 30
  // frames.
  EXPECT_EQ(World().GetTime().time, frozen);

  // Keys are still handled while game time stands, otherwise Escape could not end the pause.
  TapKey(KeyCode::Escape);
  EXPECT_FALSE(ui->ActiveSelf());
  EXPECT_FLOAT_EQ(World().GetTime().timeScale, 1.0f);
  EXPECT_FALSE(game::pause_menu::GameIsPaused);

  TapKey(KeyCode::Escape);
  Click("Resume");
  EXPECT_FALSE(ui->ActiveSelf());
  EXPECT_FLOAT_EQ(World().GetTime().timeScale, 1.0f);
  EXPECT_FALSE(game::pause_menu::GameIsPaused);
}

TEST_F(GameFlowTest, QuitLogsQuitThenQuits) {
  scenes.LoadScene(game::kGameSceneName);
  Frames(1);
  TapKey(KeyCode::Escape);
  // Emptied so that the exact comparison below sees only what the click logs.
  log.Clear();
  Click("QuitButton");
  EXPECT_EQ(log.Texts(LogLevel::Info), std::vector<std::string>{"Quit"});
  EXPECT_TRUE(engine::Application::IsQuitting());

  // The quit flag stays set until it is reset; without this the second check would pass whatever
  // the menu's button did.
  engine::Application::ResetQuit();
  scenes.LoadScene("MainMenu");
  Frames(1);
  Click("Quit");
  EXPECT_TRUE(engine::Application::IsQuitting());
}

TEST_F(GameFlowTest, APauseLeftBehindByASceneChangeIsCleared) {
  scenes.LoadScene(game::kGameSceneName);
  Frames(1);
  TapKey(KeyCode::Escape);
  ASSERT_FLOAT_EQ(World().GetTime().timeScale, 0.0f);
  // A scene change by any path while paused: the next scene runs.
  scenes.LoadScene("Loadlobby");
  // No frame runs between the load and these checks, so the pause has to be cleared by the scene
  // change itself.
  EXPECT_FALSE(game::pause_menu::GameIsPaused);
  EXPECT_FLOAT_EQ(World().GetTime().timeScale, 1.0f);
  // The lobby's wait counts game time, so arriving in the game scene shows that the clock really
  // runs again.
  Seconds(9.5f);
  EXPECT_EQ(Active(), game::kGameSceneName);
  // A time scale set to 0 by something else is not the pause menu's to undo.
  World().SetTimeScale(0.0f);
  scenes.LoadScene("MainMenu");
  // GameIsPaused was false this time, so the zero scale is carried over into the next scene.
  EXPECT_FLOAT_EQ(World().GetTime().timeScale, 0.0f);
}

TEST_F(GameFlowTest, LinksOpenTheConfiguredAddresses) {
  game::GameConfig config;
  config.vkUrl = "https://example.org/maker";
  config.youtubeUrl = "https://example.org/channel";
  game::GameConfig::Set(config);
  scenes.LoadScene("MainMenu");
  Frames(1);
  Click("VK");
  Click("Youtube");
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.org/maker", "https://example.org/channel"}));

  // Without configured addresses nothing opens; the opener's check says why.
  game::GameConfig::Set({});
  log.Clear();
  // The scene is not loaded again after the configuration is emptied, so the button has to read
  // the address when clicked, not when the scene is built.
  Click("VK");
  EXPECT_EQ(opener.opened.size(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(GameFlowTest, TheDeploymentFileSetsLinksAndGameIds) {
  const std::filesystem::path file = dir / "game.json";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Load reads it.
  std::ofstream(file) << R"({"links": {"vk": "https://example.org/a", "youtube": 5},
                            "ads": {"androidGameID": "7654321", "testMode": false}})";
  const game::GameConfig config = game::GameConfig::Load(file);
  EXPECT_EQ(config.vkUrl, "https://example.org/a");
  EXPECT_EQ(config.youtubeUrl, "");
  EXPECT_EQ(config.androidGameID, "7654321");
  // A key that is absent keeps its default without a warning; only the value of the wrong type is
  // counted below.
  EXPECT_EQ(config.iOSGameID, game::GameConfig{}.iOSGameID);
  EXPECT_FALSE(config.testMode);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);  // the number where a string belongs

  std::ofstream(file) << "not json";
  // Text that cannot be parsed, like a file that does not exist, yields the defaults and no
  // failure.
  EXPECT_EQ(game::GameConfig::Load(file).androidGameID, game::GameConfig{}.androidGameID);
  EXPECT_EQ(game::GameConfig::Load(dir / "missing.json").vkUrl, "");
}

// Records the click sounds asked for.
struct ClickRecorder final : game::IClickSoundSource {
  std::vector<std::string> played;
  // A null clip is recorded as "(none)", so it shows up in the comparison instead of being
  // dereferenced.
  void PlayOneShot(const game::ClickSoundClip* clip) override { played.push_back(clip ? clip->Name() : "(none)"); }
};

class ClickSoundTest : public GameFlowTest {
 protected:
  // The options must be filled in before the base SetUp, which hands them to the scene
  // registration. They hold plain pointers to the recorder and clip owned by this fixture.
  void SetUp() override {
    options.clickSound = &recorder;
    options.clickClip = &clip;
    GameFlowTest::SetUp();
  }
  ClickRecorder recorder;
  game::ClickSoundClip clip{"click"};
};

TEST_F(ClickSoundTest, EveryInterfaceButtonPlaysTheClickOnce) {
  scenes.LoadScene("settings");
  Frames(1);
  Click("Low");
  Click("High");
  EXPECT_EQ(recorder.played, (std::vector<std::string>{"click", "click"}));
  Click("Back");
  Frames(2);
  Click("Settings");
  // Low, High, Back and Settings make four, one sound per click across two scenes.
  EXPECT_EQ(recorder.played.size(), 4u);
  // Without a source the click is silent.
  game::audioclick silent;
  silent.HoverSound();
  EXPECT_EQ(recorder.played.size(), 4u);
}

// With only a sound given, each scene plays it through an engine audio source on "UiSound".
class EngineClickSoundTest : public GameFlowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine::AudioSystem::Open({.output = engine::EAudioOutput::Offline}));
    // 480 samples at 48000 per second last 10 ms.
    options.clickAudio = engine::AudioClip::FromSamples("click", std::vector<float>(480, 0.5f), 1, 48000);
    GameFlowTest::SetUp();
  }
  // Reverse order of SetUp: the audio system is closed last, after the base has put its own state
  // back.
  void TearDown() override {
    GameFlowTest::TearDown();
    engine::AudioSystem::Close();
  }
};

TEST_F(EngineClickSoundTest, ButtonsPlayTheClickThroughTheSceneAudioSource) {
  scenes.LoadScene("settings");
  Frames(1);
  // The voice count is a running total, so the clicks are measured as a difference from this
  // value.
  const long before = engine::AudioSystem::VoicesStarted();
  Click("Low");
  Click("High");
  engine::GameObject* ui = World().Find("UiSound");
  ASSERT_NE(ui, nullptr);
  const engine::AudioSource* source = ui->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->PlayCount(), 2);
  // A blend of 0 means plain 2D sound, so the click does not depend on where the listener stands.
  EXPECT_EQ(source->GetSpatialBlend(), 0.0f);
  EXPECT_EQ(engine::AudioSystem::VoicesStarted() - before, 2);
}

}  // namespace

namespace {

TEST_F(GameFlowTest, GameKeysCycleCamerasAndInterfaceAndTeleport) {
  scenes.LoadScene(game::kGameSceneName);
  Frames(2);
  // Asks for the main camera anew on each call, as every press of C may change it; "none" makes a
  // missing camera readable in a failure.
  auto mainCamera = [&] {
    const engine::Camera* camera = engine::Camera::Main(World());
    return camera ? camera->GetGameObject()->GetName() : std::string("none");
  };
  EXPECT_EQ(mainCamera(), "FollowCamera");
  // The cycle starts from FollowCamera, so the third press has to wrap round to it.
  const char* order[] = {"TopCamera", "OverviewCamera", "FollowCamera"};
  for (const char* expected : order) {
    TapKey(engine::KeyCode::C);
    EXPECT_EQ(mainCamera(), expected);
  }
  TapKey(engine::KeyCode::Tab);
  EXPECT_FALSE(World().Find("HUD", true)->ActiveSelf());
  EXPECT_TRUE(World().Find("HUDMinimal", true)->ActiveSelf());

  engine::GameObject* hero = World().FindWithTag("Player");
  TapKey(engine::KeyCode::Alpha2);
  EXPECT_EQ(hero->GetTransform().GetPosition(), World().Find("Teleport")->GetTransform().GetPosition());
  // Paused, the keys do nothing.
  TapKey(engine::KeyCode::Escape);
  TapKey(engine::KeyCode::Alpha1);
  // Alpha1 was tapped during the pause, so the hero must still stand where Alpha2 put it.
  EXPECT_EQ(hero->GetTransform().GetPosition(), World().Find("Teleport")->GetTransform().GetPosition());
}

class AnimatedPlayerTest : public GameFlowTest {
 protected:
  // The builder has to be in the options before the base SetUp registers the scenes; it gives the
  // hero the animator looked for below.
  void SetUp() override {
    options.buildCharacter = player.AsBuilder();
    GameFlowTest::SetUp();
  }
  ZuvSamples::GameCharacterBuilder player;
};

TEST_F(AnimatedPlayerTest, TheHeroWalksFromTheStickAndATeleportResetsItsRecordedMotion) {
  scenes.LoadScene(game::kGameSceneName);
  Frames(2);
  engine::GameObject* hero = World().FindWithTag("Player");
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(hero->GetComponent<Zuv::ZuvAnimator>(), nullptr);
  const glm::vec3 start = hero->GetTransform().GetPosition();
  input.SetAxis("Vertical", 1.0f);
  Seconds(2.0f);
  // The axis is put back to zero so that the stick does not go on driving the hero after the
  // teleport.
  input.SetAxis("Vertical", 0.0f);
  EXPECT_GT(glm::length(hero->GetTransform().GetPosition() - start), 1.0f) << "walked away from the start";

  auto* goal = hero->GetComponent<ZuvSamples::FixedGoalSource>();
  // Walking may already have caused resets, so the teleport is counted relative to this number.
  const int resets = goal->resets;
  World().FindObjectOfType<game::EnterExitMG>()->City3();
  EXPECT_EQ(goal->resets, resets + 1);
  // No frame has run since City3, so the position must match exactly.
  EXPECT_EQ(hero->GetTransform().GetPosition(), World().Find("VehicleSwamp")->GetTransform().GetPosition());
  Seconds(0.5f);
  // After 30 more frames the animator has had its say, so a small drift is allowed. Motion
  // recorded before the teleport must not carry the hero away from the new place.
  EXPECT_LT(
      glm::length(hero->GetTransform().GetPosition() - World().Find("VehicleSwamp")->GetTransform().GetPosition()),
      1.0f);
}

}  // namespace
