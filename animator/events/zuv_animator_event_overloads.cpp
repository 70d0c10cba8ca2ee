// The event starts of ZuvAnimator that take their settings as arguments: by id or name with a
// priority, looped and sequence variants, and the forms matching a desired delay and/or desired
// contacts. They share the start-pose search of the definition start; none applies required or
// favour tags.

#include <cmath>
#include <limits>
#include <string>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace Zuv {

namespace {
// The overloads all end in BeginEventCore, which gates the request by priority, searches the start
// pose, stores the event's settings, places the contact roots and starts the clip. Named forms
// resolve the name through the current data and call the id form; looped and sequence forms set
// m_eventType first, because the core leaves it alone. A request without a delay passes kNoDelay,
// a NaN that the core detects with isnan, so ordinary numbers all stay usable as delays; one
// without a contact passes null. The core writes its settings only once a candidate is found, so a
// failed search leaves those of a running event in place.
constexpr float kNoDelay = std::numeric_limits<float>::quiet_NaN();
}

bool ZuvAnimator::BeginEventCore(int a_eventId, float a_desiredDelay, float a_delayWeight,
                                 const EventContact* a_contact, float a_contactWeight, int a_priority,
                                 EEventWarpType a_warp, EEventWarpType a_warpAngle, EEventWarpType a_warpTime,
                                 bool a_exitWithMotion, bool a_strictGate) {
  if (!CanBeginEvent()) return false;
  StopJobs();
  const bool playing = IsEventPlaying();
  // The strict gate lets an equal priority interrupt: against a running 3, a request of 3 starts
  // and 2 is refused. The other gate needs a higher one: 3 is refused and 4 starts, while a
  // negative request passes whatever is running.
  if (a_strictGate ? (playing && a_priority < m_curEventPriority)
                   : (a_priority >= 0 && m_curEventPriority >= a_priority && playing))
    return false;

  // Has to come before ResetEventCounters, which zeroes the time since the motion was chosen.
  ComputeCurrentPose();
  const engine::Transform& root = *m_animationRoot.Get();
  const float P = PoseInterval();
  const bool matchDelay = !std::isnan(a_desiredDelay);
  // The requested contact is in world space but the records' offsets are relative to the root, so
  // it is converted once here, ahead of the loop over candidates.
  const glm::vec3 contactLocal = a_contact ? root.InverseTransformPoint(a_contact->Position) : glm::vec3(0.0f);
  const EventCandidate winner =
      FindEventStartPose(a_eventId, [&](const EventData& record, int i, const PoseData& pose) {
        float cost = ComputePoseCost(pose);
        // Starting at windup pose i leaves TimeToHit - P * i until the contact. With TimeToHit
        // 0.8, P 0.05 and i = 4 that is 0.6; a desired delay of 0.5 misses it by 0.1, which a
        // weight of 2 turns into a cost of 0.2.
        if (matchDelay)
          cost += std::fabs(a_desiredDelay - record.TimeToHit + P * static_cast<float>(i)) * a_delayWeight;
        if (a_contact)
          cost += glm::distance(contactLocal, record.WindupPoseContactOffsets[static_cast<size_t>(i)].Position) *
                  a_contactWeight;
        return cost;
      });
  if (winner.record < 0) {
    // A negative id, as an unresolved name may give, fails without a log entry; only a real id
    // that found no start pose is reported.
    if (a_eventId >= 0)
      engine::Log::Warning("ZuvAnimator: Trying to begin event id " + std::to_string(a_eventId) +
                           " but the current data has no event record with a start pose for it. Aborting.");
    return false;
  }

  m_curEventPriority = a_priority;
  m_eventRequestPriority = a_priority;
  m_exitEventWithMotion = a_exitWithMotion;
  WarpType = a_warp;
  RotWarpType = a_warpAngle;
  TimeWarpType = a_warpTime;
  // Settings of an interrupted request do not carry over into this one.
  m_curEventContacts.clear();
  if (a_contact) m_curEventContacts.push_back(*a_contact);
  // UpdateEvent clears the warp types once the number of contacts reached equals this count, so
  // with 1 the warp ends at the first contact.
  m_contactCountToWarp = a_contact ? 1 : 0;
  m_warpTimeScaling = false;
  m_contactCountToTimeScale = 1;
  m_minWarpTimeScaling = m_maxWarpTimeScaling = 1.0f;
  ResetEventCounters();
  m_eventSpeedMod = 1.0f;

  m_curEvent = CurrentAnimData()->Events[static_cast<size_t>(winner.record)];
  // The event clock starts at 0 on the chosen pose, not at the start of the record, so record
  // times are shifted by this offset. With P 0.05 and windup index 4 the offset is 0.2, and a
  // TimeToHit of 0.8 becomes a contact time of 0.6.
  m_eventStartTimeOffset = P * static_cast<float>(winner.windupIndex);
  m_curEventContactTime = m_curEvent.TimeToHit - m_eventStartTimeOffset;
  // Reads m_curEvent, WarpType and RotWarpType, so it must follow their assignment. With a Snap
  // type it moves or turns the root right here.
  SetupFirstContactRoots(a_contact, m_curEvent.WindupPoseContactOffsets[static_cast<size_t>(winner.windupIndex)]);

  if (matchDelay && a_warpTime != EEventWarpType::None) {
    // Time left in the clip over time wanted: 0.6 over 0.5 plays at 1.2. A delay of 0 or less
    // gives 0, which fails the test below and leaves the speed alone.
    const float speed = a_desiredDelay > 0.0f ? m_curEventContactTime / a_desiredDelay : 0.0f;
    if (speed > 0.0f && std::isfinite(speed)) {
      // The animator's speed carries the warp to the clip and the event clock alike (the transition
      // adds no factor of its own, which would apply the warp twice to the clip).
      SetPlaybackSpeedNow(speed);
    } else {
      engine::Log::Warning(
          "ZuvAnimator: a timing warp needs a desired delay above 0 and a contact still ahead; the "
          "event plays at its own speed.");
    }
  }
  StartChosenEvent(winner, 1.0f);
  return true;
}

