#pragma once
// The synthetic character's turns on the spot, as a turn-in-place extension plays them: left and
// right turns of 90 and 180 degrees (the clips of synthetic_clips.h: "turn_left_90",
// "turn_right_90", "turn_left_180" and "turn_180") with one event marker each. A marker's single
// action ends where the clip's turn comes to rest, so the contact (the root itself, facing its final
// heading) is where rotation warping lands the turn; the clip holds that heading through the
// follow-through and the recovery.

#include <string>
#include <vector>

namespace engine {

struct SyntheticTurnMarker {
  std::string eventName;  // "<profile>_Left" / "<profile>_Right", e.g. "Turn90_Left"
  std::string clipName;   // the synthetic clip it plays
  float degrees = 0.0f;   // the clip's own turn, positive to the right
  // Seconds: wind-up + action ends at the end of the turn; the four add up to the clip's length.
  float windup = 0.0f;
  float action = 0.0f;
  float followThrough = 0.0f;
  float recovery = 0.0f;
};

// Event-name stems of the turn profiles: "Turn90" and "Turn180".
inline constexpr const char* kSyntheticTurn90 = "Turn90";
inline constexpr const char* kSyntheticTurn180 = "Turn180";

// The four markers: Turn90_Left, Turn90_Right, Turn180_Left, Turn180_Right.
std::vector<SyntheticTurnMarker> SyntheticTurnMarkers();

// The clips the markers play, in marker order.
std::vector<std::string> SyntheticTurnClipNames();

}  // namespace engine
