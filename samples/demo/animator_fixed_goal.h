#pragma once
// A goal source for animator tests: returns a goal the test sets (one point per prediction time,
// world-axis offsets and world facings, as the animator expects), and records the calls it gets.

#include <span>
#include <string>
#include <vector>

#include "animator/interfaces/i_zuv_trajectory.h"
#include "database/records/pose_data.h"
#include "database/records/trajectory_point.h"
#include "engine/core/component.h"

// Also compiled into the zuv tool for its demo character: no test framework here.

namespace ZuvSamples {

class FixedGoalSource : public engine::Component, public Zuv::IZuvTrajectory {
 public:
  // Settable by the test.
  bool enabled = true;
  bool movementInput = true;
  // Applied on every SetGoalRequirements (resized to the prediction-time count).
  std::vector<Zuv::TrajectoryPoint> goal;
  // Filled on SetGoalRequirements: point i = (0, 0, speed * t_i), facing 0, when no goal was set.
  float speed = 1.0f;  // metres per second

  // Observed.
  std::vector<float> predictionTimes;
  int goalRequests = 0;
  int pauses = 0, unpauses = 0, resets = 0;
  std::vector<std::string> calls;  // "SetGoalRequirements", "Pause", ... in order

  const std::vector<Zuv::TrajectoryPoint>& GetCurrentGoal() override;
  engine::Transform* GetTransform() override { return engine::Component::GetTransform(); }
  void SetGoalRequirements(std::span<const float> times) override;
  void SetGoal(std::span<const Zuv::TrajectoryPoint> points) override;
  void CopyGoalFromPose(const Zuv::PoseData& pose) override;
  void Pause() override;
  void UnPause() override;
  void ResetMotion(float rotation) override;
  bool HasMovementInput() override { return movementInput; }
  bool IsEnabled() override { return enabled; }

  // A straight goal along world +z at `metresPerSecond`, facing 0.
  void SetStraightGoal(float metresPerSecond);
  // The goal turning toward `yawDegrees` (world facing), moving at `metresPerSecond` along it.
  void SetTurningGoal(float metresPerSecond, float yawDegrees);
  // Every point on the line through the character along world yaw `yawDegrees` (past points behind,
  // future ones ahead, `metresPerSecond` apart per second), all facing that yaw.
  void SetHeadingGoal(float metresPerSecond, float yawDegrees);
};

}  // namespace ZuvSamples
