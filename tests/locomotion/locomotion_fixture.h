#pragma once
// A world with one character object: an optional mover (a constant world velocity and yaw rate,
// applied in Update before the generator's own Update) and a player trajectory generator, with a
// scripted stick as the world's input.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"

namespace ZuvLocomotionTest {

// The prediction times of the generator examples: horizon 1 s, 20 samples at the default rate.
inline const std::vector<float> kTimes = {-0.3f, -0.15f, 0.2f, 0.4f, 0.6f, 1.0f};

class Mover final : public engine::Component {
 public:
  glm::vec3 velocity{0.0f};  // metres per second, world
  float yawRate = 0.0f;      // degrees per second
  void Update() override {
    engine::Transform& t = *GetTransform();
    const float dt = engine::Time::DeltaTime();
    t.SetPosition(t.GetPosition() + velocity * dt);
    if (yawRate != 0.0f) t.SetRotation(engine::math::AngleAxis(yawRate * dt, engine::math::kUp) * t.GetRotation());
  }
};

struct GeneratorWorld {
  GeneratorWorld() {
    world.SetInputSource(&input);
    object = &world.CreateGameObject("Hero");
    mover = object->AddComponent<Mover>();
    generator = object->AddComponent<Zuv::ZuvTrajectoryGenerator>();
  }
  void Tick(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) world.Tick(dt);
  }
  engine::Transform& transform() { return object->GetTransform(); }

  engine::World world;
  engine::ScriptedInput input;
  engine::GameObject* object = nullptr;
  Mover* mover = nullptr;
  Zuv::ZuvTrajectoryGenerator* generator = nullptr;
};

}  // namespace ZuvLocomotionTest
