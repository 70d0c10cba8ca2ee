// End to end in a short scene: the hero on the synthetic clips with an idle set and Run-tagged run
// clips, driven by the player generator and the speed ramp. Letting go idles it; the strong stick
// at a jog sets the Run favour tag and the run poses are chosen; the weak stick clears it again.

#include <gtest/gtest.h>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/core/world.h"
#include "locomotion/locomotion_speed_ramp.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/synthetic_clip_database.h"

namespace {

TEST(IdleFavourScene, IdleWhenLetGoAndRunPosesWhileTheRunTagIsSet) {
  ZuvSamples::SyntheticClipDatabase db =
      ZuvSamples::MakeSyntheticClipDatabase({.clipNames = {}, .idleSet = true, .runFavourTag = true});
  engine::World world;
  ZuvSamples::AnimatorCharacterFactory factory;
  ZuvSamples::AnimatorCharacter hero =
      factory.Build(world, db.data.get(), {.addGoalSource = false, .addTrajectoryGenerator = true});
  hero.engineAnimator->SetApplyRootMotion(true);
  hero.generator->m_customInput = true;
  hero.generator->m_maxSpeed = 2.4f;
  LocomotionSpeedRamp* ramp = world.CreateGameObject("Ramp").AddComponent<LocomotionSpeedRamp>();
  ramp->m_playerTransform.Reset(&hero.object->GetTransform());
  ramp->m_favourMultiplier = 0.3f;
  Zuv::ZuvAnimator& zuv = *hero.zuv;
  int idleStarts = 0;
  zuv.m_onIdleTriggered.AddListener([&] { ++idleStarts; });

  double matching = 0.0, idle = 0.0, favourSet = 0.0, favoured = 0.0;
  auto frames = [&](int count, float input) {
    for (int i = 0; i < count; ++i) {
      hero.generator->SetInputVector(glm::vec3(0.0f, 0.0f, input));
      world.Tick(1.0f / 60.0f);
      ramp->UpdateSpeedRamp();
      (zuv.IsIdle() ? idle : matching) += 1.0 / 60.0;
      if (Zuv::Any(zuv.FavourTags())) {
        favourSet += 1.0 / 60.0;
        if (Zuv::Any(zuv.ChosenPose().FavourTags & zuv.FavourTags())) favoured += 1.0 / 60.0;
      }
    }
  };

  frames(150, 0.0f);  // 2.5 s let go from a standstill
  EXPECT_EQ(idleStarts, 1);
  EXPECT_GT(idle, 2.0);
  EXPECT_TRUE(zuv.IsIdle());
  EXPECT_EQ(zuv.ChosenPose().AnimType, Zuv::EZuvAnimtype::IdleSet);

  frames(60, 0.5f);  // half stick: walking, no favour tag
  EXPECT_EQ(zuv.CurrentStateId(), 1u);
  EXPECT_EQ(zuv.FavourTags(), Zuv::ETags::None);
  const double matchingBefore = matching;
  EXPECT_GT(matchingBefore, 0.9);

  frames(150, 1.0f);  // full stick: the ramp sets Run
  EXPECT_EQ(zuv.FavourTags(), Zuv::ETags::Tag1);
  EXPECT_FLOAT_EQ(zuv.FavourMultiplier(), 0.3f);
  EXPECT_GT(favourSet, 2.0);
  EXPECT_GT(favoured / favourSet, 0.6);

  frames(60, 0.5f);  // weak again: cleared after the downgrade time
  EXPECT_EQ(zuv.FavourTags(), Zuv::ETags::None);
  EXPECT_NEAR(idle + matching, 7.0, 1e-9);
}

}  // namespace
