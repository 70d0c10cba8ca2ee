// zuv play [--scene NAME] [--frames N] [--characters N] [--stats] [--hidden] [--screenshot FILE]
//          [--inspect COMPOSITE [--assets DIR]]:
// the game in a window, from its start scene (or the game scene named by --scene), or with
// --scene demo the default scene. In the game, the start button opens the main menu (play,
// settings, quit, links, advertisements in test mode); play goes through the loading lobby into the
// city, where the hero walks with the keys or a game controller, Escape (Start) pauses, C (X)
// cycles the cameras, Tab (Y) the interface and 1 2 3 teleport. In the demo scene the hero walks where the keyboard or
// a game controller points it (W A S D or the arrows or the left stick, relative to the camera; Shift runs); the right
// mouse button orbits the camera, the wheel zooms, Q cycles the quality levels, Escape quits. More characters wander in
// circles around it. With --inspect, a "Timeline: <clip>" panel over the scene shows an authored clip composite's tag
// tracks and event markers on its primary clip's time line, with a playhead that loops over the clip at the scene's
// time. With --scene scripts, the demonstration scripts (tools/zuv/play_scripts.h): the player
// script's keys, a decoupled character, patrols, the help overlay and the stress test's panel;
// --keys plays a key script instead of the keyboard.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animator/zuv_animator.h"
#include "engine/app/ads/ad_service.h"
#include "engine/app/application/application.h"
#include "engine/app/application/game_view.h"
#include "engine/app/editor/tag_track_drawing.h"
#include "engine/app/render/camera.h"
#include "engine/app/scenes/scene_manager.h"
#include "engine/app/settings/player_settings.h"
#include "engine/app/settings/quality_settings.h"
#include "engine/app/ui/widgets.h"
#include "engine/assets/asset_store.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "game/flow/game_config.h"
#include "game/flow/scene_flow.h"
#include "game/scenes/game_scenes.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/footstep_sounds.h"
#include "samples/demo/preprocessed_synthetic_database.h"
#include "samples/game/game_character.h"
#include "tools/zuv/command.h"
#include "tools/zuv/composite_loading.h"
#include "tools/zuv/play_scripts.h"
#include "tools/zuv/scene_view.h"
#include "tools/zuv/timeline_view.h"

