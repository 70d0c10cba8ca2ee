// Two-bone IK: exact on reachable targets, clamped on unreachable ones, bending toward the hint.

#include <gtest/gtest.h>

#include "engine/animation/two_bone_ik.h"
#include "tests/support/glm_expect.h"

namespace {

// A leg: hip at the origin, knee 0.4 below, ankle 0.8 below (straight).
const glm::vec3 kRoot(0.0f);
const glm::vec3 kMid(0.0f, -0.4f, 0.0f);
const glm::vec3 kEnd(0.0f, -0.8f, 0.0f);
const glm::vec3 kForward(0.0f, 0.0f, 1.0f);

// Applies the result's rotations to the chain the way a caller does and returns the new end.
glm::vec3 ApplyChain(const engine::TwoBoneIKResult& r, glm::vec3* midOut = nullptr) {
  const glm::vec3 mid = kRoot + r.rootDelta * (kMid - kRoot);
  const glm::vec3 end = mid + r.midDelta * (r.rootDelta * (kEnd - kMid));
  if (midOut) *midOut = mid;
  return end;
}

TEST(TwoBoneIK, ReachesReachableTargetsExactly) {
  const glm::vec3 targets[] = {{0.0f, -0.6f, 0.1f}, {0.3f, -0.5f, 0.2f}, {0.0f, -0.79f, 0.0f}, {0.1f, 0.2f, 0.3f}};
  for (const glm::vec3& target : targets) {
    SCOPED_TRACE(testing::Message() << target.x << " " << target.y << " " << target.z);
    const auto r = engine::SolveTwoBoneIK(kRoot, kMid, kEnd, target, glm::vec3(0.0f), 0.0f, kForward);
    ASSERT_TRUE(r.solved);
    EXPECT_TRUE(r.reached);
    glm::vec3 mid;
    EXPECT_VEC3_NEAR(ApplyChain(r, &mid), target, 1e-5f);
    EXPECT_VEC3_NEAR(r.end, target, 1e-5f);
    // Bone lengths are kept.
    EXPECT_NEAR(glm::length(mid - kRoot), 0.4f, 1e-5f);
    EXPECT_NEAR(glm::length(ApplyChain(r) - mid), 0.4f, 1e-5f);
  }
}

TEST(TwoBoneIK, ClampsUnreachableTargets) {
  const glm::vec3 target(0.0f, -2.0f, 1.0f);
  const auto r = engine::SolveTwoBoneIK(kRoot, kMid, kEnd, target, glm::vec3(0.0f), 0.0f, kForward);
  ASSERT_TRUE(r.solved);
  EXPECT_FALSE(r.reached);
  // The straight limb points at the target, its end at full reach.
  const glm::vec3 expected = glm::normalize(target) * 0.8f;
  EXPECT_VEC3_NEAR(ApplyChain(r), expected, 1e-5f);
  // Too close to fold to: pushed out to |upper - lower| (0 here, so it folds fully); with unequal
  // limbs it stays at the difference.
  const glm::vec3 shortEnd(0.0f, -0.6f, 0.0f);  // lower limb 0.2
  const auto folded =
      engine::SolveTwoBoneIK(kRoot, kMid, shortEnd, glm::vec3(0.0f, -0.05f, 0.0f), glm::vec3(0.0f), 0.0f, kForward);
  ASSERT_TRUE(folded.solved);
  EXPECT_FALSE(folded.reached);
  EXPECT_NEAR(glm::length(folded.end - kRoot), 0.2f, 1e-5f);
}

TEST(TwoBoneIK, BendsTowardTheHintAndKeepsTheCurrentBendWithoutIt) {
  const glm::vec3 target(0.0f, -0.6f, 0.0f);
  struct Case {
    const char* name;
    glm::vec3 mid;  // current knee
    glm::vec3 hint;
    float weight;
    glm::vec3 bendSign;  // expected sign of the new knee's offset from the hip-target line
  } cases[] = {
      {"straight, fallback forward", kMid, glm::vec3(0.0f), 0.0f, {0, 0, 1}},
      {"hint to the right", kMid, {1.0f, -0.4f, 0.0f}, 1.0f, {1, 0, 0}},
      {"current bend backward kept", {0.0f, -0.39f, -0.05f}, glm::vec3(0.0f), 0.0f, {0, 0, -1}},
      {"hint overrides current bend", {0.0f, -0.39f, -0.05f}, {0.0f, -0.4f, 1.0f}, 1.0f, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec3 end = c.mid + glm::normalize(kEnd - c.mid) * 0.4f;
    const auto r = engine::SolveTwoBoneIK(kRoot, c.mid, end, target, c.hint, c.weight, kForward);
    ASSERT_TRUE(r.solved);
    const glm::vec3 offset = r.mid - glm::vec3(0.0f, r.mid.y, 0.0f);
    EXPECT_GT(glm::dot(offset, c.bendSign), 0.1f);
    EXPECT_VEC3_NEAR(r.end, target, 1e-5f);
  }
}

TEST(TwoBoneIK, DegenerateInputChangesNothing) {
  const auto zeroLimb = engine::SolveTwoBoneIK(kRoot, kRoot, kEnd, kEnd, glm::vec3(0.0f), 0.0f, kForward);
  EXPECT_FALSE(zeroLimb.solved);
  const auto atRoot = engine::SolveTwoBoneIK(kRoot, kMid, kEnd, kRoot, glm::vec3(0.0f), 0.0f, kForward);
  EXPECT_FALSE(atRoot.solved);
  EXPECT_EQ(atRoot.rootDelta, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace
