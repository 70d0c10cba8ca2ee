// Events of ZuvAnimator: the start from a definition, the choice of the start pose, the per-frame
// phase update with its callbacks, snapping at contacts, the exits and the queries.

#include <algorithm>
#include <cmath>
#include <limits>

#include "animator/events/zuv_event_definition.h"
#include "animator/zuv_animator.h"
#include "database/native/zuv_native_anim_data.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"

namespace Zuv {

namespace {

// Carries an event from request to exit. A definition start scores the windup poses of the
// matching records through FindEventStartPose, stores the winner and its settings, sets the
// current and desired contact roots and enters the Event state. UpdateEvent then moves through
// Windup, Action, FollowThrough and Recovery on one clock, m_timeSinceEventTriggered, which counts
// from the chosen pose; m_eventStartTimeOffset converts record times to it. The warping pass moves
// the root toward m_desiredEventRootWorld between contacts, and SnapToContact closes what is left.
// The exits clear the event's data before they hand over to Matching or idle.
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

glm::quat YawRotation(float degrees) { return engine::math::AngleAxis(degrees, kUp); }

// The favour factor of a start-pose candidate by the definition's method.
float FavourFactor(EFavourTagMethod method, ETags candidate, ETags wanted, float multiplier) {
  // The result multiplies a candidate's whole cost and the lowest cost wins, so a multiplier below
  // 1 favours a pose and one above 1 holds it back.
  switch (method) {
    case EFavourTagMethod::Exclusive:
      return candidate == wanted ? multiplier : 1.0f;
    case EFavourTagMethod::Inclusive:
      return Any(candidate & wanted) ? multiplier : 1.0f;
    case EFavourTagMethod::Stacking: {
      // Each shared tag applies the multiplier once more: with 0.5, two shared tags give 0.25.
      const int n = BitCount(candidate & wanted);
      return n > 0 ? std::pow(multiplier, static_cast<float>(n)) : 1.0f;
    }
    case EFavourTagMethod::None:
      break;
  }
  return 1.0f;
}

// The time-scale ratio within the definition's limits (limits given the wrong way round are taken
// in order).
float ClampTimeScale(float ratio, float a, float b) { return std::clamp(ratio, std::min(a, b), std::max(a, b)); }

}  // namespace

// ---- Helpers -------------------------------------------------------------------------------------

float ZuvAnimator::RootYaw() const {
  const engine::Transform* root = m_animationRoot.Get();
  return root ? engine::math::Yaw(root->GetRotation()) : 0.0f;
}

// A root motion handler, when present, receives the new position in place of the transform, so
// whoever owns the root's movement stays in charge of it.
void ZuvAnimator::MoveRootBy(const glm::vec3& offset) {
  engine::Transform* root = m_animationRoot.Get();
  if (!root) return;
  const glm::vec3 target = root->GetPosition() + offset;
  if (IZuvRootMotion* handler = m_rootMotion.Get())
    handler->SetPosition(target);
  else
    root->SetPosition(target);
}

void ZuvAnimator::TurnRootBy(float degrees) {
  engine::Transform* root = m_animationRoot.Get();
  if (!root) return;
  // Multiplying the yaw from the left turns about the world's up axis and keeps any tilt the root
  // already has.
  const glm::quat target = YawRotation(degrees) * root->GetRotation();
  if (IZuvRootMotion* handler = m_rootMotion.Get())
    handler->SetRotation(target);
  else
    root->SetRotation(target);
}

// Compares how far ahead of the root the animation's contact root lies with how far ahead the
// desired one lies. At 2 against 4 the ratio is 0.5, so the event plays at half speed over the
// longer way. A result of 0 means there is no usable ratio, and the callers then leave the speed
// alone.
float ZuvAnimator::EventTimeScaleRatio() const {
  const engine::Transform* root = m_animationRoot.Get();
  if (!root) return 0.0f;
  const float a = root->InverseTransformPoint(m_currentEventRootWorld.Position).z;
  const float d = root->InverseTransformPoint(m_desiredEventRootWorld.Position).z;
  if (d == 0.0f) return 0.0f;
  return std::fabs(a / d);
}

// The starts dereference the root and the current data without further checks, so they must pass
// this test first.
bool ZuvAnimator::CanBeginEvent() const {
  return m_initialized && CurrentAnimData() && m_animationRoot.Get() && !m_animationStates.empty();
}

void ZuvAnimator::ResetEventCounters() {
  m_cumActionDuration = 0.0f;
  m_curEventContactIndex = 0;
  m_timeSinceEventTriggered = 0.0f;
  m_timeSinceMotionChosen = 0.0f;
  m_curEventState = EEventState::Windup;
}

// Tries each windup pose of each record with the requested id and keeps the cheapest. On equal
// costs the earlier one stays. A record below 0 in the result tells the caller that nothing could
// be chosen, be it for missing data, an unknown id or costs that were all NaN.
ZuvAnimator::EventCandidate ZuvAnimator::FindEventStartPose(
    int eventId, const std::function<float(const EventData&, int, const PoseData&)>& cost) const {
  EventCandidate best;
  const ZuvAnimData* data = CurrentAnimData();
  // Records of unknown event names carry id -1: an unresolved request must not start them.
  if (!data || eventId < 0) return best;
  float bestCost = std::numeric_limits<float>::max();
  for (size_t r = 0; r < data->Events.size(); ++r) {
    const EventData& record = data->Events[r];
    if (record.EventId != eventId || record.Actions.empty()) continue;
    if (record.StartPoseId < 0 || record.StartPoseId >= PoseCount()) continue;
    // Windup poses are stored in a row from StartPoseId, one per contact offset: with StartPoseId
    // 120, index 4 is pose 124.
    for (size_t i = 0; i < record.WindupPoseContactOffsets.size(); ++i) {
      const PoseData* pose = PoseAt(record.StartPoseId + static_cast<int>(i));
      if (!pose) continue;
      const float c = cost(record, static_cast<int>(i), *pose);
      if (c < bestCost) {  // NaN never wins
        bestCost = c;
        best.record = static_cast<int>(r);
        best.windupIndex = static_cast<int>(i);
      }
    }
  }
  return best;
}

// Sets where the animation would bring the root at the first contact and where the request wants
// it; the warps work on the gap between the two. Call it after m_curEvent and the warp types are
// set.
void ZuvAnimator::SetupFirstContactRoots(const EventContact* C, const EventContact& W) {
  engine::Transform* root = m_animationRoot.Get();
  if (!root) return;
  const EventContact R = m_curEvent.RootContactOffset.empty() ? EventContact() : m_curEvent.RootContactOffset[0];
  // The unwarped contact root: the contact (W, in root space) carried by R in the contact's frame.
  auto currentPosition = [&]() {
    return root->TransformPoint(W.Position) + YawRotation(W.RotationY + RootYaw()) * R.Position;
  };
  m_currentEventRootWorld.RotationY = RootYaw() + W.RotationY + R.RotationY;
  m_currentEventRootWorld.Position = currentPosition();
  if (!C) {
    // Without a requested contact the animation's own contact is the target: nothing to warp toward.
    m_desiredEventRootWorld = m_currentEventRootWorld;
    return;
  }
  m_desiredEventRootWorld.RotationY = C->RotationY + R.RotationY;
  // R is given in the contact's frame, so it turns with the contact. A contact at (0, 0, 5) with
  // yaw 180 and an R of (0, 0, -1) puts the desired root at (0, 0, 6).
  m_desiredEventRootWorld.Position = C->Position + YawRotation(C->RotationY) * R.Position;
  auto snapRotation = [&]() {
    if (RotWarpType != EEventWarpType::Snap) return;
    // DeltaAngle gives the short way round, so going from 350 to 10 turns the root by 20 and not
    // by -340.
    TurnRootBy(engine::math::DeltaAngle(m_currentEventRootWorld.RotationY, m_desiredEventRootWorld.RotationY));
    m_currentEventRootWorld.RotationY = m_desiredEventRootWorld.RotationY;
  };
  // The turn comes first because it swings the animation's contact point around the root; a move
  // worked out before it would miss the target.
  snapRotation();
  // Positions from the turned root, then the position snap.
  m_currentEventRootWorld.Position = currentPosition();
  if (WarpType == EEventWarpType::Snap) {
    MoveRootBy(m_desiredEventRootWorld.Position - m_currentEventRootWorld.Position);
    m_currentEventRootWorld.Position = m_desiredEventRootWorld.Position;
  }
}

// Expects m_curEvent and the settings to be in place already. The pose comes from the record's
// start id plus the windup index, the same sum the search used.
void ZuvAnimator::StartChosenEvent(const EventCandidate& winner, float speedMod) {
  const PoseData* pose = PoseAt(m_curEvent.StartPoseId + winner.windupIndex);
  if (!pose) return;
  m_chosenPose = *pose;
  m_curChosenPoseId = pose->PoseId;
  TransitionToPose(m_chosenPose, speedMod, 0.0f);
  // An event that interrupts another is already in the Event state and stays there, so only the
  // first one makes the transition.
  if (!IsEventPlaying()) m_fsm.GoToState(EZuvStates::Event, true);
  StopJobs();
}

// ---- Begin from a definition ---------------------------------------------------------------------

bool ZuvAnimator::BeginEvent(const ZuvEventDefinition* a_eventDefinition, ETags a_overrideRequireTags) {
  if (!a_eventDefinition || !CanBeginEvent()) return false;
  const ZuvEventDefinition& def = *a_eventDefinition;
  StopJobs();
  // Against a running priority of 3, a request of 3 is refused and 4 starts; a negative priority
  // skips the gate.
  if (def.Priority >= 0 && m_curEventPriority >= def.Priority && IsEventPlaying()) return false;

  // The current pose as it plays now (before the clocks are zeroed for the new event).
  ComputeCurrentPose();
  const engine::Transform& root = *m_animationRoot.Get();
  const float rootYaw = RootYaw();
  const std::vector<EventContact>& contacts = def.EventContacts();
  const float P = PoseInterval();
  const float favourMultiplier = SearchFavourMultiplier();
  const bool noOverride = a_overrideRequireTags == ETags::DoNotUse;
  const EventCandidate winner = FindEventStartPose(def.Id, [&](const EventData& record, int i, const PoseData& pose) {
    if (def.MatchRequireTags) {
      const ETags tags = noOverride ? (pose.Tags & ~ETags::DoNotUse) : a_overrideRequireTags;
      // FindEventStartPose cannot pick a NaN, so a tag mismatch rules the pose out instead of
      // making it dearer.
      if (tags != m_desireRequiredTags) return std::numeric_limits<float>::quiet_NaN();
    }
    const EventContact& W = record.WindupPoseContactOffsets[static_cast<size_t>(i)];
    float cost =
        (def.MatchPose ? ComputePoseCost(pose) : 0.0f) + (def.MatchTrajectory ? ComputeTrajectoryCost(pose) : 0.0f);
    // The pose's own favour scales only the pose and trajectory costs; the terms below are added
    // unscaled, and the tag factor at the end scales the sum. A matching cost of 2 with Favour 0.5
    // and a timing cost of 0.3 gives 1.3, and a tag factor of 0.5 makes it 0.65.
    cost *= pose.Favour;
    if (def.MatchTiming)
      cost += std::fabs(def.DesiredDelay() - record.TimeToHit + P * static_cast<float>(i)) * def.TimingWeight;
    // Contact 0 is compared with the windup offset, so only the contacts after it count here. A
    // ContactCountToMatch of 3 on a record with one sub offset gives 1; a count of 0 gives 0,
    // since max stops the -1 before it becomes a huge size_t.
    const size_t subCount =
        std::min(record.SubEventContactOffsets.size(), static_cast<size_t>(std::max(def.ContactCountToMatch - 1, 0)));
    if (def.MatchPosition && !contacts.empty()) {
      cost += glm::distance(root.InverseTransformPoint(contacts[0].Position), W.Position) * def.PositionWeight;
      for (size_t k = 0; k < subCount && k + 1 < contacts.size(); ++k)
        cost += glm::distance(root.InverseTransformPoint(contacts[k + 1].Position),
                              record.SubEventContactOffsets[k].Position) *
                def.PositionWeight;
    }
    if (def.MatchRotation && !contacts.empty()) {
      // The record's yaw is relative to the root, so the root's yaw is added before it is compared
      // with the world yaw of the contact.
      cost += std::fabs(engine::math::DeltaAngle(contacts[0].RotationY, rootYaw + W.RotationY)) * def.RotationWeight;
      for (size_t k = 0; k < subCount && k + 1 < contacts.size(); ++k)
        cost += std::fabs(engine::math::DeltaAngle(contacts[k + 1].RotationY,
                                                   rootYaw + record.SubEventContactOffsets[k].RotationY)) *
                def.RotationWeight;
    }
    return cost * FavourFactor(def.FavourTagMethod, pose.FavourTags, m_favourTags, favourMultiplier);
  });
  if (winner.record < 0) {
    engine::Log::Warning("Could not find an event to match event definition: " + def.ToString());
    return false;
  }

  // The request is accepted from here on. Until now no setting of a running event has been
  // touched, so a failed search does not disturb them.
  m_curEventPriority = def.Priority;
  // Kept apart from m_curEventPriority, which drops by one in Recovery; a looped event takes its
  // full priority back from here when it restarts.
  m_eventRequestPriority = def.Priority;
  WarpType = def.MotionWarpType;
  TimeWarpType = def.TimingWarpType;
  RotWarpType = def.RotationWarpType;
  m_exitEventWithMotion = def.ExitWithMotion;
  m_eventType = def.EventType;
  m_contactCountToWarp = def.ContactCountToWarp;
  m_warpTimeScaling = def.WarpTimeScaling;
  m_contactCountToTimeScale = def.ContactCountToTimeScale;
  m_minWarpTimeScaling = def.MinWarpTimeScale;
  m_maxWarpTimeScaling = def.MaxWarpTimeScale;
  PostEventTrajectoryMode = def.PostEventTrajectoryMode;
  m_curEventContacts = contacts;
  ResetEventCounters();

  m_curEvent = CurrentAnimData()->Events[static_cast<size_t>(winner.record)];
  m_eventStartTimeOffset = P * static_cast<float>(winner.windupIndex);
  m_curEventContactTime = m_curEvent.TimeToHit - m_eventStartTimeOffset;
  // An empty contact list passes null, which makes the animation's own contact the target and
  // leaves no gap to warp.
  SetupFirstContactRoots(m_curEventContacts.empty() ? nullptr : &m_curEventContacts[0],
                         m_curEvent.WindupPoseContactOffsets[static_cast<size_t>(winner.windupIndex)]);

  m_eventSpeedMod = 1.0f;
  // A time warp takes precedence over scaling by distance. The factor goes both to the transition
  // and, through m_eventSpeedMod, to the clock in UpdateEvent, so clip and phases stay together:
  // 0.6 left with 0.5 wanted gives 1.2 on both.
  if (TimeWarpType != EEventWarpType::None) {
    const float mod = def.DesiredDelay() > 0.0f ? m_curEventContactTime / def.DesiredDelay() : 0.0f;
    if (mod > 0.0f && std::isfinite(mod)) {
      m_eventSpeedMod = mod;
    } else {
      engine::Log::Warning(
          "ZuvAnimator: a timing warp needs a desired delay above 0 and a contact still ahead; the "
          "event plays at its own speed.");
    }
  } else if (m_warpTimeScaling) {
    // Needs the contact roots set up above. A ratio of 0.5 with limits 0.8 and 1.2 is raised to
    // 0.8.
    const float ratio = EventTimeScaleRatio();
    if (ratio > 0.0f) m_eventSpeedMod = ClampTimeScale(ratio, m_minWarpTimeScaling, m_maxWarpTimeScaling);
  }
  StartChosenEvent(winner, m_eventSpeedMod);
  return true;
}

// ---- Per-frame update ----------------------------------------------------------------------------

void ZuvAnimator::SnapToContact() {
  engine::Transform* root = m_animationRoot.Get();
  if (!root) return;
  // Taken before the correction below, so it holds the distance the warp had still left open.
  m_lastContactArrivalOffset = m_desiredEventRootWorld.Position - root->GetPosition();
  m_contactsReached += 1;
  // Linear and Dynamic approach the target in steps, so the remainder is closed here. Snap has
  // already moved the root when the contact was set up, and None leaves the root where the
  // animation took it.
  const auto gradual = [](EEventWarpType type) {
    return type == EEventWarpType::Linear || type == EEventWarpType::Dynamic;
  };
  IZuvRootMotion* handler = m_rootMotion.Get();
  if (gradual(WarpType)) {
    if (handler)
      handler->SetPosition(m_desiredEventRootWorld.Position);
    else
      root->SetPosition(m_desiredEventRootWorld.Position);
  }
  if (gradual(RotWarpType)) {
    // The rotation is replaced by a pure yaw, so a tilt of the root does not survive this step.
    const glm::quat yaw = YawRotation(m_desiredEventRootWorld.RotationY);
    if (handler)
      handler->SetRotation(yaw);
    else
      root->SetRotation(yaw);
  }
}

void ZuvAnimator::UpdateEvent() {
  ComputeCurrentPose();
  // The Action phase needs at least one action to end on, so an event without any is left at once.
  if (m_curEvent.Actions.empty()) {
    ForceExitEvent();
    return;
  }
  // A reference, so that the loop and sequence restarts below rewind the member itself.
  float& t = m_timeSinceEventTriggered;
  const float o = m_eventStartTimeOffset;
  // One call makes at most one phase change or contact step. After a long frame the phases follow
  // on later calls, and each still fires its callback.
  switch (m_curEventState) {
    case EEventState::Windup:
      // With Windup 0.5 and a start offset of 0.2, the phase ends when the clock reaches 0.3.
      if (t >= m_curEvent.Windup - o) {
        m_curEventContactIndex = 0;
        // Worked out anew because a loop restart sets the offset to 0, which makes the contact
        // time of the first round too short.
        m_curEventContactTime = m_curEvent.TimeToHit - o;
        m_curEventState = EEventState::Action;
        m_onEventStateChanged.Invoke(EEventState::Action);
      }
      break;
    case EEventState::Action:
      if (t >= m_curEventContactTime) {
        TimeWarpType = EEventWarpType::None;
        // After the increment k is both the number of contacts reached and the index of the next
        // one.
        const int k = ++m_curEventContactIndex;
        const size_t kk = static_cast<size_t>(k);
        // Must run before the warp types are cleared and before the desired root moves on to the
        // next contact, as it reads both for the contact just reached.
        SnapToContact();
        if (k >= m_contactCountToWarp) WarpType = RotWarpType = TimeWarpType = EEventWarpType::None;
        // With two actions, the first contact gives k = 1 and the phase goes on to the second;
        // that one gives k = 2 and ends it.
        if (kk < m_curEvent.Actions.size() && kk < m_curEvent.RootContactOffset.size()) {
          m_cumActionDuration += m_curEvent.Actions[kk];
          if (WarpType != EEventWarpType::None && kk < m_curEventContacts.size()) {
            const EventContact& C = m_curEventContacts[kk];
            const EventContact& R = m_curEvent.RootContactOffset[kk];
            // The first contact lives in the windup offsets, so the sub offsets begin with the
            // second: contact 1 reads entry 0.
            const EventContact S = kk - 1 < m_curEvent.SubEventContactOffsets.size()
                                       ? m_curEvent.SubEventContactOffsets[kk - 1]
                                       : EventContact();
            engine::Transform& root = *m_animationRoot.Get();
            m_desiredEventRootWorld.RotationY = C.RotationY + R.RotationY;
            m_currentEventRootWorld.RotationY = S.RotationY + RootYaw() + R.RotationY;
            if (RotWarpType == EEventWarpType::Snap)
              TurnRootBy(
                  engine::math::DeltaAngle(m_currentEventRootWorld.RotationY, m_desiredEventRootWorld.RotationY));
            m_desiredEventRootWorld.Position = C.Position + YawRotation(C.RotationY) * R.Position;
            m_currentEventRootWorld.Position = root.TransformPoint(S.Position + R.Position);
            if (WarpType == EEventWarpType::Snap)
              MoveRootBy(m_desiredEventRootWorld.Position - m_currentEventRootWorld.Position);
            if (m_warpTimeScaling && k < m_contactCountToTimeScale) {
              const float ratio = EventTimeScaleRatio();
              if (ratio > 0.0f)
                DesiredPlaybackSpeed = ClampTimeScale(ratio, m_minWarpTimeScaling, m_maxWarpTimeScaling);
            }
          }
          // Contact times add up along the actions: a first contact at 0.6 and a next action of
          // 0.4 put the second at 1.0.
          m_curEventContactTime += m_curEvent.Actions[kk];
          m_onEventContactReached.Invoke(k);
        } else {
          m_curEventState = EEventState::FollowThrough;
          m_curEventContactIndex = 0;
          WarpType = RotWarpType = TimeWarpType = EEventWarpType::None;
          // Listeners get 0 for the last contact, and the running number for those before it.
          m_onEventContactReached.Invoke(0);
          m_onEventStateChanged.Invoke(EEventState::FollowThrough);
        }
      }
      break;
    case EEventState::FollowThrough:
      // The contact time was not advanced after the last contact, so follow-through is measured
      // from there.
      if (t >= m_curEventContactTime + m_curEvent.FollowThrough) {
        if (m_eventType == EZuvEventType::Sequence) {
          // Back to the start of the action phase, clip and clock together.
          const float x = t - (m_curEvent.Windup - o);
          if (!m_animationStates.empty()) {
            ZuvPlayableState& slot = m_animationStates[static_cast<size_t>(m_dominantBlendChannel)];
            slot.SetTimeX2(slot.Time() - x);
            slot.ElapsedTime -= x;
          }
          // The inertial blend's input times move by the same amount, so they stay in step with
          // the slot.
          if (m_inertialBlendModule) ShiftInertialInputTimes(-x);
          t -= x;
          m_curEventState = EEventState::Action;
          m_curEventContactIndex = 0;
          m_curEventContactTime = m_curEvent.TimeToHit - o;
          m_onEventStateChanged.Invoke(EEventState::Action);
        } else {
          m_curEventState = EEventState::Recovery;
          // An equal priority may interrupt from here on; -1 (always interrupts) stays -1.
          m_curEventPriority = std::max(-1, m_curEventPriority - 1);
          m_onEventStateChanged.Invoke(EEventState::Recovery);
        }
      }
      break;
    case EEventState::Recovery: {
      // The clock began at the chosen pose, so the time up to the record's end is shorter by the
      // offset.
      const float r = m_curEvent.Length - o;
      if (t >= r && m_eventType == EZuvEventType::Loop) {
        if (const PoseData* first = PoseAt(m_curEvent.StartPoseId)) {
          // Later rounds begin at the record's first windup pose, whichever pose the search chose
          // for the first round; that is why the offset becomes 0 below.
          m_chosenPose = *first;
          m_curChosenPoseId = first->PoseId;
        }
        m_eventStartTimeOffset = 0.0f;
        // The overshoot carries over: with r at 2.0 and t at 2.03, the new round starts at 0.03.
        t -= r;
        // The restart plays the first pose from its own time, not from the whole elapsed event.
        m_timeSinceMotionChosen = 0.0f;
        // A looping clip runs on into its start by itself, so only one that does not loop has to
        // jump back.
        if (!PrimaryClipLoops(m_chosenPose)) JumpToPose(m_chosenPose, 1.0f, 0.0f);
        m_curEventState = EEventState::Windup;
        m_curEventPriority = m_eventRequestPriority;
      } else if (t >= r || (m_exitEventWithMotion && p_trajectoryGenerator.Get() &&
                            p_trajectoryGenerator.Get()->HasMovementInput())) {
        // Listeners are called while the event's data is still there; ExitEvent clears it.
        m_onEventComplete.Invoke();
        ComputeCurrentPose();
        PostEventTrajectory();
        ExitEvent();
        // Returning here keeps the clock at the 0 that the exit has set, instead of advancing it
        // below.
        return;
      }
      break;
    }
  }
  // The clock runs at the speed of the clip: a frame of 0.02 at playback speed 1 and a factor of
  // 1.2 adds 0.024. It advances after the phase checks, so these see the time reached by the
  // previous frame.
  t += p_currentDeltaTime * m_playbackSpeed * m_eventSpeedMod;
}

// ---- Exits ---------------------------------------------------------------------------------------

void ZuvAnimator::PostEventTrajectory() {
  IZuvTrajectory* generator = p_trajectoryGenerator.Get();
  if (!generator) return;
  if (PostEventTrajectoryMode == EPostEventTrajectoryMode::Reset) {
    // Facings are world yaws: the reset trajectory faces where the character stands now, not world
    // yaw 0 (which would steer the search into turning back after every turn).
    const engine::Transform* transform = generator->GetTransform();
    generator->ResetMotion(transform ? engine::math::Yaw(transform->GetRotation()) : 0.0f);
  } else if (PostEventTrajectoryMode == EPostEventTrajectoryMode::InheritEvent) {
    generator->CopyGoalFromPose(m_curInterpolatedPose);
  }
  // Reached in each mode, Pause included, so an event that ends normally lets the generator run
  // again.
  generator->UnPause();
}

void ZuvAnimator::ExitEvent() {
  // A generator paused for the event must not stay paused after a forced exit.
  const bool wasPaused = PostEventTrajectoryMode == EPostEventTrajectoryMode::Pause;
  ResetEventData();
  if (wasPaused)
    if (IZuvTrajectory* generator = p_trajectoryGenerator.Get()) generator->UnPause();
  const ZuvNativeAnimData* native = m_currentNative.get();
  // Matching resumes directly only if the current data carries the required tags and the character
  // is not found idle; otherwise idle is tried first.
  if (native && native->Tags == m_requiredTags && !DetectIdle()) {
    m_fsm.GoToState(EZuvStates::Matching, true);
    return;
  }
  // Without an idle set to play the event ends in Matching rather than replaying from its start.
  if (!BeginIdle(true)) m_fsm.GoToState(EZuvStates::Matching, true);
}

void ZuvAnimator::ForceExitEvent() {
  if (IsEventPlaying()) ExitEvent();
}

// Unlike ExitEvent this goes for idle even when there is movement to match, and resets the motion
// beforehand. Matching is the fallback if idle cannot begin.
void ZuvAnimator::ForceExitEventToIdle() {
  if (!IsEventPlaying()) return;
  ResetMotion(m_trajectoryGenerators.size() > 1);
  const bool wasPaused = PostEventTrajectoryMode == EPostEventTrajectoryMode::Pause;
  ResetEventData();
  if (wasPaused)
    if (IZuvTrajectory* generator = p_trajectoryGenerator.Get()) generator->UnPause();
  if (!BeginIdle(true)) m_fsm.GoToState(EZuvStates::Matching, true);
}

void ZuvAnimator::ResetEventData() {
  m_curEventContacts.clear();
  m_curEventContactIndex = 0;
  m_curEventContactTime = 0.0f;
  // The lowest priority, so that after an exit nothing of the old event's rank is left.
  m_curEventPriority = -1;
  m_eventRequestPriority = -1;
  WarpType = RotWarpType = TimeWarpType = EEventWarpType::None;
  m_exitEventWithMotion = false;
  m_contactCountToWarp = 0;
  m_eventType = EZuvEventType::Standard;
  m_curEventState = EEventState::Windup;
  m_timeSinceEventTriggered = 0.0f;
  m_eventStartTimeOffset = 0.0f;
  m_linearWarpRate = glm::vec3(0.0f);
  m_linearWarpRotRate = 0.0f;
  m_cumActionDuration = 0.0f;
  m_warpTimeScaling = false;
  m_contactCountToTimeScale = 1;
  m_minWarpTimeScaling = m_maxWarpTimeScaling = 1.0f;
  m_eventSpeedMod = 1.0f;
}

// ---- Moving the requested contact ----------------------------------------------------------------

void ZuvAnimator::ModifyDesiredEventContact(const EventContact& a_contact) {
  // The index follows the contacts reached, so this addresses the contact now being approached.
  // Without a running event or a stored contact at that index the call does nothing.
  const size_t k = static_cast<size_t>(m_curEventContactIndex);
  if (!IsEventPlaying() || k >= m_curEventContacts.size()) return;
  const EventContact R = k < m_curEvent.RootContactOffset.size() ? m_curEvent.RootContactOffset[k] : EventContact();
  m_curEventContacts[k] = a_contact;
  // The warping pass reads the desired root each frame, so a running Linear or Dynamic warp heads
  // for the new target from its next step. A missing root offset counts as a default EventContact.
  m_desiredEventRootWorld.RotationY = a_contact.RotationY + R.RotationY;
  m_desiredEventRootWorld.Position = a_contact.Position + YawRotation(a_contact.RotationY) * R.Position;
}

void ZuvAnimator::ModifyDesiredEventContactPosition(const glm::vec3& a_position) {
  const size_t k = static_cast<size_t>(m_curEventContactIndex);
  if (!IsEventPlaying() || k >= m_curEventContacts.size()) return;
  // Starts from the stored contact so that its yaw is kept, then goes through the full update.
  EventContact contact = m_curEventContacts[k];
  contact.Position = a_position;
  ModifyDesiredEventContact(contact);
}

void ZuvAnimator::ModifyDesiredEventContactRotation(float a_rotationY) {
  const size_t k = static_cast<size_t>(m_curEventContactIndex);
  if (!IsEventPlaying() || k >= m_curEventContacts.size()) return;
  // The contact root's position depends on the contact's yaw (R turns with it): both follow.
  EventContact contact = m_curEventContacts[k];
  contact.RotationY = a_rotationY;
  ModifyDesiredEventContact(contact);
}

// ---- Queries -------------------------------------------------------------------------------------

bool ZuvAnimator::CheckEventPlaying(int a_eventId) const {
  // Records with unknown names carry id -1, so a negative id must not count as a match.
  return a_eventId >= 0 && IsEventPlaying() && m_curEvent.EventId == a_eventId;
}

bool ZuvAnimator::CheckEventPlaying(const std::string& a_eventName) const {
  const ZuvAnimData* data = CurrentAnimData();
  return data && CheckEventPlaying(data->EventIdFromName(a_eventName));
}

// An id that no record has yields the first record, not an empty one, so a caller that needs
// certainty should compare EventId. The reference points into the current animation data unless
// that holds no events.
const EventData& ZuvAnimator::GetEventData(int a_eventId) const {
  static const EventData kNoEvent;
  const ZuvAnimData* data = CurrentAnimData();
  if (!data || data->Events.empty()) {
    engine::Log::Warning(
        "ZuvAnimator: Trying to get event data but the current data holds no event records. "
        "Returning an empty event.");
    return kNoEvent;
  }
  for (const EventData& record : data->Events)
    if (a_eventId >= 0 && record.EventId == a_eventId) return record;
  engine::Log::Warning("ZuvAnimator: Trying to get event data for event id " + std::to_string(a_eventId) +
                       " but no event record has it. Returning the first event record.");
  return data->Events.front();
}

const EventData& ZuvAnimator::GetEventData(const std::string& a_eventName) const {
  const ZuvAnimData* data = CurrentAnimData();
  // Without data the id becomes -1, and the call ends at the empty event with its warning.
  return GetEventData(data ? data->EventIdFromName(a_eventName) : -1);
}

glm::vec3 ZuvAnimator::SampleEventContactPoint(int a_eventId) const {
  const engine::Transform* root = m_animationRoot.Get();
  if (!root) return glm::vec3(0.0f);
  const EventData& record = GetEventData(a_eventId);
  if (record.WindupPoseContactOffsets.empty()) return root->GetPosition();
  // The contact as seen from the first windup pose, placed by where the root stands now. A record
  // without offsets gives the root's own position.
  return root->TransformPoint(record.WindupPoseContactOffsets.front().Position);
}

glm::vec3 ZuvAnimator::SampleEventContactPoint(const std::string& a_eventName) const {
  const ZuvAnimData* data = CurrentAnimData();
  return SampleEventContactPoint(data ? data->EventIdFromName(a_eventName) : -1);
}

// Measured from the chosen start pose in the clip's own time; speed factors are not applied.
// Phases of 0.5, 0.6, 0.3 and 0.4 with an offset of 0.2 give 1.6.
float ZuvAnimator::CurrentEventDuration() const {
  if (!IsEventPlaying()) return 0.0f;
  return m_curEvent.Windup + m_curEvent.TotalActionDuration + m_curEvent.FollowThrough + m_curEvent.Recovery -
         m_eventStartTimeOffset;
}

float ZuvAnimator::CurrentEventRecovery() const { return IsEventPlaying() ? m_curEvent.Recovery : 0.0f; }

// Counts from the start pose and not from the present moment, so the event clock does not enter
// into it. Length 1.8 less offset 0.2, recovery 0.4 and follow-through 0.3 gives 0.9.
float ZuvAnimator::TimeToLastContact() const {
  if (!IsEventPlaying()) return 0.0f;
  return m_curEvent.Length - m_eventStartTimeOffset - m_curEvent.Recovery - m_curEvent.FollowThrough;
}

}  // namespace Zuv
