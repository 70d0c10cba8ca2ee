/*
 * Builds small object trees in a World and checks the poses that come back after moving, turning,
 * scaling and reparenting them. Each test makes its own World, so no state passes between tests,
 * and the expected numbers are worked out by hand or from the local-to-world matrix. Vectors are
 * compared per component and rotations through a sign-blind dot product. One test adds a component
 * that records positions from its callbacks, which makes the order of steps inside a reparent
 * visible.
 */
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::World;

// Turns by degrees about +y. Yaw(90) takes +z to +x and +x to -z, and the expected values below
// rest on that.
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A quaternion and its negation are the same rotation, so their dot product may be 1 or -1 and the
// absolute value accepts both. The dot is the cosine of half the angle between them, so the 1e-5
// tolerance lets through about half a degree.
void ExpectRotation(const glm::quat& actual, const glm::quat& expected) {
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

TEST(Transform, AxesFollowLeftHandedYUpConvention) {
  World world;
  Transform& t = world.CreateGameObject("t").GetTransform();
  ExpectVec(t.Forward(), {0, 0, 1});
  ExpectVec(t.Right(), {1, 0, 0});
  ExpectVec(t.Up(), {0, 1, 0});
  t.SetRotation(Yaw(90));
  ExpectVec(t.Forward(), {1, 0, 0});  // AngleAxis(90, up) * forward = right
  ExpectVec(t.Right(), {0, 0, -1});
}

TEST(Transform, ChildWorldPoseComposesParentTimesLocal) {
  World world;
  GameObject& parent = world.CreateGameObject("parent");
  GameObject& child = world.CreateGameObject("child", &parent.GetTransform());
  Transform& p = parent.GetTransform();
  Transform& c = child.GetTransform();
  p.SetPositionAndRotation({1, 2, 3}, Yaw(90));
  p.SetLocalScale({2, 2, 2});
  c.SetLocalPosition({0, 0, 1});
  c.SetLocalRotation(Yaw(90));
  ExpectVec(c.GetPosition(), {3, 2, 3});  // one unit forward, scaled by 2, turned to +x
  ExpectRotation(c.GetRotation(), Yaw(180));
  ExpectVec(c.GetLossyScale(), {2, 2, 2});

  // World setters have to undo the parent. The offset from the parent is (4, 3, 2); turned back by
  // 90 degrees and halved it becomes the local position (-1, 1.5, 2).
  c.SetPosition({5, 5, 5});
  ExpectVec(c.GetPosition(), {5, 5, 5});
  c.SetRotation(Yaw(-45));
  ExpectRotation(c.GetRotation(), Yaw(-45));
  // The local rotation is the world one with the parent's taken off: -45 - 90 = -135.
  ExpectRotation(c.GetLocalRotation(), Yaw(-135));
}

TEST(Transform, PointDirectionVectorRoundTripsWithNonUniformScale) {
  World world;
  GameObject& a = world.CreateGameObject("a");
  GameObject& b = world.CreateGameObject("b", &a.GetTransform());
  a.GetTransform().SetPositionAndRotation({1, 0, -2}, Yaw(30));
  // A non-uniform scale above a rotated child gives shear, which no single position, rotation and
  // scale can express. Point and vector conversions must therefore agree with the full matrix, not
  // with a recombined world pose.
  a.GetTransform().SetLocalScale({1, 3, 0.5f});
  b.GetTransform().SetLocalPosition({0.5f, 1, 2});
  b.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(40.0f), glm::normalize(glm::vec3(1, 1, 0))));
  b.GetTransform().SetLocalScale({2, 1, 1});
  const Transform& t = b.GetTransform();

  const glm::vec3 samples[] = {{0, 0, 0}, {1, 0, 0}, {0.3f, -2, 5}, {-4, 1, 0.25f}};
  const glm::mat4 m = t.GetLocalToWorldMatrix();
  for (const glm::vec3& s : samples) {
    // With w = 1 the translation applies; with w = 0 on the next check it drops out, which is the
    // difference between a point and a vector.
    ExpectVec(t.TransformPoint(s), glm::vec3(m * glm::vec4(s, 1)));
    ExpectVec(t.TransformVector(s), glm::vec3(m * glm::vec4(s, 0)));
    ExpectVec(t.InverseTransformPoint(t.TransformPoint(s)), s);
    ExpectVec(t.InverseTransformVector(t.TransformVector(s)), s);
    ExpectVec(t.InverseTransformDirection(t.TransformDirection(s)), s);
    // Directions are rotated only, so their length survives even under the scales set above.
    EXPECT_NEAR(glm::length(t.TransformDirection(s)), glm::length(s), 1e-4f);
  }
  ExpectVec(t.TransformPoint({0, 0, 0}), t.GetPosition());
}

TEST(Transform, ReparentKeepsWorldPoseUnlessAsked) {
  World world;
  GameObject& parent = world.CreateGameObject("parent");
  GameObject& go = world.CreateGameObject("go");
  parent.GetTransform().SetPositionAndRotation({10, 0, 0}, Yaw(90));
  parent.GetTransform().SetLocalScale({2, 2, 2});
  go.GetTransform().SetPositionAndRotation({1, 2, 3}, Yaw(10));

  // Without a second argument the world pose is kept, so the local values must change: the scale
  // becomes 0.5 under the doubled parent, and the position becomes (-1.5, 1, -4.5).
  ASSERT_TRUE(go.GetTransform().SetParent(&parent.GetTransform()));
  ExpectVec(go.GetTransform().GetPosition(), {1, 2, 3});
  ExpectRotation(go.GetTransform().GetRotation(), Yaw(10));
  ExpectVec(go.GetTransform().GetLossyScale(), {1, 1, 1});
  EXPECT_EQ(world.Roots().size(), 1u);

  const glm::vec3 local = go.GetTransform().GetLocalPosition();
  // Passing false keeps the local values instead. With no parent left they are the world values,
  // so the object jumps to its former local position, and it counts as a root again.
  ASSERT_TRUE(go.GetTransform().SetParent(nullptr, false));
  ExpectVec(go.GetTransform().GetPosition(), local);
  EXPECT_EQ(world.Roots().size(), 2u);
}

