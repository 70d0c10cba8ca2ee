#pragma once
// The demo scene: a few objects with simple components that exercise the frame loop (Update,
// FixedUpdate, hierarchy, time), and a motion-matching character ("Hero") on a database sampled from
// the synthetic locomotion clips, steered by a scripted goal: walk forward, turn right, stop (each for
// a third of the run). `zuv demo` runs it headless and prints its summary.

#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class World;
}
namespace Zuv {
class ZuvAnimator;
}

namespace ZuvSamples {

// What happened during a run, for the summary.
struct DemoSummary {
  long frames = 0;                 // frames ticked
  long long frameCount = 0;        // the world's frame counter afterwards
  double time = 0.0;               // simulated seconds
  double fixedTime = 0.0;          // simulated seconds in fixed steps
  int objects = 0;                 // live game objects
  long updates = 0;                // Update calls over the demo's simple components
  long fixedUpdates = 0;           // FixedUpdate calls over the demo's simple components
  long starts = 0;                 // demo components started
  glm::vec3 walker{0.0f};          // world position of "Walker"
  glm::vec3 prop{0.0f};            // world position of "Turntable/Prop"
  size_t heroPoses = 0;            // poses in the hero's database
  int searches = 0;                // pose searches the hero ran
  long transitions = 0;            // pose changes
  double averageSearchSeconds = 0.0;
  double maxSearchSeconds = 0.0;
  double travelled = 0.0;          // metres along the hero's path (sum of per-frame displacements)
  glm::vec3 heroAt{0.0f};          // the hero's final world position
  std::string playing;             // name of the hero's dominant clip, "nothing" when none
};

// Called after every tick with the frame number (1 for the first), e.g. to draw the frame.
using DemoFrameHook = std::function<void(long frame, engine::World& world, const Zuv::ZuvAnimator& hero)>;

// Builds the scene in a world of its own and ticks it `frames` times at `frameSeconds`.
DemoSummary RunDemoScene(long frames, float frameSeconds = 1.0f / 60.0f, const DemoFrameHook& afterFrame = {});

}  // namespace ZuvSamples
