#pragma once
// How a speed section's value is read, and how sections blend. Stored in assets: never renumber.

namespace ZuvEditor {

// PlaybackSpeed: a playback-speed factor; Duration: seconds the section should last; LinearSpeed:
// metres per second the root should move at.
enum class EMotionModType : int { PlaybackSpeed = 0, Duration = 1, LinearSpeed = 2 };
enum class EMotionModSmooth : int { Linear = 0 };

const char* MotionModTypeName(EMotionModType a_type);  // "PlaybackSpeed", ...; "Unknown" otherwise

}  // namespace ZuvEditor
