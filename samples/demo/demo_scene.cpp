#include "samples/demo/demo_scene.h"

#include <glm/gtc/quaternion.hpp>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"

namespace ZuvSamples {

namespace {

// What the demo's simple components did.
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

struct DemoObjects {
  engine::GameObject* walker = nullptr;
  engine::GameObject* turntable = nullptr;
  AnimatorCharacter hero;
};

// The character's data and avatar live as long as the world.
struct HeroAssets {
  SyntheticClipDatabase database = MakeSyntheticClipDatabase({.clipNames = {}});
  AnimatorCharacterFactory factory;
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

DemoObjects BuildDemoObjects(engine::World& world, DemoStats& stats, HeroAssets& hero, long& transitions) {
  DemoObjects scene;
  ExcludeClipEnds(*hero.database.data);
  scene.hero = hero.factory.Build(world, hero.database.data.get());
  scene.hero.engineAnimator->SetApplyRootMotion(true);
  scene.hero.zuv->m_onPoseChanged.AddListener(
      [&transitions](const Zuv::ZuvAnimator::PoseChangeData&) { ++transitions; });
  world.CreateGameObject("Ground");
  scene.walker = &world.CreateGameObject("Walker");
  scene.walker->AddComponent<DemoMover>(stats, glm::vec3(0.f, 0.f, 1.5f));
  scene.turntable = &world.CreateGameObject("Turntable");
  scene.turntable->AddComponent<DemoSpinner>(stats, 90.f);
  auto& prop = world.CreateGameObject("Prop", &scene.turntable->GetTransform());
  prop.GetTransform().SetLocalPosition(glm::vec3(2.f, 0.f, 0.f));
  return scene;
}

}  // namespace

DemoSummary RunDemoScene(long frames, float frameSeconds, const DemoFrameHook& afterFrame) {
  DemoSummary summary;
  summary.frames = frames;
  engine::World world;
  DemoStats stats;
  HeroAssets hero;
  const DemoObjects scene = BuildDemoObjects(world, stats, hero, summary.transitions);
  engine::Transform& heroTransform = scene.hero.object->GetTransform();
  glm::vec3 last = heroTransform.GetPosition();
  for (long frame = 0; frame < frames; ++frame) {
    // The scripted goal: walk forward (world +z), turn right (world +x), stop.
    if (frame == 0) scene.hero.goal->SetHeadingGoal(1.2f, 0.0f);
    if (frame == frames / 3) scene.hero.goal->SetHeadingGoal(1.2f, 90.0f);
    if (frame == 2 * frames / 3) scene.hero.goal->SetHeadingGoal(0.0f, 90.0f);
    world.Tick(frameSeconds);
    if (afterFrame) afterFrame(frame + 1, world, *scene.hero.zuv);
    const glm::vec3 now = heroTransform.GetPosition();
    summary.travelled += glm::length(now - last);
    last = now;
  }

  const engine::WorldTime& time = world.GetTime();
  summary.frameCount = static_cast<long long>(time.frameCount);
  summary.time = time.time;
  summary.fixedTime = time.fixedTime;
  summary.objects = world.ObjectCount();
  summary.updates = stats.updates;
  summary.fixedUpdates = stats.fixedUpdates;
  summary.starts = stats.starts;
  summary.walker = scene.walker->GetTransform().GetPosition();
  summary.prop = world.Find("Turntable/Prop")->GetTransform().GetPosition();

  const Zuv::ZuvAnimator& zuv = *scene.hero.zuv;
  summary.heroPoses = hero.database.data->Poses.size();
  summary.searches = zuv.SearchCount();
  summary.averageSearchSeconds = summary.searches > 0 ? zuv.TotalSearchSeconds() / summary.searches : 0.0;
  summary.maxSearchSeconds = zuv.MaxSearchSeconds();
  summary.heroAt = heroTransform.GetPosition();
  const engine::AnimationClip* clip = zuv.GetDominantClip();
  summary.playing = clip ? clip->GetName() : "nothing";
  return summary;
}

}  // namespace ZuvSamples
