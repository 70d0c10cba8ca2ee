/*
 * Fills the base class's prediction buffers from a navigation agent's route. Both classes look the
 * agent up in Start and do their work in UpdatePrediction, which the base calls from
 * UpdatePastTrajectory. One steers toward a single target and leaves the integration to a
 * scheduled job; the other writes its samples directly on the main thread. LateUpdate then passes
 * the animator's root motion back to the agent.
 */
#include "locomotion/trajectory/zuv_trajectory_generator_ai.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/jobs/jobs.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"
#include "locomotion/trajectory/ai_steering.h"
#include "locomotion/trajectory/trajectory_generator_job.h"

namespace Zuv {

namespace {

// The agent on the object or below it; none: the error line and the component disabled.
bool FindAgent(engine::Component& component, engine::Handle<INavigationAgent>& agent, std::string_view error) {
  if (engine::GameObject* object = component.GetGameObject())
    agent.Reset(object->GetComponentInChildren<INavigationAgent>());
  if (agent) return true;
  engine::Log::Error(error);
  component.SetEnabled(false);
  return false;
}

void FeedBack(INavigationAgent* agent, engine::Animator* animator, bool apply) {
  if (!agent || !animator || !apply) return;
  FeedRootSpeedToAgent(*agent, animator->GetDeltaPosition(), engine::Time::DeltaTime());
}

}  // namespace

// ---- ZuvTrajectoryGenerator_BasicAI -------------------------------------------------------------

ZuvTrajectoryGenerator_BasicAI::~ZuvTrajectoryGenerator_BasicAI() { p_trajectoryGenerateJobHandle.Complete(); }

void ZuvTrajectoryGenerator_BasicAI::Start() {
  FindAnimators();
  m_strafeDirection = engine::math::kForward;
  m_lastDesiredOrientation = CurrentYaw();
  FindAgent(*this, m_navAgent, k_noAgentError);
}

// Exactly one of Update and FixedUpdate runs the prediction, chosen by the animator's update mode;
// without an animator it is Update.
void ZuvTrajectoryGenerator_BasicAI::Update() {
  if (!AnimatesInPhysics()) UpdatePastTrajectory();
}

void ZuvTrajectoryGenerator_BasicAI::FixedUpdate() {
  if (AnimatesInPhysics()) UpdatePastTrajectory();
}

void ZuvTrajectoryGenerator_BasicAI::LateUpdate() {
  FeedBack(m_navAgent.Get(), p_animator.Get(), m_applyRootSpeedToNavAgent);
}

// The base call also disposes the old m_newTrajPositions, because it calls the virtual
// DisposeNativeData before allocating.
void ZuvTrajectoryGenerator_BasicAI::InitializeNativeData() {
  ZuvTrajectoryGeneratorBase::InitializeNativeData();
  m_newTrajPositions = engine::NativeArray<glm::vec3>(std::max(p_trajectoryIterations, 0));
}

// The base call must come first: it completes the job, which may still be using
// m_newTrajPositions.
void ZuvTrajectoryGenerator_BasicAI::DisposeNativeData() {
  ZuvTrajectoryGeneratorBase::DisposeNativeData();
  if (m_newTrajPositions.IsCreated()) m_newTrajPositions.Dispose();
}

void ZuvTrajectoryGenerator_BasicAI::UpdatePrediction() {
  INavigationAgent* agent = m_navAgent.Get();
  // With zero iterations the base still allocates one sample while m_newTrajPositions is empty, so
  // the length test returns before a job could get a scratch buffer that is too short.
  if (!agent || p_trajPositions.Length() == 0 || p_trajFacingAngles.Length() == 0 ||
      m_newTrajPositions.Length() < p_trajPositions.Length())
    return;
  const engine::Transform* own = GetTransform();
  const AISteering steering = SteerByAgent(*agent, own->GetPosition(), m_stoppingDist, m_maxSpeed);
  m_inputVector = steering.input;
  m_hasInputThisFrame = steering.hasInput;
  // Velocity becomes the distance covered per sample: 4 m/s at a sample rate of 50 gives 0.08 m.
  // SetGoalRequirements keeps the rate above zero.
  const glm::vec3 displacement = steering.velocity / p_sampleRate;

  // The current yaw is the fallback, kept when the step is too short to give a direction. Any mode
  // but Normal, or idling with m_faceDirectionOnIdle, takes the strafe direction instead.
  float facing = CurrentYaw();
  if (m_trajectoryMode != ETrajectoryMoveMode::Normal || (!m_hasInputThisFrame && m_faceDirectionOnIdle))
    facing = engine::math::SignedAngle(engine::math::kForward, m_strafeDirection, engine::math::kUp);
  else if (engine::math::SqrMagnitude(displacement) > kPathFacingMinStepSq)
    facing = std::atan2(displacement.x, displacement.z) * engine::math::kRad2Deg;
  // In the character's winding: a goal made relative to it never reads a full turn.
  facing = CurrentYaw() + engine::math::DeltaAngle(CurrentYaw(), facing);
  // For example, a yaw of 170 and a target of -170 differ by 20, so the goal is 190 and the turn
  // takes the short way.
  m_lastDesiredOrientation = facing;

  const float deltaTime = engine::Time::DeltaTime();
  TrajectoryGeneratorJob job;
  // The job gets views of these arrays, not copies, so they must outlive it; disposal and the
  // destructor therefore complete the handle first.
  job.TrajectoryPositions = p_trajPositions.AsSpan();
  job.TrajectoryRotations = p_trajFacingAngles.AsSpan();
  job.NewTrajectoryPositions = m_newTrajPositions.AsSpan();
  job.CurrentRotation = 0.0f;
  job.DesiredLinearDisplacement = displacement;
  job.DesiredOrientation = facing;
  job.MoveRate = m_moveResponsiveness * deltaTime;
  job.TurnRate = m_turnResponsiveness * deltaTime;
  p_trajectoryGenerateJobHandle = engine::Jobs::Schedule(job);
}

// ---- ZuvTrajectoryGenerator_AI ------------------------------------------------------------------

ZuvTrajectoryGenerator_AI::~ZuvTrajectoryGenerator_AI() { p_trajectoryGenerateJobHandle.Complete(); }

void ZuvTrajectoryGenerator_AI::Start() {
  FindAnimators();
  m_path.fill(glm::vec3(0.0f));
  FindAgent(*this, m_navAgent, k_noAgentError);
}

// The whole update runs here, after the feedback, whatever the animator's update mode.
void ZuvTrajectoryGenerator_AI::LateUpdate() {
  FeedBack(m_navAgent.Get(), p_animator.Get(), m_applyRootSpeedToNavAgent);
  UpdatePastTrajectory();
}

void ZuvTrajectoryGenerator_AI::InitializeNativeData() {
  ZuvTrajectoryGeneratorBase::InitializeNativeData();
  m_newTrajectoryPositions = engine::NativeArray<glm::vec3>(std::max(p_trajectoryIterations, 0));
}

void ZuvTrajectoryGenerator_AI::DisposeNativeData() {
  ZuvTrajectoryGeneratorBase::DisposeNativeData();
  if (m_newTrajectoryPositions.IsCreated()) m_newTrajectoryPositions.Dispose();
}

void ZuvTrajectoryGenerator_AI::UpdatePrediction() {
  INavigationAgent* agent = m_navAgent.Get();
  if (!agent) return;
  PathPrediction settings;
  settings.stoppingDistance = m_stoppingDist;
  settings.pathSpeed = m_maxSpeed;
  settings.moveRate = m_moveRate;
  settings.turnRate = m_turnRate;
  settings.horizon = p_timeHorizon;
  settings.referenceYaw = p_curFacingAngle;
  settings.deltaTime = engine::Time::DeltaTime();
  // Yaw 0 is +z, so a look vector of (1, 0, 0) gives 90 degrees.
  if (m_strafe) settings.strafeFacing = std::atan2(m_strafeLookVector.x, m_strafeLookVector.z) * engine::math::kRad2Deg;
  // The shortest buffer sets the sample count, so neither span runs past its array; with zero
  // iterations n is 0.
  const auto n = static_cast<size_t>(
      std::min({p_trajPositions.Length(), p_trajFacingAngles.Length(), m_newTrajectoryPositions.Length()}));
  m_hasInputThisFrame =
      PredictAlongPath(*agent, GetTransform()->GetPosition(), settings, m_path, p_trajPositions.AsSpan().first(n),
                       p_trajFacingAngles.AsSpan().first(n), m_newTrajectoryPositions.AsSpan());
}

}  // namespace Zuv
