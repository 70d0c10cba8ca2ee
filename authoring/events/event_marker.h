#pragma once
// An authored event on a composite's primary clip: which event it is (by name, with the index of
// that name in the event-name list as a cache), when its contact happens and how long its phases
// last. The event starts at EventTime - Actions[0] - Windup and lasts Windup + all actions +
// FollowThrough + Recovery. The pre-processor fits it to the clip and writes an event record.

#include <string>
#include <vector>

#include "database/records/event_contact.h"

namespace ZuvEditor {

class EventMarker {
 public:
  EventMarker() = default;
  // Copies the contacts and actions; an empty contact list gets one zero contact and an empty
  // action list one action of 0.2 s. The name is left unset (Validate fills it from the id).
  EventMarker(int _eventId, float _eventTime, const std::vector<Zuv::EventContact>& _contacts,
              const std::vector<float>& _actions, float _windup, float _followThrough, float _recovery);
  // Every stored field, the name included (a marker authored by name only stays attached to its
  // event); the editor flags start cleared.
  EventMarker(const EventMarker& _copy);
  EventMarker& operator=(const EventMarker&) = default;

  void Deselect() { Selected = false; }
  // Reconciles id and name with the event-name list; nothing without a list. The name wins over
  // the id when both are present; an unknown name logs a warning and detaches the marker (id -1,
  // no name). Without a name, a valid id gives the name, an invalid one becomes -1.
  void Validate(const std::vector<std::string>* a_eventNames);
  // Restores the invariant of at least one action and one contact (a hand-edited file may drop
  // them); returns true when something was added.
  bool EnsurePhases();

  // Start and length of the whole event on the clip (seconds).
  float StartTime() const;
  float Duration() const;

  bool operator==(const EventMarker& other) const {
    return EventId == other.EventId && EventName == other.EventName && EventTime == other.EventTime &&
           Windup == other.Windup && Actions == other.Actions && FollowThrough == other.FollowThrough &&
           Recovery == other.Recovery && Contacts == other.Contacts;
  }

  template <class V> void Fields(V& v) {
    v("EventId", EventId);
    v("EventName", EventName);
    v("EventTime", EventTime);
    v("Windup", Windup);
    v("Actions", Actions);
    v("FollowThrough", FollowThrough);
    v("Recovery", Recovery);
    v("Contacts", Contacts);
  }

  int EventId = -1;                  // index of EventName in the event-name list; -1 for none
  std::string EventName;             // the event's name
  float EventTime = 0.0f;            // seconds: the end of the first action (the contact)
  float Windup = 0.0f;               // seconds before the first action
  std::vector<float> Actions{0.2f};  // seconds each; the first ends at EventTime
  float FollowThrough = 0.0f;        // seconds after the last action
  float Recovery = 0.0f;             // seconds after the follow-through
  std::vector<Zuv::EventContact> Contacts{Zuv::EventContact{}};  // contact points of the event

  bool Selected = false;  // editor state, not stored
  bool Dragging = false;  // editor state, not stored
};

}  // namespace ZuvEditor
