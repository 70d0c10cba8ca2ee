// The synthetic slide and jump: their timing fills the clip, the root travels as described, the
// soles stay out of the ground, the jump's feet hold still while planted and leave the ground in
// the air.
#include "samples/synthetic/synthetic_action_clips.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "samples/synthetic/synthetic_humanoid.h"
#include "tests/samples/synthetic_soles.h"

namespace engine {
namespace {

TEST(SyntheticActionClips, TimingRootTravelAndSoles) {
  const Avatar avatar = CreateSyntheticHumanoid();
  struct Case {
    const char* name;
    float travel;     // metres along +z by the contact, and at the end
    float airborne0;  // a stretch with every sole off the ground (empty for the slide)
    float airborne1;
  };
  const Case cases[] = {{"slide", 2.6f, 0.0f, 0.0f}, {"jump", 2.0f, 0.5f, 0.8f}};
  ASSERT_EQ(SyntheticActionClips().size(), 2u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SyntheticActionClip* action = FindSyntheticActionClip(c.name);
    ASSERT_NE(action, nullptr);
    SyntheticClipInfo info;
    const std::unique_ptr<AnimationClip> clip = CreateSyntheticActionClip(c.name, &info);
    ASSERT_TRUE(clip);
    std::string error;
    EXPECT_TRUE(clip->Validate(&error)) << error;
    EXPECT_FALSE(clip->IsLooping());
    EXPECT_EQ(info.name, c.name);
    EXPECT_NEAR(action->windup + action->action + action->followThrough + action->recovery, clip->GetLength(), 1e-4f);
    const float contact = action->windup + action->action;
    EXPECT_NEAR(clip->GetRootMotion(contact).position.z, c.travel, 0.02f);
    EXPECT_NEAR(clip->GetRootAtEnd().position.z, c.travel, 1e-4f);
    EXPECT_NEAR(clip->GetRootAtEnd().position.x, 0.0f, 1e-6f);

    float lowest = 1e9f;
    for (int f = 0; f < clip->FrameCount(); ++f) {
      const float t = static_cast<float>(f) / clip->GetFrameRate();
      const std::vector<glm::vec3> soles = SyntheticSoles(*clip, avatar, t);
      for (const glm::vec3& sole : soles) lowest = std::min(lowest, sole.y);
      if (t > c.airborne0 && t < c.airborne1) {
        for (const glm::vec3& sole : soles) EXPECT_GT(sole.y, 0.05f) << "in the air at " << t;
      }
    }
    EXPECT_GT(lowest, -0.03f) << "a sole sinks into the ground";
    // Both feet hold still over each planted stretch.
    for (const auto& [from, to] : info.leftStance) {
      const std::vector<glm::vec3> a = SyntheticSoles(*clip, avatar, from), b = SyntheticSoles(*clip, avatar, to);
      for (size_t i = 0; i < a.size(); ++i) EXPECT_LT(glm::length(b[i] - a[i]), 0.03f) << from << ".." << to;
    }
  }
  EXPECT_EQ(CreateSyntheticActionClip("cartwheel"), nullptr);
}

}  // namespace
}  // namespace engine
