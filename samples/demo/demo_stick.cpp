#include "samples/demo/demo_stick.h"

#include <array>

namespace ZuvSamples {

namespace {
// Sideways walking is 0.9 m/s in the clips: 0.75 of the 1.2 m/s full stick.
constexpr std::array<DemoStickPhase, 9> kPhases = {{
    {0.0f, "walk forward", 0.0f, 1.0f, false, {0.0f, 0.0f, 1.0f}},
    {2.5f, "turn 90 right", 1.0f, 0.0f, false, {0.0f, 0.0f, 1.0f}},
    {4.5f, "reverse 180", -1.0f, 0.0f, false, {0.0f, 0.0f, 1.0f}},
    {6.5f, "stop", 0.0f, 0.0f, false, {0.0f, 0.0f, 1.0f}},
    {7.5f, "strafe right", 0.0f, 0.75f, true, {-1.0f, 0.0f, 0.0f}},
    {10.0f, "over the step", 1.0f, 0.1f, false, {0.0f, 0.0f, 1.0f}},
    {18.5f, "north off the step", 0.0f, 1.0f, false, {0.0f, 0.0f, 1.0f}},
    {21.0f, "west to the wall", -1.0f, 0.0f, false, {0.0f, 0.0f, 1.0f}},
    {36.5f, "slide along the wall", -0.7f, 0.7f, false, {0.0f, 0.0f, 1.0f}},
}};
}  // namespace

std::span<const DemoStickPhase> DemoStickPhases() { return kPhases; }

const DemoStickPhase& DemoStickAt(float seconds) {
  size_t index = 0;
  while (index + 1 < kPhases.size() && seconds >= kPhases[index + 1].start) ++index;
  return kPhases[index];
}

}  // namespace ZuvSamples
