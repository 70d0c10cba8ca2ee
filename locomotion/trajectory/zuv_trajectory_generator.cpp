/*
 * UpdatePrediction turns player input or an agent's steering into a desired velocity and facing,
 * then schedules a job that pulls the previous prediction toward them. In AI_Complex it rewrites
 * the prediction from the path corners on the calling thread instead. The velocity has to be found
 * before the facing, since that step also sets m_hasInputThisFrame and the bias multipliers. The
 * scheduled job holds spans into this object's buffers, so p_trajectoryGenerateJobHandle must
 * complete before they are touched or freed.
 */
#include "locomotion/trajectory/zuv_trajectory_generator.h"

#include <algorithm>
#include <cmath>

#include "animator/zuv_animator.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/jobs/jobs.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"
#include "locomotion/trajectory/ai_steering.h"
#include "locomotion/trajectory/trajectory_generator_job.h"

namespace Zuv {

namespace {
constexpr const char* kNoNavAgentMessage =
    "Trajectory generator was set to an AI control mode but a NavAgent could not be found.The trajectory has "
    "been reverted to user control mode.";
}  // namespace

ZuvTrajectoryGenerator::ZuvTrajectoryGenerator() = default;

ZuvTrajectoryGenerator::~ZuvTrajectoryGenerator() {
  // The job writes the scratch buffer this class owns.
  p_trajectoryGenerateJobHandle.Complete();
}

// ---- Engine handlers ----------------------------------------------------------------------------

void ZuvTrajectoryGenerator::Start() {
  // The agent is looked up before the control mode is checked, or a valid AI mode would be
  // reverted. The module comes last, so its values replace the component's own, and its control
  // mode gets the same check.
  FindAnimators();
  if (engine::GameObject* object = GetGameObject())
    m_navAgent.Reset(object->GetComponentInChildren<INavigationAgent>());
  for (glm::vec3& corner : m_path) corner = glm::vec3(0.0f);
  RevertAIModeWithoutAgent();
  m_strafeDirection = engine::math::kForward;
  // Seeds the held facing, so a character that has not moved yet keeps its starting yaw rather
  // than turning to 0.
  m_lastDesiredOrientation = CurrentYaw();
  if (const TrajectoryGeneratorModule* module = m_trajectoryGeneratorModule.Get()) SetTrajectoryModule(module);
}

// Update and FixedUpdate test the same condition in opposite ways, so the past is advanced by one
// of the two and not by both.
void ZuvTrajectoryGenerator::Update() {
  if (!AnimatesInPhysics()) UpdatePastTrajectory();
}

void ZuvTrajectoryGenerator::FixedUpdate() {
  if (AnimatesInPhysics()) UpdatePastTrajectory();
}

// Returns true only when it changed the mode. The message is logged on that change, and later
// calls in user mode stay silent.
bool ZuvTrajectoryGenerator::RevertAIModeWithoutAgent() {
  if (m_controlMode == ETrajectoryControlMode::UserInput || m_navAgent) return false;
  m_controlMode = ETrajectoryControlMode::UserInput;
  engine::Log::Info(kNoNavAgentMessage);
  return true;
}

// ---- Settings -----------------------------------------------------------------------------------

void ZuvTrajectoryGenerator::SetControlMode(ETrajectoryControlMode mode) {
  // An AI mode without an agent is ignored and the current mode stays, whereas SetTrajectoryModule
  // falls back to UserInput.
  if (mode == ETrajectoryControlMode::UserInput || m_navAgent) m_controlMode = mode;
}

// Copies the values once, so later edits to the module have no effect until it is set again. A
// null module leaves the current settings alone.
void ZuvTrajectoryGenerator::SetTrajectoryModule(const TrajectoryGeneratorModule* module) {
  if (!module) return;
  m_maxSpeed = module->MaxSpeed;
  m_posBias = module->PosBias;
  m_dirBias = module->DirBias;
  m_controlMode = module->ControlMode;
  m_trajectoryMode = module->TrajectoryMode;
  p_flattenTrajectory = module->FlattenTrajectory;
  m_customInput = module->CustomInput;
  m_resetDirectionOnOnInput = module->ResetDirectionOnNoInput;
  m_stoppingDistance = module->StoppingDistance;
  m_applyRootSpeedToNavAgent = module->ApplyRootSpeedToNavAgent;
  m_faceDirectionOnIdle = module->FaceDirectionOnIdle;
  m_scaleAdjustment = module->ScaleAdjustment;
  // An unset camera in the module clears the one held here; input then counts as world axes, and
  // fixed facings use m_strafeDirection.
  m_camTransform = module->CamTransform;
  m_zuvInputProfile = module->InputProfile;
  // Stored without the agent test, an AI mode would steer by an agent that does not exist.
  RevertAIModeWithoutAgent();
}

// ---- Buffers ------------------------------------------------------------------------------------

void ZuvTrajectoryGenerator::InitializeNativeData() {
  ZuvTrajectoryGeneratorBase::InitializeNativeData();
  // The scratch buffer must be at least as long as the predicted positions, or UpdatePrediction
  // does nothing. A negative iteration count becomes an empty buffer.
  m_newTrajPositions = engine::NativeArray<glm::vec3>(std::max(p_trajectoryIterations, 0));
}

void ZuvTrajectoryGenerator::DisposeNativeData() {
  ZuvTrajectoryGeneratorBase::DisposeNativeData();
  if (m_newTrajPositions.IsCreated()) m_newTrajPositions.Dispose();
}

void ZuvTrajectoryGenerator::ResetMotion(float rotation) {
  ZuvTrajectoryGeneratorBase::ResetMotion(rotation);
  m_hasInputThisFrame = false;
}

// ---- Prediction ---------------------------------------------------------------------------------

glm::vec3 ZuvTrajectoryGenerator::CameraGroundForward() const {
  // The projection is not normalised: a camera pitched 60 degrees down gives a vector of length
  // 0.5. Only its direction matters to the callers.
  const engine::Transform* camera = m_camTransform.Get();
  if (!camera) return glm::vec3(0.0f);
  return engine::math::ProjectOnPlane(camera->Forward(), engine::math::kUp);
}

glm::vec3 ZuvTrajectoryGenerator::DesiredVelocityFromInput() {
  glm::vec3 input =
      m_customInput ? m_customInputVector
                    : glm::vec3(engine::Input::GetAxis(k_horizontalAxis), 0.0f, engine::Input::GetAxis(k_verticalAxis));
  // Limits diagonals, so (1, 0, 1) with length 1.41 becomes length 1, while a half-pressed stick
  // keeps its smaller magnitude. The profile below therefore sees magnitudes up to 1.
  if (engine::math::SqrMagnitude(input) > 1.0f) input = engine::math::Normalize(input);

  if (const ZuvInputProfile* profile = m_zuvInputProfile.Get()) {
    // An input of 0.4 in a band with viableInput 0.5 gets scale 1.25, so it grows to 0.5 and the
    // animator's warp scale becomes 0.8.
    const ZuvInputProfile::InputScale scale = profile->GetInputScale(input);
    input *= scale.scale;
    // A band that maps its inputs to nothing leaves no speed to warp against.
    if (ZuvAnimator* animator = p_zuvAnimator.Get())
      animator->LongErrorWarpScale = scale.scale > 0.0f ? 1.0f / scale.scale : 1.0f;
    m_posBiasMultiplier = scale.posBiasMultiplier;
    m_dirBiasMultiplier = scale.dirBiasMultiplier;
  } else {
    // Without a profile the multipliers must return to 1, or those of a profile removed earlier
    // would stay in force.
    m_posBiasMultiplier = 1.0f;
    m_dirBiasMultiplier = 1.0f;
  }
  // Kept after remapping but before the camera rotation; GetRelativeInputVector applies that
  // rotation itself.
  m_inputVector = input;

  // The test follows the remapping, so a band with viableInput 0 counts as no input. The limit is
  // squared: a magnitude below about 0.032 is idle.
  if (!(engine::math::SqrMagnitude(input) > 0.001f)) {
    m_hasInputThisFrame = false;
    return glm::vec3(0.0f);
  }
  m_hasInputThisFrame = true;
  // Without a camera the input is already in world axes.
  if (!m_camTransform) {
    m_linearInputVector = input;
    return input * m_maxSpeed * m_scaleAdjustment;
  }
  // Turns stick axes into world axes: with the camera facing +X, a forward input (0, 0, 1) becomes
  // (1, 0, 0).
  const glm::quat toCamera = engine::math::FromToRotation(engine::math::kForward, CameraGroundForward());
  m_linearInputVector = toCamera * input;
  return m_maxSpeed * m_linearInputVector * m_scaleAdjustment;
}

// Chooses the world yaw in a fixed order: a fixed direction for Strafe, Climb or facing on idle,
// then the direction of travel, then the idle rule. It relies on m_hasInputThisFrame from the
// current velocity step.
float ZuvTrajectoryGenerator::DesiredFacing(const glm::vec3& displacement) const {
  const bool faceFixedDirection = m_trajectoryMode == ETrajectoryMoveMode::Strafe ||
                                  m_trajectoryMode == ETrajectoryMoveMode::Climb ||
                                  (!m_hasInputThisFrame && m_faceDirectionOnIdle);
  if (faceFixedDirection) {
    // The camera decides only under player control; an agent-driven character uses
    // m_strafeDirection even when a camera is set.
    if (m_camTransform && m_controlMode == ETrajectoryControlMode::UserInput)
      return engine::math::SignedAngle(engine::math::kForward, CameraGroundForward(), engine::math::kUp);
    return engine::math::SignedAngle(engine::math::kForward, m_strafeDirection, engine::math::kUp);
  }
  // The displacement is per sample, so this limit is 0.01 m per sample, or 0.1 m/s at 10 samples
  // per second. Yaw is measured from +Z toward +X: a displacement along +X gives 90 degrees.
  if (engine::math::SqrMagnitude(displacement) > 0.0001f)
    return std::atan2(displacement.x, displacement.z) * engine::math::kRad2Deg;
  // When idle, either drop the unfinished turn by aiming at the present yaw, or keep turning
  // toward the last desired one.
  if (m_resetDirectionOnOnInput) return CurrentYaw();
  return m_lastDesiredOrientation;
}

glm::vec3 ZuvTrajectoryGenerator::DesiredVelocityFromAgent() {
  // Input bands do not apply to agents, so multipliers left from player control are cleared.
  m_posBiasMultiplier = 1.0f;
  m_dirBiasMultiplier = 1.0f;
  INavigationAgent* agent = m_navAgent.Get();
  if (!agent) {
    m_inputVector = glm::vec3(0.0f);
    m_hasInputThisFrame = false;
    return glm::vec3(0.0f);
  }
  const AISteering steering =
      SteerByAgent(*agent, GetTransform()->GetPosition(), m_stoppingDistance, m_maxSpeed * m_scaleAdjustment);
  m_inputVector = steering.input;
  m_hasInputThisFrame = steering.hasInput;
  return steering.velocity;
}

// Works directly on the prediction buffers and schedules no job. Without an agent the prediction
// stays as it is and only the input flag is cleared.
void ZuvTrajectoryGenerator::UpdateComplexAIPrediction() {
  INavigationAgent* agent = m_navAgent.Get();
  if (!agent) {
    m_hasInputThisFrame = false;
    return;
  }
  PathPrediction settings;
  settings.stoppingDistance = m_stoppingDistance;
  settings.pathSpeed = m_maxSpeed * m_scaleAdjustment;
  settings.moveRate = m_posBias;
  settings.turnRate = m_posBias;
  settings.horizon = p_timeHorizon;
  settings.referenceYaw = p_curFacingAngle;
  settings.deltaTime = engine::Time::DeltaTime();
  if (m_trajectoryMode == ETrajectoryMoveMode::Strafe)
    settings.strafeFacing = std::atan2(m_strafeDirection.x, m_strafeDirection.z) * engine::math::kRad2Deg;
  // The shortest of the three buffers sets the sample count, which keeps first(n) within both
  // prediction arrays and the scratch buffer large enough.
  const auto n = static_cast<size_t>(
      std::min({p_trajPositions.Length(), p_trajFacingAngles.Length(), m_newTrajPositions.Length()}));
  m_hasInputThisFrame =
      PredictAlongPath(*agent, GetTransform()->GetPosition(), settings, m_path, p_trajPositions.AsSpan().first(n),
                       p_trajFacingAngles.AsSpan().first(n), m_newTrajPositions.AsSpan());
}

void ZuvTrajectoryGenerator::LateUpdate() {
  // Under player control the agent does not drive the motion, so its speed is left alone.
  if (m_controlMode == ETrajectoryControlMode::UserInput || !m_applyRootSpeedToNavAgent) return;
  INavigationAgent* agent = m_navAgent.Get();
  const engine::Animator* animator = p_animator.Get();
  if (agent && animator) FeedRootSpeedToAgent(*agent, animator->GetDeltaPosition(), engine::Time::DeltaTime());
}

void ZuvTrajectoryGenerator::UpdatePrediction() {
  // The scratch buffer is empty when the horizon holds less than one sample.
  if (p_trajPositions.Length() == 0 || p_trajFacingAngles.Length() == 0 ||
      m_newTrajPositions.Length() < p_trajPositions.Length())
    return;

  glm::vec3 velocity(0.0f);
  switch (m_controlMode) {
    case ETrajectoryControlMode::UserInput:
      velocity = DesiredVelocityFromInput();
      break;
    case ETrajectoryControlMode::AI_Basic:
      velocity = DesiredVelocityFromAgent();
      break;
    case ETrajectoryControlMode::AI_Complex:
      UpdateComplexAIPrediction();
      // The path prediction has already written the buffers; going on would schedule the job over
      // the same samples.
      return;
  }
  // Converts metres per second to metres per sample: 4.3 m/s at 10 samples per second is 0.43 m.
  const glm::vec3 displacement = velocity / p_sampleRate;
  const float facing = DesiredFacing(displacement);
  // Stored for the next idle call, where DesiredFacing may return it.
  m_lastDesiredOrientation = facing;

  const float deltaTime = engine::Time::DeltaTime();
  TrajectoryGeneratorJob job;
  job.TrajectoryPositions = p_trajPositions.AsSpan();
  job.TrajectoryRotations = p_trajFacingAngles.AsSpan();
  job.NewTrajectoryPositions = m_newTrajPositions.AsSpan();
  job.CurrentRotation = 0.0f;
  job.DesiredLinearDisplacement = displacement;
  job.DesiredOrientation = facing;
  // The frame time makes the blend follow elapsed time rather than frame count. A bias of 9 with
  // multipliers of 1 and a 0.02 s frame gives 0.18, so the last sample moves 1 - e^-0.18, about
  // 16%, of the way.
  job.MoveRate = m_posBias * m_posBiasMultiplier * m_simulationSpeedScale * deltaTime;
  job.TurnRate = m_dirBias * m_dirBiasMultiplier * m_simulationSpeedScale * deltaTime;
  p_trajectoryGenerateJobHandle = engine::Jobs::Schedule(job);
}

// Goes from stick axes to world axes through the camera, then into the character's local axes. If
// camera and character both face +X, a forward input comes out as forward again. Without a camera
// or transform the input is returned unrotated.
glm::vec3 ZuvTrajectoryGenerator::GetRelativeInputVector() const {
  const engine::Transform* camera = m_camTransform.Get();
  const engine::Transform* own = engine::Component::GetTransform();
  if (!camera || !own) return m_inputVector;
  const glm::quat toCamera = engine::math::FromToRotation(engine::math::kForward, CameraGroundForward());
  return own->InverseTransformDirection(toCamera * m_inputVector);
}

}  // namespace Zuv
