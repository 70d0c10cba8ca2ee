#pragma once
// The game's scenes, built in code, in build order:
//   0 "Start"          a start button (and the advertisement service's initialisation)
//   1 "MainMenu"       play, settings, quit, the two links, the interstitial and rewarded
//                      advertisements, the banner
//   2 "Loadlobby"      the loading screen, which loads the game scene after its wait
//   3 "Game"           the city block with the player character, cameras, minimap, prompts,
//                      teleports, water with floating props, collision props and the pause menu
//   4 "settings"       the three quality presets and a way back
//   5 "MainMenuScene"  the menu again, reached from the pause menu
// Main_Menu.PlayGame opens the scene after the menu, the loading lobby.
//
// Keys in the game scene: Escape (or a controller's Start) pauses and resumes; C or K (controller
// X) cycles the cameras; Tab or H (controller Y) cycles the interface; 1, 2, 3 teleport the
// character.

#include <functional>
#include <memory>
#include <string>

#include "engine/app/scenes/scene_manager.h"
#include "engine/core/world.h"
#include "game/flow/scene_flow.h"

namespace engine {
class AudioClip;
}

namespace game {

inline constexpr const char* kStartSceneName = "Start";
inline constexpr const char* kGameSceneName = "Game";

// Builds the player character in a world and returns its root object; the game tags it "Player",
// gives it a kinematic capsule for the trigger zones and points the cameras at it. A component on
// it that steers by the main camera finds the camera through engine::Camera::Main each frame.
using CharacterBuilder = std::function<engine::GameObject*(engine::World& world)>;

struct GameSceneOptions {
  // Null: a plain capsule stands in (tests that do not need the animated character).
  CharacterBuilder buildCharacter;
  // The interface click (audioclick's source and clip); null: silent.
  IClickSoundSource* clickSound = nullptr;
  const ClickSoundClip* clickClip = nullptr;
  // Without a clickSound: a sound that each scene plays through an engine audio source on its
  // "UiSound" object (non-spatial); null: silent.
  std::shared_ptr<engine::AudioClip> clickAudio;
};

struct GameSceneIndices {
  int start = -1, mainMenu = -1, loadlobby = -1, game = -1, settings = -1, mainMenuScene = -1;
};

// Registers the scenes above in order (the manager should have none yet) and makes every scene
// change clear a pause left over from the scene before (see pause_menu::ClearPauseForNewScene).
// The options are copied; their pointers must outlive the manager's scenes.
GameSceneIndices RegisterGameScenes(engine::SceneManager& scenes, GameSceneOptions options = {});

}  // namespace game
