// The renderer on a known scene: what lands on the pixels, which camera renders, render targets,
// and no heap traffic in steady state.

#include <atomic>
#include <cstdlib>
#include <new>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/app/render/camera.h"
#include "engine/app/render/render_target.h"
#include "engine/app/render/renderer.h"
#include "engine/app/render/shapes.h"
#include "engine/app/settings/quality_settings.h"
#include "engine/core/world.h"
#include "tests/engine/app/display.h"
#include "tests/support/counting_allocator.h"

namespace {

using ZuvAppTest::PixelAt;
using ZuvAppTest::SharedView;

const glm::vec4 kBoxColor{0.85f, 0.10f, 0.10f, 1.0f};

// A camera 1 m above the ground looking along +z at a 1 m box 4 m ahead; x = 0.5 puts the view's
// centre column between grid lines.
struct BoxScene {
  engine::World world;
  engine::Camera* camera = nullptr;
  engine::GameObject* box = nullptr;

  BoxScene() {
    auto& cameraObject = world.CreateGameObject("Camera");
    cameraObject.GetTransform().SetPosition({0.5f, 1.0f, 0.0f});
    camera = cameraObject.AddComponent<engine::Camera>();
    box = &world.CreateGameObject("Box");
    box->GetTransform().SetPosition({0.5f, 1.0f, 4.0f});
    box->AddComponent<engine::ShapeRenderer>(engine::ShapeKind::Box, glm::vec3(1.0f), kBoxColor);
  }
};

// Within `tolerance` (0..255) on every colour channel.
::testing::AssertionResult Near(const glm::u8vec4& got, const glm::vec3& want, int tolerance) {
  const glm::ivec3 w = glm::ivec3(glm::clamp(want, 0.0f, 1.0f) * 255.0f + 0.5f);
  for (int c = 0; c < 3; ++c)
    if (std::abs(static_cast<int>(got[c]) - w[c]) > tolerance)
      return ::testing::AssertionFailure() << "pixel (" << int(got.x) << ", " << int(got.y) << ", " << int(got.z)
                                           << ") is not near (" << w.x << ", " << w.y << ", " << w.z << ")";
  return ::testing::AssertionSuccess();
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::QualitySettings::ResetToDefaults();
    engine::QualitySettings::SetQualityLevel(0);  // no multisampling: pixel values stay exact
  }
  void TearDown() override { engine::QualitySettings::ResetToDefaults(); }
};

TEST_F(RenderTest, BoxInFrontOfTheCameraFillsTheCentreAndGroundLiesBelow) {
  ZUV_REQUIRE_DISPLAY();
  engine::GameView& view = *SharedView();
  BoxScene scene;
  engine::Renderer& renderer = view.GetRenderer();
  renderer.RenderWorld(scene.world, view.Frame());
  std::vector<uint8_t> rgba;
  view.Frame().ReadPixels(rgba);
  const int w = view.Frame().Width(), h = view.Frame().Height();

  // The box's near face looks at the camera (normal -z): ambient plus the light's share on it.
  const glm::vec3 light = glm::normalize(renderer.m_lightDirection);
  const float faceLight = renderer.m_ambient + (1.0f - renderer.m_ambient) * std::max(0.0f, -light.z);
  EXPECT_TRUE(Near(PixelAt(rgba, w, w / 2, h / 2), glm::vec3(kBoxColor) * faceLight, 6));

  // Below: the lit ground. Grid lines may cross a pixel, so most of a short row must match.
  const float groundLight = renderer.m_ambient + (1.0f - renderer.m_ambient) * std::max(0.0f, light.y);
  int groundPixels = 0;
  for (int x = w / 2 - 10; x < w / 2 + 10; ++x)
    if (Near(PixelAt(rgba, w, x, h - 4), renderer.m_groundColor * groundLight, 6)) ++groundPixels;
  EXPECT_GE(groundPixels, 14);

  // Above the box: the camera's background.
  EXPECT_TRUE(Near(PixelAt(rgba, w, w / 2, 3), glm::vec3(scene.camera->m_backgroundColor), 6));
}

