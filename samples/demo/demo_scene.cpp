#include "samples/demo/demo_scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/avatar_mask.h"
#include "engine/animation/humanoid.h"
#include "engine/animation/skeleton_hierarchy.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "locomotion/construction/runtime_zuv_constructor.h"
#include "locomotion/locomotion_speed_ramp.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/demo_feet.h"
#include "samples/demo/demo_stick.h"
#include "samples/demo/demo_trajectory_recorder.h"
#include "samples/demo/preprocessed_synthetic_database.h"
#include "samples/demo/synthetic_wave_event.h"
#include "samples/synthetic/synthetic_clips.h"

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
  LocomotionSpeedRamp* speedRamp = nullptr;
  engine::CharacterController* controller = nullptr;
  ZuvGameplay::EngineControllerWrapper* wrapper = nullptr;
  RuntimeZuvConstructor* constructor = nullptr;  // with DemoOptions::runtimeBuild
};

// The hero's body: a capsule standing on the object's origin.
constexpr float kHeroHeight = 1.8f;  // metres
constexpr float kHeroRadius = 0.3f;  // metres
// The wall of the level, an upright box (world centre and full size, metres).
const glm::vec3 kWallCentre(-8.0f, 1.0f, 6.0f);
const glm::vec3 kWallSize(0.4f, 2.0f, 8.0f);

// Ground-plane distance from the capsule's surface to the wall (negative inside it).
float WallClearance(const glm::vec3& position) {
  const glm::vec2 half(kWallSize.x * 0.5f, kWallSize.z * 0.5f);
  const glm::vec2 offset(std::fabs(position.x - kWallCentre.x) - half.x,
                         std::fabs(position.z - kWallCentre.z) - half.y);
  const float outside = glm::length(glm::max(offset, glm::vec2(0.0f)));
  const float inside = std::min(std::max(offset.x, offset.y), 0.0f);
  return outside + inside - kHeroRadius;
}

// The character's data and avatar live as long as the world.
// The database is the given one (DemoOptions::data, on its avatar) or the built-in one, which the
// pre-processor produces here from the synthetic clips.
struct HeroAssets {
  explicit HeroAssets(const DemoOptions& options)
      : builtIn(options.runtimeBuild ? AuthorSyntheticSetup()
                : options.data       ? PreprocessedSyntheticDatabase{}
                                     : MakePreprocessedSyntheticDatabase()),
        data(options.runtimeBuild ? nullptr
             : options.data       ? options.data
                                  : builtIn.data.get()),
        factory(options.avatar && !options.runtimeBuild ? AnimatorCharacterFactory(*options.avatar)
                                                        : AnimatorCharacterFactory()) {}

  PreprocessedSyntheticDatabase builtIn;
  Zuv::ZuvAnimData* data = nullptr;
  AnimatorCharacterFactory factory;
  std::unique_ptr<engine::AnimationClip> wave = engine::CreateSyntheticClip("wave");
  engine::AvatarMask upperBody = SyntheticWaveMask();
};

// The level's static geometry, all on the ground object: the floor (top at y = 0), a wall, a
// 0.25 m step and a ramp rising 1 m over 4 m. The stick's last legs take the hero up the step and
// into the wall.
void AddStaticGeometry(engine::GameObject& ground) {
  auto addBox = [&ground](const glm::vec3& centre, const glm::vec3& size) {
    auto* box = ground.AddComponent<engine::BoxCollider>();
    box->SetCenter(centre);
    box->SetSize(size);
  };
  addBox({0.0f, -0.5f, 0.0f}, {60.0f, 1.0f, 60.0f});  // floor
  addBox(kWallCentre, kWallSize);                     // wall
  addBox({8.0f, 0.125f, 4.0f}, {3.0f, 0.25f, 2.0f});  // step
  const std::vector<glm::vec3> ramp{{6.5f, 0, 8},  {9.5f, 0, 8},  {9.5f, 1, 12},
                                    {6.5f, 1, 12}, {6.5f, 0, 12}, {9.5f, 0, 12}};
  const std::vector<int> triangles{0, 3, 2, 0, 2, 1, 4, 3, 0, 1, 2, 5, 3, 4, 5, 3, 5, 2};
  ground.AddComponent<engine::MeshCollider>()->SetMesh(ramp, triangles);
}