// ---- By id or name -------------------------------------------------------------------------------

bool ZuvAnimator::BeginEvent(int a_eventId, int a_priority, bool a_exitWithMotion) {
  // The strict gate is used by this form alone, and so by the name, looped and sequence forms that
  // go through it.
  return BeginEventCore(a_eventId, kNoDelay, 0.0f, nullptr, 0.0f, a_priority, EEventWarpType::None,
                        EEventWarpType::None, EEventWarpType::None, a_exitWithMotion, true);
}

bool ZuvAnimator::BeginEvent(const std::string& a_eventName, int a_priority, bool a_exitWithMotion) {
  const ZuvAnimData* data = CurrentAnimData();
  return data && BeginEvent(data->EventIdFromName(a_eventName), a_priority, a_exitWithMotion);
}

bool ZuvAnimator::BeginLoopedEvent(int a_eventId, int a_priority, bool a_exitWithMotion) {
  if (!CurrentAnimData()) return false;
  // UpdateEvent reads this type at the end of Recovery and restarts the event instead of leaving
  // it. ResetEventData puts Standard back on exit.
  m_eventType = EZuvEventType::Loop;
  return BeginEvent(a_eventId, a_priority, a_exitWithMotion);
}

bool ZuvAnimator::BeginLoopedEvent(const std::string& a_eventName, int a_priority, bool a_exitWithMotion) {
  const ZuvAnimData* data = CurrentAnimData();
  return data && BeginLoopedEvent(data->EventIdFromName(a_eventName), a_priority, a_exitWithMotion);
}

bool ZuvAnimator::BeginLoopedSequence(int a_eventId, int a_priority, bool a_exitWithMotion) {
  if (!CurrentAnimData()) return false;
  // With this type UpdateEvent goes from the end of FollowThrough back to the action phase, so
  // windup plays once and Recovery is not entered.
  m_eventType = EZuvEventType::Sequence;
  return BeginEvent(a_eventId, a_priority, a_exitWithMotion);
}

bool ZuvAnimator::BeginLoopedSequence(const std::string& a_eventName, int a_priority, bool a_exitWithMotion) {
  const ZuvAnimData* data = CurrentAnimData();
  return data && BeginLoopedSequence(data->EventIdFromName(a_eventName), a_priority, a_exitWithMotion);
}

// ---- Delay and contact forms ---------------------------------------------------------------------

