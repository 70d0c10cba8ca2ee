#pragma once
// Building blocks for physics tests: objects with one collider placed before the collider is added
// (so that the physics world sees them where they are without a step).

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace physicstest {

inline engine::GameObject& Place(engine::World& world, const std::string& name, const glm::vec3& position,
                                 const glm::quat& rotation = glm::quat(1, 0, 0, 0), int layer = 0) {
  engine::GameObject& object = world.CreateGameObject(name);
  object.GetTransform().SetPositionAndRotation(position, rotation);
  object.SetLayer(layer);
  return object;
}

inline engine::BoxCollider& AddBox(engine::World& world, const std::string& name, const glm::vec3& position,
                                   const glm::vec3& size, const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                                   int layer = 0) {
  engine::GameObject& object = Place(world, name, position, rotation, layer);
  auto* box = object.AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  return *box;
}

inline engine::SphereCollider& AddSphere(engine::World& world, const std::string& name, const glm::vec3& position,
                                         float radius) {
  auto* sphere = Place(world, name, position).AddComponent<engine::SphereCollider>();
  sphere->SetRadius(radius);
  return *sphere;
}

// A ramp rising along +z by angleDegrees from z = 0, as a rotated box whose top face passes through
// the origin's edge.
inline engine::BoxCollider& AddRamp(engine::World& world, const std::string& name, float angleDegrees,
                                    float length = 20.0f) {
  const glm::quat tilt = glm::angleAxis(glm::radians(-angleDegrees), glm::vec3(1, 0, 0));
  const float thickness = 1.0f;
  // Top face centre at half the length along the slope from the origin, box centre below it.
  const glm::vec3 along = tilt * glm::vec3(0, 0, 1);
  const glm::vec3 normal = tilt * glm::vec3(0, 1, 0);
  const glm::vec3 centre = along * (length * 0.5f) - normal * (thickness * 0.5f);
  return AddBox(world, name, centre, glm::vec3(4.0f, thickness, length), tilt);
}

}  // namespace physicstest
