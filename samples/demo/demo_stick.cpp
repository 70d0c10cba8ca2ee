#include "samples/demo/demo_stick.h"

#include <array>

namespace ZuvSamples {

namespace {
// Sideways walking is 0.9 m/s in the clips: 0.75 of the 1.2 m/s full stick. In the favour-tag
// stretch full stick is 2.4 m/s: half stick walks (1.2), full stick is between the walk and the run
// (3.0), where the "Run" favour decides.
const glm::vec3 kForward{0.0f, 0.0f, 1.0f};
const std::array<DemoStickPhase, 13> kPhases = {{
    {0.0f, "walk forward", 0.0f, 1.0f, false, kForward},
    {2.5f, "turn 90 right", 1.0f, 0.0f, false, kForward},
    {4.5f, "reverse 180", -1.0f, 0.0f, false, kForward},
    {6.5f, "let go (idle)", 0.0f, 0.0f, false, kForward},
    {10.5f, "strafe right", 0.0f, 0.75f, true, {-1.0f, 0.0f, 0.0f}},
    {13.0f, "over the step", 1.0f, 0.1f, false, kForward},
    {21.5f, "north off the step", 0.0f, 1.0f, false, kForward},
    {24.0f, "west to the wall", -1.0f, 0.0f, false, kForward},
    {39.5f, "slide along the wall", -0.7f, 0.7f, false, kForward},
    {43.0f, "walk, half stick", 0.0f, 0.5f, false, kForward, kDemoJogSpeed, true},
    {44.5f, "jog, Run favoured", 0.0f, 1.0f, false, kForward, kDemoJogSpeed, true},
    {47.5f, "walk, half stick again", 0.0f, 0.5f, false, kForward, kDemoJogSpeed, true},
    {50.0f, "let go, touch the mark", 0.0f, 0.0f, false, kForward, kDemoWalkSpeed, false, "touch"},
}};
}  // namespace

std::span<const DemoStickPhase> DemoStickPhases() { return kPhases; }

const DemoStickPhase& DemoStickAt(float seconds) {
  size_t index = 0;
  while (index + 1 < kPhases.size() && seconds >= kPhases[index + 1].start) ++index;
  return kPhases[index];
}

}  // namespace ZuvSamples
