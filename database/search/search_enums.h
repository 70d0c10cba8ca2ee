#pragma once
// Enumerations of the pose search shared by the database's search jobs and the animator (values are
// stored in scenes and settings: never renumber).

namespace Zuv {

// Pose-cost job family.
enum class EPoseMatchMethod : int { Basic = 0, VelocityCosting = 1 };

// How favour tags scale a pose's combined cost in the minima search.
enum class EFavourTagMethod : int {
  Exclusive = 0,  // the pose carries every favour tag
  Inclusive = 1,  // the pose carries at least one favour tag
  Stacking = 2,   // multiplier to the power of the number of shared tags
  None = 3,       // with favour tags set, searched like Exclusive (kept for stored behaviour)
};

}  // namespace Zuv
