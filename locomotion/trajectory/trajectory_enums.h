#pragma once
// Settings enumerations of the trajectory generators (values are stored in scenes and modules:
// never renumber).

namespace Zuv {

// How the desired facing is chosen: Normal faces the direction of travel; Strafe and Climb face the
// camera's ground-projected forward (or StrafeDirection) whatever the input.
enum class ETrajectoryMoveMode : int { Normal = 0, Strafe = 1, Climb = 2 };

// Where the desired motion comes from: the player's input, or a navigation agent (steering target
// in AI_Basic, path corners in AI_Complex).
enum class ETrajectoryControlMode : int { UserInput = 0, AI_Basic = 1, AI_Complex = 2 };

}  // namespace Zuv
