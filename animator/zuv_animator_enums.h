#pragma once
// Settings enumerations of the motion-matching animator (values are stored in scenes: never
// renumber).

namespace Zuv {

enum class EZuvRootMotion : int {
  Off = 0,
  On = 1,
  RootMotionApplicator = 2,
  RootMotionApplicator_AngularErrorWarpingOnly = 3,
};

// Inertialization (2) is a transition path of its own; the animator built here plays None and Blend.
enum class ETransitionMethod : int { None = 0, Blend = 1, Inertialization = 2 };

enum class EPastTrajectoryMode : int { ActualHistory = 0, CopyFromCurrentPose = 1 };

enum class ETagBlendMethod : int { HighestWeight = 0, Combine = 1, AlwaysFormer = 2, AlwaysLater = 3 };

enum class EAngularErrorWarp : int { Off = 0, On = 1, External = 2 };

enum class EAngularErrorWarpMethod : int { CurrentHeading = 0, TrajectoryHeading = 1, TrajectoryFacing = 2 };

enum class ELongitudinalErrorWarp : int { None = 0, Speed = 1, Stride = 2 };

enum class EBlendSpaceSmoothing : int { None = 0, Lerp = 1, Lerp2D = 2, Unique = 3, Unique2D = 4 };

// Status of a mixer slot.
enum class EBlendStatus : int { None = 0, Chosen = 1, Dominant = 2, Decaying = 3 };

enum class EZuvEventType : int { Standard = 0, Loop = 1, Sequence = 2 };

enum class EEventWarpType : int { None = 0, Snap = 1, Linear = 2, Dynamic = 3 };

enum class EPostEventTrajectoryMode : int { Reset = 0, Maintain = 1, InheritEvent = 2, Pause = 3 };

// Which slots a curve value is read from.
enum class ECurveBlendType : int { Dominant = 0, Chosen = 1, DominantAndChosen = 2, All = 3 };

enum class EEventState : int { Windup = 0, Action = 1, FollowThrough = 2, Recovery = 3 };

// What an idle set is playing: its looping primary clip, a secondary (variation) or the transition
// clip it was entered through.
enum class EIdleState : int { Primary = 0, Secondary = 1, Transition = 2 };

}  // namespace Zuv