// Records the world pose it sees in OnEnable / OnDisable.
struct PoseWatcher : engine::Component {
  // One entry per callback, in call order, so the size also tells how many callbacks have run.
  std::vector<glm::vec3> seen;
  void OnEnable() override { seen.push_back(GetTransform()->GetPosition()); }
  void OnDisable() override { seen.push_back(GetTransform()->GetPosition()); }
};

TEST(Transform, ReparentRunsEnableAndDisableWithTheWorldPoseAlreadyKept) {
  World world;
  GameObject& off = world.CreateGameObject("off");
  GameObject& on = world.CreateGameObject("on");
  off.SetActive(false);
  off.GetTransform().SetPosition({100, 0, 0});
  on.GetTransform().SetPosition({-50, 0, 0});
  GameObject& go = world.CreateGameObject("go");
  go.GetTransform().SetPosition({1, 2, 3});
  // Under an inactive parent the object is inactive too, so adding the watcher must not run
  // OnEnable yet.
  ASSERT_TRUE(go.GetTransform().SetParent(&off.GetTransform()));
  auto* watcher = go.AddComponent<PoseWatcher>();
  ASSERT_TRUE(watcher->seen.empty());

  // Becomes active: OnEnable already sees the kept world pose, not the old local offset.
  ASSERT_TRUE(go.GetTransform().SetParent(&on.GetTransform()));
  ASSERT_EQ(watcher->seen.size(), 1u);
  // Running OnEnable before the local position is recomputed would give (-149, 2, 3): the old
  // local x of -99 under the new parent at -50.
  ExpectVec(watcher->seen[0], {1, 2, 3});
  // Becomes inactive: OnDisable too.
  ASSERT_TRUE(go.GetTransform().SetParent(&off.GetTransform()));
  ASSERT_EQ(watcher->seen.size(), 2u);
  ExpectVec(watcher->seen[1], {1, 2, 3});
}

TEST(Transform, ReparentIntoOwnSubtreeIsRefused) {
  // The capture has to exist before the refused calls, because their error lines are counted at
  // the end.
  engine::LogCapture capture;
  World world;
  GameObject& a = world.CreateGameObject("a");
  GameObject& b = world.CreateGameObject("b", &a.GetTransform());
  EXPECT_FALSE(a.GetTransform().SetParent(&b.GetTransform()));
  EXPECT_FALSE(a.GetTransform().SetParent(&a.GetTransform()));
  EXPECT_EQ(a.GetTransform().GetParent(), nullptr);
  EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2);
}

TEST(Transform, FindByPathRootAndSiblings) {
  World world;
  GameObject& hips = world.CreateGameObject("Hips");
  GameObject& spine = world.CreateGameObject("Spine", &hips.GetTransform());
  GameObject& chest = world.CreateGameObject("Chest", &spine.GetTransform());
  GameObject& leg = world.CreateGameObject("LeftLeg", &hips.GetTransform());
  leg.SetActive(false);
  struct Case {
    const char* path;
    const Transform* expected;
  } cases[] = {
      {"Spine/Chest", &chest.GetTransform()},
      {"Spine", &spine.GetTransform()},
      {"LeftLeg", &leg.GetTransform()},  // inactive objects are found by path
      {"", &hips.GetTransform()},
      {"Spine/Missing", nullptr},
      {"Chest", nullptr},  // only direct children at each level
  };
  for (const Case& c : cases) EXPECT_EQ(hips.GetTransform().Find(c.path), c.expected) << c.path;
  EXPECT_EQ(&chest.GetTransform().GetRoot(), &hips.GetTransform());
  // Siblings are numbered from 0 in creation order: Spine is 0 and LeftLeg is 1.
  EXPECT_EQ(leg.GetTransform().GetSiblingIndex(), 1);
  EXPECT_TRUE(chest.GetTransform().IsChildOf(hips.GetTransform()));
  EXPECT_EQ(world.Find("Hips/Spine/Chest"), &chest);
  EXPECT_EQ(world.Find("/Hips/Spine"), &spine);
  // Unlike Transform::Find, a bare name given to the world matches at depth, but inactive objects
  // are skipped unless the second argument is true.
  EXPECT_EQ(world.Find("Chest"), &chest);
  EXPECT_EQ(world.Find("LeftLeg"), nullptr);
  EXPECT_EQ(world.Find("LeftLeg", true), &leg);
}

TEST(Transform, TranslateRotateAndLookAt) {
  World world;
  Transform& t = world.CreateGameObject("t").GetTransform();
  t.SetRotation(Yaw(90));
  t.Translate({0, 0, 2});  // own axes: forward is +x
  ExpectVec(t.GetPosition(), {2, 0, 0});
  t.Translate({0, 0, 2}, engine::ESpace::World);
  ExpectVec(t.GetPosition(), {2, 0, 2});
  t.Rotate({0, 90, 0});
  ExpectRotation(t.GetRotation(), Yaw(180));
  // From (2, 0, 2) the target lies straight along +z, so the half turn made just before is
  // replaced, not added to.
  t.LookAt({2, 0, 10});
  ExpectVec(t.Forward(), {0, 0, 1});
  t.LookAt(t.GetPosition());  // degenerate: unchanged
  ExpectVec(t.Forward(), {0, 0, 1});
}

}  // namespace
