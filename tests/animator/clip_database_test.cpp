#include <string>

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"

namespace {

using ZuvSamples::AnimatorCharacter;

std::string DominantClipName(const Zuv::ZuvAnimator& animator) {
  const engine::AnimationClip* clip = animator.GetDominantClip();
  return clip ? clip->GetName() : std::string("<none>");
}

// The synthetic locomotion clips sampled into a database, played by a character in the frame loop.
TEST(AnimatorClipDatabaseTest, WalksForwardUnderAForwardGoalAndSettlesWhenItStops) {
  ZuvSamples::SyntheticClipDatabaseDesc layout;
  layout.clipNames.clear();  // every synthetic clip
  ZuvSamples::SyntheticClipDatabase db = ZuvSamples::MakeSyntheticClipDatabase(layout);
  ASSERT_GT(db.data->Poses.size(), 100u);
  engine::LogCapture log;
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  AnimatorCharacter c = factory.Build(world, db.data.get());
  c.engineAnimator->SetApplyRootMotion(true);
  int transitions = 0;
  c.zuv->m_onPoseChanged.AddListener([&](const Zuv::ZuvAnimator::PoseChangeData&) { ++transitions; });

  world.Tick(1.0f / 60.0f);
  EXPECT_EQ(DominantClipName(*c.zuv), "idle");
  c.goal->SetHeadingGoal(1.2f, 0.0f);
  for (int frame = 0; frame < 120; ++frame) world.Tick(1.0f / 60.0f);
  // 60 fps frames are longer than the 0.012 s interval: a search every second frame.
  EXPECT_EQ(c.zuv->SearchCount(), 61);
  EXPECT_GT(transitions, 0);
  // A forward walk: its start or the walk cycle. The same-clip window compares with the chosen pose
  // (the current pose keeps the time of its last full copy), so the search goes back and forth
  // between the two while they cross-fade.
  const std::string walking = DominantClipName(*c.zuv);
  EXPECT_TRUE(walking == "walk_start" || walking.find("forward") != std::string::npos) << walking;
  const glm::vec3 moved = c.object->GetTransform().GetPosition();
  EXPECT_GT(moved.z, 1.0f);
  EXPECT_LT(std::abs(moved.x), 0.5f);

  c.goal->SetHeadingGoal(0.0f, 0.0f);
  for (int frame = 0; frame < 180; ++frame) world.Tick(1.0f / 60.0f);
  const float stopped = c.object->GetTransform().GetPosition().z;
  for (int frame = 0; frame < 30; ++frame) world.Tick(1.0f / 60.0f);
  EXPECT_LT(c.object->GetTransform().GetPosition().z - stopped, 0.2f) << DominantClipName(*c.zuv);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Texts().front();
}

}  // namespace
