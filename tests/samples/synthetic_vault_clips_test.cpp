// The synthetic vault clips: their feet clear the obstacle they were made around, they stand on the
// surfaces they plant on, and they start from the walk.
#include "samples/synthetic/synthetic_vault_clips.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "samples/synthetic/synthetic_humanoid.h"
#include "tests/samples/synthetic_soles.h"

namespace engine {
namespace {

TEST(SyntheticVaultClips, SolesClearTheObstacleAndStandOnTheSurfaces) {
  const Avatar avatar = CreateSyntheticHumanoid();
  ASSERT_EQ(SyntheticVaultClips().size(), 3u);
  for (const SyntheticVaultClip& vault : SyntheticVaultClips()) {
    SCOPED_TRACE(vault.name);
    SyntheticClipInfo info;
    const std::unique_ptr<AnimationClip> clip = CreateSyntheticVaultClip(vault.name, &info);
    ASSERT_TRUE(clip);
    EXPECT_EQ(info.name, vault.name);
    EXPECT_FALSE(clip->IsLooping());
    const bool stepOff = vault.name == "step_off";
    // The surface under a clip-frame point: the obstacle's top over its footprint (or the lower
    // ground past the edge), the ground elsewhere.
    auto surface = [&](const glm::vec3& p) {
      if (stepOff) return p.z > vault.obstacleNear ? vault.obstacleTop : 0.0f;
      return p.z >= vault.obstacleNear && p.z <= vault.obstacleFar ? vault.obstacleTop : 0.0f;
    };
    float lowest = 1e9f, overObstacle = 1e9f;
    for (int f = 0; f <= static_cast<int>(std::lround(clip->GetLength() * 30.0f)); ++f) {
      const float t = static_cast<float>(f) / 30.0f;
      for (const glm::vec3& sole : SyntheticSoles(*clip, avatar, t)) {
        const float gap = sole.y - surface(sole);
        lowest = std::min(lowest, gap);
        if (!stepOff && surface(sole) > 0.0f) overObstacle = std::min(overObstacle, gap);
      }
    }
    EXPECT_GT(lowest, -0.003f);  // never into a surface (the foot rolls a little at its plants)
    if (!stepOff) {
      EXPECT_LT(overObstacle, 0.01f);  // a foot does stand on the top
      EXPECT_GT(overObstacle, -0.003f);
    }
    // Each contact's foot stands on its surface at the contact.
    float at = vault.windup;
    for (size_t i = 0; i < vault.actions.size(); ++i) {
      at += vault.actions[i];
      const std::vector<glm::vec3> soles = SyntheticSoles(*clip, avatar, at);
      const glm::vec3 mid = soles[static_cast<size_t>(vault.contactFeet[i]) * 3 + 1];
      EXPECT_NEAR(mid.y, surface(mid), 0.01f) << "contact " << i;
    }
    // The event fits the clip, and the airborne stretch lies within it.
    float length = vault.windup + vault.followThrough + vault.recovery;
    for (float a : vault.actions) length += a;
    EXPECT_LE(length, clip->GetLength() + 1e-4f);
    EXPECT_LT(vault.airborneStart, vault.airborneEnd);
    // It starts from the walk: the root moves at 1.2 m/s along +z over the first half second.
    EXPECT_NEAR(clip->GetRootMotion(0.5f).position.z, 0.6f, 1e-3f);
  }
}

TEST(SyntheticVaultClips, TheRootRisesOntoTheStepAndFallsOffTheLedge) {
  const auto up = CreateSyntheticVaultClip("step_up");
  const auto over = CreateSyntheticVaultClip("step_over");
  const auto off = CreateSyntheticVaultClip("step_off");
  ASSERT_TRUE(up && over && off);
  EXPECT_NEAR(up->GetRootAtEnd().position.y, 0.4f, 1e-4f);
  EXPECT_NEAR(over->GetRootAtEnd().position.y, 0.0f, 1e-4f);
  EXPECT_NEAR(off->GetRootAtEnd().position.y, -1.0f, 1e-4f);
  EXPECT_EQ(CreateSyntheticVaultClip("walk_forward"), nullptr);
  // The locomotion clip factory hands them out by name as well.
  EXPECT_NE(CreateSyntheticClip("step_over"), nullptr);
}

}  // namespace
}  // namespace engine
