/*
 * Computes goals in closed form from the prediction times and logs the calls that drive it.
 * SetGoalRequirements stores the times that the goal builders read, so a goal built before it is
 * empty. Pausing and resetting are only counted and leave the goal as it is.
 */
#include "samples/demo/animator_fixed_goal.h"

#include <algorithm>
#include <cmath>

namespace ZuvSamples {

const std::vector<Zuv::TrajectoryPoint>& FixedGoalSource::GetCurrentGoal() {
  ++goalRequests;
  return goal;
}

void FixedGoalSource::SetGoalRequirements(std::span<const float> times) {
  calls.push_back("SetGoalRequirements");
  predictionTimes.assign(times.begin(), times.end());
  // Only the counts are compared: new times of the same count keep the old points. Another count
  // replaces even a turning goal with a straight one at the last speed.
  if (goal.size() != predictionTimes.size()) SetStraightGoal(speed);
}

void FixedGoalSource::SetGoal(std::span<const Zuv::TrajectoryPoint> points) {
  calls.push_back("SetGoal");
  goal.assign(points.begin(), points.end());
}

void FixedGoalSource::CopyGoalFromPose(const Zuv::PoseData& pose) {
  calls.push_back("CopyGoalFromPose");
  goal = pose.Trajectory;
}

void FixedGoalSource::Pause() {
  calls.push_back("Pause");
  ++pauses;
}

void FixedGoalSource::UnPause() {
  calls.push_back("UnPause");
  ++unpauses;
}

void FixedGoalSource::ResetMotion(float) {
  calls.push_back("ResetMotion");
  ++resets;
}

void FixedGoalSource::SetStraightGoal(float metresPerSecond) { SetTurningGoal(metresPerSecond, 0.0f); }

void FixedGoalSource::SetTurningGoal(float metresPerSecond, float yawDegrees) {
  speed = metresPerSecond;
  goal.assign(predictionTimes.size(), Zuv::TrajectoryPoint());
  const float yaw = yawDegrees * 0.017453292f;
  const glm::vec3 direction(std::sin(yaw), 0.0f, std::cos(yaw));
  for (size_t i = 0; i < predictionTimes.size(); ++i) {
    const float t = predictionTimes[i];
    // Past points lie behind along +z; future points bend toward the turn the further they are.
    const float blend = t > 0.0f ? std::min(1.0f, t) : 0.0f;
    // With yaw 90, speed 2 and t = 0.5, blend is 0.5 and the offset about (0.71, 0, 0.71), facing
    // 45. At yaw 180 the two directions cancel there, and the tiny +z keeps normalize from
    // dividing by zero.
    const glm::vec3 along = glm::normalize(glm::mix(glm::vec3(0, 0, 1), direction, blend) + glm::vec3(0, 0, 1e-6f));
    goal[i] = Zuv::TrajectoryPoint(along * (metresPerSecond * t), yawDegrees * blend);
  }
}

void FixedGoalSource::SetHeadingGoal(float metresPerSecond, float yawDegrees) {
  speed = metresPerSecond;
  goal.assign(predictionTimes.size(), Zuv::TrajectoryPoint());
  const float yaw = yawDegrees * 0.017453292f;
  const glm::vec3 direction(std::sin(yaw), 0.0f, std::cos(yaw));
  for (size_t i = 0; i < predictionTimes.size(); ++i)
    goal[i] = Zuv::TrajectoryPoint(direction * (metresPerSecond * predictionTimes[i]), yawDegrees);
}

}  // namespace ZuvSamples
