#pragma once
// Trajectory-cost jobs: one cost per packed pose of a native copy, comparing its recorded
// trajectory with the desired goal trajectory packed the same way.
//
// Per costed point: |pos_in - pos_des| * TrajPosMultiplier + TrajFAngleMultiplier * angle, where
// a = facing_in - facing_des (degrees), w = a - floor(a * 0.0027777778) * 360, w = 360 when w > 360
// or NaN, w = 0 when w < 0, and angle = |w - 360| when w > 180, else |w| (0..180). The 5- and
// 7-point kinds weight their padding row 0; the 12-point kind also serves 10 and 11 points, whose
// padding rows are zero on both sides and so add nothing.

#include <span>

#include "database/native/packed_types.h"

namespace Zuv {

class BlockedLayout;

// One trajectory-cost job record (a parallel-for-batch job). A value copy: it owns no buffer.
// Costed: the number of points costed (the rows of a padded layout beyond it weigh 0).
template <class Traj, int Costed> struct ComputeTrajectoryCosts {
  using TrajectoryType = Traj;
  static constexpr int kCostedPoints = Costed;

  // The native copy's packed trajectories (shared, read-only; must outlive the job).
  std::span<const Traj> InputTrajectories;
  // The desired goal in the same layout; rows without a point are zero.
  Traj DesiredTrajectory{};
  // Weight per metre of position distance (calibration value * ratio * 2).
  float TrajPosMultiplier = 0.0f;
  // Weight per degree of facing difference (calibration value * ratio * 2).
  float TrajFAngleMultiplier = 0.0f;
  // Written at [start, start + count) of each batch: the animator's trajectory-cost buffer (not owned).
  std::span<float> GoalCosts;

  // Costs packed indices [startIndex, startIndex + count); a count <= 0 writes nothing. Indices
  // beyond InputTrajectories or GoalCosts are not touched.
  void Execute(int startIndex, int count) const;
  // The same costs from the copy's blocked layout (see ComputePoseCosts::ExecuteBlocked).
  bool ExecuteBlocked(const BlockedLayout& layout, int startIndex, int count) const;
};

using ComputeTrajectory01Costs = ComputeTrajectoryCosts<Trajectory1, 1>;
using ComputeTrajectory02Costs = ComputeTrajectoryCosts<Trajectory2, 2>;
using ComputeTrajectory03Costs = ComputeTrajectoryCosts<Trajectory3, 3>;
using ComputeTrajectory04Costs = ComputeTrajectoryCosts<Trajectory4, 4>;
using ComputeTrajectory05Costs = ComputeTrajectoryCosts<Trajectory6, 5>;
using ComputeTrajectory06Costs = ComputeTrajectoryCosts<Trajectory6, 6>;
using ComputeTrajectory07Costs = ComputeTrajectoryCosts<Trajectory8, 7>;
using ComputeTrajectory08Costs = ComputeTrajectoryCosts<Trajectory8, 8>;
using ComputeTrajectory09Costs = ComputeTrajectoryCosts<Trajectory9, 9>;
using ComputeTrajectory12Costs = ComputeTrajectoryCosts<Trajectory12, 12>;

// The job kind that serves N points (N = 1..12; 10 and 11 use the 12-point kind).
namespace detail {
template <int N> struct TrajectoryJobFor { using type = ComputeTrajectoryCosts<PackedTrajectory<N>, N>; };
template <> struct TrajectoryJobFor<10> { using type = ComputeTrajectory12Costs; };
template <> struct TrajectoryJobFor<11> { using type = ComputeTrajectory12Costs; };
}  // namespace detail
template <int N> using TrajectoryCostJob = typename detail::TrajectoryJobFor<N>::type;

// Unsigned smallest angle (0..180 degrees) between two facings, by the wrap rule above.
float TrajectoryFacingDifference(float facingIn, float facingDesired);

// Plain scalar statement of the same formula, point by point through the packed accessors, costing
// points 0 .. Costed-1.
template <class Traj, int Costed>
float TrajectoryCostReference(const ComputeTrajectoryCosts<Traj, Costed>& job, const Traj& input);

extern template struct ComputeTrajectoryCosts<Trajectory1, 1>;
extern template struct ComputeTrajectoryCosts<Trajectory2, 2>;
extern template struct ComputeTrajectoryCosts<Trajectory3, 3>;
extern template struct ComputeTrajectoryCosts<Trajectory4, 4>;
extern template struct ComputeTrajectoryCosts<Trajectory6, 5>;
extern template struct ComputeTrajectoryCosts<Trajectory6, 6>;
extern template struct ComputeTrajectoryCosts<Trajectory8, 7>;
extern template struct ComputeTrajectoryCosts<Trajectory8, 8>;
extern template struct ComputeTrajectoryCosts<Trajectory9, 9>;
extern template struct ComputeTrajectoryCosts<Trajectory12, 12>;

}  // namespace Zuv
