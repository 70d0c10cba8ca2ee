// Foot IK per character per frame, casts included, and 100 characters with foot IK walking over a
// stepped scene. Each character is the synthetic humanoid on a still clip, moved 1.4 m/s forward so
// that both feet are searched again every pass (the worst case: 5 casts a pass). The cost of foot IK
// is the frame with it less the same frame without it; the casts of one pass are timed on their own
// for their share. Target: under 10 us per character on one core, casts excluded.

#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/animation/skeleton_hierarchy.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "footik/foot_ik.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Floor plus a step every metre along z (0.08 m high, alternating up and down), 40 m wide.
void BuildSteps(engine::World& world) {
  auto box = [&world](const glm::vec3& centre, const glm::vec3& size) {
    auto& object = world.CreateGameObject("Box");
    object.GetTransform().SetPosition(centre);
    object.AddComponent<engine::BoxCollider>()->SetSize(size);
  };
  box({0.0f, -0.5f, 50.0f}, {60.0f, 1.0f, 120.0f});
  for (int i = 0; i < 50; ++i) box({0.0f, 0.04f, 2.0f * static_cast<float>(i) + 0.5f}, {40.0f, 0.08f, 1.0f});
}

// Sets both feet's goals (at their animated pose) and knee hints at full weight: the engine's limb
// solve and bone rewrite that any IK pass costs, without foot IK's own work.
class SolveOnly final : public engine::Component {
 public:
  void OnAnimatorIK(int) override {
    auto* animator = GetComponent<engine::Animator>();
    for (auto goal : {engine::AvatarIKGoal::LeftFoot, engine::AvatarIKGoal::RightFoot}) {
      animator->SetIKPositionWeight(goal, 1.0f);
      animator->SetIKRotationWeight(goal, 1.0f);
    }
    for (auto hint : {engine::AvatarIKHint::LeftKnee, engine::AvatarIKHint::RightKnee})
      animator->SetIKHintPositionWeight(hint, 1.0f);
  }
};

// What runs in each character's IK pass.
enum class Pass { None = 0, FootIK = 1, SolveOnly = 2 };

struct Crowd {
  explicit Crowd(int count, Pass pass) {
    BuildSteps(world);
    still->SetFrames(2, 10.0f);
    still->SetLooping(true);
    for (int i = 0; i < count; ++i) {
      auto& character = world.CreateGameObject("Character");
      character.GetTransform().SetPosition({-15.0f + 0.3f * static_cast<float>(i % 100), 0.0f, 0.0f});
      engine::BuildSkeletonHierarchy(world, avatar.GetSkeleton(), &character.GetTransform());
      auto* animator = character.AddComponent<engine::Animator>();
      animator->SetAvatar(&avatar);
      engine::PlayableGraph graph = engine::PlayableGraph::Create("Crowd");
      graph.CreateAnimationOutput("Animation", animator).SetSourcePlayable(graph.CreateClip(still.get()));
      graph.Play();
      graphs.push_back(graph);
      if (pass == Pass::SolveOnly) character.AddComponent<SolveOnly>();
      if (pass == Pass::FootIK) {
        auto ik = std::make_unique<Brinkwell::FootIK>();
        ik->m_ikFootHeight = engine::GetSyntheticHumanoidDimensions().ankleHeight;
        iks.push_back(static_cast<Brinkwell::FootIK*>(character.AddComponent(std::move(ik))));
      }
      characters.push_back(&character);
    }
    Tick();
  }
  ~Crowd() {
    for (engine::PlayableGraph& graph : graphs) graph.Destroy();
  }
  void Tick() {
    for (engine::GameObject* character : characters) {
      engine::Transform& t = character->GetTransform();
      glm::vec3 p = t.GetPosition() + glm::vec3(0.0f, 0.0f, 1.4f * kDt);
      if (p.z > 90.0f) p.z = 0.0f;
      t.SetPosition(p);
    }
    world.Tick(kDt);
  }
  long Casts() const {
    long casts = 0;
    for (const Brinkwell::FootIK* ik : iks) casts += ik->castCount();
    return casts;
  }

  engine::World world;
  engine::Avatar avatar = engine::CreateSyntheticHumanoid();
  std::unique_ptr<engine::AnimationClip> still = std::make_unique<engine::AnimationClip>("still");
  std::vector<engine::PlayableGraph> graphs;
  std::vector<engine::GameObject*> characters;
  std::vector<Brinkwell::FootIK*> iks;
};

// One frame of `count` characters; range(1): 0 no IK pass handler, 1 foot IK, 2 the limb solve alone.
// Foot IK's own cost per character is (pass 1 - pass 2) / count.
void BM_FootIKFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Crowd crowd(count, static_cast<Pass>(state.range(1)));
  const long castsBefore = crowd.Casts();
  for (auto _ : state) crowd.Tick();
  state.counters["characters"] = count;
  state.counters["casts_per_character_pass"] =
      static_cast<double>(crowd.Casts() - castsBefore) / static_cast<double>(state.iterations()) / count;
  state.counters["per_character_us"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FootIKFrame)
    ->ArgNames({"characters", "pass"})
    ->Args({1, 0})
    ->Args({1, 2})
    ->Args({1, 1})
    ->Args({100, 0})
    ->Args({100, 2})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

// The casts of one foot IK pass on the stepped scene: the grounded sphere, then a sole box and an
// ankle sphere for each foot.
void BM_FootIKCastsOfOnePass(benchmark::State& state) {
  engine::World world;
  BuildSteps(world);
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
  world.Tick(kDt);
  float z = 0.0f;
  for (auto _ : state) {
    engine::RaycastHit hit;
    const uint32_t mask = 1;
    const auto ignore = engine::EQueryTriggerInteraction::Ignore;
    bool any = physics.SphereCast({0.0f, 0.9f, z}, 0.2f, {0, -1, 0}, hit, 1.4f, mask, ignore);
    for (float x : {-0.09f, 0.09f}) {
      any |= physics.BoxCast({x, 0.51f, z + 0.065f}, {0.0425f, 0.01f, 0.12f}, {0, -1, 0}, hit, glm::quat(1, 0, 0, 0),
                             1.2f, mask, ignore);
      any |= physics.SphereCast({x, 0.42f, z}, 0.09f, {0, -1, 0}, hit, 1.2f, mask, ignore);
    }
    benchmark::DoNotOptimize(any);
    z = z > 90.0f ? 0.0f : z + 0.0233f;
  }
}
BENCHMARK(BM_FootIKCastsOfOnePass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
