/*
 * Builds an event record from its phase lengths and contact tables, then derives the summed times
 * from the stored phases.
 */
#include "database/records/event_data.h"

#include <utility>

namespace Zuv {

EventData::EventData(int _eventId, float _windup, std::vector<float> _actions, float _followThrough, float _recovery,
                     int _poseId, std::vector<EventContact> _rootOffset, std::vector<EventContact> _offsets,
                     std::vector<EventFrameData> _warpLookupTable, std::vector<EventContact> _subEventOffsets)
    : EventId(_eventId),
      Windup(_windup),
      Actions(std::move(_actions)),
      FollowThrough(_followThrough),
      Recovery(_recovery),
      StartPoseId(_poseId),
      WindupPoseContactOffsets(std::move(_offsets)),
      SubEventContactOffsets(std::move(_subEventOffsets)),
      RootContactOffset(std::move(_rootOffset)),
      WarpingLookupTable(std::move(_warpLookupTable)) {
  // Reads the members, not the parameters, as _actions has been moved from by now.
  ComputeDerivedValues();
}

void EventData::ComputeDerivedValues() {
  // Starts from zero so that a repeated call does not add to the old sum.
  TotalActionDuration = 0.0f;
  for (float action : Actions) TotalActionDuration += action;
  TimeToHit = Windup + (Actions.empty() ? 0.0f : Actions[0]);
  // Windup 0.5, Actions {0.25, 0.5}, FollowThrough 0.25 and Recovery 0.5 give TimeToHit 0.75 and
  // Length 2.
  Length = Windup + TotalActionDuration + FollowThrough + Recovery;
}

}  // namespace Zuv
