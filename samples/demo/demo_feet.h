#pragma once
// The demo's feet: a stone ramp and wooden steps across the hero's path, foot IK on the hero with
// two effects players (one per foot) that play a footstep sound chosen by the surface tag, an audio
// listener on the hero, and the foot figures of the summary, measured after every frame from the
// written foot bones.

#include <array>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Animator;
class GameObject;
class World;
class AudioSource;
}  // namespace engine
namespace Brinkwell {
class FootIK;
class EffectsPlayer;
}  // namespace Brinkwell

namespace ZuvSamples {

struct DemoSummary;

class DemoFeet {
 public:
  // The ramp ("Ramp", tag "Stone", rising 0.1 m from z = 0.6 to z = 1.4) and two steps ("Steps",
  // tag "Wood", tops at 0.1 m and 0.2 m up to z = 4), on the floor's layer.
  static void AddSurfaces(engine::World& world);

  // With footIK off only the measurements run (the comparison run). With an audio path the mixed
  // sound of the run is recorded (offline mixing).
  DemoFeet(engine::World& world, engine::GameObject& hero, engine::Animator& animator, bool footIK, bool recordAudio);

  void AfterFrame(float dt);
  // Fills the summary's foot fields; writes the recording to audioPath when not empty.
  void Finish(DemoSummary& summary, const std::string& audioPath);

 private:
  engine::World& m_world;
  engine::GameObject& m_hero;
  engine::Animator& m_animator;
  Brinkwell::FootIK* m_footIK = nullptr;
  std::vector<engine::AudioSource*> m_sources;
  bool m_recordAudio = false;
  // Height above the surface at which the written feet stand on level ground: the skin width the
  // hero's controller keeps under its capsule without foot IK (the animation stands on the hero's
  // origin), 0 with foot IK (it brings the feet down onto the surface).
  float m_contactHeight = 0.0f;

  std::array<glm::vec3, 2> m_prevFoot{};
  std::array<bool, 2> m_prevPlanted{};
  std::array<bool, 2> m_prevSlow{};  // the foot moved slower than the settled speed last frame
  bool m_first = true;
  glm::vec3 m_prevHero{0.0f};
  bool m_stoodStill = false;  // the hero stood still since the last footstep
  double m_skateSum = 0.0;    // m/s summed over planted samples
  long m_skateSamples = 0;
  double m_penetration = 0.0;  // metres
  double m_gapOnSteps = 0.0;   // metres
  long m_samplesOnSteps = 0;
  std::map<std::string, int> m_footstepsByTag;
  std::string m_sides;
};

}  // namespace ZuvSamples
