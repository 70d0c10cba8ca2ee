#pragma once
// An event record: phase lengths, contact offsets and the warping table of one event animation.

#include <vector>

#include "database/records/event_contact.h"
#include "database/records/event_frame_data.h"

namespace Zuv {

struct EventData {
  int EventId = 0;                   // index in ZuvAnimData::EventNames
  float Windup = 0.0f;               // seconds
  std::vector<float> Actions;        // seconds per action phase; each ends at one contact
  float FollowThrough = 0.0f;        // seconds
  float Recovery = 0.0f;             // seconds
  float Length = 0.0f;               // Windup + TotalActionDuration + FollowThrough + Recovery
  float TimeToHit = 0.0f;            // Windup + Actions[0]
  float TotalActionDuration = 0.0f;  // sum of Actions
  int StartPoseId = 0;
  std::vector<EventContact> WindupPoseContactOffsets;  // one per wind-up pose step (at least one)
  std::vector<EventContact> SubEventContactOffsets;    // contact count - 1
  std::vector<EventContact> RootContactOffset;         // one per contact
  std::vector<EventFrameData> WarpingLookupTable;      // 60 rows a second up to the last contact

  EventData() = default;
  EventData(int _eventId, float _windup, std::vector<float> _actions, float _followThrough, float _recovery,
            int _poseId, std::vector<EventContact> _rootOffset, std::vector<EventContact> _offsets,
            std::vector<EventFrameData> _warpLookupTable, std::vector<EventContact> _subEventOffsets);

  // Recomputes TotalActionDuration, TimeToHit and Length. Without actions TimeToHit is Windup.
  void ComputeDerivedValues();

  template <class V> void Fields(V& v) {
    v("EventId", EventId);
    v("Windup", Windup);
    v("Actions", Actions);
    v("FollowThrough", FollowThrough);
    v("Recovery", Recovery);
    v("Length", Length);
    v("TimeToHit", TimeToHit);
    v("TotalActionDuration", TotalActionDuration);
    v("StartPoseId", StartPoseId);
    v("WindupPoseContactOffsets", WindupPoseContactOffsets);
    v("SubEventContactOffsets", SubEventContactOffsets);
    v("RootContactOffset", RootContactOffset);
    v("WarpingLookupTable", WarpingLookupTable);
  }
};

}  // namespace Zuv
