/*
 * Answers static frame-time queries by looking up the current World on each call and reading its
 * WorldTime, or a default one when there is none.
 */
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace engine {

namespace {
const WorldTime& CurrentTime() {
  // Static because the accessors receive a reference, which must stay valid after this call
  // returns.
  static const WorldTime kNoWorld;
  World* world = World::Current();
  return world ? world->GetTime() : kNoWorld;
}
}  // namespace

float Time::DeltaTime() {
  const WorldTime& time = CurrentTime();
  return time.inFixedStep ? time.fixedDeltaTime : time.deltaTime;
}
float Time::UnscaledDeltaTime() { return CurrentTime().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return CurrentTime().fixedDeltaTime; }
float Time::TimeScale() { return CurrentTime().timeScale; }
void Time::SetTimeScale(float scale) {
  // Without a world the request is dropped; nothing is kept for a later one.
  if (World* world = World::Current()) world->SetTimeScale(scale);
}
double Time::GameTime() {
  const WorldTime& time = CurrentTime();
  return time.inFixedStep ? time.fixedTime : time.time;
}
double Time::UnscaledTime() { return CurrentTime().unscaledTime; }
int64_t Time::FrameCount() { return CurrentTime().frameCount; }
bool Time::InFixedStep() { return CurrentTime().inFixedStep; }

}  // namespace engine
