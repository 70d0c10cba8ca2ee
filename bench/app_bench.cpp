// Frame time of the default scene (motion-matching characters drawn as skeletons, ground grid,
// props) with 1, 10 and 100 characters: world tick plus rendering into a hidden 1280 x 720 frame.
// Software rendering in CI gives a floor, not a target. Without a display the benchmarks report an
// error and measure nothing.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "animator/zuv_animator.h"
#include "engine/app/application/game_view.h"
#include "engine/app/render/camera.h"
#include "engine/app/render/camera_rig.h"
#include "engine/app/render/gl.h"
#include "engine/app/render/shapes.h"
#include "engine/app/settings/quality_settings.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"

namespace {

engine::GameView* View() {
  static std::unique_ptr<engine::GameView> view =
      engine::Window::DisplayAvailable()
          ? engine::GameView::Create({.title = "bench", .width = 1280, .height = 720, .hidden = true})
          : nullptr;
  return view.get();
}

struct Scene {
  ZuvSamples::SyntheticClipDatabase database = ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {}});
  ZuvSamples::AnimatorCharacterFactory factory;
  engine::World world;

  explicit Scene(int characters) {
    const int side = 10;
    for (int c = 0; c < characters; ++c) {
      ZuvSamples::AnimatorCharacter character =
          factory.Build(world, database.data.get(), {.name = "Character" + std::to_string(c)});
      character.engineAnimator->SetApplyRootMotion(true);
      character.object->GetTransform().SetPosition(
          {2.0f * static_cast<float>(c % side - side / 2), 0.0f, 2.0f * static_cast<float>(c / side)});
      character.goal->SetHeadingGoal(1.2f, 10.0f * static_cast<float>(c));
      character.object->AddComponent<engine::SkeletonRenderer>();
    }
    auto& camera = world.CreateGameObject("Camera");
    camera.AddComponent<engine::Camera>();
    auto* rig = camera.AddComponent<engine::CameraRig>();
    rig->m_distance = 14.0f;
    rig->m_pitch = 35.0f;
    rig->SetFollowTarget(&world.Find("Character0")->GetTransform());
    auto& crate = world.CreateGameObject("Crate");
    crate.GetTransform().SetPosition({-3.0f, 0.5f, 3.0f});
    crate.AddComponent<engine::ShapeRenderer>(engine::ShapeKind::Box, glm::vec3(1.0f), glm::vec4(0.7f, 0.5f, 0.3f, 1));
    for (int i = 0; i < 10; ++i) world.Tick(1.0f / 60.0f);  // past start-up
  }
};

void BM_DefaultSceneFrame(benchmark::State& state) {
  engine::GameView* view = View();
  if (!view) {
    state.SkipWithError("no display for an OpenGL 3.3 context");
    return;
  }
  engine::QualitySettings::SetQualityLevel(2);
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.world.Tick(1.0f / 60.0f);
    view->Render(scene.world, 1.0f / 60.0f);
    view->Frame().Resolve();
    glFinish();  // count the GPU's (here: the software rasteriser's) work in the frame
  }
  state.counters["instances"] = view->GetRenderer().Stats().instances;
  state.counters["drawCalls"] = view->GetRenderer().Stats().drawCalls;
}
BENCHMARK(BM_DefaultSceneFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rendering alone (the world is not ticked): the renderer's share of a frame.
void BM_RenderOnly(benchmark::State& state) {
  engine::GameView* view = View();
  if (!view) {
    state.SkipWithError("no display for an OpenGL 3.3 context");
    return;
  }
  engine::QualitySettings::SetQualityLevel(2);
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    view->Render(scene.world, 1.0f / 60.0f);
    glFinish();
  }
}
BENCHMARK(BM_RenderOnly)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
