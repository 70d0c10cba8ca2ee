// Curves (Hermite keys), skeleton lookups and pose helpers.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/animation/animation_curve.h"
#include "engine/animation/pose.h"
#include "engine/animation/skeleton.h"

namespace engine {
namespace {

// Checks keyframe curves, a three-bone skeleton and the pose functions built on it against values
// worked out by hand. The curve tests stand alone. ThreeBones supplies one small hierarchy to both
// the lookup test and the model-space test, so changing its bind values moves the expected numbers
// in both. The blend test builds one-bone poses directly, without a skeleton. NaN is fed in at
// several points to pin down how bad numbers are refused, ignored or reported.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(AnimationCurve, HermiteAndClampTable) {
  const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  const AnimationCurve line = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
  // Zero values at both ends, slope 2 leaving the first and arriving at the second key.
  const AnimationCurve bump({{0.0f, 0.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 2.0f, 0.0f}});
  // The query at 2.5 falls between the keys at 0 and 5, so this row covers interpolation of equal
  // values, not clamping.
  const AnimationCurve constant = AnimationCurve::Constant(0.0f, 5.0f, 7.0f);
  const AnimationCurve single({{1.0f, 3.0f, 0.0f, 0.0f}});
  const AnimationCurve empty;
  const struct {
    const AnimationCurve* curve;
    float t;
    float expected;
  } cases[] = {
      {&ease, 0.5f, 0.5f},    {&ease, 0.25f, 0.15625f}, {&ease, -1.0f, 0.0f},     {&ease, 2.0f, 1.0f},
      {&line, 1.0f, 2.0f},    {&line, 0.5f, 1.0f},      {&line, -3.0f, 0.0f},     {&line, 9.0f, 4.0f},
      {&bump, 0.5f, 0.0f},    {&bump, 0.25f, 0.1875f},  {&bump, 0.75f, -0.1875f}, {&constant, 2.5f, 7.0f},
      {&single, -5.0f, 3.0f}, {&single, 5.0f, 3.0f},    {&empty, 1.0f, 0.0f},     {&ease, kNaN, 0.0f},
  };
  // Times outside the keys give the nearest end value, a lone key answers for every time, and an
  // empty curve gives 0. With t = 0.25, ease is 3t^2 - 2t^3 = 0.1875 - 0.03125 = 0.15625. Bump has
  // only tangent terms there: 2 * (0.140625 - 0.046875) = 0.1875.
  for (const auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-6f) << "t=" << c.t;
}

TEST(AnimationCurve, KeysStaySortedFiniteAndUnique) {
  // The keys arrive out of order and one has a NaN time. That one is dropped and the rest are
  // sorted, which leaves times 0, 1 and 2.
  AnimationCurve curve({{2.0f, 20.0f, 0, 0}, {kNaN, 1.0f, 0, 0}, {0.0f, 0.0f, 0, 0}, {1.0f, 10.0f, 0, 0}});
  ASSERT_EQ(curve.KeyCount(), 3);
  EXPECT_EQ(curve.Keys()[0].time, 0.0f);
  EXPECT_EQ(curve.Keys()[2].time, 2.0f);
  EXPECT_EQ(curve.AddKey(1.0f, 11.0f), 1);  // same time replaces
  EXPECT_EQ(curve.KeyCount(), 3);
  EXPECT_EQ(curve.AddKey(Keyframe{kNaN, 0, 0, 0}), -1);
  // AddKey returns the index where the key ended up: 1.5 lands after the keys at 0 and 1, so 2.
  EXPECT_EQ(curve.AddKey(1.5f, 15.0f), 2);
  EXPECT_FLOAT_EQ(curve.Duration(), 2.0f);
  curve.SmoothTangents();
  // The smoothed slope runs between the neighbours at times 0 and 1.5, giving 15 / 1.5 = 10. The
  // key's own value, now 11, does not enter into it.
  EXPECT_FLOAT_EQ(curve.Keys()[1].outTangent, (15.0f - 0.0f) / 1.5f);
  EXPECT_TRUE(curve.RemoveKey(0));
  EXPECT_FALSE(curve.RemoveKey(9));
}

// Each expected index serves as the parent of the next bone, so the order of the AddBone calls
// matters. Spine alone carries a rotation and a scale, which makes a mistake in composing parent
// and child visible at Chest.
Skeleton ThreeBones() {
  Skeleton s;
  EXPECT_EQ(s.AddBone(Bone{"Hips", -1, {0, 1, 0}, glm::identity<glm::quat>(), glm::vec3(1)}), 0);
  EXPECT_EQ(
      s.AddBone(Bone{"Spine", 0, {0, 0.5f, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), glm::vec3(2)}),
      1);
  EXPECT_EQ(s.AddBone(Bone{"Chest", 1, {0, 0, 1}, glm::identity<glm::quat>(), glm::vec3(1)}), 2);
  return s;
}

TEST(Skeleton, FindsBonesByNameAndPath) {
  Skeleton s = ThreeBones();
  EXPECT_EQ(s.FindBone("Chest"), 2);
  EXPECT_EQ(s.FindBone("Tail"), -1);
  EXPECT_EQ(s.GetPath(2), "Hips/Spine/Chest");
  // An index outside the skeleton gives an empty path, and an empty path in turn finds no bone.
  EXPECT_EQ(s.GetPath(7), "");
  const struct {
    const char* path;
    int bone;
  } paths[] = {{"Hips", 0},        {"Hips/Spine", 1},   {"Hips/Spine/Chest", 2}, {"Spine", -1},
               {"Hips/Chest", -1}, {"Hips//Spine", -1}, {"Hips/Spine/", -1},     {"", -1}};
  // A path must start at the root and name each bone on the way down. Skipped levels, doubled
  // slashes and a trailing slash all fail to match.
  for (const auto& p : paths) EXPECT_EQ(s.FindBoneByPath(p.path), p.bone) << p.path;
  // Bad bones are refused and change nothing.
  EXPECT_EQ(s.AddBone(Bone{"Chest", 0}), -1);  // name taken
  EXPECT_EQ(s.AddBone(Bone{"", 0}), -1);
  // The new bone would get index 3, so parent 5 cannot come before it.
  EXPECT_EQ(s.AddBone(Bone{"Late", 5}), -1);  // parent not before it
  // -1 marks a root; other negative parents are refused.
  EXPECT_EQ(s.AddBone(Bone{"Loop", -2}), -1);
  EXPECT_EQ(s.BoneCount(), 3);
  EXPECT_TRUE(s.Validate());
  // GetBone hands out a mutable bone, so this edit bypasses the checks in AddBone and only
  // Validate can report it.
  s.GetBone(1).localPosition.x = kNaN;
  std::string error;
  EXPECT_FALSE(s.Validate(&error));
  EXPECT_EQ(error, "bone 'Spine' has a non-finite bind pose");
}

TEST(Pose, ModelSpaceComposesRotationScaleAndPosition) {
  const Skeleton s = ThreeBones();
  std::vector<BoneTransform> model;
  ComputeModelSpace(s, Pose::FromBind(s), model);
  ASSERT_EQ(model.size(), 3u);
  // Chest: Spine turned 90 degrees about y (so +z becomes +x) and scaled 2: (0,1.5,0) + (2,0,0).
  EXPECT_NEAR(glm::length(model[2].position - glm::vec3(2.0f, 1.5f, 0.0f)), 0.0f, 1e-6f);
  EXPECT_NEAR(model[2].scale.x, 2.0f, 1e-6f);
  std::vector<glm::mat4> matrices;
  ComputeModelSpace(s, Pose::FromBind(s), matrices);
  const glm::vec4 p = matrices[2] * glm::vec4(0, 0, 0, 1);
  // The matrix overload must put the bone's origin where the BoneTransform overload puts its
  // position.
  EXPECT_NEAR(glm::length(glm::vec3(p) - model[2].position), 0.0f, 1e-6f);
  // Inverse undoes Compose.
  const BoneTransform id = BoneTransform::Compose(BoneTransform::Inverse(model[2]), model[2]);
  EXPECT_NEAR(glm::length(id.position), 0.0f, 1e-5f);
  // w may be 1 or -1, since q and -q are the same rotation.
  EXPECT_NEAR(std::fabs(id.rotation.w), 1.0f, 1e-6f);
}

TEST(Pose, BlendsTakeTheShortWayAndAccumulateByWeight) {
  Pose a, b, out;
  const glm::quat yaw90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  a.local = {BoneTransform{{0, 0, 0}, glm::identity<glm::quat>(), glm::vec3(1)}};
  b.local = {BoneTransform{{2, 0, 0}, -yaw90, glm::vec3(3)}};  // same orientation, opposite sign
  BlendPoses(a, b, 0.5f, out);
  const glm::quat yaw45 = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
  // The absolute dot product ignores the sign of the result, so either quaternion for 45 degrees
  // passes.
  EXPECT_GT(std::fabs(glm::dot(out.local[0].rotation, yaw45)), 1.0f - 1e-6f);
  EXPECT_FLOAT_EQ(out.local[0].position.x, 1.0f);
  EXPECT_FLOAT_EQ(out.local[0].scale.y, 2.0f);
  // The same orientation in both signs blends to itself, not toward zero.
  Pose c = a;
  c.local[0].rotation = -a.local[0].rotation;
  BlendPoses(a, c, 0.5f, out);
  // Averaging the raw components of q and -q at 0.5 would give a zero quaternion, which has no
  // direction to normalise.
  EXPECT_GT(std::fabs(out.local[0].rotation.w), 1.0f - 1e-6f);

  PoseAccumulator acc;
  acc.Reset(1);
  acc.Add(a, 1.0f);
  acc.Add(b, 3.0f);
  acc.Add(b, 0.0f);  // ignored
  acc.Add(b, kNaN);  // ignored
  acc.Finish(a, true, out);
  // Dividing by the total weight gives (0 * 1 + 2 * 3) / 4 = 1.5. Had the zero or NaN weight been
  // counted, the NaN would have spread into this sum.
  EXPECT_FLOAT_EQ(out.local[0].position.x, 1.5f);
  EXPECT_NEAR(glm::length(out.local[0].rotation), 1.0f, 1e-6f);
  // Un-normalised with weight 0.5: the other half comes from the fallback.
  acc.Reset(1);
  acc.Add(b, 0.5f);
  acc.Finish(a, false, out);
  // 0.5 * 2 from b plus 0.5 * 0 from the fallback a; the scale below is 0.5 * 3 + 0.5 * 1 = 2.
  EXPECT_FLOAT_EQ(out.local[0].position.x, 1.0f);
  EXPECT_FLOAT_EQ(out.local[0].scale.x, 2.0f);
  acc.Reset(1);
  acc.Finish(b, true, out);  // no weight at all: the fallback
  EXPECT_FLOAT_EQ(out.local[0].position.x, 2.0f);
}

}  // namespace
}  // namespace engine
