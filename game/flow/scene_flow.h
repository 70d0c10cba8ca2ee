#pragma once
// Scene flow of the game: small components placed in the scenes and bound to their buttons. The
// start scene opens the main menu, the main menu starts the game or quits, the loading lobby waits
// and then loads the game scene with a progress bar, the settings scene stores a quality preset, the
// pause menu toggles on Escape, the click sound plays on the interface, and two buttons open the
// configured web links.
//
// Scene changes asked for by a button wait for the next frame: loading at once would destroy the
// button (and the scene it lives in) while its click is still running.

#include <memory>
#include <string>

#include "engine/app/scenes/scene_manager.h"
#include "engine/app/ui/widgets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioClip;
}

namespace game {

// Loads a scene by name or build index through the current scene manager, one frame after the call
// when `from` can run a routine (else at once). False when there is no scene manager or no scene of
// that name / index (the manager logs the error).
bool RequestScene(engine::Component& from, const std::string& name);
bool RequestScene(engine::Component& from, int buildIndex);

// The start scene's button: opens "MainMenu".
class StartScene : public engine::Component {
 public:
  void LoadScene();
};

// The main menu's play and quit buttons.
class Main_Menu : public engine::Component {
 public:
  // The scene after the active one in the build order. On the last scene there is none: the
  // manager refuses the index with an error line and the menu stays.
  void PlayGame();
  void QuitGame();
};

// Opens the loading lobby.
class LoadGame : public engine::Component {
 public:
  void LoadScene();
};

// Opens the settings scene.
class LoadSettings : public engine::Component {
 public:
  void LoadScene();
};

class LoadSceneID : public engine::Component {
 public:
  // Generic scene buttons.
  class StateManager : public engine::Component {
   public:
    void GoToScene(int idScene);
    void GoToScene(const std::string& nameScene);
    // Opens "MainMenuScene".
    void GoToMainMenu();
    void ExitGame();
  };
};

// The loading screen: waits 9 s of game time, then loads scene `SceneID` asynchronously and shows
// its progress in the bar and the text every frame until it is done.
class Loadlobby : public engine::Component {
 public:
  std::shared_ptr<engine::AsyncOperation> asyncOperation;
  engine::Handle<engine::Image> LoadBar;
  engine::Handle<engine::Text> BarTxt;
  int SceneID = 0;

  static constexpr float kWaitSeconds = 9.0f;

  void Start() override;
  // The text for a load progress in [0, 0.9] (0.9 reads 100 %).
  static std::string ProgressText(float progress);
  // The bar's fill for a load progress: progress / 0.9, at most 1.
  static float ProgressFill(float progress);

 private:
  engine::Routine LoadRoutine();
  void ShowProgress(float progress);
};

// Quality presets: level 0 / 1 / 2 and the matching stored key = 3, the other two keys deleted.
// The choice is saved at once so it survives the program.
class Settings : public engine::Component {
 public:
  void Low();
  void Medium();
  void High();

  // The quality level a stored preset asks for, -1 when none is stored.
  static int StoredQualityLevel();
  // Applies the stored preset to the quality settings (nothing when none is stored).
  static void RestoreStoredQuality();
};

// The pause menu: Escape toggles between Pause() and Resume().
class pause_menu : public engine::Component {
 public:
  engine::Handle<engine::GameObject> pauseMenuUI;
  // Shared by every pause menu for the program's lifetime.
  static inline bool GameIsPaused = false;

  void Update() override;
  void Pause();
  void Resume();
  void QuitGame();

  // A scene change while paused would leave the new scene frozen (time scale 0) with the flag set.
  // Called for every scene that becomes active: when the flag is set, clears it and sets the new
  // world's time scale back to 1.
  static void ClearPauseForNewScene(engine::World& world);
};

// What plays the interface click. The engine's audio source fills this role (PlayOneShot of a clip
// over whatever it plays); until a scene wires one, the click is silent.
class ClickSoundClip;
class IClickSoundSource {
 public:
  virtual ~IClickSoundSource() = default;
  // Plays the clip once, overlapping sounds already playing.
  virtual void PlayOneShot(const ClickSoundClip* clip) = 0;
};
// A sound clip for the click, by name.
class ClickSoundClip {
 public:
  explicit ClickSoundClip(std::string name) : m_name(std::move(name)) {}
  const std::string& Name() const { return m_name; }

 private:
  std::string m_name;
};

// The engine's audio source as the click's player: plays `clip` once on the AudioSource of its own
// object, over whatever that source plays.
class AudioSourceClick final : public engine::Component, public IClickSoundSource {
 public:
  std::shared_ptr<engine::AudioClip> clip;
  void PlayOneShot(const ClickSoundClip* clickClip) override;
};

class audioclick : public engine::Component {
 public:
  IClickSoundSource* myFx = nullptr;        // not owned; null: silent
  const ClickSoundClip* clickFx = nullptr;  // not owned
  void HoverSound();
};

// Opens the two configured web links (GameConfig) through the application's address opener.
class Link : public engine::Component {
 public:
  void VK();
  void Youtube();
};

}  // namespace game
