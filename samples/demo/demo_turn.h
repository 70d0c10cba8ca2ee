#pragma once
// The demo's turn-in-place stretch, run in a world of its own after the hero's walk: an idle
// character on the stretches' pre-processed synthetic database (StretchesDatabaseDesc: idle set and
// the four turn events from their authored markers) with a turn-in-place
// extension, asked by one-frame flicks of the stick for a facing 90 degrees to the left, 90 to the
// right, 180 to the left and 180 to the right of where it stands (the half turns ask for 179.9,
// which names the side). Each turn plays its event with rotation warping toward the asked facing; the figures
// say how long each took and how far the final facing was from the asked one.

#include <cstddef>
#include <string>
#include <vector>

namespace ZuvSamples {

struct TurnDemoOptions {
  float frameSeconds = 1.0f / 60.0f;
  float settleSeconds = 1.0f;  // idle before the first request and after each turn
  float timeout = 5.0f;        // seconds allowed per turn
};

struct TurnDemoResult {
  std::string label;              // "left 90", ...
  float asked = 0.0f;             // degrees relative to the facing at the request, negative to the left
  float desiredFacing = 0.0f;     // world yaw asked for, degrees
  std::string event;              // the event that played, empty when none started
  double seconds = 0.0;           // from the request to the end of the turn (or the timeout)
  bool ended = false;             // the turn ended within the timeout
  double facingErrorAtEnd = 0.0;  // degrees, unsigned, when the turn ended
  double facingError = 0.0;       // degrees, unsigned, after the settle that follows (the final facing)
  bool idleAfter = false;         // the character was idle again after the settle
};

struct TurnDemoSummary {
  std::vector<TurnDemoResult> turns;
  // The database the stretch played (pre-processed at its start).
  size_t dataPoses = 0;
  size_t dataEvents = 0;
  double dataSeconds = 0.0;  // wall time of the pre-processing
  std::string dataProblem;   // why there is none, when the pre-processor refused the set-up
};

TurnDemoSummary RunTurnDemo(const TurnDemoOptions& options = {});

}  // namespace ZuvSamples
