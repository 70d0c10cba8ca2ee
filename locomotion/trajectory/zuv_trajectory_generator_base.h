#pragma once
// ZuvTrajectoryGeneratorBase: the base of every goal source of the animator.
//
// It keeps a record of where the character has been (world positions, yaws and game times sampled
// every p_recordingFrequency seconds, newest first), owns the two persistent prediction buffers a
// subclass's job writes (positions relative to the character on world axes, world yaws in degrees;
// sample i stands for i / p_sampleRate seconds ahead) and assembles the goal the animator matches:
// one point per prediction time, past points from the record, future ones from the buffers.
//
// Each frame (or physics step) a subclass calls UpdatePastTrajectory: record -> yaw -> complete the
// previous prediction job -> UpdatePrediction (schedules the next) -> batch count. The prediction
// jobs of all counted generators are handed to the workers together, when the last one of the step
// has scheduled. Every main-thread read or write of the buffers completes the job first.
//
// Batching counters (class-wide): s_trajectoryGeneratorCount counts the generators that are enabled
// and not paused, each at most once, so an unpaired Pause or UnPause cannot skew it;
// s_curTrajectoryGeneratorId counts the updates of the current frame or physics step. The flush
// happens when the updates reach the count, and the update count starts again each step, so a
// generator disabled mid-step cannot stop the flushes for good.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "animator/interfaces/i_zuv_trajectory.h"
#include "database/records/pose_data.h"
#include "database/records/trajectory_point.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/jobs/job_handle.h"
#include "engine/jobs/native_array.h"

namespace engine {
class Animator;
}

namespace Zuv {

class ZuvAnimator;

class ZuvTrajectoryGeneratorBase : public engine::Component, public IZuvTrajectory {
 public:
  // Recording interval used when p_recordingFrequency is not above the smallest positive float.
  static constexpr float k_defaultRecordingFrequency = 0.033333335f;  // seconds

  struct Motion {
    glm::vec3 Position{0.0f};  // metres, relative to the character, world axes
    float FacingAngle = 0.0f;  // world yaw, degrees
  };

  ZuvTrajectoryGeneratorBase();
  ~ZuvTrajectoryGeneratorBase() override;

  // ---- Settings (editor fields) -----------------------------------------------------------------
  float p_recordingFrequency = 0.0f;  // seconds between two records of the past; 0 = 1/30 s
  float p_sampleRate = 20.0f;         // prediction samples per second, raised to >= 0.001
  bool p_flattenTrajectory = false;   // every goal point gets height 0

  // ---- IZuvTrajectory ---------------------------------------------------------------------------
  // Assembles the goal (at most once between two updates) and returns it; the same array each time.
  const std::vector<TrajectoryPoint>& GetCurrentGoal() final;
  engine::Transform* GetTransform() final { return engine::Component::GetTransform(); }
  // Initialises every trajectory datum for these prediction times (ascending seconds, negative =
  // past). Empty: an error line, nothing changes.
  void SetGoalRequirements(std::span<const float> predictionTimes) final;
  // The same for a list that may be missing: null gives its own error line.
  void SetGoalRequirements(const std::vector<float>* predictionTimes);
  // Overwrites the prediction buffers and the record from points in prediction-time order. Does
  // not complete the job: the caller does. Points of another count than the prediction times are
  // ignored.
  void SetGoal(std::span<const TrajectoryPoint> points) override;
  // Completes the job, then SetGoal with the pose's trajectory when its length matches the goal's.
  void CopyGoalFromPose(const PoseData& pose) override;
  // Recording and prediction stop; an enabled generator leaves the batch count. Repeating a call
  // changes nothing more.
  void Pause() override;
  void UnPause() override;
  // Predicted positions zero, every predicted and recorded facing `rotation` (degrees), recorded
  // positions the current one; recorded times are kept.
  void ResetMotion(float rotation) override;
  bool HasMovementInput() override = 0;
  bool IsEnabled() final { return GetEnabled(); }

  // ---- Subclass hooks ---------------------------------------------------------------------------
  // Schedules the next prediction job (storing its handle in p_trajectoryGenerateJobHandle).
  virtual void UpdatePrediction() = 0;
  virtual void Setup(std::span<const float> predictionTimes) = 0;
  // Allocate / free the prediction buffers; subclasses extend both for their scratch buffers.
  virtual void InitializeNativeData();
  virtual void DisposeNativeData();

  // ---- Engine handlers --------------------------------------------------------------------------
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // ---- Operations -------------------------------------------------------------------------------
  // Assembles p_goal now.
  void ExtractGoal();
  // The predicted motion `time` seconds ahead (clamped to [0, last prediction time]), interpolated
  // between the two samples around time / p_timeStep (both limited to the last sample).
  Motion ExtractMotion(float time);
  // The per-update step (see the class comment). Does nothing while paused.
  void UpdatePastTrajectory();

