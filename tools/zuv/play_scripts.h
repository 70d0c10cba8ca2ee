#pragma once
// The "scripts" scene of zuv play (the demonstration scripts, samples/scripts/scripts_scene.h) and
// scripted keys for unattended runs.
//
// A key script is a comma-separated list of FRAME:KEY events, frames counted from 0: "KEY" taps the
// key in that frame (down and up), "KEY+" presses it, "KEY-" releases it. Keys: A to Z, Space,
// LeftShift, LeftControl, and Mouse0 / Mouse1 / Mouse2 for the left, right and middle buttons.
// Example: "10:LeftShift+,40:LeftShift-,50:Mouse1+,60:Mouse1-,70:K,90:K,100:Space".

#include <string>
#include <vector>

#include "engine/core/input.h"

namespace engine {
class SceneManager;
}
namespace Zuv {
class ZuvAnimator;
}

namespace zuv_tool {

struct KeyEvent {
  long frame = 0;
  engine::KeyCode key = engine::KeyCode::None;
  int mouseButton = -1;  // 0 to 2 for a mouse button (then key is None)
  enum class Kind { Tap, Press, Release } kind = Kind::Tap;
};

// False, with the reason in *error, for a malformed script.
bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>& events, std::string* error);
// Applies the events of `frame` to the input (before that frame's tick).
void ApplyKeyScript(engine::ScriptedInput& input, const std::vector<KeyEvent>& events, long frame);

// Adds the scene "scripts". Each frame in which the player script's state changes prints one line
// "scripts: frame N: state S, dancing D, strafing T, max speed V, gravity G, help H" (D, T, G, H are
// on / off), and the run ends with the same line for the last frame. `animators` gets the scene's
// motion-matching characters (for drawing their trajectories).
void AddScriptsScene(engine::SceneManager& scenes, std::vector<Zuv::ZuvAnimator*>& animators);
// The report line of the last frame; empty when the scene was not built.
std::string ScriptsSceneFinalReport();

}  // namespace zuv_tool
