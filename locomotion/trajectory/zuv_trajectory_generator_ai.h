#pragma once
// The two goal sources of characters steered by a navigation agent (on the object or below it):
//
//  - ZuvTrajectoryGenerator_BasicAI: a desired velocity toward the agent's steering target (its
//    speed falling off near the destination), integrated by the same prediction job as the player
//    generator's.
//  - ZuvTrajectoryGenerator_AI: the prediction laid along the agent's path corners on the main
//    thread.
//
// Both feed the animation's root speed back to the agent after each frame (ApplyRootSpeedToNavAgent),
// so the agent keeps the pace the animation achieves. Without an agent either logs an error and
// disables itself.

#include <array>
#include <span>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "locomotion/trajectory/i_navigation_agent.h"
#include "locomotion/trajectory/trajectory_enums.h"
#include "locomotion/trajectory/zuv_trajectory_generator_base.h"

namespace Zuv {

class ZuvTrajectoryGenerator_BasicAI : public ZuvTrajectoryGeneratorBase {
 public:
  static constexpr std::string_view k_noAgentError =
      "ZuvTrajectoryGenerator_BasicAI: Cannot find a navigation agent on this object or below it. Trajectory generator "
      "disabled";

  ~ZuvTrajectoryGenerator_BasicAI() override;

  float m_maxSpeed = 4.0f;             // metres per second
  float m_moveResponsiveness = 15.0f;  // position rate of the prediction, per second
  float m_turnResponsiveness = 10.0f;  // facing rate of the prediction, per second
  float m_stoppingDist = 1.0f;         // compared with the squared distance to the destination
  ETrajectoryMoveMode m_trajectoryMode = ETrajectoryMoveMode::Normal;
  bool m_applyRootSpeedToNavAgent = true;
  bool m_faceDirectionOnIdle = false;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  void UpdatePrediction() override;
  bool HasMovementInput() override { return m_hasInputThisFrame; }
  void Setup(std::span<const float> /*predictionTimes*/) override {}
  void InitializeNativeData() override;
  void DisposeNativeData() override;

  bool FaceDirectiononIdle() const { return m_faceDirectionOnIdle; }
  void SetFaceDirectiononIdle(bool value) { m_faceDirectionOnIdle = value; }
  glm::vec3 StrafeDirection() const { return m_strafeDirection; }
  void SetStrafeDirection(const glm::vec3& value) { m_strafeDirection = value; }
  glm::vec3 InputVector() const { return m_inputVector; }
  void SetInputVector(const glm::vec3& value) { m_inputVector = value; }
  float StoppingDistance() const { return m_stoppingDist; }
  void SetStoppingDistance(float value) { m_stoppingDist = value; }
  float MaxSpeed() const { return m_maxSpeed; }
  void SetMaxSpeed(float value) { m_maxSpeed = value; }
  float MoveResponsiveness() const { return m_moveResponsiveness; }
  void SetMoveResponsiveness(float value) { m_moveResponsiveness = value; }
  float TurnResponsiveness() const { return m_turnResponsiveness; }
  void SetTurnResponsiveness(float value) { m_turnResponsiveness = value; }
  ETrajectoryMoveMode TrajectoryMode() const { return m_trajectoryMode; }
  void SetTrajectoryMode(ETrajectoryMoveMode value) { m_trajectoryMode = value; }
  bool ApplyRootSpeedToNavAgent() const { return m_applyRootSpeedToNavAgent; }
  void SetApplyRootSpeedToNavAgent(bool value) { m_applyRootSpeedToNavAgent = value; }
  INavigationAgent* NavAgent() const { return m_navAgent.Get(); }
  // The facing the last prediction aimed at, degrees.
  float DesiredOrientation() const { return m_lastDesiredOrientation; }

 protected:
  engine::Handle<INavigationAgent> m_navAgent;
  bool m_hasInputThisFrame = false;
  engine::NativeArray<glm::vec3> m_newTrajPositions;

 private:
  glm::vec3 m_strafeDirection{0.0f, 0.0f, 1.0f};
  glm::vec3 m_inputVector{0.0f};
  float m_lastDesiredOrientation = 0.0f;
};

class ZuvTrajectoryGenerator_AI : public ZuvTrajectoryGeneratorBase {
 public:
  static constexpr int k_pathCornerCount = 10;
  static constexpr std::string_view k_noAgentError =
      "ZuvTrajectoryGenerator_AI: Cannot find a navigation agent on this object or below it. Trajectory generator "
      "disabled";

  ~ZuvTrajectoryGenerator_AI() override;

  float m_maxSpeed = 4.0f;      // metres per second: the prediction covers this much path
  float m_moveRate = 15.0f;     // position rate, per second
  float m_turnRate = 10.0f;     // facing rate, per update
  float m_stoppingDist = 1.0f;  // metres of remaining path
  bool m_strafe = false;        // face StrafeLookVector instead of the path
  bool m_applyRootSpeedToNavAgent = true;
  bool m_faceDirectionOnIdle = false;

  // Overridable: looks the agent up; subclasses extend it after these operations.
  void Start() override;
  void LateUpdate() override;

  void UpdatePrediction() override;
  bool HasMovementInput() override { return m_hasInputThisFrame; }
  void Setup(std::span<const float> /*predictionTimes*/) override {}
  void InitializeNativeData() override;
  void DisposeNativeData() override;

  bool FaceDirectiononIdle() const { return m_faceDirectionOnIdle; }
  void SetFaceDirectiononIdle(bool value) { m_faceDirectionOnIdle = value; }
  float MaxSpeed() const { return m_maxSpeed; }
  void SetMaxSpeed(float value) { m_maxSpeed = value; }
  bool Strafing() const { return m_strafe; }
  void SetStrafing(bool value) { m_strafe = value; }
  float StoppingDistance() const { return m_stoppingDist; }
  void SetStoppingDistance(float value) { m_stoppingDist = value; }
  glm::vec3 StrafeLookVector() const { return m_strafeLookVector; }
  void SetStrafeLookVector(const glm::vec3& value) { m_strafeLookVector = value; }
  INavigationAgent* NavAgent() const { return m_navAgent.Get(); }

 protected:
  engine::Handle<INavigationAgent> m_navAgent;
  bool m_hasInputThisFrame = false;
  engine::NativeArray<glm::vec3> m_newTrajectoryPositions;
  std::array<glm::vec3, k_pathCornerCount> m_path{};

 private:
  glm::vec3 m_strafeLookVector{0.0f, 0.0f, 1.0f};
};

}  // namespace Zuv
