// The demo's upper-body wave layer over the walk: the right hand rises while it plays, the layer is
// faded in and out and removed, and the masked layer leaves the feet to the locomotion.

#include <algorithm>

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "engine/animation/animator.h"
#include "engine/core/transform.h"
#include "samples/demo/demo_scene.h"
#include "samples/demo/demo_stick.h"

namespace {

TEST(DemoLayer, TheWaveRaisesTheRightHandOverTheWalkThenTheLayerIsRemoved) {
  const float dt = 1.0f / 60.0f;
  const long frames = static_cast<long>((ZuvSamples::kDemoWaveStart + 3.5f) / dt);
  float handBefore = 0.0f, handDuring = -1e9f, handAfter = 0.0f;
  auto handAboveHips = [](const Zuv::ZuvAnimator& hero) {
    const engine::Animator* animator = hero.EngineAnimator();
    const engine::Transform* hand = animator->GetBoneTransform(engine::HumanBodyBones::RightHand);
    const engine::Transform* hips = animator->GetBoneTransform(engine::HumanBodyBones::Hips);
    return hand->GetPosition().y - hips->GetPosition().y;
  };
  ZuvSamples::DemoOptions options;
  options.frames = frames;
  options.afterFrame = [&](long frame, engine::World&, const Zuv::ZuvAnimator& hero) {
    const float t = static_cast<float>(frame) * dt - ZuvSamples::kDemoWaveStart;
    if (t > -1.0f && t < -0.5f) handBefore = handAboveHips(hero);
    if (t > 0.8f && t < 1.6f) handDuring = std::max(handDuring, handAboveHips(hero));
    if (t > 3.0f) handAfter = handAboveHips(hero);
  };
  const ZuvSamples::DemoSummary s = ZuvSamples::RunDemoScene(options);
  EXPECT_EQ(s.layerClip, "wave");
  EXPECT_EQ(s.layerId, 2);  // the first input after the controller's
  EXPECT_TRUE(s.layerRemoved);
  EXPECT_FLOAT_EQ(s.layerPeakWeight, 1.0f);
  EXPECT_NEAR(s.layerSeconds, 2.4, 0.1);
  // The hand hangs below the hips while walking and rises above them in the wave.
  EXPECT_LT(handBefore, 0.0f);
  EXPECT_GT(handDuring, 0.3f);
  EXPECT_NEAR(handAfter, handBefore, 0.15f);
}

}  // namespace
