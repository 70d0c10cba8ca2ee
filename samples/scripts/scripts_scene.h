#pragma once
// The demonstration scene of the scripts: on a floor with a 1 m platform to jump onto,
//  - "Player": the motion-matching player (player trajectory generator, character controller moved
//    by root motion, speed ramp) under ExampleDemoInput;
//  - "Decoupled": a capsule moved by ExampleDecoupleMovementControl with its animated model held
//    near it by the decoupler; the help overlay's buttons switch between it and the player;
//  - "Patrol1".."PatrolN": navigation-agent characters sent around by AIDestinationSetter;
//  - the help overlay ("HelpPanel", H hides it) and the stress test's panel ("StressPanel": rows,
//    columns, update-interval slider, FPS and its 60-frame average, a Spawn button) with its
//    StressTestSpawner, whose grid stands away from the rest at x 7.3..16.3, z 12..21 for 10 x 10.
//
// The player plays a database pre-processed at start-up from authored sources: the hero's clips,
// the dance with its event marker (a looped event), the slide and the jump with theirs, the three
// vaults with theirs, the aim blend space (blend space 0) and a walking strafe blend space (blend
// space 1, the one L plays as a loop blend, J / H steering its X). Its vault detector steps up
// onto, over or off what it walks into: a 0.4 m high, 0.4 m deep kerb stands 4 m behind its start,
// and the platform's far edge is a 1 m drop. The jump lands 2 m ahead, its contact moved onto what
// the ray finds there (the platform's top from 1 to 3 m before it). The other characters share the
// code-sampled database.

#include <memory>
#include <vector>

#include "animator/events/zuv_event_definition.h"
#include "locomotion/settings/zuv_input_profile.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/demo_vault.h"
#include "samples/demo/preprocessed_synthetic_database.h"
#include "samples/demo/synthetic_clip_database.h"

namespace engine {
class CameraRig;
class GameObject;
class World;
}  // namespace engine
namespace ZuvExamples {
class HelpUIControl;
}
namespace ZuvGameplay {
class ExampleDemoInput;
}
class StressTestSpawner;

namespace ZuvSamples {

// The player's database: the hero's authored sources with the dance marker and both blend spaces.
PreprocessedSyntheticDatabaseDesc ScriptsPlayerDatabaseDesc();

// The data and settings assets; keep them alive as long as the world.
struct ScriptsSceneAssets {
  ScriptsSceneAssets();
  SyntheticClipDatabase database;              // the decoupled character, the patrols, the stress grid
  PreprocessedSyntheticDatabase playerSource;  // its data is null when the pre-processor refused
  Zuv::ZuvAnimData* playerData = nullptr;      // playerSource's data, else (logged) database's
  std::unique_ptr<SyntheticVaultSetup> vault;  // the player's vault detection and definitions
  AnimatorCharacterFactory factory;
  Zuv::ZuvEventDefinition dance, slide, jump;
  Zuv::ZuvInputProfile general, strafe, sprint;  // no bands: the stick as it is
};

struct ScriptsSceneOptions {
  int patrols = 2;                      // navigation-agent characters
  bool ui = true;                       // the help overlay and the stress panel
  bool mesh = true;                     // build the navigation mesh (the patrols stand still without it)
  engine::CameraRig* camera = nullptr;  // followed character's rig, switched by the overlay
};

struct ScriptsScene {
  AnimatorCharacter player;
  ZuvGameplay::ExampleDemoInput* input = nullptr;
  engine::GameObject* decoupled = nullptr;
  std::vector<engine::GameObject*> patrols;
  ZuvExamples::HelpUIControl* help = nullptr;
  StressTestSpawner* stress = nullptr;
};

ScriptsScene BuildScriptsScene(engine::World& world, ScriptsSceneAssets& assets,
                               const ScriptsSceneOptions& options = {});

// A character of the stress grid: idle-walking in place on the shared data, no body.
Zuv::ZuvAnimator* BuildStressActor(engine::World& world, ScriptsSceneAssets& assets);

}  // namespace ZuvSamples
