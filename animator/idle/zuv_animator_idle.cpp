// Idle detection and idle sets of ZuvAnimator: when the player lets go and the body has come to
// rest, the Idle state plays an idle set of the current data (primary loop, secondary variations,
// optional transition clip) instead of searching standing poses; movement input hands back to
// Matching. Idle is also the waiting state while the required tags name a pose set without search
// data.
//
// Idle poses carry DoNotUse, so they are never in a native copy: they are reached only through the
// idle sets' pose lists, costed on the main thread against the current pose.

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "animator/zuv_animator.h"
#include "database/native/zuv_native_anim_data.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"

namespace Zuv {

// ---- Detection ----------------------------------------------------------------------------------

bool ZuvAnimator::DetectIdle() const {
  if (!m_enableIdle) return false;
  IZuvTrajectory* generator = p_trajectoryGenerator.Get();
  // Without a goal source nothing says whether the player holds the stick.
  if (!generator || generator->HasMovementInput()) return false;
  const glm::vec3 v = m_curInterpolatedPose.LocalVelocity;
  if (glm::dot(v, v) >= 0.05f) return false;
  float facing = m_desiredGoalBase.empty() ? 0.0f : m_desiredGoalBase.back().FacingAngle;
  // A goal left on world axes holds world yaws: the turn is measured from the character's own yaw.
  if (!m_transformGoal)
    if (const engine::Transform* root = AnimationRoot()) facing -= engine::math::Yaw(root->GetRotation());
  // Harder to enter than to keep.
  const float threshold = IsIdle() ? m_turnInPlaceThreshold : 0.5f * m_turnInPlaceThreshold;
  return std::fabs(engine::math::DeltaAngle(facing, 0.0f)) <= threshold;
}

// ---- Choice and start ---------------------------------------------------------------------------

float ZuvAnimator::ClipLengthOf(int clipId) const {
  const engine::AnimationClip* clip = ClipAt(clipId);
  return clip ? clip->GetLength() : 0.0f;
}

bool ZuvAnimator::UsableIdleSet(const IdleSetData& set) const {
  if (!ClipAt(set.PrimaryClipId)) return false;
  return std::any_of(set.PrimaryPoseIds.begin(), set.PrimaryPoseIds.end(),
                     [this](int id) { return PoseAt(id) != nullptr; });
}

int ZuvAnimator::CheapestIdlePose(const std::vector<int>& poseIds, float& bestCost) const {
  int best = -1;
  for (int id : poseIds) {
    const PoseData* pose = PoseAt(id);
    if (!pose) continue;
    const float cost = ComputePoseCost(*pose);
    if (cost < bestCost) {
      bestCost = cost;
      best = id;
    }
  }
  return best;
}

void ZuvAnimator::PlayIdlePose(int poseId, int clipId, EIdleState state) {
  const PoseData* pose = PoseAt(poseId);
  if (!pose) return;
  m_timeSinceLastIdleStarted = 0.0f;
  m_timeSinceMotionChosen = 0.0f;
  m_chosenPose = *pose;
  m_curChosenPoseId = poseId;
  m_idleState = state;
  m_lastIdleGlobalClipId = clipId;
  TransitionToPose(m_chosenPose, 1.0f, 0.0f);
}

bool ZuvAnimator::BeginIdle() { return BeginIdle(false); }

bool ZuvAnimator::BeginIdle(bool a_fromEventExit) {
  if (!a_fromEventExit && m_fsm.CurrentStateId() == static_cast<unsigned>(EZuvStates::Event)) return false;
  auto firstUsable = [this]() -> int {
    const ZuvAnimData* data = CurrentAnimData();
    if (!data) return -1;
    for (size_t i = 0; i < data->IdleSets.size(); ++i)
      if (UsableIdleSet(data->IdleSets[i])) return static_cast<int>(i);
    return -1;
  };
  // An idle set without a playable primary pose cannot start: it is passed over, and without any
  // usable set idle is refused rather than reading pose lists that are not there.
  if (firstUsable() < 0) return false;
  StopJobs();

  // The state changes first: the exits run now (an idle restart leaves Idle, an event's exit may
  // swap the data), so the set is chosen from the data in force afterwards and the timers reset
  // below are not overwritten by an exit.
  m_fsm.GoToState(EZuvStates::Idle, true);
  const int fallback = firstUsable();
  const ZuvAnimData* data = CurrentAnimData();
  if (fallback < 0 || !data) {
    m_idleSetPlaying = false;
    return true;
  }

  // The first usable set's first playable primary pose, unless a set of the required tags and idle
  // traits has a cheaper transition or primary pose (strictly cheaper: ties keep the earlier one).
  int bestSet = fallback;
  int bestPose = -1;
  for (int id : data->IdleSets[static_cast<size_t>(fallback)].PrimaryPoseIds) {
    if (PoseAt(id)) {
      bestPose = id;
      break;
    }
  }
  bool fromTransition = false;
  float bestCost = std::numeric_limits<float>::max();
  for (size_t i = 0; i < data->IdleSets.size(); ++i) {
    const IdleSetData& set = data->IdleSets[i];
    if (set.Tags != m_requiredTags || set.Traits != m_idleTraits || !UsableIdleSet(set)) continue;
    if (const int p = CheapestIdlePose(set.TransitionPoseIds, bestCost); p >= 0) {
      bestSet = static_cast<int>(i);
      bestPose = p;
      fromTransition = true;
    }
    if (const int p = CheapestIdlePose(set.PrimaryPoseIds, bestCost); p >= 0) {
      bestSet = static_cast<int>(i);
      bestPose = p;
      fromTransition = false;
    }
  }

  m_curIdleSet = data->IdleSets[static_cast<size_t>(bestSet)];
  m_idleSetPlaying = true;
  m_chosenIdleLoopCount = std::max(m_curIdleSet.MaxLoops, 0);
  const int clip = fromTransition ? PoseAt(bestPose)->PrimaryClipId : m_curIdleSet.PrimaryClipId;
  PlayIdlePose(bestPose, clip, fromTransition ? EIdleState::Transition : EIdleState::Primary);
  m_onIdleTriggered.Invoke();
  return true;
}

void ZuvAnimator::ParkInIdle() {
  StopJobs();
  m_idleSetPlaying = false;
  if (!IsIdle()) m_fsm.GoToState(EZuvStates::Idle, true);
  if (!m_reportedParkedWithoutIdle)
    engine::Log::Warning(
        "ZuvAnimator: The required tags have no search data and no idle set can play. The animator waits in the "
        "Idle state, playing on, until they have.");
  m_reportedParkedWithoutIdle = true;
}

void ZuvAnimator::CheckIdleSuitability() {
  if (IsIdle() && m_idleSetPlaying && m_curIdleSet.Tags != m_requiredTags) BeginIdle();
}

// ---- Playback -----------------------------------------------------------------------------------

void ZuvAnimator::UpdateIdle() {
  // The extensions' phase 1 runs again here (as well as at the start of the frame).
  for (engine::Handle<IZuvExtension>& extension : m_phase1Extensions)
    if (IZuvExtension* e = extension.Get(); e && e->IsEnabled()) e->UpdatePhase1();
  // The current pose is kept up to date whatever the debug switches say: the velocity test, the
  // user tags and the choice of the next primary pose all read it.
  ComputeCurrentPose();
  if (IZuvTrajectory* generator = p_trajectoryGenerator.Get()) GenerateGoalTrajectory(generator->GetCurrentGoal());
  const ZuvAnimData* data = CurrentAnimData();
  if (!data) return;

  if (!DetectIdle()) {
    // Back to matching only with search data for the required tags (it may have been rebuilt).
    if (!m_currentNative || m_currentNative->Tags != m_requiredTags) {
      if (std::shared_ptr<const ZuvNativeAnimData> found = data->GetNativeAnimData(m_requiredTags)) {
        m_currentNative = std::move(found);
        if (!m_search.Fits(m_currentNative->PoseCount())) AllocateCostBuffers(m_currentNative->PoseCount());
      }
    }
    if (m_currentNative && m_currentNative->Tags == m_requiredTags) {
      m_reportedParkedWithoutIdle = false;
      m_fsm.GoToState(EZuvStates::Matching, true);
    }
    return;
  }
  if (!m_idleSetPlaying) return;

  m_timeSinceLastIdleStarted += p_currentDeltaTime * m_playbackSpeed;
  const float L = ClipLengthOf(m_lastIdleGlobalClipId);
  if (!(L > 0.0f)) return;  // a clip without length plays on without switching
  const IdleSetData& set = m_curIdleSet;

  if (m_idleState == EIdleState::Primary) {
    const int secondaries = static_cast<int>(std::min(set.SecondaryClipIds.size(), set.SecondaryPoseIds.size()));
    if (secondaries == 0) return;  // the primary loops for ever
    if (std::floor(m_timeSinceLastIdleStarted / L) <= static_cast<float>(m_chosenIdleLoopCount)) return;
    // Uniform over the secondaries other than the last one played (all of them before the first).
    int k = 0;
    const bool hasLast = m_lastSecondaryIdleClipId >= 0 && m_lastSecondaryIdleClipId < secondaries;
    if (secondaries > 1) {
      const int choices = hasLast ? secondaries - 1 : secondaries;
      k = std::uniform_int_distribution<int>(0, choices - 1)(m_idleRandom);
      if (hasLast && k >= m_lastSecondaryIdleClipId) ++k;
    }
    const int poseId = set.SecondaryPoseIds[static_cast<size_t>(k)];
    if (!PoseAt(poseId)) {
      // A secondary whose start pose is missing is skipped: the primary plays another round.
      m_timeSinceLastIdleStarted = 0.0f;
      return;
    }
    m_lastSecondaryIdleClipId = k;
    m_chosenIdleLoopCount = 1;
    PlayIdlePose(poseId, set.SecondaryClipIds[static_cast<size_t>(k)], EIdleState::Secondary);
    return;
  }

  // Secondary or transition: back to the primary just before the clip ends. Both sides are
  // animation seconds (the timer advances at the playback speed, as the cross-fade does).
  if (L - m_chosenPose.Time - m_timeSinceLastIdleStarted > m_matchBlendTime / 10.0f) return;
  const int lo = std::max(0, std::min(set.MinLoops, set.MaxLoops));
  const int hi = std::max(0, std::max(set.MinLoops, set.MaxLoops));
  const int loops = std::uniform_int_distribution<int>(lo, hi)(m_idleRandom);
  float bestCost = std::numeric_limits<float>::max();
  const int poseId = CheapestIdlePose(set.PrimaryPoseIds, bestCost);
  if (poseId < 0) return;
  m_chosenIdleLoopCount = loops;
  PlayIdlePose(poseId, set.PrimaryClipId, EIdleState::Primary);
}

}  // namespace Zuv
