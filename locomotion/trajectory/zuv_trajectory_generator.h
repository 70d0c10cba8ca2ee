#pragma once
// ZuvTrajectoryGenerator: the goal source of a player-controlled character.
//
// Each update (every frame, or every physics step when the engine animator animates in physics) it
// reads the movement input (axes "Horizontal" and "Vertical", or input set by code), shapes it with
// an optional input profile, turns it into a desired velocity (relative to the camera when one is
// set) and a desired facing, and schedules a TrajectoryGeneratorJob that blends the previous
// prediction toward them in the base class's buffers.
//
// The AI control modes (AI_Basic: steering by a navigation agent's target, AI_Complex: the
// prediction laid along its path corners on the main thread) need a navigation agent on the object
// or below it; without one a generator keeps to user input. In those modes the animation's root
// speed is fed back to the agent after each frame.

#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/asset_ref.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "locomotion/settings/trajectory_generator_module.h"
#include "locomotion/settings/zuv_input_profile.h"
#include "locomotion/trajectory/i_navigation_agent.h"
#include "locomotion/trajectory/trajectory_enums.h"
#include "locomotion/trajectory/zuv_trajectory_generator_base.h"

namespace Zuv {

class ZuvTrajectoryGenerator : public ZuvTrajectoryGeneratorBase {
 public:
  static constexpr std::string_view k_horizontalAxis = "Horizontal";
  static constexpr std::string_view k_verticalAxis = "Vertical";
  static constexpr int k_pathCornerCount = 5;

  ZuvTrajectoryGenerator();
  ~ZuvTrajectoryGenerator() override;

  // ---- Settings (editor fields) -----------------------------------------------------------------
  float m_simulationSpeedScale = 1.0f;  // multiplies both prediction rates
  float m_maxSpeed = 4.0f;              // metres per second at full input
  float m_posBias = 15.0f;              // position responsiveness of the prediction
  float m_dirBias = 10.0f;              // facing responsiveness of the prediction
  ETrajectoryMoveMode m_trajectoryMode = ETrajectoryMoveMode::Normal;
  ETrajectoryControlMode m_controlMode = ETrajectoryControlMode::UserInput;
  bool m_customInput = false;                        // input from SetInput / InputVector instead of the axes
  bool m_resetDirectionOnOnInput = true;             // no input: the desired facing becomes the current yaw
  float m_stoppingDistance = 1.0f;                   // metres (AI modes)
  bool m_applyRootSpeedToNavAgent = true;            // AI modes
  bool m_faceDirectionOnIdle = false;                // no input: face the strafe or camera direction
  float m_scaleAdjustment = 1.0f;                    // multiplies the desired velocity
  engine::Handle<engine::Transform> m_camTransform;  // its ground-projected forward orients input
  engine::AssetRef<ZuvInputProfile> m_zuvInputProfile;
  engine::AssetRef<TrajectoryGeneratorModule> m_trajectoryGeneratorModule;  // applied at start

  // ---- Engine handlers --------------------------------------------------------------------------
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  // In the AI modes: the root speed fed back to the agent (ApplyRootSpeedToNavAgent).
  void LateUpdate() override;

  // ---- Base overrides ---------------------------------------------------------------------------
  void UpdatePrediction() override;
  bool HasMovementInput() override { return m_hasInputThisFrame; }
  void Setup(std::span<const float> predictionTimes) override {}
  void InitializeNativeData() override;
  void DisposeNativeData() override;
  void ResetMotion(float rotation) override;

  // ---- Operations -------------------------------------------------------------------------------
  // Input (x, 0, y), read when m_customInput is set.
  void SetInput(float x, float y) { SetInputVector(glm::vec3(x, 0.0f, y)); }
  // Copies every setting of the module (nothing for null). An AI mode without a navigation agent
  // is refused with the same info line as at start.
  void SetTrajectoryModule(const TrajectoryGeneratorModule* module);
  // The input turned by the camera's ground-projected forward, in the character's local axes; the
  // input itself without a camera.
  glm::vec3 GetRelativeInputVector() const;

