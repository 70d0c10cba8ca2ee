#pragma once
// The demo's scripted stick: what the player "holds" at each moment of the run, in world axes (no
// camera: x right, z forward). The hero walks forward, turns right by 90 degrees, reverses (180),
// stops, then strafes to its right while facing the way it came back. It then walks east up onto
// the level's step, north off it, west to the wall, and into the wall at 45 degrees, sliding north
// along it.

#include <span>

#include <glm/vec3.hpp>

namespace ZuvSamples {

inline constexpr float kDemoWalkSpeed = 1.2f;  // metres per second at full stick (the walk clips)
// The script's length at 60 frames a second (the last phase's share included).
inline constexpr long kDemoScriptFrames = 2400;

struct DemoStickPhase {
  float start = 0.0f;   // seconds into the run
  const char* name = "";
  float horizontal = 0.0f;  // axis "Horizontal", [-1, 1]
  float vertical = 0.0f;    // axis "Vertical", [-1, 1]
  bool strafe = false;      // the generator strafes, facing strafeDirection
  glm::vec3 strafeDirection{0.0f, 0.0f, 1.0f};
};

// The phases in time order; the last one lasts to the end of the run.
std::span<const DemoStickPhase> DemoStickPhases();
// The phase in force `seconds` into the run.
const DemoStickPhase& DemoStickAt(float seconds);

}  // namespace ZuvSamples
