// zuv demo [--frames N]: builds the demo scene headless, ticks it N frames at 1/60 s (default 300)
// and prints a summary of what happened. The scene is deliberately small: a few objects with simple
// components that exercise the frame loop (Update, FixedUpdate, hierarchy, time), and a
// motion-matching character ("Hero") on a database sampled from the synthetic locomotion clips,
// steered by a scripted goal: walk forward, turn right, stop (each for a third of the run).

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "tests/support/animator_character.h"
#include "tests/support/synthetic_clip_database.h"
#include "tools/zuv/command.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kDefaultFrames = 300;

// What the demo's components did, for the summary.
struct DemoStats {
  long updates = 0;       // Update calls over all components
  long fixedUpdates = 0;  // FixedUpdate calls over all components
  long starts = 0;
};

// Moves its object at a constant velocity (metres per second, world space) in Update.
class DemoMover final : public engine::Component {
 public:
  DemoMover(DemoStats& stats, glm::vec3 velocity) : m_stats(stats), m_velocity(velocity) {}
  void Start() override { ++m_stats.starts; }
  void Update() override {
    ++m_stats.updates;
    auto& transform = *GetTransform();
    transform.SetPosition(transform.GetPosition() + m_velocity * engine::Time::DeltaTime());
  }

 private:
  DemoStats& m_stats;
  glm::vec3 m_velocity;
};

// Turns its object about the up axis (degrees per second) in FixedUpdate.
class DemoSpinner final : public engine::Component {
 public:
  DemoSpinner(DemoStats& stats, float degreesPerSecond) : m_stats(stats), m_degreesPerSecond(degreesPerSecond) {}
  void Start() override { ++m_stats.starts; }
  void FixedUpdate() override {
    ++m_stats.fixedUpdates;
    auto& transform = *GetTransform();
    const float step = glm::radians(m_degreesPerSecond * engine::Time::DeltaTime());
    transform.SetLocalRotation(glm::angleAxis(step, glm::vec3(0.f, 1.f, 0.f)) * transform.GetLocalRotation());
  }

 private:
  DemoStats& m_stats;
  float m_degreesPerSecond;
};

struct DemoScene {
  engine::GameObject* walker = nullptr;
  engine::GameObject* turntable = nullptr;
  ZuvTest::AnimatorCharacter hero;
};

// What the motion-matching character did, for the summary.
struct HeroStats {
  long transitions = 0;
  double travelled = 0.0;  // metres along the path (sum of per-frame displacements)
};

// The character's data and avatar live as long as the world.
struct HeroAssets {
  ZuvTest::SyntheticClipDatabase database = ZuvTest::MakeSyntheticClipDatabase({.clipNames = {}});
  ZuvTest::AnimatorCharacterFactory factory;
};

// Poses whose future runs past the end of a non-looping clip describe a standstill the clip never
// shows; left searchable, a clip that ends mid-stride would hold its last frame for good (the
// pre-processor keeps such poses out the same way).
void ExcludeClipEnds(Zuv::ZuvAnimData& data) {
  const float horizon = data.PosePredictionTimes.empty() ? 0.0f : data.PosePredictionTimes.back();
  for (Zuv::PoseData& pose : data.Poses) {
    if (pose.PrimaryClipId < 0 || pose.PrimaryClipId >= static_cast<int>(data.Clips.size())) continue;
    const engine::AnimationClip* clip = data.Clips[static_cast<size_t>(pose.PrimaryClipId)].Get();
    if (clip && !clip->IsLooping() && pose.Time + horizon > clip->GetLength()) pose.Tags |= Zuv::ETags::DoNotUse;
  }
}