  // ---- Queries ----------------------------------------------------------------------------------
  bool IsPaused() const { return m_isPaused; }
  float TimeHorizon() const { return p_timeHorizon; }
  float TimeStep() const { return p_timeStep; }
  int TrajectoryIterations() const { return p_trajectoryIterations; }
  float CurrentFacingAngle() const { return p_curFacingAngle; }
  float MaxRecordTime() const { return p_maxRecordTime; }
  bool ExtractedThisFrame() const { return m_extractedThisFrame; }
  std::span<const float> PredictionTimes() const { return p_predictionTimes; }
  const std::vector<TrajectoryPoint>& Goal() const { return p_goal; }
  // Main thread, after the job: CompletePrediction() first.
  const engine::NativeArray<glm::vec3>& TrajectoryPositions() const { return p_trajPositions; }
  const engine::NativeArray<float>& TrajectoryFacingAngles() const { return p_trajFacingAngles; }
  std::span<const glm::vec3> RecordedPastPositions() const { return p_recordedPastPositions; }
  std::span<const float> RecordedPastFacingAngles() const { return p_recordedPastFacingAngles; }
  std::span<const float> RecordedPastTimes() const { return p_recordedPastTimes; }
  ZuvAnimator* Animator() const { return p_zuvAnimator.Get(); }
  engine::Animator* EngineAnimator() const { return p_animator.Get(); }
  engine::JobHandle PredictionJob() const { return p_trajectoryGenerateJobHandle; }
  void CompletePrediction() { p_trajectoryGenerateJobHandle.Complete(); }

  // ---- Class-wide batching ----------------------------------------------------------------------
  static int TrajectoryGeneratorCount() { return s_trajectoryGeneratorCount; }
  static int CurTrajectoryGeneratorId() { return s_curTrajectoryGeneratorId; }
  // Called after each hand-over of the scheduled prediction jobs to the workers (tests, profiling).
  static void SetJobFlushObserver(std::function<void()> observer);

 protected:
  // The engine animator updates in the physics step: the generator then updates there too.
  bool AnimatesInPhysics() const;
  // Looks the animator and the engine animator up when they are still missing (a generator added
  // before its animator finds it when enabled or started).
  void FindAnimators();
  float CurrentYaw() const;

  float p_timeHorizon = 0.0f;      // seconds: the last prediction time
  float p_timeStep = 0.0f;         // p_timeHorizon / p_sampleRate
  int p_trajectoryIterations = 0;  // floor(p_timeHorizon * p_sampleRate): prediction samples
  float p_curFacingAngle = 0.0f;   // the character's yaw at the last update, degrees
  bool m_extractedThisFrame = false;
  std::vector<TrajectoryPoint> p_goal;
  engine::NativeArray<glm::vec3> p_trajPositions;
  engine::NativeArray<float> p_trajFacingAngles;
  std::vector<float> p_predictionTimes;
  float p_recordingTimer = 0.0f;                   // game time of the last record, seconds
  float p_maxRecordTime = 0.0f;                    // how far back the record must reach, seconds
  std::vector<glm::vec3> p_recordedPastPositions;  // world, newest first
  std::vector<float> p_recordedPastFacingAngles;   // world yaws, newest first
  std::vector<float> p_recordedPastTimes;          // game times, newest first
  engine::Handle<ZuvAnimator> p_zuvAnimator;
  engine::Handle<engine::Animator> p_animator;
  engine::JobHandle p_trajectoryGenerateJobHandle;

 private:
  void RecordPast();
  void ExtractPastPoint(float time, const glm::vec3& current, TrajectoryPoint& point) const;
  void ExtractFuturePoint(float time, TrajectoryPoint& point) const;
  void RewritePast(std::span<const TrajectoryPoint> points);
  void RewriteFuture(std::span<const TrajectoryPoint> points);
  float EffectiveRecordingFrequency() const;
  void SetCounted(bool counted);
  void CountUpdateAndFlush();

  bool m_isPaused = false;
  bool m_enabledState = false;  // between OnEnable and OnDisable
  bool m_counted = false;       // part of s_trajectoryGeneratorCount

  static int s_curTrajectoryGeneratorId;
  static int s_trajectoryGeneratorCount;
  static int64_t s_batchFrame;    // frame the update count belongs to
  static double s_batchStepTime;  // fixed-step time it belongs to (-1 outside fixed steps)
};

}  // namespace Zuv
