/*
 * Turns a written list of key events into scripted input and builds the "scripts" scene with a
 * reporter that logs the player script's state. ParseKeyScript fills the event list, and
 * ApplyKeyScript then feeds the input those events whose frame matches the number it is given.
 * ScriptsStateReport reads the outcome in LateUpdate and leaves it in g_finalReport, a file-wide
 * string that ScriptsSceneFinalReport hands out. Building the scene clears that string and the
 * caller's animator list, so both describe the latest load.
 */
#include "tools/zuv/play_scripts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "animator/zuv_animator.h"
#include "engine/app/render/camera_rig.h"
#include "engine/app/scenes/scene_manager.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "samples/scripts/example_demo_input.h"
#include "samples/scripts/help_ui_control.h"
#include "samples/scripts/scripts_scene.h"
#include "tools/zuv/scene_view.h"

namespace zuv_tool {

namespace {

// Fills in only the key or the mouse button; frame and kind stay as the caller set them. Letters
// are found by offset, 'K' being KeyCode::A + 10, which needs A to Z to be consecutive in KeyCode.
// Matching is case-sensitive, and an empty name gives false.
bool KeyByName(const std::string& name, KeyEvent& event) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    event.key = static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::A) + (name[0] - 'A'));
    return true;
  }
  if (name == "Space")
    event.key = engine::KeyCode::Space;
  else if (name == "LeftShift")
    event.key = engine::KeyCode::LeftShift;
  else if (name == "LeftControl")
    event.key = engine::KeyCode::LeftControl;
  else if (name == "Mouse0" || name == "Mouse1" || name == "Mouse2")
    event.mouseButton = name.back() - '0';
  else
    return false;
  return true;
}

const char* StateName(ZuvGameplay::ExampleDemoInput::EState state) {
  switch (state) {
    case ZuvGameplay::ExampleDemoInput::EState::General:
      return "General";
    case ZuvGameplay::ExampleDemoInput::EState::Sliding:
      return "Sliding";
    case ZuvGameplay::ExampleDemoInput::EState::Jumping:
      return "Jumping";
  }
  return "?";
}

// Lives outside the component so that the text can still be read when the scene's objects are
// gone.
std::string g_finalReport;

// Prints the player script's state whenever it changes (after the frame's updates).
class ScriptsStateReport final : public engine::Component {
 public:
  ScriptsStateReport(ZuvGameplay::ExampleDemoInput* input, ZuvExamples::HelpUIControl* help)
      : m_input(input), m_help(help) {}
  void LateUpdate() override {
    // Counted before the early return, so frames without an input script still advance the number;
    // the first call reports frame 0.
    ++m_frame;
    const ZuvGameplay::ExampleDemoInput* input = m_input.Get();
    if (!input) return;
    const Zuv::ZuvTrajectoryGenerator* generator = input->m_trajectoryGenerator.Get();
    const Zuv::ZuvRootMotionApplicator* applicator = input->m_rootMotionAplicator.Get();
    const Zuv::ZuvAnimator* animator = input->m_zuvAnimator.Get();
    const bool loopBlend = animator && animator->CurrentStateId() == static_cast<unsigned>(Zuv::EZuvStates::LoopBlend);
    char line[320];
    // The frame number is left out of this text, because with it every line would differ from the
    // last and be printed. Adding 0.0f to the blend-space position turns a negative zero into a
    // plain one, so "-0.0" and "0.0" do not count as a change there.
    std::snprintf(line, sizeof(line),
                  "state %s, dancing %s, strafing %s, max speed %.1f, gravity %s, help %s, loop blend %s, "
                  "blend-space x %.1f",
                  StateName(input->m_curState), input->bIsDancing ? "on" : "off",
                  generator && generator->Strafing() ? "on" : "off", generator ? generator->MaxSpeed() : 0.0f,
                  applicator && applicator->EnableGravity() ? "on" : "off",
                  m_help && m_help->m_uiHidden ? "hidden" : "shown", loopBlend ? "on" : "off",
                  animator ? animator->DesiredBlendSpacePositionX() + 0.0f : 0.0f);
    if (line != m_last) std::printf("scripts: frame %ld: %s\n", m_frame - 1, line);
    m_last = line;
    g_finalReport = "scripts: frame " + std::to_string(m_frame - 1) + ": " + line;
  }

