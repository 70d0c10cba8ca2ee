/*
 * Moves the game between scenes and handles the lobby's loading display, the quality presets, the
 * pause menu, the hover sound and the web links. Menu methods that change scene go through
 * RequestScene, which checks the target and, when it can, leaves the load to a routine on the next
 * frame. The lobby instead polls an asynchronous load and draws its progress. Quality choices are
 * kept as the presence of one key in PlayerSettings, which a later start can read back.
 */
#include "game/flow/scene_flow.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/app/application/application.h"
#include "engine/app/settings/player_settings.h"
#include "engine/app/settings/quality_settings.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/flow/game_config.h"

namespace game {

namespace {

// The index is the quality level: 0 for low, 1 for medium, 2 for high. Saving and restoring both
// rely on this order.
constexpr const char* kQualityKeys[3] = {"LowGraphics", "MediumGraphics", "HighGraphics"};

// Shared by the name and index forms. True can mean that the load is only queued: the routine's
// own LoadScene result is not reported back.
template <class Target> bool Request(engine::Component& from, Target target) {
  engine::SceneManager* scenes = engine::SceneManager::Current();
  if (!scenes) {
    engine::Log::Error("RequestScene: no scene manager.");
    return false;
  }
  // An index must lie in [0, SceneCount), so with 5 scenes 4 is accepted and 5 is not. A name must
  // resolve to a build index.
  const bool known = [&] {
    if constexpr (std::is_same_v<Target, int>)
      return target >= 0 && target < scenes->SceneCount();
    else
      return scenes->BuildIndexOf(target) >= 0;
  }();
  if (!known) return scenes->LoadScene(target);  // refused with the manager's error line
  engine::GameObject* object = from.GetGameObject();
  // An inactive object, or a routine id of 0, means nothing would carry out the delayed load, so
  // the scene is then loaded at once.
  if (object && object->ActiveInHierarchy()) {
    const engine::RoutineId id = from.StartRoutine([target]() -> engine::Routine {
      co_await engine::NextFrame{};
      // The manager is looked up again because a frame has passed and the earlier pointer may no
      // longer be the current one.
      if (engine::SceneManager* current = engine::SceneManager::Current()) current->LoadScene(target);
    });
    if (id != 0) return true;
  }
  return scenes->LoadScene(target);
}

}  // namespace

bool RequestScene(engine::Component& from, const std::string& name) { return Request(from, name); }
bool RequestScene(engine::Component& from, int buildIndex) { return Request(from, buildIndex); }

void StartScene::LoadScene() { RequestScene(*this, std::string("MainMenu")); }

void Main_Menu::PlayGame() {
  engine::SceneManager* scenes = engine::SceneManager::Current();
  if (!scenes) return;
  // Goes to the next scene in build order: from index 0 to 1. From the last scene the index equals
  // SceneCount and the request is refused.
  RequestScene(*this, scenes->GetActiveScene().buildIndex + 1);
}

void Main_Menu::QuitGame() { engine::Application::Quit(); }

void LoadGame::LoadScene() { RequestScene(*this, std::string("Loadlobby")); }

void LoadSettings::LoadScene() { RequestScene(*this, std::string("settings")); }

void LoadSceneID::StateManager::GoToScene(int idScene) { RequestScene(*this, idScene); }
void LoadSceneID::StateManager::GoToScene(const std::string& nameScene) { RequestScene(*this, nameScene); }
void LoadSceneID::StateManager::GoToMainMenu() { RequestScene(*this, std::string("MainMenuScene")); }
void LoadSceneID::StateManager::ExitGame() { engine::Application::Quit(); }

// --- Loadlobby ---------------------------------------------------------------------------------

float Loadlobby::ProgressFill(float progress) {
  // NaN would pass through clamp and leave lround without a defined result, so any non-finite
  // progress counts as empty.
  if (!std::isfinite(progress)) return 0.0f;
  // A progress of 0.9 already fills the bar: 0.45 gives 0.5 and the text 50%, while 0.95 is
  // clamped to 1.
  return std::clamp(progress / 0.9f, 0.0f, 1.0f);
}

std::string Loadlobby::ProgressText(float progress) {
  // "{0:0}%": the percentage rounded to a whole number (halves away from zero).
  const long percent = std::lround(ProgressFill(progress) * 100.0f);
  return "Loading Complate   " + std::to_string(percent) + "%";
}

void Loadlobby::ShowProgress(float progress) {
  if (engine::Image* bar = LoadBar.Get()) bar->SetFillAmount(ProgressFill(progress));
  if (engine::Text* text = BarTxt.Get()) text->m_text = ProgressText(progress);
}

void Loadlobby::Start() {
  StartRoutine([this]() { return LoadRoutine(); });
}

engine::Routine Loadlobby::LoadRoutine() {
  co_await engine::WaitForSeconds{kWaitSeconds};
  engine::SceneManager* scenes = engine::SceneManager::Current();
  // Without a manager, or when it refuses the scene, asyncOperation has to be empty for the check
  // below to end the routine.
  if (scenes) asyncOperation = scenes->LoadSceneAsync(SceneID);
  if (!asyncOperation) {
    // The manager logged why (no such scene); the lobby stays as it is.
    engine::Log::Error("Loadlobby: scene " + std::to_string(SceneID) + " could not be loaded.");
    co_return;
  }
  // Redraws once per frame and gives control back in between, so the lobby keeps running while the
  // scene loads.
  while (!asyncOperation->isDone) {
    ShowProgress(asyncOperation->progress);
    co_await engine::NextFrame{};
  }
}

// --- Settings ----------------------------------------------------------------------------------

namespace {

void ChoosePreset(int level) {
  engine::QualitySettings::SetQualityLevel(level);
  // Leaves exactly one of the three keys. Medium deletes LowGraphics and HighGraphics and sets
  // MediumGraphics; the stored number is not read back here, only whether the key exists.
  for (int i = 0; i < 3; ++i) {
    if (i == level)
      engine::PlayerSettings::SetInt(kQualityKeys[i], 3);
    else
      engine::PlayerSettings::DeleteKey(kQualityKeys[i]);
  }
  engine::PlayerSettings::Save();
}

}  // namespace

void Settings::Low() { ChoosePreset(0); }
void Settings::Medium() { ChoosePreset(1); }
void Settings::High() { ChoosePreset(2); }

int Settings::StoredQualityLevel() {
  // If several keys exist, the lowest level wins; -1 means no preset was stored.
  for (int i = 0; i < 3; ++i)
    if (engine::PlayerSettings::HasKey(kQualityKeys[i])) return i;
  return -1;
}

void Settings::RestoreStoredQuality() {
  const int level = StoredQualityLevel();
  // The project may define fewer levels than there are keys: with two levels, a stored 2 is
  // ignored and the current quality stays. Nothing is written to the settings.
  if (level >= 0 && level < static_cast<int>(engine::QualitySettings::Levels().size()))
    engine::QualitySettings::SetQualityLevel(level);
}

// --- pause_menu --------------------------------------------------------------------------------

void pause_menu::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
  if (GameIsPaused)
    Resume();
  else
    Pause();
}

