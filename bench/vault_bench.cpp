// The vault detector's per-frame probe (the approach and ground sphere casts, the headroom ray and
// the row of shape rays) for 100 characters in the physics benchmark's scene: a 100 m x 100 m floor
// with 1,000 boxes 0.2 m to 1 m high. Two placements: scattered at random (mostly nothing ahead: two
// casts) and each 0.7 m in front of a box's face, walking at it (the whole analysis). Reported:
// casts per probe and the time per character, against the shape-analysis spacing, and once with
// the characters' own capsules left among the probed layers.

#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "animator/zuv_animator.h"
#include "bench/box_scene.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "locomotion/vault/vault_detector.h"
#include "tests/support/vault_test_setup.h"

namespace {

using zuv_bench::Scatter;
using Box = zuv_bench::SceneBox;

// The physics benchmark's scene of boxes.
std::vector<Box> BuildScene(engine::World& world, int count, float maxHeight) {
  return zuv_bench::BuildBoxScene(world, count, maxHeight);
}

constexpr int kCharacters = 100;

struct VaultScene {
  VaultScene(float spacing, bool excludeOwnCapsules) {
    boxes = BuildScene(world, 1000, 1.0f);
    zuv_test::SetStandardVaultDetection(config, spacing);
    zuv_test::AddStandardVaultDefinitions(definitions);
    for (int i = 0; i < kCharacters; ++i) {
      engine::GameObject& body = world.CreateGameObject("Character");
      // The characters' own capsules are left out of the probes (which start inside them), unless
      // the case measures what it costs to leave them in.
      if (excludeOwnCapsules) body.SetLayer(engine::PhysicsLayers::kIgnoreRaycastLayer);
      body.SetActive(false);
      auto* controller = body.AddComponent<engine::CharacterController>();
      controller->SetHeight(1.8f);
      controller->SetRadius(0.3f);
      controller->SetCenter(glm::vec3(0.0f, 0.9f, 0.0f));
      body.AddComponent<ZuvGameplay::EngineControllerWrapper>();
      body.AddComponent<Zuv::ZuvTrajectoryGenerator>();
      body.AddComponent<Zuv::ZuvAnimator>();
      auto* detector = body.AddComponent<ZuvGameplay::VaultDetector>();
      zuv_test::AttachStandardVaultSetup(*detector, config, definitions);
      body.SetActive(true);
      detectors.push_back(detector);
    }
  }
  // Random places and headings, or each character 0.7 m in front of a box's -z face, facing it.
  void Place(bool facingBoxes) {
    Scatter scatter;
    for (size_t i = 0; i < detectors.size(); ++i) {
      engine::Transform& t = *detectors[i]->GetTransform();
      if (facingBoxes) {
        const Box& box = boxes[i * 7 % boxes.size()];
        t.SetPositionAndRotation({box.position.x, 0.0f, box.position.z - box.size.z * 0.5f - 0.7f},
                                 glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
      } else {
        t.SetPositionAndRotation({scatter.Next(-48, 48), 0.0f, scatter.Next(-48, 48)},
                                 engine::math::AngleAxis(scatter.Next(0, 360), {0, 1, 0}));
      }
    }
    engine::PhysicsWorld::Of(world).SyncTransforms();
  }

  engine::World world;
  std::vector<Box> boxes;
  ZuvGameplay::VaultDetectionConfig config;
  std::vector<std::unique_ptr<ZuvGameplay::VaultDefinition>> definitions;
  std::vector<ZuvGameplay::VaultDetector*> detectors;
};

// One frame's probe of every character (walking at 1.2 m/s: a 0.6 m probe distance).
void BM_VaultProbe(benchmark::State& state) {
  VaultScene scene(static_cast<float>(state.range(1)) / 100.0f, state.range(2) == 0);
  scene.Place(state.range(0) != 0);
  long probes = 0, casts = 0, found = 0;
  for (auto _ : state) {
    for (ZuvGameplay::VaultDetector* detector : scene.detectors) {
      detector->SetAdvance(0.6f);
      const int before = detector->CastsThisFrame();
      const ZuvGameplay::VaultDetector::Probe probe = detector->ProbeAhead();
      casts += detector->CastsThisFrame() - before;
      found += probe.profile.VaultType != ZuvGameplay::EVaultType::Invalid;
      ++probes;
    }
  }
  state.SetItemsProcessed(probes);
  state.counters["casts_per_probe"] = probes > 0 ? static_cast<double>(casts) / static_cast<double>(probes) : 0.0;
  state.counters["profiles_found"] = probes > 0 ? static_cast<double>(found) / static_cast<double>(probes) : 0.0;
  // Seconds per character's probe (printed with an SI prefix: 5u is 5 microseconds).
  state.counters["s_per_character"] =
      benchmark::Counter(static_cast<double>(probes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["analysis_iterations"] = scene.detectors.front()->VaultAnalysisIterations();
}

}  // namespace

// Arguments: placement (0 scattered, 1 facing boxes), shape-analysis spacing in centimetres, and
// whether the characters' own capsules are among the layers probed (1: they are).
BENCHMARK(BM_VaultProbe)
    ->ArgNames({"facing", "spacing_cm", "own_capsule"})
    ->Args({0, 25, 0})
    ->Args({1, 25, 0})
    ->Args({1, 10, 0})
    ->Args({1, 5, 0})
    ->Args({1, 25, 1})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
