#pragma once
// The demo scene: a few objects with simple components that exercise the frame loop (Update,
// FixedUpdate, hierarchy, time), and a motion-matching character ("Hero") on a database that the
// pre-processor produces at start-up from the synthetic locomotion clips (or one given in
// DemoOptions::data), driven by a player trajectory generator that reads a scripted stick
// (samples/demo/demo_stick.h: walk forward, turn 90 degrees, reverse, let go and idle, strafe, up the
// step and into the wall, then walk and jog with the speed ramp's "Run" favour tag). The hero is a
// character controller on the level's static geometry, moved by its root motion through a root-motion
// applicator and a controller wrapper. `zuv demo` runs it headless and prints its summary: how closely
// the hero followed its goal trajectories, how its body fared (grounded, blocked by the wall, angular
// warp), the time in each animator state and how often the favoured poses were chosen while the
// favour tag was set, and how the closing event went: its states with their times and how far the
// hero's contact root was from its target when the contact was reached.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "animator/zuv_animator_enums.h"
#include "samples/demo/demo_stick.h"

namespace engine {
class Avatar;
class World;
}  // namespace engine
namespace Zuv {
class ZuvAnimator;
class ZuvAnimData;
}  // namespace Zuv

namespace ZuvSamples {

// One frame of the hero, as traced.
struct DemoFrame {
  float time = 0.0f;               // seconds, at the end of the frame
  glm::vec3 position{0.0f};        // world, where the hero stood when the goal was read
  float facing = 0.0f;             // world yaw, degrees, at the same moment
  bool goalRead = false;           // the animator read the goal this frame
  std::vector<glm::vec3> goal;     // world positions of the goal points, prediction-time order
  std::vector<float> goalFacings;  // world yaws, degrees
  bool searched = false;           // a pose search completed this frame
  bool transition = false;         // the hero changed pose this frame
  int chosenPose = -1;             // winner of the last search (database pose id)
  float poseCost = 0.0f;           // its pose cost in the last search
  float trajectoryCost = 0.0f;     // its trajectory cost in the last search
};

// What happened during a run, for the summary.
struct DemoSummary {
  long frames = 0;                   // frames ticked
  long long frameCount = 0;          // the world's frame counter afterwards
  double time = 0.0;                 // simulated seconds
  double fixedTime = 0.0;            // simulated seconds in fixed steps
  int objects = 0;                   // live game objects
  long updates = 0;                  // Update calls over the demo's simple components
  long fixedUpdates = 0;             // FixedUpdate calls over the demo's simple components
  long starts = 0;                   // demo components started
  glm::vec3 walker{0.0f};            // world position of "Walker"
  glm::vec3 prop{0.0f};              // world position of "Turntable/Prop"
  size_t heroPoses = 0;              // poses in the hero's database
  double heroDatabaseSeconds = 0.0;  // wall time of pre-processing the built-in database (0 when given)
  bool heroBuiltAtRunTime = false;   // DemoOptions::runtimeBuild, and the constructor built the hero
  int searches = 0;                  // pose searches the hero ran
  long transitions = 0;              // pose changes
  double averageSearchSeconds = 0.0;
  double maxSearchSeconds = 0.0;
  double travelled = 0.0;  // metres along the hero's path (sum of per-frame displacements)
  glm::vec3 heroAt{0.0f};  // the hero's final world position
  std::string playing;     // name of the hero's dominant clip, "nothing" when none

  // Seconds the hero's animator ended a frame in each state.
  double matchingSeconds = 0.0, idleSeconds = 0.0, eventSeconds = 0.0;
  int idleStarts = 0;      // idle sets begun (the animator's idle-triggered callback)
  int idleVariations = 0;  // secondary idle clips played
  // While a favour tag was set: seconds, the seconds whose chosen pose carried it, and the searches
  // completed then with the winners that carried it.
  double favourSeconds = 0.0, favouredSeconds = 0.0;
  int favourSearches = 0, favouredWinners = 0;

