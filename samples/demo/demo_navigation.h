#pragma once
// The demo's navigation-driven and decoupled characters, run after the hero's walk in a world of
// their own (the level's floor and wall with a navigation mesh built from them), so the hero's
// figures stay as they are:
//
//  - "AIWalker": a motion-matching character steered by a navigation agent through a path-corner
//    trajectory generator, sent to three destinations around the wall in turn. Root motion moves it;
//    the agent follows its position and takes the animation's root speed as its own.
//  - "Decoupled": a character controller moved along a scripted rectangle by gameplay code (the
//    decoupler's movement logic) while its animated model follows root motion toward the same
//    corners and is kept within the decoupler's limit of the capsule.

#include <vector>

#include <glm/vec3.hpp>

namespace ZuvSamples {

struct NavigationDemoOptions {
  float frameSeconds = 1.0f / 60.0f;
  float legTimeout = 30.0f;  // seconds allowed per destination
  float arrivalHold = 1.0f;  // seconds the walker stands at a destination before the next
  float decoupleSeconds = 14.0f;
};

struct NavigationArrival {
  glm::vec3 destination{0.0f};
  bool reached = false;
  double seconds = 0.0;        // from the leg's start to arrival (or the timeout)
  double finalDistance = 0.0;  // metres on the ground plane from the walker to the destination
};

struct NavigationDemoSummary {
  bool navMeshBuilt = false;
  std::vector<NavigationArrival> arrivals;
  // Ground-plane metres between the agent's simulated position and the walker, over every frame.
  double agentDistanceMean = 0.0, agentDistanceMax = 0.0;
  // Over the frames the walker moved faster than 0.5 m/s: the agent's speed against the root
  // motion's, and the share of those frames within 10 % of each other.
  long movingFrames = 0;
  double speedRatioMean = 0.0;
  double speedWithin10Fraction = 0.0;
  double wallClearanceMin = 1e9;  // metres from the walker's root to the wall's surface

  // The decoupled character.
  float maxDecouple = 0.0f;  // the decoupler's limit, metres
  long decoupleFrames = 0;
  double modelCapsuleMax = 0.0;  // ground-plane metres, after each frame
  double modelCapsuleMean = 0.0;
  double capsuleTravelled = 0.0;  // metres the capsule was moved by gameplay code
  double modelTravelled = 0.0;    // metres the model moved
};

NavigationDemoSummary RunNavigationDemo(const NavigationDemoOptions& options = {});

}  // namespace ZuvSamples