namespace {

constexpr const char* kOptions =
    "  --scene NAME      the scene to open: a game scene (Start, MainMenu, Loadlobby, Game, settings,\n"
    "                    MainMenuScene; default Start), demo (the default scene of earlier versions) or\n"
    "                    scripts (the demonstration scripts)\n"
    "  --frames N        stop after N frames (default: run until the window closes or the game quits)\n"
    "  --characters N    motion-matching characters in the demo scene, 1 to 100 (default 1)\n"
    "  --stats           print frame times and what was drawn at the end\n"
    "  --hidden          render without showing the window (scripts; frames still drawn)\n"
    "  --screenshot FILE write the last frame drawn as a PNG\n"
    "  --inspect FILE    a clip composite's tag tracks and event markers in a \"Timeline: <clip>\" panel\n"
    "                    over the scene, with a playhead looping over the clip; prints\n"
    "                    \"timeline: <clip>, N tracks, M markers\" once\n"
    "  --assets DIR      where --inspect finds the composite's clips and avatar (default: its folder;\n"
    "                    may be given more than once)\n"
    "  --keys SCRIPT     scripted keys instead of the keyboard: FRAME:KEY events separated by commas\n"
    "                    (KEY taps, KEY+ presses, KEY- releases; A-Z, Space, LeftShift, LeftControl,\n"
    "                    Mouse0-2), e.g. 10:LeftShift+,40:LeftShift-,60:K\n"
    "game keys: W A S D / arrows / left stick walk, Shift / left shoulder runs, right mouse orbits,\n"
    "      wheel zooms, Escape / Start pauses, C / X cycles the cameras, Tab / Y the interface,\n"
    "      1 2 3 teleport; the mouse clicks the buttons\n"
    "demo keys: the same walking, Q cycles the quality level, Escape quits\n"
    "scripts keys: walking as above, left Shift sprints, right mouse strafes, K dances, left Control\n"
    "      slides, Space jumps, L loop blend, J / H blend-space X, H hides the help\n";

constexpr const char* kUsageLine =
    "usage: zuv play [--scene NAME] [--frames N] [--characters N] [--stats] [--hidden] [--screenshot FILE]\n"
    "                [--inspect FILE [--assets DIR]] [--keys SCRIPT]\n";

// Steers a character's goal from the "Horizontal" / "Vertical" axes, relative to the camera.
class KeyboardSteering final : public engine::Component {
 public:
  KeyboardSteering(ZuvSamples::FixedGoalSource* goal, engine::Transform* camera) : m_goal(goal), m_camera(camera) {}
  void Update() override {
    const glm::vec2 axes(engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical"));
    const float amount = std::min(1.0f, glm::length(axes));
    if (amount < 0.1f) {
      m_goal->SetHeadingGoal(0.0f, m_heading);
      return;
    }
    const float cameraYaw = m_camera ? engine::math::Yaw(m_camera->GetRotation()) : 0.0f;
    m_heading = cameraYaw + glm::degrees(std::atan2(axes.x, axes.y));
    const bool run = engine::Input::GetKey(engine::KeyCode::LeftShift);
    m_goal->SetHeadingGoal((run ? 3.2f : 1.4f) * amount, m_heading);
  }

 private:
  ZuvSamples::FixedGoalSource* m_goal;
  engine::Transform* m_camera;
  float m_heading = 0.0f;
};

// Walks a character around a circle (a heading that turns at a steady rate).
class CircleSteering final : public engine::Component {
 public:
  CircleSteering(ZuvSamples::FixedGoalSource* goal, float phase) : m_goal(goal), m_heading(phase) {}
  void Update() override {
    m_heading += 18.0f * engine::Time::DeltaTime();
    m_goal->SetHeadingGoal(1.2f, m_heading);
  }

 private:
  ZuvSamples::FixedGoalSource* m_goal;
  float m_heading;
};

// Q cycles the quality level; the label shows the current one.
class QualityCycler final : public engine::Component {
 public:
  explicit QualityCycler(engine::Text* label) : m_label(label) {}
  void Update() override {
    if (engine::Input::GetKeyDown(engine::KeyCode::Q)) {
      const int count = static_cast<int>(engine::QualitySettings::Levels().size());
      engine::QualitySettings::SetQualityLevel((engine::QualitySettings::GetQualityLevel() + 1) % count);
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) engine::Application::Quit();
    m_label->m_text = "Quality: " + engine::QualitySettings::Current().name +
                      "   WASD / arrows walk, Shift runs, right mouse orbits, wheel zooms, Q quality, Esc quits";
  }