// The hero as a RuntimeZuvConstructor assembles it: a capsule centred on the constructor's object
// (standing on the floor), the model template kept inactive below a holder, and the built-in
// database's authored sources pre-processed when the constructor is enabled. False when it built
// nothing.
bool BuildRuntimeHero(engine::World& world, HeroAssets& hero, DemoObjects& scene) {
  engine::GameObject& holder = world.CreateGameObject("Templates");
  holder.SetActive(false);
  engine::GameObject& model = world.CreateGameObject("Hero", &holder.GetTransform());
  engine::BuildSkeletonHierarchy(world, hero.factory.GetAvatar().GetSkeleton(), &model.GetTransform());
  auto* animator = model.AddComponent<engine::Animator>();
  animator->SetAvatar(&hero.factory.GetAvatar());
  animator->SetApplyRootMotion(true);

  engine::GameObject& root = world.CreateGameObject("HeroBody");
  root.GetTransform().SetPosition(glm::vec3(0.0f, kHeroHeight * 0.5f, 0.0f));
  scene.controller = root.AddComponent<engine::CharacterController>();
  scene.controller->SetHeight(kHeroHeight);
  scene.controller->SetRadius(kHeroRadius);
  auto constructor = std::make_unique<RuntimeZuvConstructor>();
  constructor->m_characterModel.Reset(&model);
  constructor->m_preProcessData.Set(hero.builtIn.setup.get());
  constructor->m_runtimePreProcess = true;
  scene.constructor = static_cast<RuntimeZuvConstructor*>(root.AddComponent(std::move(constructor)));
  engine::GameObject* character = scene.constructor->LastCharacter();
  hero.data = scene.constructor->m_animData.Get();
  if (!character || !hero.data) return false;
  scene.hero.object = character;
  scene.hero.engineAnimator = character->GetComponentInChildren<engine::Animator>();
  scene.hero.zuv = character->GetComponentInChildren<Zuv::ZuvAnimator>();
  scene.hero.generator = character->GetComponentInChildren<Zuv::ZuvTrajectoryGenerator>();
  scene.wrapper = root.GetComponent<ZuvGameplay::EngineControllerWrapper>();
  return scene.hero.engineAnimator && scene.hero.zuv && scene.hero.generator && scene.wrapper;
}

DemoObjects BuildDemoObjects(engine::World& world, DemoStats& stats, HeroAssets& hero, long& transitions,
                             Zuv::ETransitionMethod transition, bool runtimeBuild) {
  DemoObjects scene;
  if (runtimeBuild) {
    if (!BuildRuntimeHero(world, hero, scene)) return scene;
  } else {
    scene.hero = hero.factory.Build(world, hero.data, {.addGoalSource = false, .addTrajectoryGenerator = true});
    scene.hero.engineAnimator->SetApplyRootMotion(true);
    // Root motion moves the hero's capsule through the applicator and the controller wrapper, with
    // gravity: it stands on the floor, climbs the step and is stopped by the wall.
    engine::GameObject& body = *scene.hero.object;
    scene.controller = body.AddComponent<engine::CharacterController>();
    scene.controller->SetHeight(kHeroHeight);
    scene.controller->SetRadius(kHeroRadius);
    scene.controller->SetCenter(glm::vec3(0.0f, kHeroHeight * 0.5f, 0.0f));
    scene.wrapper = body.AddComponent<ZuvGameplay::EngineControllerWrapper>();
    body.AddComponent<Zuv::ZuvRootMotionApplicator>()->SetEnableGravity(true);
  }
  scene.hero.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
  scene.hero.zuv->m_transitionMethod = transition;
  scene.hero.generator->m_maxSpeed = kDemoWalkSpeed;
  scene.hero.zuv->m_onPoseChanged.AddListener(
      [&transitions](const Zuv::ZuvAnimator::PoseChangeData&) { ++transitions; });
  // The speed ramp switches the "Run" favour tag from the stick's strength, as gameplay code would.
  scene.speedRamp = world.CreateGameObject("SpeedRamp").AddComponent<LocomotionSpeedRamp>();
  scene.speedRamp->m_playerTransform.Reset(&scene.hero.object->GetTransform());
  // At the stretch's jog (2.4 m/s) the walk and the run miss the goal alike; the ramp's default 0.6
  // leaves the walk cheaper, 0.3 lets the favoured run poses win.
  scene.speedRamp->m_favourMultiplier = 0.3f;
  AddStaticGeometry(world.CreateGameObject("Ground"));
  DemoFeet::AddSurfaces(world);
  scene.walker = &world.CreateGameObject("Walker");
  scene.walker->AddComponent<DemoMover>(stats, glm::vec3(0.f, 0.f, 1.5f));
  scene.turntable = &world.CreateGameObject("Turntable");
  scene.turntable->AddComponent<DemoSpinner>(stats, 90.f);
  auto& prop = world.CreateGameObject("Prop", &scene.turntable->GetTransform());
  prop.GetTransform().SetLocalPosition(glm::vec3(2.f, 0.f, 0.f));
  return scene;
}

}  // namespace