TEST_F(RenderTest, OnlyEnabledCamerasRenderAndTheHighestDepthIsMain) {
  ZUV_REQUIRE_DISPLAY();
  engine::GameView& view = *SharedView();
  BoxScene scene;
  // A second camera looking away from the box (toward -z), drawn instead when it wins.
  auto& back = scene.world.CreateGameObject("BackCamera");
  back.GetTransform().SetPosition({0.5f, 1.0f, 0.0f});
  back.GetTransform().SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
  auto* backCamera = back.AddComponent<engine::Camera>();
  backCamera->m_depth = 1;
  std::vector<uint8_t> rgba;
  const int w = view.Frame().Width(), h = view.Frame().Height();
  auto centreIsRed = [&] {
    view.GetRenderer().RenderWorld(scene.world, view.Frame());
    view.Frame().ReadPixels(rgba);
    const glm::u8vec4 p = PixelAt(rgba, w, w / 2, h / 2);
    return p.x > 100 && p.y < 40 && p.z < 40;
  };
  EXPECT_EQ(engine::Camera::Main(scene.world), backCamera);
  EXPECT_FALSE(centreIsRed());
  backCamera->SetEnabled(false);
  EXPECT_EQ(engine::Camera::Main(scene.world), scene.camera);
  EXPECT_TRUE(centreIsRed());
  backCamera->SetEnabled(true);
  back.SetActive(false);
  EXPECT_TRUE(centreIsRed());
  scene.camera->SetEnabled(false);
  EXPECT_EQ(engine::Camera::Main(scene.world), nullptr);
  EXPECT_FALSE(centreIsRed());
}

TEST_F(RenderTest, OrthographicTopCameraRendersIntoItsOwnTarget) {
  ZUV_REQUIRE_DISPLAY();
  engine::GameView& view = *SharedView();
  BoxScene scene;
  // A minimap: straight down over the box, orthographic, into a 64 x 64 target.
  engine::RenderTarget minimap(64, 64);
  auto& top = scene.world.CreateGameObject("Minimap");
  top.GetTransform().SetPosition({0.5f, 20.0f, 4.0f});
  top.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
  auto* topCamera = top.AddComponent<engine::Camera>();
  topCamera->m_projection = engine::CameraProjection::Orthographic;
  topCamera->m_orthographicSize = 4.0f;
  topCamera->m_targetTexture = &minimap;
  EXPECT_EQ(engine::Camera::Main(scene.world), scene.camera);  // cameras with targets are never main
  view.GetRenderer().RenderWorld(scene.world, view.Frame());
  EXPECT_EQ(view.GetRenderer().Stats().cameras, 2);
  std::vector<uint8_t> rgba;
  minimap.ReadPixels(rgba);
  // The box's top (normal up) at the centre; the 1 m box spans 8 of the 64 pixels.
  const glm::u8vec4 centre = PixelAt(rgba, 64, 32, 32);
  EXPECT_GT(centre.x, 150);
  EXPECT_LT(centre.y, 40);
  const glm::u8vec4 off = PixelAt(rgba, 64, 32, 50);
  EXPECT_LT(off.x, 150);  // ground, not box
}

TEST_F(RenderTest, SteadyStateFramesDoNotAllocate) {
  ZUV_REQUIRE_DISPLAY();
#if !defined(ZUV_COUNTS_ALLOCATIONS)
  GTEST_SKIP() << "allocation counting is off under sanitizers";
#else
  engine::GameView& view = *SharedView();
  BoxScene scene;
  // A fuller scene: skeleton chains, spheres, capsules, debug items every frame.
  for (int i = 0; i < 10; ++i) {
    auto& root = scene.world.CreateGameObject("Character");
    root.GetTransform().SetPosition({static_cast<float>(i) - 5.0f, 0.0f, 6.0f});
    root.AddComponent<engine::SkeletonRenderer>();
    engine::Transform* parent = &root.GetTransform();
    for (int b = 0; b < 6; ++b) {
      auto& bone = scene.world.CreateGameObject("Bone", parent);
      bone.GetTransform().SetLocalPosition({0.0f, 0.3f, 0.0f});
      parent = &bone.GetTransform();
    }
    auto& prop = scene.world.CreateGameObject("Prop");
    prop.GetTransform().SetPosition({static_cast<float>(i) - 5.0f, 0.5f, 9.0f});
    prop.AddComponent<engine::ShapeRenderer>(i % 2 ? engine::ShapeKind::Sphere : engine::ShapeKind::Capsule,
                                             glm::vec3(0.3f, 1.2f, 0.3f), glm::vec4(0.2f, 0.6f, 0.9f, 1.0f));
  }
  engine::QualitySettings::SetQualityLevel(2);  // shadows and multisampling too
  engine::Renderer& renderer = view.GetRenderer();
  const glm::vec3 line[] = {{0, 0.1f, 1}, {0, 0.1f, 2}, {0.5f, 0.1f, 3}};
  auto frame = [&] {
    renderer.Debug().AddPolyline(line, 0.02f, glm::vec4(1, 1, 0, 1));
    renderer.Debug().AddLine({0, 0, 0}, {0, 2, 0}, glm::vec4(1, 0, 1, 1));
    view.RenderScene(scene.world);
  };
  for (int i = 0; i < 5; ++i) frame();  // warm-up: storage reaches its size
  const long long before = zuv_alloc::Count();
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(zuv_alloc::Count() - before, 0);
  EXPECT_GT(renderer.Stats().instances, 10 * 6 * 3);
#endif
}

}  // namespace
