/*
 * Turns a turn's event name into its two event ids in the animator's current data.
 */
#include "locomotion/settings/turn_in_place_profile.h"

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"

namespace Zuv {

void TurnInPlaceProfile::FetchEventHandles(const ZuvAnimator* animator) {
  // Both early returns leave the previous handles as they were, not at -1.
  if (!animator) return;
  const ZuvAnimData* data = animator->CurrentAnimData();
  if (!data) return;
  LeftEventHandle = data->EventIdFromName(EventName + "_Left");
  RightEventHandle = data->EventIdFromName(EventName + "_Right");
}

}  // namespace Zuv
