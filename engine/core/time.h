#pragma once
// Frame time. Each World keeps its own WorldTime; the static Time accessors read the world that is
// ticking (or, between ticks, the most recently created world still alive), so component code can
// read frame time without holding the world. With no world they read zero (fixedDeltaTime 0.02,
// timeScale 1).

#include <cstdint>

namespace engine {

struct WorldTime {
  // Seconds of scaled time this frame (0 at time scale 0). Stays the frame's value during the fixed
  // steps; Time::DeltaTime() is what handlers should read (the fixed step there).
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;  // seconds of real frame time passed to World::Tick
  float fixedDeltaTime = 0.02f;    // seconds per fixed step, > 0
  float timeScale = 1.0f;          // >= 0; 0 freezes game time, fixed steps and timed waits
  // At most this much scaled time is fed to the fixed steps per frame (the rest is dropped), so a
  // long frame runs at most ceil(0.3333 / fixedDeltaTime) fixed steps instead of spiralling.
  float maximumDeltaTime = 0.3333333f;
  double time = 0.0;          // seconds of scaled time since the world started (this frame)
  double unscaledTime = 0.0;  // seconds of real time since the world started
  double fixedTime = 0.0;     // seconds of fixed steps run so far
  int64_t frameCount = 0;     // frames ticked; 1 during the first Tick
  bool inFixedStep = false;   // true while the fixed-step stage runs
};

class Time {
 public:
  // Inside a fixed step (FixedUpdate, physics-step animators, contact callbacks) this is the fixed
  // step.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static float TimeScale();
  // Refused with a warning line (scale unchanged) for negative or non-finite values.
  static void SetTimeScale(float scale);
  // Scaled seconds since start; inside a fixed step, the fixed-step time.
  static double GameTime();
  static double UnscaledTime();
  static int64_t FrameCount();
  static bool InFixedStep();
};

}  // namespace engine
