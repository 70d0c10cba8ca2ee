// Run-time controls of ZuvAnimator: pause, data swap, calibration, playback speed, search rate,
// trajectory generators and motion queries.

#include <algorithm>
#include <cmath>

#include "animator/zuv_animator.h"
#include "database/calibration_module.h"
#include "database/native/zuv_native_anim_data.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/scalar.h"

namespace Zuv {

// Steers a running animator: pausing, layer fades, swaps of animation data and calibration, speed,
// and the choice of trajectory generator, with queries on the desired motion. The data swap
// touches the most state: it stops the search, replaces the current data, resizes the goals,
// resets the pose and its timers, and then transitions to the start pose. The goals it sizes are
// those the movement queries read, from the first future point it finds. Calibration changes copy
// a set into m_curCalibData, where a compatible override module takes precedence over the data's
// own sets.
void ZuvAnimator::Pause() {
  if (m_isPaused) return;
  if (IZuvTrajectory* generator = p_trajectoryGenerator.Get()) generator->Pause();
  m_isPaused = true;
  if (m_animationMixer.IsValid()) m_animationMixer.Pause();
  for (const ZuvPlayableState& slot : m_animationStates)
    if (slot.BlendStatus != EBlendStatus::None) slot.SetTimeX2(slot.Time());
  SetCounted(false);
}

void ZuvAnimator::UnPause() {
  if (m_isPaused) {
    if (IZuvTrajectory* generator = p_trajectoryGenerator.Get()) generator->UnPause();
    m_isPaused = false;
    if (m_animationMixer.IsValid()) m_animationMixer.Play();
  }
  // Counted exactly while initialised, enabled and running, however often this is called.
  SetCounted(RunsPhase1());
}

// Changes only the flag and the count; unlike Pause and UnPause it does not touch the mixer or the
// trajectory generator. After a call with true, Pause returns at once because the flag is already
// set.
void ZuvAnimator::SetIsPaused(bool paused) {
  m_isPaused = paused;
  SetCounted(RunsPhase1());
}

void ZuvAnimator::StopJobs() { m_search.StopJobs(); }

// The lower limit keeps the blend time above zero: a request for 0 becomes 0.0001.
void ZuvAnimator::SetMatchBlendTime(float seconds) { m_matchBlendTime = std::clamp(seconds, 0.0001f, 5.0f); }

// ---- Layer fades --------------------------------------------------------------------------------

engine::Routine ZuvAnimator::FadeInLayer(int layerId, float fadeRate, float targetWeight) {
  // A rate of zero or less would never reach the target and would keep the loop alive, so it ends
  // the routine here. Written as a negated comparison, the test also catches NaN.
  if (layerId < 0 || layerId >= m_animationLayerMixer.GetInputCount() || !(fadeRate > 0.0f)) co_return;
  float w = m_animationLayerMixer.GetInputWeight(layerId);
  while (w < targetWeight) {
    // The step follows the playback speed, so a fade stands still while the speed is 0. With rate
    // 2, delta 0.1 and speed 1 a step is 0.2; from 0.9 towards 1 the min stops it at exactly 1,
    // which ends the loop.
    w = std::min(targetWeight, w + fadeRate * p_currentDeltaTime * m_playbackSpeed);
    m_animationLayerMixer.SetInputWeight(layerId, w);
    co_await engine::NextFrame{};
  }
}

// Mirrors FadeInLayer downwards: a layer already at or below the target is left unchanged.
engine::Routine ZuvAnimator::FadeOutLayer(int layerId, float fadeRate, float targetWeight) {
  if (layerId < 0 || layerId >= m_animationLayerMixer.GetInputCount() || !(fadeRate > 0.0f)) co_return;
  float w = m_animationLayerMixer.GetInputWeight(layerId);
  while (w > targetWeight) {
    // The max prevents overshoot: from 0.1 with a step of 0.2 and target 0 the weight becomes 0,
    // not -0.1.
    w = std::max(targetWeight, w - fadeRate * p_currentDeltaTime * m_playbackSpeed);
    m_animationLayerMixer.SetInputWeight(layerId, w);
    co_await engine::NextFrame{};
  }
}

// ---- Animation data -----------------------------------------------------------------------------

void ZuvAnimator::SwapAnimData(int id, int startPoseId) {
  if (id < 0 || id >= static_cast<int>(m_animData.size())) return;
  // The search is stopped before its cost buffers or the current data can change below.
  StopJobs();
  ZuvAnimData* data = m_animData[static_cast<size_t>(id)].Get();
  // Swapping to the data already in use does nothing more, so a different startPoseId has no
  // effect in that case.
  if (data && data == CurrentAnimData()) return;
  if (!data) {
    engine::Log::Error("Attempting to switch to null animation data. Aborted operation");
    return;
  }
  // The start pose is clamped to 0..poseCount - 1 below, a range that would be invalid for an
  // empty list.
  if (data->Poses.empty()) return;
  // Data put into the list after start-up gets this animator as a user now, once.
  if (std::none_of(m_usedData.begin(), m_usedData.end(),
                   [data](const UsedData& used) { return used.data.Get() == data; }))
    m_usedData.push_back({engine::Handle<ZuvAnimData>(data), data->InitializeNativeData()});
  // Buffers are reallocated only when the present ones do not fit the new data's pose count.
  if (!m_search.Fits(data->MaxPoseUseCount())) AllocateCostBuffers(data->MaxPoseUseCount());

  m_currentAnimData.Reset(data);
  // A completed swap also clears the queued one.
  m_queueAnimDataSwapId = -1;
  m_currentAnimDataId = id;
  // Finds the first prediction time in the future, where DetectMovement begins its average. Times
  // of -0.5, 0, 0.3 and 0.6 give index 2.
  for (size_t i = 0; i < data->PosePredictionTimes.size(); ++i) {
    if (data->PosePredictionTimes[i] > 0.0f) {
      m_startFutureTrajIndex = static_cast<int>(i);
      break;
    }
  }
  const int poseCount = static_cast<int>(data->Poses.size());
  // A negative request falls back to the data's own start pose, and either value is limited to the
  // list: pose 250 of 100 becomes 99.
  const int s = std::clamp(startPoseId >= 0 ? startPoseId : data->StartPoseId, 0, poseCount - 1);
  // All listed generators are told, not just the current one, because FetchTrajectoryGenerator can
  // switch to another without passing it the prediction times.
  for (engine::Handle<IZuvTrajectory>& generator : m_trajectoryGenerators)
    if (IZuvTrajectory* g = generator.Get()) g->SetGoalRequirements(data->PosePredictionTimes);
  // Both goals get one default point per prediction time, so points of the old data are dropped
  // and the lengths agree with the generators' requirements.
  m_desiredGoalBase.assign(data->PosePredictionTimes.size(), TrajectoryPoint());
  m_desiredGoal.assign(data->PosePredictionTimes.size(), TrajectoryPoint());
  const PoseData& pose = data->Poses[static_cast<size_t>(s)];
  m_curInterpolatedPose = pose;
  m_chosenPose = pose;
  m_dominantPose = pose;
  m_curChosenPoseId = s;
  // The slot set-ups add this time to the pose time, so a leftover 0.4 would start a new pose 0.4
  // s too far in. It has to be cleared before the transition.
  m_timeSinceMotionChosen = 0.0f;
  m_timeSinceMotionUpdate = data->PoseInterval;
  SetupJobDelegates();
  m_currentNative.reset();
  FetchNativeAnimData();
  SelectStartCalibration();
  TransitionToPose(m_chosenPose, 1.0f, 0.0f);
}

void ZuvAnimator::QueueAnimDataSwap(int id, int startPoseId) {
  if (m_fsm.CurrentStateId() != static_cast<unsigned>(EZuvStates::Event)) SwapAnimData(id, startPoseId);
  if (id >= 1 && id < static_cast<int>(m_animData.size()) && m_animData[static_cast<size_t>(id)].Get()) {
    m_queueAnimDataSwapId = id;
    m_queueAnimDataStartPoseId = startPoseId;
  }
}

// -1 stands for an empty queue; the stored start pose id may stay as it was.
void ZuvAnimator::CancelAnimDataSwapQueue() { m_queueAnimDataSwapId = -1; }

// ---- Calibration --------------------------------------------------------------------------------

CalibrationModule* ZuvAnimator::CompatibleOverride() const {
  // Compatibility is tested on each call against the current data, so a data swap can turn the
  // same module on or off. An incompatible module counts as no override.
  CalibrationModule* module = m_calibrationOverride.Get();
  return module && module->IsCompatibleWith(CurrentAnimData()) ? module : nullptr;
}

// With a compatible override the id is looked up only there; if the module has no such set, the
// data's sets are not tried. Whenever nothing is found, the current calibration stays.
void ZuvAnimator::SetCalibrationData(int id) {
  if (id < 0) {
    engine::Log::Warning("Trying to Set calibration data but the passed calibration id is not valid (negative)");
    return;
  }
  if (CalibrationModule* module = CompatibleOverride()) {
    if (const CalibrationData* set = module->GetCalibrationSet(id)) m_curCalibData = *set;
    return;
  }
  ZuvAnimData* data = CurrentAnimData();
  if (!data || id >= static_cast<int>(data->CalibrationSets.size())) return;
  if (const CalibrationData* set = data->CalibrationSets[static_cast<size_t>(id)].get()) m_curCalibData = *set;
}

// Uses the same precedence as the lookup by id. Among the data's sets the first with a matching
// name wins, and null entries are passed over.
void ZuvAnimator::SetCalibrationData(const std::string& name) {
  if (CalibrationModule* module = CompatibleOverride()) {
    if (const CalibrationData* set = module->GetCalibrationSet(name)) m_curCalibData = *set;
    return;
  }
  ZuvAnimData* data = CurrentAnimData();
  if (!data) return;
  for (const std::shared_ptr<CalibrationData>& set : data->CalibrationSets) {
    if (set && set->CalibrationName == name) {
      m_curCalibData = *set;
      return;
    }
  }
}

// Set 0 of a compatible module takes effect at once. An incompatible module is still stored, but
// the current calibration stays as it is.
void ZuvAnimator::SetOverrideCalibration(CalibrationModule* module) {
  m_calibrationOverride.Set(module);
  if (CalibrationModule* compatible = CompatibleOverride())
    if (const CalibrationData* set = compatible->GetCalibrationSet(0)) m_curCalibData = *set;
}

// ---- Playback speed and search rate -------------------------------------------------------------

void ZuvAnimator::SetPlaybackSpeedNow(float speed) {
  // Read before the overwrite, because ApplyPlaybackSpeedToSlots is given the old speed while the
  // new one is already in m_playbackSpeed.
  const float previous = m_playbackSpeed;
  m_playbackSpeed = speed;
  DesiredPlaybackSpeed = speed;
  ApplyPlaybackSpeedToSlots(previous);
}

// Negative speeds become 0. With smooth set, only the desired speed changes here and
// m_playbackSpeed keeps its value.
void ZuvAnimator::SetPlaybackSpeed(float speed, bool smooth) {
  speed = std::max(speed, 0.0f);
  DesiredPlaybackSpeed = speed;
  if (!smooth) SetPlaybackSpeedNow(speed);
}

void ZuvAnimator::SetUpdateInterval(float seconds) { m_updateInterval = std::clamp(seconds, 0.0f, 3.0f); }

void ZuvAnimator::SetUpdateRate(float rate) { m_updateInterval = std::clamp(rate / 60.0f, 0.0f, 3.0f); }

// ---- Trajectory generators and motion -----------------------------------------------------------

void ZuvAnimator::SetCurrentTrajectoryGenerator(IZuvTrajectory* generator) {
  if (!generator || generator == p_trajectoryGenerator.Get()) return;
  // A generator that never heard the data's prediction times would return a goal of another length.
  if (const ZuvAnimData* data = CurrentAnimData()) generator->SetGoalRequirements(data->PosePredictionTimes);
  p_trajectoryGenerator.Reset(generator);
}

// The first enabled generator in list order wins. If none is enabled, the current one is kept.
void ZuvAnimator::FetchTrajectoryGenerator() {
  for (engine::Handle<IZuvTrajectory>& generator : m_trajectoryGenerators) {
    if (IZuvTrajectory* g = generator.Get(); g && g->IsEnabled()) {
      p_trajectoryGenerator = generator;
      return;
    }
  }
}

void ZuvAnimator::ResetMotion(bool applyToAll) {
  if (!applyToAll) {
    if (IZuvTrajectory* g = p_trajectoryGenerator.Get()) g->ResetMotion(0.0f);
    return;
  }
  for (engine::Handle<IZuvTrajectory>& generator : m_trajectoryGenerators)
    if (IZuvTrajectory* g = generator.Get()) g->ResetMotion(0.0f);
}

bool ZuvAnimator::DetectMovement(float minMotion) const {
  const size_t start = static_cast<size_t>(std::max(m_startFutureTrajIndex, 0));
  // Also guards the division below: past this test at least one point is averaged.
  if (start >= m_desiredGoalBase.size()) return false;
  float sum = 0.0f;
  for (size_t i = start; i < m_desiredGoalBase.size(); ++i) sum += glm::length(m_desiredGoalBase[i].Position);
  // Compares the mean distance of the future points from the origin. Distances of 0.5 and 1.5
  // average 1.0, which passes a minMotion of 0.8 but not one of 1.0, since the test is strict.
  return sum / static_cast<float>(m_desiredGoalBase.size() - start) > minMotion;
}

bool ZuvAnimator::DetectAngularMovement(float minAngle) const {
  if (m_desiredGoalBase.empty()) return false;
  // Takes the shortest turn from heading 0 to the last goal point. A facing of 350 gives -350,
  // which the correction below turns into 10, so it counts as a turn of 10 degrees rather than
  // 350.
  float d = std::fmod(0.0f - m_desiredGoalBase.back().FacingAngle, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return std::fabs(d) > minAngle;
}

bool ZuvAnimator::DetectMotion(float minMotion, float minAngle) const {
  if (DetectMovement(minMotion)) return true;
  const engine::Transform* root = AnimationRoot();
  if (!root || m_desiredGoalBase.empty()) return false;
  // The rotation quaternion's y component, read as an angle in degrees, stands for the root heading.
  const float rootValue = root->GetRotation().y;
  return std::fabs(engine::math::DeltaAngle(rootValue, m_desiredGoalBase.back().FacingAngle)) > minAngle;
}

// Switching off leaves the last multiplier stored and ignores the one passed in.
void ZuvAnimator::SetFavourCurrentPose(bool favour, float multiplier) {
  m_favourCurrentPose = favour;
  if (favour) m_favourMultiplier = multiplier;
}

engine::AnimationClip* ZuvAnimator::GetDominantClip() const { return ClipAt(m_dominantPose.PrimaryClipId); }

engine::AnimationClip* ZuvAnimator::GetChosenClip() const { return ClipAt(m_chosenPose.PrimaryClipId); }

}  // namespace Zuv
