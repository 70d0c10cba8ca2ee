#pragma once
// Pace and kind of one foot step of a footstep track. Stored in assets: never renumber.

#include <cstdint>

namespace Zuv {

enum class EFootstepPace : std::int32_t { Step = 0, SlowWalk = 1, Walk = 2, SlowJog = 3, Jog = 4, Run = 5, Sprint = 6 };
enum class EFootstepType : std::int32_t { Step = 0, Scuff = 1, Twist = 2, Stomp = 3, Hand = 4 };

struct FootStepData {
  EFootstepPace Pace = EFootstepPace::Step;
  EFootstepType Type = EFootstepType::Step;

  bool operator==(const FootStepData&) const = default;

  template <class V> void Fields(V& v) {
    v("Pace", Pace);
    v("Type", Type);
  }
};

}  // namespace Zuv
