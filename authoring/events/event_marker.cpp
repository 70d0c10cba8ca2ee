/*
 * Builds event markers, reconciles their id and name with a list of names, and derives the span of
 * an event from its phase lengths. Start and duration are computed on each call, so no cached
 * timing has to be refreshed after an edit.
 */
#include "authoring/events/event_marker.h"

#include "engine/core/log.h"

namespace ZuvEditor {

EventMarker::EventMarker(int _eventId, float _eventTime, const std::vector<Zuv::EventContact>& _contacts,
                         const std::vector<float>& _actions, float _windup, float _followThrough, float _recovery)
    : EventId(_eventId),
      EventTime(_eventTime),
      Windup(_windup),
      Actions(_actions),
      FollowThrough(_followThrough),
      Recovery(_recovery),
      Contacts(_contacts) {
  // The arguments replace the member defaults, so empty lists have to be filled again here.
  EnsurePhases();
}

// Leaves out the editor flags, which the defaulted assignment does copy. A new stored field must
// be added to this list, or copies silently get its default.
EventMarker::EventMarker(const EventMarker& _copy)
    : EventId(_copy.EventId),
      EventName(_copy.EventName),
      EventTime(_copy.EventTime),
      Windup(_copy.Windup),
      Actions(_copy.Actions),
      FollowThrough(_copy.FollowThrough),
      Recovery(_copy.Recovery),
      Contacts(_copy.Contacts) {}

void EventMarker::Validate(const std::vector<std::string>* a_eventNames) {
  if (!a_eventNames) return;
  const std::vector<std::string>& names = *a_eventNames;
  if (EventName.empty()) {
    // The lower bound is tested before the cast to size_t, which would turn -1 into a huge index.
    if (EventId >= 0 && EventId < static_cast<int>(names.size())) {
      EventName = names[static_cast<size_t>(EventId)];
    } else {
      EventId = -1;
      EventName.clear();
    }
    return;
  }
  // Refreshes an outdated id: if the name moved from index 4 to 1, the id becomes 1. Among
  // duplicate names the lowest index wins.
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == EventName) {
      EventId = static_cast<int>(i);
      return;
    }
  }
  engine::Log::Warning("Event marker name: '" + EventName +
                       "' does not exist. Have you deleted and event Id that was being used by an event "
                       "marker?The marker event Id and name has been set to null.");
  EventId = -1;
  EventName.clear();
}

bool EventMarker::EnsurePhases() {
  bool added = false;
  if (Contacts.empty()) {
    Contacts.emplace_back(glm::vec3(0.0f), 0.0f);
    added = true;
  }
  if (Actions.empty()) {
    Actions.push_back(0.2f);
    added = true;
  }
  return added;
}

// Only the first action lies before the contact; later ones extend the duration but do not move
// the start.
float EventMarker::StartTime() const { return EventTime - (Actions.empty() ? 0.0f : Actions.front()) - Windup; }

float EventMarker::Duration() const {
  float actions = 0.0f;
  for (float action : Actions) actions += action;
  return Windup + actions + FollowThrough + Recovery;
}

}  // namespace ZuvEditor
