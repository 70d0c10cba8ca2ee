#include "samples/synthetic/synthetic_turns.h"

#include <cmath>
#include <string>

namespace engine {

namespace {

// The turn generator's timing (synthetic_clips.cpp): two steps of 0.45 s per quarter turn after a
// 0.2 s lead, then 0.3 s standing on the new heading.
constexpr float kLead = 0.2f;
constexpr float kStep = 0.45f;
constexpr float kHold = 0.3f;

SyntheticTurnMarker Marker(std::string eventName, std::string clipName, float degrees) {
  const int steps = 2 * static_cast<int>(std::ceil(std::fabs(degrees) / 90.0f - 1e-4f));
  const float turnTime = kLead + kStep * static_cast<float>(steps);
  SyntheticTurnMarker marker;
  marker.eventName = std::move(eventName);
  marker.clipName = std::move(clipName);
  marker.degrees = degrees;
  // The feet start moving at 0.1 s: the wind-up covers the lead, the action the turn itself.
  marker.windup = kLead;
  marker.action = turnTime - kLead;
  marker.followThrough = 0.5f * kHold;
  marker.recovery = kHold - marker.followThrough;
  return marker;
}

}  // namespace

std::vector<SyntheticTurnMarker> SyntheticTurnMarkers() {
  const std::string t90 = kSyntheticTurn90, t180 = kSyntheticTurn180;
  return {Marker(t90 + "_Left", "turn_left_90", -90.0f), Marker(t90 + "_Right", "turn_right_90", 90.0f),
          Marker(t180 + "_Left", "turn_left_180", -180.0f), Marker(t180 + "_Right", "turn_180", 180.0f)};
}

std::vector<std::string> SyntheticTurnClipNames() {
  std::vector<std::string> names;
  for (const SyntheticTurnMarker& marker : SyntheticTurnMarkers()) names.push_back(marker.clipName);
  return names;
}

}  // namespace engine