DemoSummary RunDemoScene(long frames, float frameSeconds) {
  return RunDemoScene(DemoOptions{.frames = frames, .frameSeconds = frameSeconds});
}

DemoSummary RunDemoScene(const DemoOptions& options) {
  const long frames = options.frames;
  const float frameSeconds = options.frameSeconds;
  DemoSummary summary;
  summary.frames = frames;
  engine::World world;
  engine::ScriptedInput stick;
  world.SetInputSource(&stick);
  DemoStats stats;
  HeroAssets hero(options);
  summary.heroDatabaseSeconds = options.data ? 0.0 : hero.builtIn.seconds;
  if (!hero.data && !options.runtimeBuild) return summary;  // the built-in set-up was refused (never expected)
  const DemoObjects scene =
      BuildDemoObjects(world, stats, hero, summary.transitions, options.transition, options.runtimeBuild);
  if (options.runtimeBuild) {
    summary.heroDatabaseSeconds = scene.constructor->LastPreProcessSeconds();
    if (!scene.hero.zuv) return summary;  // the constructor built nothing (never expected)
    summary.heroBuiltAtRunTime = true;
  }
  summary.transitionMethod = options.transition;
  // The humanoid bones whose accelerations measure smoothness, and their last two positions.
  std::vector<const engine::Transform*> bones;
  for (int id = 0; id < engine::kHumanBoneCount; ++id)
    if (const engine::Transform* bone =
            scene.hero.engineAnimator->GetBoneTransform(static_cast<engine::HumanBodyBones>(id)))
      bones.push_back(bone);
  std::vector<glm::vec3> bonesBefore(bones.size()), bonesLast(bones.size());
  std::vector<float> frameAcceleration;
  frameAcceleration.reserve(static_cast<size_t>(std::max(0L, frames)));
  long transitionFramesLeft = 0;
  double tickSeconds = 0.0;
  engine::Transform& heroTransform = scene.hero.object->GetTransform();
  Zuv::ZuvTrajectoryGenerator& generator = *scene.hero.generator;
  DemoFeet feet(world, *scene.hero.object, *scene.hero.engineAnimator, options.footIK, !options.audioPath.empty());
  DemoTrajectoryRecorder recorder(frameSeconds, options.keepFrames);
  glm::vec3 last = heroTransform.GetPosition();
  Zuv::ZuvAnimator& zuv = *scene.hero.zuv;
  zuv.m_onIdleTriggered.AddListener([&summary] { ++summary.idleStarts; });
  Zuv::EIdleState idleState = Zuv::EIdleState::Primary;
  // The closing event's course, stamped with the time at the end of the frame it happened in.
  double frameEnd = 0.0;
  auto stateName = [](Zuv::EEventState state) {
    switch (state) {
      case Zuv::EEventState::Windup:
        return "Windup";
      case Zuv::EEventState::Action:
        return "Action";
      case Zuv::EEventState::FollowThrough:
        return "FollowThrough";
      case Zuv::EEventState::Recovery:
        return "Recovery";
    }
    return "?";
  };
  zuv.m_onEventStateChanged.AddListener(
      [&](Zuv::EEventState state) { summary.eventStates.emplace_back(stateName(state), frameEnd); });
  zuv.m_onEventContactReached.AddListener([&](int) {
    summary.eventContactTime = frameEnd;
    const glm::vec3 miss = zuv.LastContactArrivalOffset();
    summary.eventContactError = glm::length(glm::vec2(miss.x, miss.z));
    summary.eventContactHeight = -miss.y;
  });
  bool eventEnded = false;
  zuv.m_onEventComplete.AddListener([&] {
    summary.eventStates.emplace_back("complete", frameEnd);
    eventEnded = true;
  });
  const DemoStickPhase* lastPhase = nullptr;
  bool waveFadingOut = false;
  long groundedFrames = 0;
  double angularWarpDegrees = 0.0;
  for (long frame = 0; frame < frames; ++frame) {
    // The stick for this frame (the world snapshots it at the start of the tick).
    const DemoStickPhase& phase = DemoStickAt(static_cast<float>(frame) * frameSeconds);
    stick.SetAxis("Horizontal", phase.horizontal);
    stick.SetAxis("Vertical", phase.vertical);
    generator.SetStrafing(phase.strafe);
    generator.m_maxSpeed = phase.maxSpeed;
    if (phase.strafe) generator.SetStrafeDirection(phase.strafeDirection);
    frameEnd = static_cast<double>(frame + 1) * frameSeconds;
    if (&phase != lastPhase && phase.event) {
      // The mark lies 0.85 m ahead of the hero and 0.25 m to its right, turned 10 degrees right (the
      // event's own contact would land about 0.4 m from it), at the height the capsule stands at:
      // a contact root placed on the floor itself would put the capsule's skin into the floor.
      // The contact root is the animator's animation root (the capsule's object when the hero was
      // built at run time, the hero itself otherwise).
      const engine::Transform& contactRoot = zuv.AnimationRoot() ? *zuv.AnimationRoot() : heroTransform;
      const float yaw = engine::math::Yaw(contactRoot.GetRotation());
      const glm::vec3 mark = contactRoot.GetPosition() + contactRoot.GetRotation() * glm::vec3(0.25f, 0.0f, 0.85f);
      summary.eventName = phase.event;
      summary.eventMark = mark;
      summary.eventStarted = zuv.BeginEvent(std::string(phase.event), Zuv::EventContact(mark, yaw + 10.0f), 1.0f, -1,
                                            Zuv::EEventWarpType::Linear, Zuv::EEventWarpType::Linear);
      if (summary.eventStarted) summary.eventStates.emplace_back("Windup", static_cast<double>(frame) * frameSeconds);
    }
    lastPhase = &phase;
    // The wave layer: added at weight 0 and faded in, faded out as its clip nears its end.
    const float runSeconds = static_cast<float>(frame) * frameSeconds;
    if (summary.layerId < 0 && !summary.layerRemoved && runSeconds >= kDemoWaveStart && hero.wave) {
      summary.layerClip = hero.wave->GetName();
      summary.layerId = zuv.AddLayer(hero.wave.get(), 0.0f, false, &hero.upperBody, false, false, 1);
      if (summary.layerId > 0) zuv.BlendInLayerWithTime(summary.layerId, kDemoWaveFade, 1.0f);
    }
    if (summary.layerId > 0 && !waveFadingOut && !summary.layerRemoved) {
      const Zuv::ZuvLayer* layer = zuv.GetLayer(summary.layerId);
      if (layer && layer->TimeRemaining() <= kDemoWaveFade) {
        zuv.BlendOutLayerWithTime(summary.layerId, kDemoWaveFade, 0.0f);
        waveFadingOut = true;
      }
    }
    const long transitionsBefore = summary.transitions;
    const int searchesBefore = scene.hero.zuv->SearchCount();
    const float yawBefore = engine::math::Yaw(heroTransform.GetRotation());
    const auto tickStart = std::chrono::steady_clock::now();
    world.Tick(frameSeconds);
    tickSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - tickStart).count();
    // The goal was read in this frame's update, before root motion moved the hero: it is relative
    // to where the hero stood at the end of the previous frame.
    recorder.Record(static_cast<float>(world.GetTime().time), last, yawBefore, generator, *scene.hero.zuv,
                    scene.hero.zuv->SearchCount() != searchesBefore, summary.transitions != transitionsBefore);
    feet.AfterFrame(frameSeconds);
    {
      // Second difference of every bone's character-space position: a pop shows as a spike.
      float largest = 0.0f;
      for (size_t b = 0; b < bones.size(); ++b) {
        const glm::vec3 p = heroTransform.InverseTransformPoint(bones[b]->GetPosition());
        if (frame >= 2) {
          const float acc = glm::length(p - 2.0f * bonesLast[b] + bonesBefore[b]) / (frameSeconds * frameSeconds);
          largest = std::max(largest, acc);
        }
        bonesBefore[b] = bonesLast[b];
        bonesLast[b] = p;
      }
      if (summary.transitions != transitionsBefore) transitionFramesLeft = 3;
      if (frame >= 2) {
        frameAcceleration.push_back(largest);
        if (transitionFramesLeft > 0)
          summary.transitionAccelerationMax = std::max(summary.transitionAccelerationMax, static_cast<double>(largest));
      }
      if (transitionFramesLeft > 0) --transitionFramesLeft;
    }
    if (options.afterFrame) options.afterFrame(frame + 1, world, *scene.hero.zuv);
    const glm::vec3 now = heroTransform.GetPosition();
    summary.travelled += glm::length(now - last);
    last = now;
    if (phase.speedRamp) scene.speedRamp->UpdateSpeedRamp();
    if (summary.layerId > 0 && !summary.layerRemoved) {
      const float weight = zuv.LayerMixerPlayable().GetInputWeight(summary.layerId);
      if (weight > 0.0f) summary.layerSeconds += frameSeconds;
      summary.layerPeakWeight = std::max(summary.layerPeakWeight, weight);
      if (waveFadingOut && weight <= 0.0f) summary.layerRemoved = zuv.RemoveLayer(summary.layerId, true);
    }

    // Time in each state, idle variations, and how the favour tags steered the choice.
    const double dt = frameSeconds;
    switch (static_cast<Zuv::EZuvStates>(zuv.CurrentStateId())) {
      case Zuv::EZuvStates::Matching:
        summary.matchingSeconds += dt;
        break;
      case Zuv::EZuvStates::Idle:
        summary.idleSeconds += dt;
        break;
      case Zuv::EZuvStates::Event:
        summary.eventSeconds += dt;
        break;
      default:
        break;
    }
    if (zuv.IsIdle() && zuv.IdleSetPlaying()) {
      if (zuv.CurrentIdleState() == Zuv::EIdleState::Secondary && idleState != Zuv::EIdleState::Secondary)
        ++summary.idleVariations;
      idleState = zuv.CurrentIdleState();
    } else {
      idleState = Zuv::EIdleState::Primary;
    }
    const Zuv::ETags favour = zuv.FavourTags();
    if (Zuv::Any(favour)) {
      summary.favourSeconds += dt;
      if (Zuv::Any(zuv.ChosenPose().FavourTags & favour)) summary.favouredSeconds += dt;
      if (zuv.SearchCount() != searchesBefore && zuv.LastSearchWinner() >= 0) {
        ++summary.favourSearches;
        const Zuv::PoseData& winner = hero.data->Poses[static_cast<size_t>(zuv.LastSearchWinner())];
        if (Zuv::Any(winner.FavourTags & favour)) ++summary.favouredWinners;
      }
    }
    const float clearance = WallClearance(now);
    summary.wallClearanceMin = std::min(summary.wallClearanceMin, static_cast<double>(clearance));
    summary.lowestY = std::min(summary.lowestY, static_cast<double>(now.y));
    summary.highestY = std::max(summary.highestY, static_cast<double>(now.y));
    if (scene.wrapper->IsGrounded()) ++groundedFrames;
    const bool touchingWall = clearance < scene.controller->GetSkinWidth() + 0.01f;
    if (touchingWall && engine::Any(scene.controller->GetCollisionFlags() & engine::ECollisionFlags::Sides))
      ++summary.wallBlockedFrames;
    angularWarpDegrees += std::fabs(scene.hero.zuv->AngularWarpThisFrame());
    if (eventEnded && summary.eventExitState.empty())
      summary.eventExitState = zuv.IsIdle() ? "Idle" : zuv.IsEventPlaying() ? "Event" : "Matching";
  }
  recorder.Finish(summary);
  if (!frameAcceleration.empty()) {
    const size_t k = std::min(frameAcceleration.size() - 1,
                              static_cast<size_t>(0.99 * static_cast<double>(frameAcceleration.size())));
    std::nth_element(frameAcceleration.begin(), frameAcceleration.begin() + static_cast<long>(k),
                     frameAcceleration.end());
    summary.jointAccelerationP99 = frameAcceleration[k];
  }
  summary.tickSecondsMean = frames > 0 ? tickSeconds / static_cast<double>(frames) : 0.0;
  summary.groundedFraction = frames > 0 ? static_cast<double>(groundedFrames) / static_cast<double>(frames) : 0.0;
  summary.groundedAtEnd = scene.wrapper->IsGrounded();
  summary.angularWarpMean = frames > 0 ? angularWarpDegrees / (static_cast<double>(frames) * frameSeconds) : 0.0;
  feet.Finish(summary, options.audioPath);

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

  summary.heroPoses = hero.data->Poses.size();
  summary.searches = zuv.SearchCount();
  summary.averageSearchSeconds = summary.searches > 0 ? zuv.TotalSearchSeconds() / summary.searches : 0.0;
  summary.maxSearchSeconds = zuv.MaxSearchSeconds();
  summary.heroAt = heroTransform.GetPosition();
  const engine::AnimationClip* clip = zuv.GetDominantClip();
  summary.playing = clip ? clip->GetName() : "nothing";
  return summary;
}

}  // namespace ZuvSamples
