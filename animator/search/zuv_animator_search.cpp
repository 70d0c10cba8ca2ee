// The pose search cycle of ZuvAnimator: current interpolated pose, goal, cost jobs, minima,
// transition decision.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "animator/states/zuv_animator_states.h"
#include "animator/zuv_animator.h"
#include "animator/zuv_utility.h"
#include "database/native/zuv_native_anim_data.h"
#include "database/records/goal.h"
#include "database/search/pruned_search.h"
#include "database/search/search_setups.h"
#include "database/zuv_anim_data.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/scalar.h"

namespace Zuv {

using engine::math::kEpsilon;

// ---- Binding ------------------------------------------------------------------------------------

void ZuvAnimator::SetupJobDelegates() {
  // A stale binding for another data set must never run against this one's arrays.
  m_search.m_trajJobDelegate = nullptr;
  m_search.m_poseJobDelegate = nullptr;
  m_search.m_prepareTraj = nullptr;
  m_search.m_preparePose = nullptr;
  const ZuvAnimData* data = CurrentAnimData();
  if (!data) return;
  // The binders log one error line for a count or method they cannot serve; searching is then off
  // for this data set (SchedulePoseSearch checks both).
  m_search.m_trajJobDelegate = BindTrajectoryJob(static_cast<int>(data->PosePredictionTimes.size()));
  m_search.m_poseJobDelegate = BindPoseJob(static_cast<int>(data->MatchBones.size()), m_poseMatchMethod);
  m_search.m_prepareTraj = BindPrepareTrajectoryCosts(static_cast<int>(data->PosePredictionTimes.size()));
  m_search.m_preparePose = BindPreparePoseCosts(static_cast<int>(data->MatchBones.size()), m_poseMatchMethod);
}

// ---- Matching phases ----------------------------------------------------------------------------

void ZuvAnimator::UpdateMatching_Phase1() {
  if (DetectIdle() && BeginIdle()) return;
  m_enforcePoseSearch = false;
  IZuvTrajectory* generator = p_trajectoryGenerator.Get();
  if (Any(m_curInterpolatedPose.GenericTags & EGenericTags::DisableMatching)) {
    m_timeSinceMotionUpdate = 0.0f;
    ComputeCurrentPose();
    if (generator) GenerateGoalTrajectory(generator->GetCurrentGoal());
  } else {
    ComputeCurrentPose();
    if (generator) GenerateGoalTrajectory(generator->GetCurrentGoal());
    if (m_doNotSearch) return;
    if (m_timeSinceMotionUpdate > m_updateInterval || m_enforcePoseSearch) SchedulePoseSearch();
  }
  // Blend-space smoothing goes on while matching is disabled (only m_doNotSearch stops it).
  if (m_dominantPose.AnimType == EZuvAnimtype::BlendSpace) UpdateBlendSpaces();
}

void ZuvAnimator::UpdateMatching_Phase2() {
  if (!m_doNotSearch) {
    if (m_timeSinceMotionUpdate > m_updateInterval) {
      // A search is finalised only when this cycle scheduled one: otherwise the cost buffers hold
      // another cycle's (or another copy's) costs. An unscheduled due search keeps its timer, so the
      // next phase 1 schedules it.
      if (m_search.m_searchScheduled) {
        m_timeSinceMotionUpdate =
            std::min(m_timeSinceMotionUpdate - m_updateInterval, m_updateInterval - p_currentDeltaTime);
        FinalizePoseSearch();
      }
    } else if (m_enforcePoseSearch) {
      // A search forced after phase 1 is run now, on this frame's pose and goal.
      if (!m_search.m_searchScheduled) SchedulePoseSearch();
      if (m_search.m_searchScheduled) FinalizePoseSearch();
    }
  }
  if ((m_longErrorWarpType == ELongitudinalErrorWarp::Speed || m_longErrorWarpType == ELongitudinalErrorWarp::Stride) &&
      !Any(m_curInterpolatedPose.GenericTags & EGenericTags::DisableWarp_TrajLong))
    ApplyTrajectoryErrorLongWarping();
}

// ---- Current pose -------------------------------------------------------------------------------

void ZuvAnimator::ComputeCurrentPose() {
  const ZuvAnimData* data = CurrentAnimData();
  const int poseCount = PoseCount();
  if (!data || poseCount == 0) return;
  const float P = PoseInterval() > 0.0f ? PoseInterval() : 0.1f;
  auto clampId = [poseCount](int id) { return std::clamp(id, 0, poseCount - 1); };
  // A looping animation exactly at its end is back at its start: the wrap keeps such a time at the
  // length, which would count one pose past the clip's last (the next clip's first pose).
  auto wrapLoop = [](float time, float animLength) {
    const float wrapped = ZuvUtility::WrapAnimationTime(time, animLength);
    return wrapped >= animLength ? wrapped - animLength : wrapped;
  };

  // Time played since `pose`, kept inside its animation: a looping one wraps, another stops at its
  // end, counted from the pose before (the last pose stands one interval before the end).
  auto playedWithin = [&](const PoseData& pose, float elapsed, int& base) {
    float length = 0.0f;
    bool looping = false;
    AnimationLengthOf(pose, length, looping);
    base = pose.PoseId;
    if (pose.Time + elapsed >= length) {
      if (looping) {
        elapsed = wrapLoop(pose.Time + elapsed, length) - pose.Time;
      } else {
        elapsed = length - pose.Time;
        base -= 1;
      }
    }
    return elapsed;
  };

  // How far the chosen animation has played, as the pose it has reached.
  int base = 0;
  const float e = playedWithin(m_chosenPose, m_timeSinceMotionChosen, base);
  const float k = e / P;
  m_curChosenPoseId = clampId(base + static_cast<int>(e < kEpsilon ? std::ceil(k) : std::floor(k)));

  // The dominant slot plays another data set: its poses cannot be interpolated in this one.
  const int dominant = m_animationStates.empty()
                           ? -1
                           : std::clamp(m_dominantBlendChannel, 0, static_cast<int>(m_animationStates.size()) - 1);
  if (dominant >= 0 && m_animationStates[static_cast<size_t>(dominant)].AnimDataId != m_currentAnimDataId) {
    const PoseData& pose = data->Poses[static_cast<size_t>(m_curChosenPoseId)];
    ZuvUtility::CopyPose(pose, m_curInterpolatedPose);
    // The clip and track ids are read by the loop test and the footsteps: keep them of this data.
    m_curInterpolatedPose.PrimaryClipId = pose.PrimaryClipId;
    m_curInterpolatedPose.TracksId = pose.TracksId;
    return;
  }

  // Where the dominant slot is now, in poses of its animation.
  float dominantElapsed = m_timeSinceMotionChosen;
  if (m_transitionMethod == ETransitionMethod::Blend && dominant >= 0)
    dominantElapsed = m_animationStates[static_cast<size_t>(dominant)].ElapsedTime;
  int base2 = 0;
  const float e2 = playedWithin(m_dominantPose, dominantElapsed, base2);
  const float r2 = e2 / P;
  const float k2 = e2 < -kEpsilon ? std::ceil(r2) : std::floor(r2);
  const int idx = clampId(base2 + static_cast<int>(k2));
  const int j = clampId(std::min(idx, poseCount - 2));

  // The two source poses and the weight between them.
  const PoseData* from = nullptr;
  const PoseData* to = nullptr;
  float w = 0.0f;
  if (e2 < kEpsilon) {
    to = &data->Poses[static_cast<size_t>(idx)];
    from = &data->Poses[static_cast<size_t>(clampId(to->LastPoseId))];
    w = 1.0f - std::fabs(r2 - k2);
  } else {
    from = &data->Poses[static_cast<size_t>(j)];
    to = &data->Poses[static_cast<size_t>(from->NextPoseId >= 0 ? clampId(from->NextPoseId) : j)];
    w = r2 - k2;
  }
  m_poseInterpolationValue = w;

  // Fill the current interpolated pose in place (its arrays are reused).
  const PoseData& nearer = w < 0.5f ? *from : *to;
  PoseData& cur = m_curInterpolatedPose;
  cur.PoseId = nearer.PoseId;
  cur.AnimId = nearer.AnimId;
  cur.TracksId = nearer.TracksId;
  cur.PrimaryClipId = nearer.PrimaryClipId;
  cur.AnimType = nearer.AnimType;
  // Time, Favour and FavourTags are not refreshed: they keep the values of the last full copy
  // (start-up, data swap, or the copy above when the dominant slot plays another data set), and the
  // same-animation window of the search compares against that time.
  cur.LastPoseId = from->PoseId;
  cur.NextPoseId = to->PoseId;
  cur.GenericTags = to->GenericTags;
  switch (m_tagBlendMethod) {
    case ETagBlendMethod::AlwaysFormer:
      cur.Tags = from->Tags;
      cur.UserTags = from->UserTags;
      break;
    case ETagBlendMethod::Combine:
      cur.Tags = from->Tags | to->Tags;
      cur.UserTags = from->UserTags | to->UserTags;
      break;
    case ETagBlendMethod::HighestWeight:
    case ETagBlendMethod::AlwaysLater:
    default:
      cur.Tags = to->Tags;
      cur.UserTags = to->UserTags;
      break;
  }
  const float t = std::clamp(w, 0.0f, 1.0f);
  cur.LocalVelocity = from->LocalVelocity + (to->LocalVelocity - from->LocalVelocity) * t;
  const size_t joints = std::min(from->JointsData.size(), to->JointsData.size());
  if (cur.JointsData.size() != joints) cur.JointsData.resize(joints);
  for (size_t i = 0; i < joints; ++i) {
    const JointData& a = from->JointsData[i];
    const JointData& b = to->JointsData[i];
    cur.JointsData[i].Position = a.Position + (b.Position - a.Position) * t;
    cur.JointsData[i].Velocity = a.Velocity + (b.Velocity - a.Velocity) * t;
  }
  const size_t points = std::min(from->Trajectory.size(), to->Trajectory.size());
  if (cur.Trajectory.size() != points) cur.Trajectory.resize(points);
  for (size_t i = 0; i < points; ++i)
    TrajectoryPoint::Lerp(from->Trajectory[i], to->Trajectory[i], w, cur.Trajectory[i]);
}

// ---- Goal ---------------------------------------------------------------------------------------

void ZuvAnimator::GenerateGoalTrajectory(std::span<const TrajectoryPoint> goal) {
  const ZuvAnimData* data = CurrentAnimData();
  if (!data) return;
  const size_t n = m_desiredGoalBase.size();
  // A generator that returns fewer points than the data has prediction times fills only those.
  const size_t copied = std::min(n, goal.size());
  engine::Transform* root = m_animationRoot.Get();
  if (m_pastTrajectoryMode == EPastTrajectoryMode::ActualHistory) {
    for (size_t i = 0; i < copied; ++i) m_desiredGoalBase[i] = goal[i];
    if (m_transformGoal && root) Goal::SetRelativeTo(m_desiredGoalBase, *root, 0);
  } else {
    const size_t future = std::min(static_cast<size_t>(std::max(m_startFutureTrajIndex, 0)), n);
    for (size_t i = future; i < copied; ++i) m_desiredGoalBase[i] = goal[i];
    if (m_transformGoal && root) Goal::SetRelativeTo(m_desiredGoalBase, *root, static_cast<int>(future));
    for (size_t i = 0; i < future && i < m_curInterpolatedPose.Trajectory.size(); ++i)
      m_desiredGoalBase[i] = m_curInterpolatedPose.Trajectory[i];
  }

  if (!m_applyTrajectoryBlending || data->PosePredictionTimes.empty()) {
    m_desiredGoal = m_desiredGoalBase;
    return;
  }
  const PoseData* reference = PoseAt(m_curInterpolatedPose.PoseId);
  if (!reference) {
    m_desiredGoal = m_desiredGoalBase;
    return;
  }
  const std::vector<float>& times = data->PosePredictionTimes;
  const float first = times.front();
  const float last = times.back();
  const float W = m_trajectoryBlendingWeight;
  for (size_t i = 0; i < n; ++i) {
    const float time = i < times.size() ? times[i] : 0.0f;
    float f = 0.0f;
    if (time > 0.0f) f = last != 0.0f ? W * (1.0f - time / last) : 0.0f;
    // A first prediction time of 0 would make 0 / 0 here; a point at time 0 is the reference itself.
    else
      f = 1.0f - (first != 0.0f ? time / first : 0.0f) * W;
    const TrajectoryPoint& b = m_desiredGoalBase[i];
    if (i >= reference->Trajectory.size()) {
      m_desiredGoal[i] = b;
      continue;
    }
    const TrajectoryPoint& r = reference->Trajectory[i];
    m_desiredGoal[i].Position = b.Position + (r.Position - b.Position) * std::clamp(f, 0.0f, 1.0f);
    m_desiredGoal[i].FacingAngle = LerpAngleShortest(b.FacingAngle, r.FacingAngle, f);
  }
}

// ---- Scheduling ---------------------------------------------------------------------------------

bool ZuvAnimator::CloseEnoughTest(const PoseData& n) const {
  if (n.Tags != m_requiredTags) return false;
  const ZuvAnimData* data = CurrentAnimData();
  if (!data) return false;
  const size_t points = std::min({n.Trajectory.size(), m_desiredGoal.size(), data->PosePredictionTimes.size()});
  for (size_t i = 0; i < points; ++i) {
    const float t = data->PosePredictionTimes[i];
    if (t <= 0.0f) continue;
    const glm::vec3 d = n.Trajectory[i].Position - m_desiredGoal[i].Position;
    const float limit = t * m_nextPoseToleranceDist;
    if (glm::dot(d, d) > limit * limit) return false;
    if (std::fabs(engine::math::DeltaAngle(m_desiredGoal[i].FacingAngle, n.Trajectory[i].FacingAngle)) >
        t * m_nextPoseToleranceAngle)
      return false;
  }
  return true;
}

void ZuvAnimator::SchedulePoseSearch() {
  const ZuvNativeAnimData* native = m_currentNative.get();
  if (!native) return;
  if (!m_enforcePoseSearch && m_nextPoseToleranceTest) {
    // The chosen pose's own successor: while the goal stays close to it, the chosen animation plays
    // on without a search.
    const PoseData* next = PoseAt(m_chosenPose.NextPoseId);
    if (next && !Any(next->Tags & ETags::DoNotUse) && CloseEnoughTest(*next)) {
      m_timeSinceMotionUpdate = 0.0f;
      return;
    }
  }
  if (!m_search.m_poseJobDelegate || !m_search.m_trajJobDelegate) return;  // reported once, when binding
  const auto started = std::chrono::steady_clock::now();
  const int numPoses = native->PoseCount();
  // The buffers were sized for the largest copy at start-up; a copy that grew since gets room first.
  if (!m_search.Fits(numPoses)) AllocateCostBuffers(numPoses);

  SearchJobInputs inputs;
  inputs.CurrentPose = &m_curInterpolatedPose;
  inputs.DesiredGoal = m_desiredGoal;
  inputs.Calibration = MakeSearchCalibration(m_curCalibData);
  inputs.PoseInterval = PoseInterval();
  inputs.Packed = MakePackedSearchArrays(*native);
  inputs.PoseCosts = m_search.m_poseCosts.AsSpan();
  inputs.TrajCosts = m_search.m_trajCosts.AsSpan();
  m_search.m_scheduledPoseCount = numPoses;
  if (m_search.m_prunedSearchEnabled && m_search.m_preparePose && m_search.m_prepareTraj) {
    // One job that costs only the blocks that can hold the winner. The previous search's jobs have
    // been completed by its phase 2; completing them again keeps the records and buffers unshared.
    for (engine::JobHandle& handle : m_search.m_prunedJobHandles) handle.Complete();
    m_search.m_poseJobHandle.Complete();
    m_search.m_trajJobHandle.Complete();
    m_search.m_minimaJobHandle.Complete();
    m_search.m_prepared.Reset();
    const bool prepared = m_search.m_preparePose(inputs, numPoses, m_search.m_prepared) &&
                          m_search.m_prepareTraj(inputs, numPoses, m_search.m_prepared);
    m_search.m_prunedScheduled = false;
    m_search.m_searchScheduled = false;
    if (prepared) {
      m_search.m_prunedSettings = MakePrunedSearchSettings(m_enforcePoseSearch);
      m_search.m_prunedCopy = m_currentNative;
      m_search.m_prunedPoseCount = numPoses;
      struct PrunedSearchJob {
        ZuvSearchState* state;
        int part;
        void Execute() const { state->RunPrunedPart(part); }
      };
      // A cold search (no first candidate) is split over the threads that take jobs.
      const int threads = engine::Jobs::WorkerCount() > 0 ? engine::Jobs::WorkerCount() + 1 : 1;
      m_search.m_prunedParts =
          PrunedPartsFor(m_search.m_prunedSettings, numPoses, std::min(threads, ZuvSearchState::k_maxPrunedParts));
      m_search.m_prunedSharedBest.store(ZuvSearchState::k_noCost, std::memory_order_relaxed);
      for (int part = 0; part < m_search.m_prunedParts; ++part)
        m_search.m_prunedJobHandles[part] = engine::Jobs::Schedule(PrunedSearchJob{&m_search, part});
      m_search.m_prunedScheduled = true;
      m_search.m_searchScheduled = true;
    }
    m_search.m_scheduleSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return;
  }
  const CostJobResult pose = m_search.m_poseJobDelegate(inputs, numPoses, m_search.m_poseJobHandle);
  const CostJobResult traj = m_search.m_trajJobDelegate(inputs, numPoses, m_search.m_trajJobHandle);
  m_search.m_poseJobHandle = pose.Handle;
  m_search.m_trajJobHandle = traj.Handle;
  m_search.m_searchScheduled = pose.Scheduled && traj.Scheduled;
  m_search.m_prunedScheduled = false;
  m_search.m_scheduleSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

PrunedSearchSettings ZuvAnimator::MakePrunedSearchSettings(bool enforceClipChange) const {
  PrunedSearchSettings s;
  const ZuvNativeAnimData* native = m_currentNative.get();
  s.FavourTags = FavourTags();
  s.FavourTagMethod = m_favourTagMethod;
  s.FavourMultiplier = SearchFavourMultiplier();
  s.EnforceClipChange = enforceClipChange;
  s.CurrentClipId = m_chosenPose.PrimaryClipId;
  s.CurrentPacked = native ? native->PackedIndexOf(m_curInterpolatedPose.PoseId) : -1;
  s.FavourCurrentPose = m_favourCurrentPose;
  s.CurrentPoseFavour = m_currentPoseFavour;
  // The current pose's successor: where the playing animation goes on, usually close to the best.
  s.GuessPacked = native ? native->PackedIndexOf(m_curInterpolatedPose.NextPoseId) : -1;
  return s;
}

// ---- Finalising ---------------------------------------------------------------------------------

engine::JobHandle ZuvAnimator::GenerateMinimaJob(int currentPoseId, bool enforceClipChange, int numPoses) {
  const ZuvNativeAnimData* native = m_currentNative.get();
  if (!native) return m_search.m_minimaJobHandle;
  const int packed = native->PackedIndexOf(currentPoseId);
  if (packed >= 0 && packed < numPoses && packed < m_search.m_poseCosts.Length()) {
    if (enforceClipChange) {
      if (m_favourCurrentPose) {
        m_search.m_poseCosts[packed] *= m_currentPoseFavour;
        m_search.m_trajCosts[packed] *= m_currentPoseFavour;
      }
    } else {
      m_search.m_poseCosts[packed] *= m_currentPoseFavour;
    }
  }
  MinimaJobInputs inputs;
  inputs.PoseCosts = m_search.m_poseCosts.AsReadOnly();
  inputs.TrajCosts = m_search.m_trajCosts.AsReadOnly();
  inputs.PoseFavour = native->FavourPacked.AsReadOnly();
  inputs.PoseFavourTags = native->FavourTagsPacked.AsReadOnly();
  inputs.PoseClipIds = native->ClipIdsPacked.AsReadOnly();
  inputs.FavourTags = m_favourTags;
  inputs.FavourTagMethod = m_favourTagMethod;
  inputs.FavourMultiplier = SearchFavourMultiplier();
  inputs.CurrentClipId = m_chosenPose.PrimaryClipId;
  inputs.ChosenPoseId = m_search.m_chosenPoseIds.AsSpan();
  inputs.ChosenPoseCost = m_search.m_chosenPoseCosts.AsSpan();
  return ScheduleMinimaJob(inputs, enforceClipChange, numPoses, m_search.m_minimaJobHandle);
}

void ZuvAnimator::FinalizePoseSearch() {
  // Every way out of this function counts the search's main-thread time.
  struct Timer {
    ZuvSearchState& search;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    ~Timer() {
      search.RecordSearchSeconds(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
  } timer{m_search};
  const ZuvNativeAnimData* native = m_currentNative.get();
  MinimaResult best;
  if (m_search.m_prunedScheduled) {
    m_search.CompletePruned();
    m_search.m_prunedScheduled = false;
    m_search.m_searchScheduled = false;
    if (!native) return;
    // Settings that changed since phase 1 (a search forced, favour tags set in between) are
    // searched again here, on the same prepared cost jobs, as the full path's minima job would.
    const PrunedSearchSettings now = MakePrunedSearchSettings(m_enforcePoseSearch);
    if (!(now == m_search.m_prunedSettings)) {
      m_search.m_prunedSettings = now;
      m_search.RunPruned();
    }
    ++m_search.m_searchCount;
    best = m_search.m_prunedResult.Best;
    m_search.m_lastPosesCosted = m_search.m_prunedResult.PosesCosted;
  } else {
    m_search.m_poseJobHandle.Complete();
    m_search.m_trajJobHandle.Complete();
    m_search.m_searchScheduled = false;
    if (!native) return;
    const int numPoses = std::min(m_search.m_scheduledPoseCount, native->PoseCount());
    const int batches = ZuvSearchState::BatchCount(numPoses);
    m_search.m_minimaJobHandle = GenerateMinimaJob(m_curInterpolatedPose.PoseId, m_enforcePoseSearch, numPoses);
    m_search.m_minimaJobHandle.Complete();
    ++m_search.m_searchCount;
    best = ReduceMinima(m_search.m_chosenPoseIds.AsReadOnly(), m_search.m_chosenPoseCosts.AsReadOnly(), batches);
    m_search.m_lastPosesCosted = numPoses;
  }
  const int winnerId = best.Found() && best.PackedIndex < native->PoseCount()
                           ? native->UsedPoseIds[static_cast<size_t>(best.PackedIndex)]
                           : -1;
  const PoseData* w = PoseAt(winnerId);
  m_search.m_lastChosenCost = best.Cost;
  m_search.m_lastSearchWinner = w ? winnerId : -1;
  if (!w) {
    // No candidate at all (every cost non-finite, no packed pose, or every pose excluded): the
    // current animation plays on rather than a made-up pose 0. Reported once per stretch.
    if (!m_search.m_reportedNoCandidate)
      engine::Log::Warning("ZuvAnimator: Pose search found no candidate pose; the current animation plays on.");
    m_search.m_reportedNoCandidate = true;
    return;
  }
  m_search.m_reportedNoCandidate = false;

  const PoseData& cur = m_curInterpolatedPose;
  bool transition = false;
  if (w->AnimId == cur.AnimId && w->AnimType == cur.AnimType &&
      (std::fabs(w->Time - cur.Time) < 0.2f || PrimaryClipLoops(cur))) {
    transition = m_enforcePoseSearch;
  } else if (w->AnimId != m_chosenPose.AnimId || w->AnimType != m_chosenPose.AnimType) {
    transition = true;
  } else if (std::fabs(w->Time - m_chosenPose.Time) < 0.2f || PrimaryClipLoops(m_chosenPose)) {
    transition = m_enforcePoseSearch;
  } else {
    transition = true;
  }
  if (!transition) return;
  m_timeSinceMotionChosen = m_timeSinceMotionUpdate;
  m_chosenPose = *w;
  TransitionToPose(m_chosenPose, 1.0f, 0.0f);
}

void ZuvAnimator::ApplyTrajectoryErrorLongWarping() {
  if (m_longErrorWarpType == ELongitudinalErrorWarp::Speed) {
    const float lo = std::min(m_speedWarpLimits.x, m_speedWarpLimits.y);
    const float hi = std::max(m_speedWarpLimits.x, m_speedWarpLimits.y);
    DesiredPlaybackSpeed = std::clamp(LongErrorWarpScale, lo, hi);
  } else if (m_longErrorWarpType == ELongitudinalErrorWarp::Stride) {
    if (ILongitudinalWarper* warper = m_longErrorWarper.Get()) warper->ApplySpeedScale(LongErrorWarpScale);
  }
}

// ---- Main-thread costs --------------------------------------------------------------------------

float ZuvAnimator::ComputePoseCost(const PoseData& candidate) const {
  const CalibrationData& c = m_curCalibData;
  const PoseData& cur = m_curInterpolatedPose;
  float joints = 0.0f;
  const size_t count = std::min(cur.JointsData.size(), candidate.JointsData.size());
  for (size_t j = 0; j < count; ++j) {
    const int jj = static_cast<int>(j);
    joints += glm::length(cur.JointsData[j].Position - candidate.JointsData[j].Position) * c.JointPositionWeight(jj) +
              glm::length(cur.JointsData[j].Velocity - candidate.JointsData[j].Velocity) * c.JointVelocityWeight(jj);
  }
  return glm::length(cur.LocalVelocity - candidate.LocalVelocity) * c.PoseVelocityWeight +
         c.PoseAspectMultiplier * joints;
}

float ZuvAnimator::ComputeTrajectoryCost(const PoseData& candidate) const {
  const CalibrationData& c = m_curCalibData;
  const PoseData& cur = m_curInterpolatedPose;
  float sum = 0.0f;
  const size_t count = std::min(cur.Trajectory.size(), candidate.Trajectory.size());
  for (size_t i = 0; i < count; ++i) {
    sum += glm::length(cur.Trajectory[i].Position - candidate.Trajectory[i].Position) * c.TrajPosMultiplier +
           std::fabs(engine::math::DeltaAngle(cur.Trajectory[i].FacingAngle, candidate.Trajectory[i].FacingAngle)) *
               c.TrajFAngleMultiplier;
  }
  return (1.0f - c.PoseTrajectoryRatio) * sum;
}

}  // namespace Zuv