DemoScene BuildDemoScene(engine::World& world, DemoStats& stats, HeroAssets& hero, HeroStats& heroStats) {
  DemoScene scene;
  ExcludeClipEnds(*hero.database.data);
  scene.hero = hero.factory.Build(world, hero.database.data.get());
  scene.hero.engineAnimator->SetApplyRootMotion(true);
  scene.hero.zuv->m_onPoseChanged.AddListener(
      [&heroStats](const Zuv::ZuvAnimator::PoseChangeData&) { ++heroStats.transitions; });
  world.CreateGameObject("Ground");
  scene.walker = &world.CreateGameObject("Walker");
  scene.walker->AddComponent<DemoMover>(stats, glm::vec3(0.f, 0.f, 1.5f));
  scene.turntable = &world.CreateGameObject("Turntable");
  scene.turntable->AddComponent<DemoSpinner>(stats, 90.f);
  auto& prop = world.CreateGameObject("Prop", &scene.turntable->GetTransform());
  prop.GetTransform().SetLocalPosition(glm::vec3(2.f, 0.f, 0.f));
  return scene;
}

int Usage() {
  std::fprintf(stderr, "usage: zuv demo [--frames N]\n");
  return 2;
}

int RunDemo(const zuv_tool::Args& args) {
  long frames = kDefaultFrames;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--frames" && i + 1 < args.size()) {
      const std::string& text = args[++i];
      char* end = nullptr;
      errno = 0;
      frames = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || errno != 0 || frames < 0 || frames > 10'000'000) {
        std::fprintf(stderr, "zuv demo: --frames needs a whole number from 0 to 10000000, got '%s'\n", text.c_str());
        return 2;
      }
    } else {
      return Usage();
    }
  }

  engine::World world;
  DemoStats stats;
  HeroAssets hero;
  HeroStats heroStats;
  const DemoScene scene = BuildDemoScene(world, stats, hero, heroStats);
  engine::Transform& heroTransform = scene.hero.object->GetTransform();
  glm::vec3 last = heroTransform.GetPosition();
  for (long frame = 0; frame < frames; ++frame) {
    // The scripted goal: walk forward (world +z), turn right (world +x), stop.
    if (frame == 0) scene.hero.goal->SetHeadingGoal(1.2f, 0.0f);
    if (frame == frames / 3) scene.hero.goal->SetHeadingGoal(1.2f, 90.0f);
    if (frame == 2 * frames / 3) scene.hero.goal->SetHeadingGoal(0.0f, 90.0f);
    world.Tick(kFrameSeconds);
    const glm::vec3 now = heroTransform.GetPosition();
    heroStats.travelled += glm::length(now - last);
    last = now;
  }

  const engine::WorldTime& time = world.GetTime();
  const glm::vec3 walker = scene.walker->GetTransform().GetPosition();
  const glm::vec3 prop = world.Find("Turntable/Prop")->GetTransform().GetPosition();
  std::printf("zuv demo: %ld frames at 1/60 s\n", frames);
  std::printf("frames: %lld\n", static_cast<long long>(time.frameCount));
  std::printf("simulated time: %.3f s (fixed steps: %.3f s)\n", time.time, time.fixedTime);
  std::printf("objects: %d\n", world.ObjectCount());
  std::printf("components updated: %ld Update, %ld FixedUpdate calls (%ld components started)\n", stats.updates,
              stats.fixedUpdates, stats.starts);
  std::printf("walker at (%.3f, %.3f, %.3f); prop at (%.3f, %.3f, %.3f)\n", walker.x, walker.y, walker.z, prop.x,
              prop.y, prop.z);

  const Zuv::ZuvAnimator& zuv = *scene.hero.zuv;
  const int searches = zuv.SearchCount();
  const glm::vec3 heroAt = heroTransform.GetPosition();
  const engine::AnimationClip* clip = zuv.GetDominantClip();
  std::printf("hero: %zu poses, %d pose searches, %ld transitions\n", hero.database.data->Poses.size(), searches,
              heroStats.transitions);
  std::printf("hero search time: average %.1f us, maximum %.1f us\n",
              searches > 0 ? zuv.TotalSearchSeconds() / searches * 1e6 : 0.0, zuv.MaxSearchSeconds() * 1e6);
  std::printf("hero travelled %.3f m, now at (%.3f, %.3f, %.3f), playing %s\n", heroStats.travelled, heroAt.x,
              heroAt.y, heroAt.z, clip ? clip->GetName().c_str() : "nothing");
  return 0;
}

}  // namespace

ZUV_COMMAND("demo", "demo [--frames N]", "run the demo scene headless and summarise it", RunDemo);