  // Trajectory following: where the goal predicted the hero `lookAhead` seconds later against where
  // it was then, over every frame whose goal was read and whose look-ahead lies inside the run.
  float lookAhead = 0.5f;        // seconds
  long followSamples = 0;        // frames measured
  double followErrorMean = 0.0;  // metres
  double followErrorMax = 0.0;   // metres
  double facingErrorMean = 0.0;  // degrees, unsigned
  // The hero's body (a character controller moved by root motion through the applicator).
  double groundedFraction = 0.0;  // of the frames, grounded after the frame
  bool groundedAtEnd = false;
  long wallBlockedFrames = 0;     // frames whose move was stopped by the wall (side contact, touching)
  double wallClearanceMin = 1e9;  // metres, closest the capsule came to the wall (negative: inside)
  double lowestY = 1e9;           // metres, lowest and highest the hero stood
  double highestY = -1e9;
  double angularWarpMean = 0.0;  // degrees per second, angular trajectory-error warp applied
  // The closing event, begun by name toward a mark placed on the ground ahead of the hero (Linear
  // position and rotation warping).
  std::string eventName;  // empty when the run ended before it
  bool eventStarted = false;
  glm::vec3 eventMark{0.0f};                                // the contact point, world
  std::vector<std::pair<std::string, double>> eventStates;  // state entered (or "complete"), seconds
  double eventContactTime = -1.0;                           // seconds into the run when its contact was reached
  // Metres from the hero's root to the desired contact root then: on the ground plane, and up.
  double eventContactError = -1.0, eventContactHeight = 0.0;
  std::string eventExitState;  // the animator's state after the event
  // The upper-body wave layer over the walk (an extra layer of the hero's animator, masked to the
  // upper body): its layer id (-1 when it never started), seconds its weight was above 0, the
  // highest weight, and whether it was removed again before the run ended.
  std::string layerClip;
  int layerId = -1;
  double layerSeconds = 0.0;
  float layerPeakWeight = 0.0f;
  bool layerRemoved = false;
  // Smoothness, the same measure for every transition method: each frame's largest joint
  // acceleration (m/s^2, second difference of the humanoid bones' positions in the character's own
  // space, so root motion is not part of it); its 99th percentile over the run and its largest value
  // within the three frames after each pose change. Lower is smoother.
  Zuv::ETransitionMethod transitionMethod = Zuv::ETransitionMethod::Blend;
  double jointAccelerationP99 = 0.0;
  double transitionAccelerationMax = 0.0;
  double tickSecondsMean = 0.0;  // wall time of one world tick (the whole frame), seconds
  // One entry per frame when DemoOptions::keepFrames is set (for --trace and --plot).
  std::vector<DemoFrame> frameLog;
  std::vector<float> predictionTimes;  // seconds, of the hero's data (the goal points' times)

  // Feet, from the written foot bones after every frame (samples/demo/demo_feet.h). A foot is
  // planted while its sole is within 2 cm of the height the feet stand at over the ground under it
  // (the ground with foot IK; a controller skin width above it without), or below that.
  bool footIK = true;                 // the run had foot IK on the hero
  double footSkate = 0.0;             // cm/s: mean horizontal speed of a planted foot
  long footPlantedSamples = 0;        // foot-frames planted in this and the previous frame
  double footPenetrationMax = 0.0;    // cm: deepest sole below the surface
  double plantedGapMaxOnSteps = 0.0;  // cm: largest |sole - surface| of a planted, settled foot on the ramp or steps
  long plantedSamplesOnSteps = 0;
  std::map<std::string, int> footstepsByTag;  // footstep events by the tag of the surface stepped on
  std::string footstepSides;  // 'L' or 'R' per footstep event, in order; '.' where the hero stood still between two
  long soundsPlayed = 0;      // footstep sounds started
  bool audioWritten = false;  // DemoOptions::audioPath was written
  double audioSeconds = 0.0;  // length of the recorded mix
};

// Called after every tick with the frame number (1 for the first), e.g. to draw the frame.
using DemoFrameHook = std::function<void(long frame, engine::World& world, const Zuv::ZuvAnimator& hero)>;

struct DemoOptions {
  long frames = kDemoScriptFrames;
  float frameSeconds = 1.0f / 60.0f;
  bool keepFrames = false;   // fill DemoSummary::frameLog
  DemoFrameHook afterFrame;  // called after every tick when set (frame capture)
  bool footIK = true;        // foot IK and footstep sounds on the hero (off: the comparison run)
  std::string audioPath;     // when set, the mixed sound of the run is written there as a WAV
  // The hero's database and the avatar its clips animate (both outlive the run); null: the built-in
  // database, pre-processed from the synthetic clips at start-up, on the synthetic humanoid.
  Zuv::ZuvAnimData* data = nullptr;
  const engine::Avatar* avatar = nullptr;
  // How the hero changes poses: Blend (cross-fading slots) or Inertialization.
  Zuv::ETransitionMethod transition = Zuv::ETransitionMethod::Blend;
  // The hero assembled while the scene starts by a RuntimeZuvConstructor on its capsule, from a
  // model template and the built-in database's authored sources, which it pre-processes then
  // (`data` and `avatar` are not used). The capsule is centred on the constructor's object and the
  // model stands below it; the figures are the model's, as in the default build.
  bool runtimeBuild = false;
};

// Builds the scene in a world of its own and ticks it `frames` times at `frameSeconds`.
DemoSummary RunDemoScene(long frames, float frameSeconds = 1.0f / 60.0f);
DemoSummary RunDemoScene(const DemoOptions& options);

}  // namespace ZuvSamples
