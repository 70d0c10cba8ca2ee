/*
 * Combines a timed record of where a character has been with a buffer of predicted samples into a
 * goal of one point per prediction time. SetGoalRequirements comes first, as it sizes the buffers
 * and seeds the record. After that UpdatePastTrajectory records the present, finishes the previous
 * job and lets the subclass predict again, while GetCurrentGoal extracts the goal on demand, at
 * most once per update. ResetMotion and SetGoal change later goals by rewriting the record and the
 * buffers. Static counters shared by the generators let the last one to update flush the scheduled
 * jobs for the group.
 */
#include "locomotion/trajectory/zuv_trajectory_generator_base.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "animator/zuv_animator.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/jobs/jobs.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"

namespace Zuv {

// Counts the updates seen in the current frame or fixed step; it does not identify a generator.
int ZuvTrajectoryGeneratorBase::s_curTrajectoryGeneratorId = 0;
// Generators that are enabled and not paused, which is the number of updates CountUpdateAndFlush
// waits for.
int ZuvTrajectoryGeneratorBase::s_trajectoryGeneratorCount = 0;
int64_t ZuvTrajectoryGeneratorBase::s_batchFrame = -1;
// The value -1 also marks updates made outside a fixed step.
double ZuvTrajectoryGeneratorBase::s_batchStepTime = -1.0;

namespace {

using engine::math::kEpsilon;

// The function-local static is constructed on first use, so it is ready even when called during
// another static's initialisation.
std::function<void()>& FlushObserver() {
  static std::function<void()> observer;
  return observer;
}

}  // namespace

ZuvTrajectoryGeneratorBase::ZuvTrajectoryGeneratorBase() = default;

ZuvTrajectoryGeneratorBase::~ZuvTrajectoryGeneratorBase() {
  // A job may still write the buffers this object owns.
  p_trajectoryGenerateJobHandle.Complete();
  // Does nothing if OnDisable or OnDestroy has already taken this generator out of the count.
  SetCounted(false);
}

// Replaces the previous observer; an empty function turns the notification off.
void ZuvTrajectoryGeneratorBase::SetJobFlushObserver(std::function<void()> observer) {
  FlushObserver() = std::move(observer);
}

// ---- Engine handlers ----------------------------------------------------------------------------

void ZuvTrajectoryGeneratorBase::Awake() { FindAnimators(); }

void ZuvTrajectoryGeneratorBase::OnEnable() {
  m_enabledState = true;
  FindAnimators();
  // A generator paused before being enabled stays out of the count until UnPause.
  if (!m_isPaused) SetCounted(true);
  if (ZuvAnimator* animator = p_zuvAnimator.Get()) animator->SetCurrentTrajectoryGenerator(this);
}

void ZuvTrajectoryGeneratorBase::OnDisable() {
  // The current yaw rather than world yaw 0: a goal facing north would pull a character that faces
  // elsewhere round until the prediction converged again.
  ResetMotion(CurrentYaw());
  m_enabledState = false;
  SetCounted(false);
}

void ZuvTrajectoryGeneratorBase::OnDestroy() {
  DisposeNativeData();
  SetCounted(false);
}

// Fills only the handles that are still empty, so it can be called repeatedly and keeps animators
// that were found or assigned earlier. The engine animator is searched for from the animation root
// when there is one, otherwise on the ZuvAnimator's own object.
void ZuvTrajectoryGeneratorBase::FindAnimators() {
  engine::GameObject* object = GetGameObject();
  if (!object) return;
  if (!p_zuvAnimator) p_zuvAnimator.Reset(object->GetComponentInChildren<ZuvAnimator>());
  if (p_animator) return;
  const ZuvAnimator* animator = p_zuvAnimator.Get();
  if (!animator) return;
  if (const engine::Transform* root = animator->AnimationRoot())
    p_animator.Reset(root->GetGameObject().GetComponentInChildren<engine::Animator>());
  else if (engine::GameObject* own = animator->GetGameObject())
    p_animator.Reset(own->GetComponent<engine::Animator>());
}

// Without an animator the answer is false, which sends subclasses to their per-frame update.
bool ZuvTrajectoryGeneratorBase::AnimatesInPhysics() const {
  const engine::Animator* animator = p_animator.Get();
  return animator && animator->GetUpdateMode() == engine::EAnimatorUpdateMode::AnimatePhysics;
}

float ZuvTrajectoryGeneratorBase::CurrentYaw() const {
  const engine::Transform* transform = engine::Component::GetTransform();
  return transform ? engine::math::Yaw(transform->GetRotation()) : 0.0f;
}

// ---- Batching -----------------------------------------------------------------------------------

void ZuvTrajectoryGeneratorBase::SetCounted(bool counted) {
  // Repeated calls change nothing, so disabling, destroying and destructing in turn subtract this
  // generator only once.
  if (counted == m_counted) return;
  m_counted = counted;
  s_trajectoryGeneratorCount += counted ? 1 : -1;
}

// A paused generator returns early from UpdatePastTrajectory, so it must leave the count: with
// three counted and one silent, the tally would stop at 2 and the flush would not come.
void ZuvTrajectoryGeneratorBase::Pause() {
  m_isPaused = true;
  if (m_enabledState) SetCounted(false);
}

void ZuvTrajectoryGeneratorBase::UnPause() {
  m_isPaused = false;
  // While disabled only the flag changes; OnEnable does the counting later.
  if (m_enabledState) SetCounted(true);
}

void ZuvTrajectoryGeneratorBase::CountUpdateAndFlush() {
  const int64_t frame = engine::Time::FrameCount();
  // Several fixed steps can run within one frame and share its frame number, so the game time
  // tells them apart.
  const double stepTime = engine::Time::InFixedStep() ? engine::Time::GameTime() : -1.0;
  // A new frame or step starts from zero even if the last batch fell short, so leftover counts do
  // not carry over.
  if (frame != s_batchFrame || stepTime != s_batchStepTime) {
    s_batchFrame = frame;
    s_batchStepTime = stepTime;
    s_curTrajectoryGeneratorId = 0;
  }
  s_curTrajectoryGeneratorId += 1;
  // With three generators the first two calls reach 1 and 2 and the third flushes. The test is >=
  // because the total can drop in mid-batch, for instance when a generator is disabled after
  // others have updated.
  if (s_curTrajectoryGeneratorId >= s_trajectoryGeneratorCount) {
    s_curTrajectoryGeneratorId = 0;
    engine::Jobs::ScheduleBatchedJobs();
    if (FlushObserver()) FlushObserver()();
  }
}

// ---- Set-up -------------------------------------------------------------------------------------

void ZuvTrajectoryGeneratorBase::SetGoalRequirements(const std::vector<float>* predictionTimes) {
  if (!predictionTimes) {
    engine::Log::Error("Zuv Error: Attempting to set goal requirements on IZuvTrajectory with null prediction times.");
    return;
  }
  SetGoalRequirements(std::span<const float>(*predictionTimes));
}

void ZuvTrajectoryGeneratorBase::SetGoalRequirements(std::span<const float> predictionTimes) {
  // Returning here leaves the earlier set-up untouched.
  if (predictionTimes.empty()) {
    engine::Log::Error(
        "Zuv Error: Attempting to set goal requirements on IZuvTrajectory with no prediction times set.");
    return;
  }
  // Prediction times are expected in ascending order: the last is the horizon and the first, if
  // negative, is the length of past to keep.
  p_timeHorizon = predictionTimes.back();
  // The floor prevents a division by zero on the next line and in subclasses that divide by the
  // rate.
  p_sampleRate = std::max(p_sampleRate, 0.001f);
  p_timeStep = p_timeHorizon / p_sampleRate;
  p_predictionTimes.assign(predictionTimes.begin(), predictionTimes.end());
  p_goal.assign(predictionTimes.size(), TrajectoryPoint());
  if (predictionTimes.front() < 0.0f) p_maxRecordTime = -predictionTimes.front();
  // A horizon that is not positive has no samples (and a negative count must not reach an
  // allocation).
  p_trajectoryIterations = std::max(engine::math::FloorToInt(p_timeHorizon * p_sampleRate), 0);
  // Must follow the iteration count, from which the buffers are sized. The call is virtual, so a
  // subclass allocates its own arrays here too.
  InitializeNativeData();
  // The negated comparison also catches NaN, which a plain <= test would let through.
  if (!(p_recordingFrequency > kEpsilon)) p_recordingFrequency = k_defaultRecordingFrequency;

  const float now = static_cast<float>(engine::Time::GameTime());
  const engine::Transform* transform = engine::Component::GetTransform();
  p_recordedPastPositions.clear();
  p_recordedPastFacingAngles.clear();
  p_recordedPastTimes.clear();
  // Room for the whole span plus the entry beyond it and the one added before the drop, so that
  // recording never allocates once running.
  const size_t capacity = static_cast<size_t>(std::clamp(p_maxRecordTime / p_recordingFrequency, 0.0f, 4096.0f)) + 4;
  // One second of past recorded every 0.05 s needs about 20 entries, so about 24 are reserved; the
  // clamp bounds the request when the interval is tiny.
  p_recordedPastPositions.reserve(capacity);
  p_recordedPastFacingAngles.reserve(capacity);
  p_recordedPastTimes.reserve(capacity);
  p_recordingTimer = now;
  // Seeds the record with the present. A single entry is not enough to interpolate, so past points
  // stay at their default until a second one is recorded.
  p_recordedPastPositions.push_back(transform ? transform->GetPosition() : glm::vec3(0.0f));
  p_recordedPastFacingAngles.push_back(CurrentYaw());
  p_recordedPastTimes.push_back(now);
  // Runs last, so an override finds the buffers and the record ready.
  Setup(predictionTimes);
}

void ZuvTrajectoryGeneratorBase::InitializeNativeData() {
  // Virtual call: it completes any running job and also frees the subclass's arrays before new
  // ones are allocated.
  DisposeNativeData();
  // At least one sample exists even without iterations, so that n - 1 is a valid index when the
  // goal is extracted.
  const int length = std::max(p_trajectoryIterations, 1);
  p_trajPositions = engine::NativeArray<glm::vec3>(length);
  p_trajFacingAngles = engine::NativeArray<float>(length);
}

void ZuvTrajectoryGeneratorBase::DisposeNativeData() {
  // The job writes into these arrays, so it has to finish before they are freed. The IsCreated
  // tests make a second call harmless.
  p_trajectoryGenerateJobHandle.Complete();
  if (p_trajFacingAngles.IsCreated()) p_trajFacingAngles.Dispose();
  if (p_trajPositions.IsCreated()) p_trajPositions.Dispose();
}

// ---- Per update ---------------------------------------------------------------------------------

float ZuvTrajectoryGeneratorBase::EffectiveRecordingFrequency() const {
  // The interval is an editor value that may be cleared after set-up; at 0 every update would record
  // (even with the game paused, at one time stamp) and the record would never shrink.
  return p_recordingFrequency > kEpsilon ? p_recordingFrequency : k_defaultRecordingFrequency;
}

void ZuvTrajectoryGeneratorBase::RecordPast() {
  const float now = static_cast<float>(engine::Time::GameTime());
  const float frequency = EffectiveRecordingFrequency();
  if (now - p_recordingTimer >= frequency) {
    const engine::Transform* transform = engine::Component::GetTransform();
    // New entries go to the front of all three vectors, which stay equally long and run from
    // newest to oldest; ExtractPastPoint relies on that order.
    p_recordedPastPositions.insert(p_recordedPastPositions.begin(),
                                   transform ? transform->GetPosition() : glm::vec3(0.0f));
    p_recordedPastFacingAngles.insert(p_recordedPastFacingAngles.begin(), p_curFacingAngle);
    p_recordedPastTimes.insert(p_recordedPastTimes.begin(), now);
    p_recordingTimer = now;
  }
  // One interval more than the span is kept, so that the oldest prediction time still has an older
  // entry to interpolate from. With a span of 1 s and an interval of 0.05 s, the last entry goes
  // once the record covers more than 1.05 s.
  if (!p_recordedPastTimes.empty() &&
      p_recordedPastTimes.front() - p_recordedPastTimes.back() > p_maxRecordTime + frequency) {
    p_recordedPastPositions.pop_back();
    p_recordedPastFacingAngles.pop_back();
    p_recordedPastTimes.pop_back();
  }
}

void ZuvTrajectoryGeneratorBase::UpdatePastTrajectory() {
  if (m_isPaused) return;
  // Marks the goal stale, so the next GetCurrentGoal extracts it again.
  m_extractedThisFrame = false;
  RecordPast();
  p_curFacingAngle = CurrentYaw();
  // The previous job must finish before UpdatePrediction, which reuses the same buffers.
  p_trajectoryGenerateJobHandle.Complete();
  UpdatePrediction();
  // Comes after the prediction, so that a job scheduled there is included in the flush.
  CountUpdateAndFlush();
}

// ---- Goal ---------------------------------------------------------------------------------------

const std::vector<TrajectoryPoint>& ZuvTrajectoryGeneratorBase::GetCurrentGoal() {
  if (!m_extractedThisFrame) ExtractGoal();
  return p_goal;
}

// Finds the first entry older than the target time and blends it with its newer neighbour. At game
// time 10, a time of -0.5 targets 9.5; between entries at 9.6 and 9.4 the factor is 0.5, halfway.
void ZuvTrajectoryGeneratorBase::ExtractPastPoint(float time, const glm::vec3& current, TrajectoryPoint& point) const {
  const float target = static_cast<float>(engine::Time::GameTime()) + time;
  const size_t count = p_recordedPastTimes.size();
  size_t j = 1;
  float f = 0.0f;
  for (size_t k = 1; k < count; ++k) {
    if (p_recordedPastTimes[k] < target) {
      j = k;
      const float span = p_recordedPastTimes[k - 1] - p_recordedPastTimes[k];
      // Two entries with the same time stamp would otherwise divide by zero.
      f = span > 0.0f ? (target - p_recordedPastTimes[k]) / span : 0.0f;
      break;
    }
  }
  if (j >= count) {
    point = TrajectoryPoint();
    return;
  }
  // A target later than the newest entry gives a factor above 1; clamping holds it at that entry.
  const float t = engine::math::Clamp01(f);
  // The record holds world positions, while goal points are offsets from where the character is
  // now.
  point.Position = engine::math::Lerp(p_recordedPastPositions[j], p_recordedPastPositions[j - 1], t) - current;
  point.FacingAngle = engine::math::LerpAngle(p_recordedPastFacingAngles[j], p_recordedPastFacingAngles[j - 1], t);
  if (p_flattenTrajectory) point.Position.y = 0.0f;
}

void ZuvTrajectoryGeneratorBase::ExtractFuturePoint(float time, TrajectoryPoint& point) const {
  const int n = p_trajPositions.Length();
  // round(t / horizon * N) - 1, halves to even; a horizon that is not positive reads as NaN or an
  // infinity here, which the saturating conversion turns into a bounded index.
  const int k = std::min(engine::math::RoundToInt(time / p_timeHorizon * static_cast<float>(n)) - 1, n - 1);
  // With a horizon of 1 s and 50 samples, time 0.5 reads index 24 and time 1 reads index 49, but
  // 0.005 rounds to 0 and ends up here as -1.
  if (k < 0) {
    // A time too close to now to have a sample (prediction time 0, say): the character as it is.
    point = TrajectoryPoint(glm::vec3(0.0f), p_curFacingAngle);
    return;
  }
  // Samples are already offsets from the character, so the current position is not subtracted.
  point.Position = p_trajPositions[k];
  if (p_flattenTrajectory) point.Position.y = 0.0f;
  point.FacingAngle = p_trajFacingAngles[k];
}

void ZuvTrajectoryGeneratorBase::ExtractGoal() {
  // The job may still be writing the samples read below.
  p_trajectoryGenerateJobHandle.Complete();
  const engine::Transform* transform = engine::Component::GetTransform();
  const glm::vec3 current = transform ? transform->GetPosition() : glm::vec3(0.0f);
  const size_t count = std::min(p_goal.size(), p_predictionTimes.size());
  for (size_t i = 0; i < count; ++i) {
    // Time 0 counts as future and yields the character's present state.
    const float time = p_predictionTimes[i];
    if (time < 0.0f)
      ExtractPastPoint(time, current, p_goal[i]);
    else
      ExtractFuturePoint(time, p_goal[i]);
  }
  m_extractedThisFrame = true;
}

ZuvTrajectoryGeneratorBase::Motion ZuvTrajectoryGeneratorBase::ExtractMotion(float time) {
  p_trajectoryGenerateJobHandle.Complete();
  Motion motion;
  const int n = p_trajPositions.Length();
  if (n == 0 || p_trajFacingAngles.Length() != n) return motion;
  const float last = p_predictionTimes.empty() ? 0.0f : p_predictionTimes.back();
  // Times outside the prediction are pulled to its ends, so a negative time reads as now.
  const float t = engine::math::Clamp(time, 0.0f, std::max(last, 0.0f));
  // Without a positive step there is nothing to interpolate, and the divisions below would fail;
  // the first sample stands for all times.
  if (!(p_timeStep > 0.0f)) {
    motion.Position = p_trajPositions[0];
    motion.FacingAngle = p_trajFacingAngles[0];
    return motion;
  }
  // The step index reaches the buffer length at the horizon itself; the last sample is the nearest.
  const int a = std::clamp(engine::math::FloorToInt(t / p_timeStep), 0, n - 1);
  const int b = std::clamp(engine::math::CeilToInt(t / p_timeStep), 0, n - 1);
  // With a step of 0.02, t = 0.05 lies at 2.5 steps, so samples 2 and 3 are blended half and half.
  const float f = engine::math::Clamp01((t - static_cast<float>(a) * p_timeStep) / p_timeStep);
  motion.Position = engine::math::Lerp(p_trajPositions[a], p_trajPositions[b], f);
  motion.FacingAngle = engine::math::LerpAngle(p_trajFacingAngles[a], p_trajFacingAngles[b], f);
  return motion;
}

// ---- Goal overrides -----------------------------------------------------------------------------

void ZuvTrajectoryGeneratorBase::ResetMotion(float rotation) {
  m_extractedThisFrame = false;
  p_trajectoryGenerateJobHandle.Complete();
  // Zero offsets mean standing still. The record below holds world positions, so it gets the
  // current position instead; its times are kept, because extraction looks entries up by time.
  for (glm::vec3& position : p_trajPositions) position = glm::vec3(0.0f);
  for (float& facing : p_trajFacingAngles) facing = rotation;
  const engine::Transform* transform = engine::Component::GetTransform();
  const glm::vec3 current = transform ? transform->GetPosition() : glm::vec3(0.0f);
  for (glm::vec3& position : p_recordedPastPositions) position = current;
  for (float& facing : p_recordedPastFacingAngles) facing = rotation;
}

void ZuvTrajectoryGeneratorBase::CopyGoalFromPose(const PoseData& pose) {
  // SetGoal writes the prediction buffers directly, so the job must not be running.
  p_trajectoryGenerateJobHandle.Complete();
  if (p_goal.size() == pose.Trajectory.size()) SetGoal(pose.Trajectory);
}

void ZuvTrajectoryGeneratorBase::SetGoal(std::span<const TrajectoryPoint> points) {
  // Points are matched to prediction times by index, so a different count is ignored.
  if (points.size() != p_predictionTimes.size()) return;
  RewritePast(points);
  RewriteFuture(points);
}

void ZuvTrajectoryGeneratorBase::RewritePast(std::span<const TrajectoryPoint> points) {
  // Each entry keeps its recorded time and receives the given past trajectory at that time (up to
  // "now" after the newest point), so that ExtractGoal, which interpolates the record by time,
  // returns points that follow the given ones.
  if (p_recordedPastTimes.empty() || p_predictionTimes.empty() || !(p_predictionTimes.front() < 0.0f)) return;
  const engine::Transform* transform = engine::Component::GetTransform();
  const glm::vec3 current = transform ? transform->GetPosition() : glm::vec3(0.0f);
  const float now = static_cast<float>(engine::Time::GameTime());
  // Counts the leading negative times; with ascending order these are all the past points.
  size_t pastCount = 0;
  while (pastCount < p_predictionTimes.size() && p_predictionTimes[pastCount] < 0.0f) ++pastCount;
  for (size_t e = 0; e < p_recordedPastTimes.size(); ++e) {
    const float age = p_recordedPastTimes[e] - now;  // <= 0
    // Knots: the past points in time order, then now (zero offset, the current yaw). An entry older
    // than the first point continues the first segment's line (its facing stays the first point's).
    size_t k = 1;
    while (k < pastCount && p_predictionTimes[k] < age) ++k;
    const float t0 = p_predictionTimes[k - 1];
    const TrajectoryPoint& a = points[k - 1];
    const float t1 = k < pastCount ? p_predictionTimes[k] : 0.0f;
    const TrajectoryPoint b = k < pastCount ? points[k] : TrajectoryPoint(glm::vec3(0.0f), p_curFacingAngle);
    // With points at -1 and -0.5, an entry aged -0.75 gets 0.5, while one aged -1.05 gets -0.1 and
    // extends the line backwards.
    const float f = t1 > t0 ? (age - t0) / (t1 - t0) : 1.0f;
    // Adding the current position turns the offset back into a world position, the reverse of
    // ExtractPastPoint.
    p_recordedPastPositions[e] = current + engine::math::LerpUnclamped(a.Position, b.Position, std::min(f, 1.0f));
    p_recordedPastFacingAngles[e] = engine::math::LerpAngle(a.FacingAngle, b.FacingAngle, f);
  }
}

void ZuvTrajectoryGeneratorBase::RewriteFuture(std::span<const TrajectoryPoint> points) {
  const int n = p_trajPositions.Length();
  if (n == 0 || p_trajFacingAngles.Length() != n) return;
  size_t first = 0;
  while (first < p_predictionTimes.size() && !(p_predictionTimes[first] > 0.0f)) ++first;
  // Without a positive prediction time there is no future point to lead the samples toward.
  if (first >= p_predictionTimes.size()) return;
  // Segment s runs from knot s - 1 to knot s; knot -1 is now (zero offset, facing 0).
  size_t end = first;  // index of the current segment's end point
  float startTime = 0.0f;
  TrajectoryPoint start(glm::vec3(0.0f), 0.0f);
  for (int i = 0; i < n; ++i) {
    const float tau = static_cast<float>(i) * p_timeStep;
    const float endTime = p_predictionTimes[end];
    const float span = endTime - startTime;
    // A zero-length segment goes straight to its end point instead of dividing by zero.
    const float f = span > 0.0f ? (tau - startTime) / span : 1.0f;
    p_trajPositions[i] = engine::math::Lerp(start.Position, points[end].Position, f);
    p_trajFacingAngles[i] = engine::math::LerpAngle(start.FacingAngle, points[end].FacingAngle, f);
    const float nextTau = static_cast<float>(i + 1) * p_timeStep;
    // Moves on once the next sample would pass the end point: with a step of 0.02 and a point at
    // 0.25, sample 12 (0.24) is the last on that segment.
    if (nextTau > endTime) {
      if (end + 1 >= p_predictionTimes.size()) break;
      start = points[end];
      startTime = endTime;
      ++end;
    }
  }
}

}  // namespace Zuv
