#pragma once
// The demo's scripted stick: what the player "holds" at each moment of the run, in world axes (no
// camera: x right, z forward). The hero walks forward, turns right by 90 degrees, reverses (180),
// lets go for four seconds (the hero comes to rest and idles), strafes to its right while facing the
// way it came back, then walks east up onto the level's step, north off it, west to the wall, and
// into the wall at 45 degrees, sliding north along it. Last it walks, runs and walks again along +z
// with the speed ramp on: the strong stick sets the "Run" favour tag, the weak one clears it again
// after the ramp's downgrade time. Then it lets go and the hero plays the "touch" event toward a
// mark placed on the ground ahead of it (samples/demo/demo_scene.h).

#include <span>

#include <glm/vec3.hpp>

namespace ZuvSamples {

inline constexpr float kDemoWalkSpeed = 1.2f;  // metres per second at full stick (the walk clips)
// The script's length at 60 frames a second (the last phase's share included).
inline constexpr long kDemoScriptFrames = 3180;

struct DemoStickPhase {
  float start = 0.0f;  // seconds into the run
  const char* name = "";
  float horizontal = 0.0f;  // axis "Horizontal", [-1, 1]
  float vertical = 0.0f;    // axis "Vertical", [-1, 1]
  bool strafe = false;      // the generator strafes, facing strafeDirection
  glm::vec3 strafeDirection{0.0f, 0.0f, 1.0f};
  float maxSpeed = kDemoWalkSpeed;  // the generator's speed at full stick, metres per second
  bool speedRamp = false;           // the speed ramp is updated (it switches the "Run" favour tag)
  const char* event = nullptr;      // an event begun by name when the phase starts
};

// The upper-body wave layer plays over the walk west to the wall from this moment (seconds into the
// run): faded in, played once, faded out and removed (samples/demo/demo_scene.h).
inline constexpr float kDemoWaveStart = 26.0f;
inline constexpr float kDemoWaveFade = 0.4f;  // seconds, in and out

inline constexpr float kDemoJogSpeed = 2.4f;  // full stick in the favour-tag stretch, m/s

// The phases in time order; the last one lasts to the end of the run.
std::span<const DemoStickPhase> DemoStickPhases();
// The phase in force `seconds` into the run.
const DemoStickPhase& DemoStickAt(float seconds);

}  // namespace ZuvSamples
