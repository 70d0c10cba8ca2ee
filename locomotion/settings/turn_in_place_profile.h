#pragma once
// TurnInPlaceProfile: one turn of the turn-in-place extension. A desired turn whose magnitude lies
// inside TriggerRange selects it; the events "<EventName>_Left" and "<EventName>_Right" play it.

#include <string>

#include <glm/vec2.hpp>

namespace Zuv {

class ZuvAnimator;

struct TurnInPlaceProfile {
  std::string EventName;
  glm::vec2 TriggerRange{0.0f, 0.0f};  // (smallest, largest) turn angle in degrees
  bool Warp = false;                   // warp the turn to the exact angle
  int LeftEventHandle = -1;            // event id of "<EventName>_Left" in the current data
  int RightEventHandle = -1;           // event id of "<EventName>_Right"

  // Resolves both handles in the animator's current data (-1 for an event the data lacks). Nothing
  // for a null animator or one without data. Updates this record itself: call it on the element of
  // the owner's list, not on a copy.
  void FetchEventHandles(const ZuvAnimator* animator);

  template <class V> void Fields(V& v) {
    v("EventName", EventName);
    v("TriggerRange", TriggerRange);
    v("Warp", Warp);
    v("LeftEventHandle", LeftEventHandle);
    v("RightEventHandle", RightEventHandle);
  }
};

}  // namespace Zuv
