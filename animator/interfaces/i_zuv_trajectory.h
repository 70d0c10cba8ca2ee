#pragma once
// Goal source of the animator (the trajectory generators).

#include <span>
#include <vector>

namespace engine {
class Transform;
}

namespace Zuv {

struct TrajectoryPoint;
struct PoseData;

class IZuvTrajectory {
 public:
  virtual ~IZuvTrajectory() = default;
  // One point per prediction time of the current data, in prediction-time order (past points
  // first): positions are offsets from the character's current position on world axes (metres),
  // facing angles world yaws in degrees. The animator copies the points at once and keeps nothing;
  // the array stays owned by the generator.
  virtual const std::vector<TrajectoryPoint>& GetCurrentGoal() = 0;
  // Not called by the animator.
  virtual engine::Transform* GetTransform() = 0;
  // At initialisation and on a data swap; afterwards GetCurrentGoal returns that many points.
  virtual void SetGoalRequirements(std::span<const float> predictionTimes) = 0;
  // Not called by the animator core.
  virtual void SetGoal(std::span<const TrajectoryPoint> goal) = 0;
  // After an event, with the current interpolated pose.
  virtual void CopyGoalFromPose(const PoseData& pose) = 0;
  virtual void Pause() = 0;
  virtual void UnPause() = 0;
  // The animator passes 0 (degrees).
  virtual void ResetMotion(float rotation) = 0;
  // False lets idle detection proceed.
  virtual bool HasMovementInput() = 0;
  // Picks the generator in use at initialisation.
  virtual bool IsEnabled() = 0;
};

}  // namespace Zuv