void pause_menu::Pause() {
  if (engine::GameObject* ui = pauseMenuUI.Get()) ui->SetActive(true);
  if (engine::World* world = GetWorld()) world->SetTimeScale(0.0f);
  GameIsPaused = true;
}

void pause_menu::Resume() {
  if (engine::GameObject* ui = pauseMenuUI.Get()) ui->SetActive(false);
  // Resuming sets the scale to 1 rather than to what it was before the pause, so a scale of 0.5 is
  // not brought back.
  if (engine::World* world = GetWorld()) world->SetTimeScale(1.0f);
  GameIsPaused = false;
}

void pause_menu::QuitGame() {
  engine::Log::Info("Quit");
  engine::Application::Quit();
}

void pause_menu::ClearPauseForNewScene(engine::World& world) {
  // Without a pause the new world keeps its own time scale. The world is passed in so that the
  // scale is reset on that one, not on the component's.
  if (!GameIsPaused) return;
  GameIsPaused = false;
  world.SetTimeScale(1.0f);
}

// --- audioclick, Link --------------------------------------------------------------------------

void AudioSourceClick::PlayOneShot(const ClickSoundClip*) {
  // The argument is ignored: the clip played is this component's own, and without one nothing
  // happens.
  if (!clip) return;
  if (auto* source = GetGameObject()->GetComponent<engine::AudioSource>()) source->PlayOneShot(clip);
}

void audioclick::HoverSound() {
  if (myFx) myFx->PlayOneShot(clickFx);
}

// The address is read at the moment of the call, so a configuration set later still takes effect.
void Link::VK() { engine::Application::OpenURL(GameConfig::Current().vkUrl); }
void Link::Youtube() { engine::Application::OpenURL(GameConfig::Current().youtubeUrl); }

}  // namespace game