bool ZuvAnimator::BeginEvent(int a_eventId, float a_desiredDelay, float a_delayWeight, int a_priority,
                             EEventWarpType a_warpTime, bool a_exitWithMotion) {
  return BeginEventCore(a_eventId, a_desiredDelay, a_delayWeight, nullptr, 0.0f, a_priority, EEventWarpType::None,
                        EEventWarpType::None, a_warpTime, a_exitWithMotion, false);
}

bool ZuvAnimator::BeginEvent(const std::string& a_eventName, float a_desiredDelay, float a_delayWeight, int a_priority,
                             EEventWarpType a_warpTime) {
  const ZuvAnimData* data = CurrentAnimData();
  return data &&
         BeginEvent(data->EventIdFromName(a_eventName), a_desiredDelay, a_delayWeight, a_priority, a_warpTime, false);
}

bool ZuvAnimator::BeginEvent(int a_eventId, const EventContact& a_desiredContact, float a_contactWeight, int a_priority,
                             EEventWarpType a_warp, EEventWarpType a_warpAngle, bool a_exitWithMotion) {
  // kNoDelay drops the timing term from the cost, and the time warp is None to match, as there is
  // no delay to warp toward.
  return BeginEventCore(a_eventId, kNoDelay, 0.0f, &a_desiredContact, a_contactWeight, a_priority, a_warp, a_warpAngle,
                        EEventWarpType::None, a_exitWithMotion, false);
}

bool ZuvAnimator::BeginEvent(const std::string& a_eventName, const EventContact& a_desiredContact,
                             float a_contactWeight, int a_priority, EEventWarpType a_warp, EEventWarpType a_warpAngle) {
  const ZuvAnimData* data = CurrentAnimData();
  return data && BeginEvent(data->EventIdFromName(a_eventName), a_desiredContact, a_contactWeight, a_priority, a_warp,
                            a_warpAngle, false);
}

bool ZuvAnimator::BeginEvent(int a_eventId, float a_desiredDelay, float a_delayWeight,
                             const EventContact& a_desiredContact, float a_contactWeight, int a_priority,
                             EEventWarpType a_warp, EEventWarpType a_warpAngle, EEventWarpType a_warpTime,
                             bool a_exitWithMotion) {
  return BeginEventCore(a_eventId, a_desiredDelay, a_delayWeight, &a_desiredContact, a_contactWeight, a_priority,
                        a_warp, a_warpAngle, a_warpTime, a_exitWithMotion, false);
}

bool ZuvAnimator::BeginEvent(const std::string& a_eventName, float a_desiredDelay, float a_delayWeight,
                             const EventContact& a_desiredContact, float a_contactWeight, int a_priority,
                             EEventWarpType a_warp, EEventWarpType a_warpTime) {
  const ZuvAnimData* data = CurrentAnimData();
  // This form has no yaw warp parameter, so the root's rotation is left to the animation.
  return data && BeginEvent(data->EventIdFromName(a_eventName), a_desiredDelay, a_delayWeight, a_desiredContact,
                            a_contactWeight, a_priority, a_warp, EEventWarpType::None, a_warpTime, false);
}

bool ZuvAnimator::BeginEvent(int a_eventId, std::span<const EventContact> a_desiredContacts, float a_contactWeight,
                             int a_priority, EEventWarpType a_warp, EEventWarpType a_rotWarp, bool a_exitWithMotion) {
  if (a_desiredContacts.empty()) return false;
  // The core clears m_curEventContacts. A span that views that very vector would lose its elements
  // there, so the contacts are copied first.
  const std::vector<EventContact> contacts(a_desiredContacts.begin(), a_desiredContacts.end());
  // Only the first contact takes part in the choice of the start pose; the later ones matter once
  // the event is running.
  if (!BeginEventCore(a_eventId, kNoDelay, 0.0f, &contacts[0], a_contactWeight, a_priority, a_warp, a_rotWarp,
                      EEventWarpType::None, a_exitWithMotion, false))
    return false;
  // Must follow the core, which has reduced the list to the first contact and the count to 1. On a
  // refused request this is not reached, and a running event keeps its own contacts.
  m_curEventContacts = contacts;
  m_contactCountToWarp = static_cast<int>(contacts.size());
  return true;
}

}  // namespace Zuv
