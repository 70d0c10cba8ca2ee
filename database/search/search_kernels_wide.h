#pragma once
// Eight-pose kernels for CPUs with AVX2 and FMA (compiled in their own translation unit with those
// instruction sets enabled; chosen at run time). Eight consecutive packed records are transposed so
// that each vector holds one float of eight poses: every lane does useful work whatever the row
// count, and one vector of results is eight costs.
//
// Everything the wide kernels need arrives as plain floats, prepared by the baseline code, so that
// the wide translation unit instantiates no shared inline function.

namespace Zuv::wide {

// Broadcast values of one pose-cost job.
struct PoseScalars {
  float positionWeight[8];   // joint j's position lane
  float velocityWeight[8];   // joint j's velocity lane
  float resultantWeight[8];  // joint j's velocity lane x ResultantVelocityWeight
  float bodyWeight = 0.0f;
  float inverseInterval = 1.0f;  // 1 / PoseInterval
  float desiredPosition[8][3];
  float desiredVelocity[8][3];
  float desiredBody[3];
};

// Broadcast values of one trajectory-cost job.
struct TrajectoryScalars {
  float desired[12][4];  // x, y, z, facing of each costed point
  float positionMultiplier = 0.0f;
  float facingMultiplier = 0.0f;
};

// True when this CPU runs the wide kernels.
bool Available();

// Costs of `count` (a multiple of 8) consecutive records starting at `records` (record-sized
// stride), written to out[0 .. count). The records must be followed by at least 3 readable floats
// when their size is not a multiple of 4 floats.
template <int M, bool VelCost> void PoseCosts(const float* records, int count, const PoseScalars& s, float* out);
template <int N> void TrajectoryCosts(const float* records, int count, const TrajectoryScalars& s, float* out);

// The same costs from a blocked layout (database/native/blocked_layout.h): `count` groups of 8 poses
// from group `first` of `groups` (F floats of 8 lanes per group, 32-byte aligned), written to
// out[0 .. 8 count). Same arithmetic as above, lane for lane, without the transposes.
template <int M, bool VelCost>
void PoseCostsBlocked(const float* groups, int first, int count, const PoseScalars& s, float* out);
template <int N>
void TrajectoryCostsBlocked(const float* groups, int first, int count, const TrajectoryScalars& s, float* out);

}  // namespace Zuv::wide