 private:
  engine::Handle<ZuvGameplay::ExampleDemoInput> m_input;
  engine::Handle<ZuvExamples::HelpUIControl> m_help;
  std::string m_last;
  long m_frame = 0;
};

}  // namespace

// Appends to events without clearing it, and events parsed before a bad item stay in the list.
// Empty text gives true and no events; an empty item between two commas fails for lack of a colon.
bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>& events, std::string* error) {
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    const size_t colon = item.find(':');
    auto fail = [&](const std::string& why) {
      if (error) *error = "'" + item + "': " + why;
      return false;
    };
    if (colon == std::string::npos) return fail("needs FRAME:KEY");
    KeyEvent event;
    char* end = nullptr;
    // strtol sets errno on overflow but never resets it, so an old value would reject a good
    // number.
    errno = 0;
    const std::string frame = item.substr(0, colon);
    event.frame = std::strtol(frame.c_str(), &end, 10);
    // The empty check is needed because strtol stops at the terminator of an empty string, which
    // looks like a complete parse.
    if (frame.empty() || *end != '\0' || errno != 0 || event.frame < 0) return fail("the frame is not a whole number");
    std::string key = item.substr(colon + 1);
    // For "40:LeftShift-" the key text is "LeftShift-": the minus selects Release and is cut off
    // before the name lookup. Without a sign the kind stays Tap.
    if (!key.empty() && (key.back() == '+' || key.back() == '-')) {
      event.kind = key.back() == '+' ? KeyEvent::Kind::Press : KeyEvent::Kind::Release;
      key.pop_back();
    }
    if (!KeyByName(key, event)) return fail("unknown key '" + key + "'");
    events.push_back(event);
  }
  return true;
}

// Scans the whole list, so events need no sorting by frame; those sharing a frame apply in list
// order. Calling it twice with one frame number applies its events twice.
void ApplyKeyScript(engine::ScriptedInput& input, const std::vector<KeyEvent>& events, long frame) {
  for (const KeyEvent& e : events) {
    if (e.frame != frame) continue;
    if (e.mouseButton >= 0) {
      // A tap passes both tests and so presses and releases the button in one call; Press and
      // Release pass one each.
      if (e.kind != KeyEvent::Kind::Release) input.PressMouseButton(e.mouseButton);
      if (e.kind != KeyEvent::Kind::Press) input.ReleaseMouseButton(e.mouseButton);
    } else if (e.kind == KeyEvent::Kind::Tap) {
      input.Tap(e.key);
    } else if (e.kind == KeyEvent::Kind::Press) {
      input.Press(e.key);
    } else {
      input.Release(e.key);
    }
  }
}

void AddScriptsScene(engine::SceneManager& scenes, std::vector<Zuv::ZuvAnimator*>& animators) {
  // The scene's data outlives every load of the scene.
  auto assets = std::make_shared<ZuvSamples::ScriptsSceneAssets>();
  // The builder holds animators by reference, so the caller's vector has to live as long as the
  // scene can be loaded.
  scenes.AddScene("scripts", [assets, &animators](engine::World& world) {
    // Pointers from an earlier load would refer to another world's characters.
    animators.clear();
    g_finalReport.clear();
    ZuvSamples::ScriptsScene scene = ZuvSamples::BuildScriptsScene(world, *assets);
    engine::GameObject& camera = DressForRendering(world, &scene.player.object->GetTransform());
    scene.help->m_freeLookCamera.Reset(camera.GetComponent<engine::CameraRig>());
    scene.help->SetActiveCharacter(0);
    for (Zuv::ZuvAnimator* animator : world.FindObjectsOfType<Zuv::ZuvAnimator>()) animators.push_back(animator);
    world.CreateGameObject("ScriptsReport").AddComponent<ScriptsStateReport>(scene.input, scene.help);
  });
}

std::string ScriptsSceneFinalReport() { return g_finalReport; }

}  // namespace zuv_tool