  // ---- Properties -------------------------------------------------------------------------------
  bool FaceDirectionOnIdle() const { return m_faceDirectionOnIdle; }
  void SetFaceDirectionOnIdle(bool value) { m_faceDirectionOnIdle = value; }
  float StoppingDistance() const { return m_stoppingDistance; }
  void SetStoppingDistance(float value) { m_stoppingDistance = value; }
  bool ApplyRootSpeedToNavAgent() const { return m_applyRootSpeedToNavAgent; }
  void SetApplyRootSpeedToNavAgent(bool value) { m_applyRootSpeedToNavAgent = value; }
  glm::vec3 StrafeDirection() const { return m_strafeDirection; }
  void SetStrafeDirection(const glm::vec3& direction) { m_strafeDirection = direction; }
  bool Strafing() const { return m_trajectoryMode == ETrajectoryMoveMode::Strafe; }
  void SetStrafing(bool value) { m_trajectoryMode = value ? ETrajectoryMoveMode::Strafe : ETrajectoryMoveMode::Normal; }
  bool Climbing() const { return m_trajectoryMode == ETrajectoryMoveMode::Climb; }
  void SetClimbing(bool value) { m_trajectoryMode = value ? ETrajectoryMoveMode::Climb : ETrajectoryMoveMode::Normal; }
  ETrajectoryControlMode ControlMode() const { return m_controlMode; }
  // An AI mode is taken only when a navigation agent was found; otherwise ignored.
  void SetControlMode(ETrajectoryControlMode mode);
  ETrajectoryMoveMode TrajectoryMode() const { return m_trajectoryMode; }
  void SetTrajectoryMode(ETrajectoryMoveMode mode) { m_trajectoryMode = mode; }
  // The shaped input of the last prediction (x right, z forward, y 0), or the input set since.
  glm::vec3 InputVector() const { return m_inputVector; }
  void SetInputVector(const glm::vec3& input) {
    m_inputVector = input;
    m_customInputVector = input;
  }
  glm::vec2 InputVector2D() const { return {m_inputVector.x, m_inputVector.z}; }
  void SetInputVector2D(const glm::vec2& input) { SetInputVector(glm::vec3(input.x, 0.0f, input.y)); }
  glm::vec3 LinearInputVector() const { return m_linearInputVector; }
  void SetLinearInputVector(const glm::vec3& input) { m_linearInputVector = input; }
  float ScaleAdjustment() const { return m_scaleAdjustment; }
  void SetScaleAdjustment(float value) { m_scaleAdjustment = value; }
  float MaxSpeed() const { return m_maxSpeed; }
  void SetMaxSpeed(float value) { m_maxSpeed = value; }
  float PositionBias() const { return m_posBias; }
  void SetPositionBias(float value) { m_posBias = value; }
  float DirectionBias() const { return m_dirBias; }
  void SetDirectionBias(float value) { m_dirBias = value; }
  ZuvInputProfile* InputProfile() const { return m_zuvInputProfile.Get(); }
  void SetInputProfile(ZuvInputProfile* profile) { m_zuvInputProfile.Set(profile); }
  engine::Transform* RelativeCameraTransform() const { return m_camTransform.Get(); }
  void SetRelativeCameraTransform(engine::Transform* camera) { m_camTransform.Reset(camera); }
  float DesiredOrientation() const { return m_lastDesiredOrientation; }
  float SimulationSpeedScale() const { return m_simulationSpeedScale; }
  void SetSimulationSpeedScale(float value) { m_simulationSpeedScale = value; }
  float PosBiasMultiplier() const { return m_posBiasMultiplier; }
  float DirBiasMultiplier() const { return m_dirBiasMultiplier; }
  INavigationAgent* NavAgent() const { return m_navAgent.Get(); }
  const engine::NativeArray<glm::vec3>& NewTrajectoryPositions() const { return m_newTrajPositions; }

 protected:
  // AI hooks: the desired velocity of AI_Basic (metres per second) and the main-thread path-corner
  // prediction of AI_Complex.
  virtual glm::vec3 DesiredVelocityFromAgent();
  virtual void UpdateComplexAIPrediction();

 private:
  glm::vec3 DesiredVelocityFromInput();
  float DesiredFacing(const glm::vec3& displacement) const;
  // The camera's forward projected onto the ground plane, zero without a camera.
  glm::vec3 CameraGroundForward() const;
  bool RevertAIModeWithoutAgent();

  bool m_hasInputThisFrame = false;
  engine::NativeArray<glm::vec3> m_newTrajPositions;
  float m_posBiasMultiplier = 1.0f;
  float m_dirBiasMultiplier = 1.0f;
  float m_lastDesiredOrientation = 0.0f;  // degrees
  engine::Handle<INavigationAgent> m_navAgent;
  glm::vec3 m_path[k_pathCornerCount] = {};  // path-corner scratch of the AI modes
  glm::vec3 m_strafeDirection{0.0f, 0.0f, 1.0f};
  glm::vec3 m_inputVector{0.0f};
  glm::vec3 m_customInputVector{0.0f};
  glm::vec3 m_linearInputVector{0.0f};
};

}  // namespace Zuv
