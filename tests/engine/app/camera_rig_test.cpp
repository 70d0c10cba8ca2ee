// The follow-and-orbit camera rig under scripted input.

#include "engine/app/render/camera_rig.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "tests/support/glm_expect.h"

namespace {

class CameraRigTest : public ::testing::Test {
 protected:
  CameraRigTest() {
    world.SetInputSource(&input);
    target = &world.CreateGameObject("Player");
    target->GetTransform().SetPosition({2.0f, 0.0f, 3.0f});
    auto& cameraObject = world.CreateGameObject("Camera");
    camera = &cameraObject.GetTransform();
    rig = cameraObject.AddComponent<engine::CameraRig>();
    rig->m_pitch = 0.0f;
    rig->m_yaw = 0.0f;
    rig->m_distance = 4.0f;
    rig->m_pivotHeight = 1.0f;
    rig->m_followSharpness = 0.0f;  // snap: exact positions
    // The pointers held by the fixture are borrowed from objects that the world creates.
    rig->SetFollowTarget(&target->GetTransform());
  }
  engine::World world;
  engine::ScriptedInput input;
  engine::GameObject* target = nullptr;
  engine::Transform* camera = nullptr;
  engine::CameraRig* rig = nullptr;
};

TEST_F(CameraRigTest, FollowsItsTargetFromBehindAndLooksAtIt) {
  world.Tick(1.0f / 60.0f);
  // The pivot is the target raised by m_pivotHeight, (2, 1, 3). At yaw 0 the camera looks along
  // +z, so it sits 4 units back, at z = 3 - 4 = -1.
  EXPECT_VEC3_NEAR(camera->GetPosition(), glm::vec3(2.0f, 1.0f, -1.0f), 1e-4f);
  EXPECT_VEC3_NEAR(camera->Forward(), glm::vec3(0, 0, 1), 1e-4f);
  target->GetTransform().SetPosition({5.0f, 0.0f, 3.0f});
  world.Tick(1.0f / 60.0f);
  EXPECT_VEC3_NEAR(camera->GetPosition(), glm::vec3(5.0f, 1.0f, -1.0f), 1e-4f);
  // A separate look-at target turns the camera toward it.
  auto& other = world.CreateGameObject("Door");
  other.GetTransform().SetPosition({5.0f, 0.0f, 10.0f});
  rig->SetLookAtTarget(&other.GetTransform());
  world.Tick(1.0f / 60.0f);
  // The door is straight ahead. Its origin is at height 0 and the camera at 1, yet the expected
  // direction is level, so the aim point is raised above the door's origin.
  EXPECT_VEC3_NEAR(camera->Forward(), glm::vec3(0, 0, 1), 1e-4f);
  other.GetTransform().SetPosition({9.0f, 0.0f, -1.0f});
  world.Tick(1.0f / 60.0f);
  // From (5, 1, -1) the door now lies 4 units along +x, while the camera keeps following the
  // player.
  EXPECT_VEC3_NEAR(camera->Forward(), glm::vec3(1, 0, 0), 1e-4f);
}

TEST_F(CameraRigTest, OrbitsOnlyWithTheRightButtonAndZoomsWithTheWheel) {
  input.SetAxis("Mouse X", 15.0f);  // 15 * 6 degrees = 90
  world.Tick(1.0f / 60.0f);
  // The mouse moved, but without the button the yaw must not change. The scripted axis keeps its
  // value, so the next tick applies the same 15 once the button is down.
  EXPECT_FLOAT_EQ(rig->m_yaw, 0.0f);
  input.PressMouseButton(1);
  world.Tick(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(rig->m_yaw, 90.0f);
  // Yaw 90: the camera sits on the target's -x side, looking along +x.
  EXPECT_VEC3_NEAR(camera->GetPosition(), glm::vec3(-2.0f, 1.0f, 3.0f), 1e-4f);
  EXPECT_VEC3_NEAR(camera->Forward(), glm::vec3(1, 0, 0), 1e-4f);
  input.ReleaseMouseButton(1);
  // Cleared because a scripted axis holds its value until it is set again.
  input.SetAxis("Mouse X", 0.0f);
  input.SetAxis("Mouse ScrollWheel", 1.0f);
  world.Tick(1.0f / 60.0f);
  // One wheel step forward multiplies the distance by 0.88, taking 4 to 3.52.
  EXPECT_NEAR(rig->m_distance, 4.0f * 0.88f, 1e-5f);
  // A negative value zooms out, far enough here to run into the limit.
  input.SetAxis("Mouse ScrollWheel", -100.0f);
  world.Tick(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(rig->m_distance, rig->m_maxDistance);  // clamped
}

}  // namespace
