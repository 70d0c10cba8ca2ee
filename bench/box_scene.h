#pragma once
// The benchmarks' scene of scattered boxes: a 100 m x 100 m floor (top at y = 0) and boxes standing
// on it, from a deterministic scatter. Every draw is a statement of its own, so the scene is the
// same whatever order a compiler evaluates constructor arguments in.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"

namespace zuv_bench {

// Deterministic scatter in [lo, hi).
struct Scatter {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  float Next(float lo, float hi) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const float unit = static_cast<float>((state >> 40) & 0xFFFFFF) / static_cast<float>(0x1000000);
    return lo + (hi - lo) * unit;
  }
};

struct SceneBox {
  glm::vec3 position;
  glm::vec3 size;
};

inline void AddBox(engine::World& world, const glm::vec3& position, const glm::vec3& size) {
  engine::GameObject& object = world.CreateGameObject("Box");
  object.GetTransform().SetPosition(position);
  object.AddComponent<engine::BoxCollider>()->SetSize(size);
}

// The floor and `count` boxes 0.5 m to 3 m wide and deep, 0.2 m to maxHeight high, centred within
// 48 m of the origin; returns the boxes.
inline std::vector<SceneBox> BuildBoxScene(engine::World& world, int count, float maxHeight) {
  AddBox(world, {0, -0.5f, 0}, {100, 1, 100});
  Scatter scatter;
  std::vector<SceneBox> boxes;
  for (int i = 0; i < count; ++i) {
    glm::vec3 size;
    size.x = scatter.Next(0.5f, 3.0f);
    size.y = scatter.Next(0.2f, maxHeight);
    size.z = scatter.Next(0.5f, 3.0f);
    glm::vec3 position;
    position.x = scatter.Next(-48, 48);
    position.y = size.y * 0.5f;
    position.z = scatter.Next(-48, 48);
    AddBox(world, position, size);
    boxes.push_back({position, size});
  }
  return boxes;
}

}  // namespace zuv_bench