 private:
  engine::Text* m_label;
};

bool ParseCount(const std::string& text, long low, long high, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && errno == 0 && out >= low && out <= high;
}

struct PlayStats {
  std::vector<double> frameSeconds;
  double renderSeconds = 0.0;
};

int RunPlay(const zuv_tool::Args& args) {
  long frames = 0, characters = 1;
  bool stats = false, hidden = false, charactersGiven = false;
  std::string sceneName = game::kStartSceneName;
  std::filesystem::path inspect, screenshot;
  std::vector<std::filesystem::path> assetDirs;
  std::vector<zuv_tool::KeyEvent> keyScript;
  bool keysGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kUsageLine, stdout);
      std::fputs(kOptions, stdout);
      return 0;
    } else if (args[i] == "--scene" && i + 1 < args.size()) {
      sceneName = args[++i];
    } else if (args[i] == "--screenshot" && i + 1 < args.size()) {
      screenshot = args[++i];
    } else if (args[i] == "--inspect" && i + 1 < args.size()) {
      inspect = args[++i];
    } else if (args[i] == "--assets" && i + 1 < args.size()) {
      assetDirs.emplace_back(args[++i]);
    } else if (args[i] == "--frames" && i + 1 < args.size()) {
      if (!ParseCount(args[++i], 1, 10'000'000, frames)) {
        std::fprintf(stderr, "zuv play: --frames needs a whole number from 1 to 10000000, got '%s'\n", args[i].c_str());
        return 2;
      }
    } else if (args[i] == "--characters" && i + 1 < args.size()) {
      if (!ParseCount(args[++i], 1, 100, characters)) {
        std::fprintf(stderr, "zuv play: --characters needs a whole number from 1 to 100, got '%s'\n", args[i].c_str());
        return 2;
      }
      charactersGiven = true;
    } else if (args[i] == "--keys" && i + 1 < args.size()) {
      std::string error;
      if (!zuv_tool::ParseKeyScript(args[++i], keyScript, &error)) {
        std::fprintf(stderr, "zuv play: --keys: %s\n", error.c_str());
        return 2;
      }
      keysGiven = true;
    } else if (args[i] == "--stats") {
      stats = true;
    } else if (args[i] == "--hidden") {
      hidden = true;
    } else {
      std::fputs(kUsageLine, stderr);
      std::fputs(kOptions, stderr);
      return 2;
    }
  }
  const bool demo = sceneName == "demo";
  const bool scriptsScene = sceneName == "scripts";
  if (charactersGiven && !demo) {
    std::fprintf(stderr, "zuv play: --characters goes with --scene demo\n%s", kUsageLine);
    return 2;
  }
  if (!assetDirs.empty() && inspect.empty()) {
    std::fprintf(stderr, "zuv play: --assets goes with --inspect FILE\n%s", kUsageLine);
    return 2;
  }

  // The composite is read before any window opens, so that a bad file fails the same with or
  // without a display. Its clips and avatar stay in `assets` for the whole run.
  engine::AssetStore assets;
  std::optional<engine::gui::TagTimelineData> timeline;
  if (!inspect.empty()) {
    ZuvEditor::ZuvAnimationClipComposite* composite =
        zuv_tool::LoadCompositeWithAssets(assets, inspect, zuv_tool::CompositeAssetDirs(inspect, assetDirs));
    if (!composite) return 1;
    composite->VerifyData();  // what every consumer sees: ranges fitted to the clip, generic tracks made
    timeline = zuv_tool::CompositeTimeline(*composite);
    std::printf("timeline: %s, %zu tracks, %zu markers\n", timeline->clipName.c_str(), timeline->tracks.size(),
                timeline->markers.size());
    std::fflush(stdout);
  }

  // The characters' data and avatar, and the game's player builder, outlive the scenes.
  ZuvSamples::PreprocessedSyntheticDatabase database =
      ZuvSamples::MakePreprocessedSyntheticDatabase({.idleSet = false, .runFavourTag = false, .events = false});
  ZuvSamples::AnimatorCharacterFactory factory;
  std::vector<Zuv::ZuvAnimator*> animators;
  std::unique_ptr<ZuvSamples::GameCharacterBuilder> player;
  engine::SceneManager scenes;
  if (demo) {
    // The stored quality level, if the player chose one before.
    if (engine::PlayerSettings::HasKey("QualityLevel"))
      engine::QualitySettings::SetQualityLevel(engine::PlayerSettings::GetInt("QualityLevel"));
  } else if (scriptsScene) {
    zuv_tool::AddScriptsScene(scenes, animators);
  } else {
    game::GameConfig::Set(game::GameConfig::Load(game::GameConfig::DefaultFile()));
    game::Settings::RestoreStoredQuality();
    player = std::make_unique<ZuvSamples::GameCharacterBuilder>();
    // The interface click: the generated sharp click of the demo's footstep sounds.
    game::RegisterGameScenes(
        scenes, {.buildCharacter = player->AsBuilder(), .clickAudio = ZuvSamples::MakeFootstepSounds().stone});
    if (scenes.BuildIndexOf(sceneName) < 0) {
      std::fprintf(stderr,
                   "zuv play: no scene '%s' (Start, MainMenu, Loadlobby, Game, settings, MainMenuScene or demo)\n",
                   sceneName.c_str());
      return 2;
    }
  }

  std::unique_ptr<engine::GameView> view = engine::GameView::Create({.title = "zuv play", .hidden = hidden});
  if (!view) {
    std::fprintf(stderr, "zuv play: no window (is a display available? under CI, run it with xvfb-run)\n");
    return 1;
  }

  if (demo)
    scenes.AddScene("Default", [&](engine::World& world) {
      animators.clear();
      ZuvSamples::AnimatorCharacter hero = factory.Build(world, database.data.get());
      hero.engineAnimator->SetApplyRootMotion(true);
      hero.object->SetTag("Player");
      animators.push_back(hero.zuv);
      engine::GameObject& camera = zuv_tool::DressForRendering(world, &hero.object->GetTransform());
      hero.object->AddComponent<KeyboardSteering>(hero.goal, &camera.GetTransform());
      const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(characters - 1))));
      for (long c = 1; c < characters; ++c) {
        ZuvSamples::AnimatorCharacter other =
            factory.Build(world, database.data.get(), {.name = "Character" + std::to_string(c)});
        other.engineAnimator->SetApplyRootMotion(true);
        const int row = static_cast<int>(c - 1) / std::max(1, side),
                  column = static_cast<int>(c - 1) % std::max(1, side);
        other.object->GetTransform().SetPosition(
            {3.0f * static_cast<float>(column - side / 2), 0.0f, 4.0f + 3.0f * static_cast<float>(row)});
        other.object->AddComponent<CircleSteering>(other.goal, 37.0f * static_cast<float>(c));
        other.object->AddComponent<engine::SkeletonRenderer>()->m_color = {0.70f, 0.74f, 0.80f, 1.0f};
        animators.push_back(other.zuv);
      }
      // A few props, and the help line.
      auto prop = [&](const char* name, engine::ShapeKind kind, glm::vec3 at, glm::vec3 size, glm::vec4 color) {
        engine::GameObject& object = world.CreateGameObject(name);
        object.GetTransform().SetPosition(at);
        object.AddComponent<engine::ShapeRenderer>(kind, size, color);
      };
      prop("Crate", engine::ShapeKind::Box, {-3.0f, 0.5f, 3.0f}, glm::vec3(1.0f), {0.75f, 0.55f, 0.30f, 1.0f});
      prop("Ball", engine::ShapeKind::Sphere, {3.5f, 0.6f, 5.0f}, glm::vec3(0.6f), {0.30f, 0.60f, 0.85f, 1.0f});
      prop("Post", engine::ShapeKind::Capsule, {2.0f, 1.0f, -2.5f}, glm::vec3(0.25f, 2.0f, 0.25f),
           {0.55f, 0.75f, 0.35f, 1.0f});
      engine::GameObject& canvas = world.CreateGameObject("HUD");
      canvas.AddComponent<engine::Canvas>();
      engine::GameObject& help = world.CreateGameObject("Help", &canvas.GetTransform());
      auto* text = help.AddComponent<engine::Text>();
      text->m_rect = {{0.0f, 0.0f}, {0.0f, 0.0f}, {24.0f, 20.0f}, {1800.0f, 40.0f}};
      text->m_fontSize = 26.0f;
      text->m_color = {0.08f, 0.10f, 0.14f, 1.0f};
      help.AddComponent<QualityCycler>(text);
    });
  engine::Application::ResetQuit();
  game::pause_menu::GameIsPaused = false;
  scenes.LoadScene(demo ? std::string("Default") : sceneName);

  engine::ScriptedInput scriptedKeys;
  PlayStats timing;
  timing.frameSeconds.reserve(frames > 0 ? static_cast<size_t>(std::min(frames, 1'000'000L)) : 1024);
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  long frame = 0;
  float clipTime = 0.0f;  // seconds of the inspected clip shown by the playhead
  while (!engine::Application::IsQuitting() && (frames == 0 || frame < frames)) {
    if (!view->PollEvents()) break;
    engine::World& world = *scenes.ActiveWorld();
    if (keysGiven) {
      zuv_tool::ApplyKeyScript(scriptedKeys, keyScript, frame);
      world.SetInputSource(&scriptedKeys);
    } else {
      world.SetInputSource(&view->GetWindow().Input());
    }
    const Clock::time_point start = Clock::now();
    // Real time in a window; a steady 1/60 s when hidden, so scripted runs are repeatable.
    const float dt =
        hidden ? 1.0f / 60.0f : std::clamp(std::chrono::duration<float>(start - last).count(), 1e-4f, 0.1f);
    last = start;
    scenes.Tick(dt);
    engine::Advertisement::Service().Update(dt);
    zuv_tool::DrawMeshColliders(view->GetRenderer().Debug(), world);
    for (const Zuv::ZuvAnimator* animator : animators)
      zuv_tool::DrawAnimatorTrajectories(view->GetRenderer().Debug(), *animator);
    const Clock::time_point renderStart = Clock::now();
    view->RenderScene(*scenes.ActiveWorld());
    view->BeginUi(*scenes.ActiveWorld(), dt);
    if (timeline) {
      clipTime += dt;
      timeline->playhead = timeline->clipLength > 0.0f ? std::fmod(clipTime, timeline->clipLength) : 0.0f;
      engine::gui::TagTimelineWindow(*timeline);
    }
    view->EndUi();
    view->Present();
    const Clock::time_point end = Clock::now();
    timing.renderSeconds += std::chrono::duration<double>(end - renderStart).count();
    timing.frameSeconds.push_back(std::chrono::duration<double>(end - start).count());
    ++frame;
  }
  if (demo) engine::PlayerSettings::SetInt("QualityLevel", engine::QualitySettings::GetQualityLevel());
  engine::PlayerSettings::Save();
  if (!screenshot.empty() && frame > 0 && !view->SaveFrame(screenshot)) return 1;

  if (scriptsScene) {
    std::printf("%s\nzuv play: %ld frames, scene scripts\n", zuv_tool::ScriptsSceneFinalReport().c_str(), frame);
  } else if (demo) {
    const engine::Transform& hero = animators.front()->GetTransform()->GetGameObject().GetTransform();
    std::printf("zuv play: %ld frames, %ld characters; hero at (%.2f, %.2f, %.2f)\n", frame, characters,
                hero.GetPosition().x, hero.GetPosition().y, hero.GetPosition().z);
  } else {
    std::printf("zuv play: %ld frames, scene %s\n", frame, scenes.GetActiveScene().name.c_str());
  }
  if (stats && !timing.frameSeconds.empty()) {
    std::vector<double> sorted = timing.frameSeconds;
    std::sort(sorted.begin(), sorted.end());
    double total = 0.0;
    for (double s : sorted) total += s;
    const engine::RenderStats& r = view->GetRenderer().Stats();
    std::printf(
        "stats: frame %.2f ms average, %.2f ms median, %.2f ms max (render %.2f ms average); "
        "%d draw calls, %d instances, %d lines, %dx%d, quality %s\n",
        1e3 * total / static_cast<double>(sorted.size()), 1e3 * sorted[sorted.size() / 2], 1e3 * sorted.back(),
        1e3 * timing.renderSeconds / static_cast<double>(sorted.size()), r.drawCalls, r.instances, r.lines,
        view->Frame().Width(), view->Frame().Height(), engine::QualitySettings::Current().name.c_str());
  }
  return engine::Application::ExitCode();
}

}  // namespace

ZUV_COMMAND("play", "play [--scene NAME] [--frames N] [--characters N] [--inspect FILE]",
            "the game in a window, from its start scene (--scene demo: the default scene; --inspect: a "
            "composite's timeline over it)",
            RunPlay);
ZUV_COMMAND_OPTIONS("play", kOptions);
