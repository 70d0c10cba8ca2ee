/*
 * Gives each packed trajectory one cost against the desired goal, summing weighted position
 * distance and weighted facing angle over the costed points. Execute clamps its range, then uses
 * the wide kernels through ExecuteWide if they are available; otherwise BlockTerms costs each
 * block of rows in four lanes, and the blocks are added before one horizontal sum. ExecuteBlocked
 * reads a regrouped layout instead and returns false, with nothing written, when it cannot serve
 * the request. Jobs change only their slots in GoalCosts, so batches can run in parallel while
 * their ranges do not overlap.
 */
#include "database/search/trajectory_cost_jobs.h"

#include <algorithm>
#include <cmath>

#include "database/native/blocked_layout.h"
#include "database/search/search_kernels_wide.h"
#include "database/search/simd4.h"

namespace Zuv {

namespace {

using simd::F4;

template <class Block> const float* Floats(const Block& b) { return reinterpret_cast<const float*>(&b); }

// One block of R rows: the desired columns and the lane weights (0 on rows not costed), preloaded
// once per batch.
template <int R> struct BlockTerms {
  F4 dx, dy, dz, df, wp, wa;

  // costedRows counts from this block's first row, so it may exceed R or fall to zero or below.
  // Five points in two blocks of three rows pass 5 and then 2: the first block weights all its
  // rows, the second only rows 0 and 1.
  BlockTerms(const TrajectoryBlock<R>& desired, int costedRows, float posMult, float angMult) {
    const float* d = Floats(desired);
    dx = simd::Load<R>(d);
    dy = simd::Load<R>(d + R);
    dz = simd::Load<R>(d + 2 * R);
    df = simd::Load<R>(d + 3 * R);
    float p[4] = {0, 0, 0, 0};
    float a[4] = {0, 0, 0, 0};
    for (int r = 0; r < R && r < costedRows; ++r) {
      p[r] = posMult;
      a[r] = angMult;
    }
    wp = simd::Load<4>(p);
    wa = simd::Load<4>(a);
  }

  // Returns one cost per row, not yet summed, so that kernels of several blocks can add lane by
  // lane and pay for a single horizontal sum. Lanes past R are zero on both sides and carry weight
  // 0.
  F4 Cost(const TrajectoryBlock<R>& input) const {
    const float* in = Floats(input);
    const F4 ex = simd::Load<R>(in) - dx;
    const F4 ey = simd::Load<R>(in + R) - dy;
    const F4 ez = simd::Load<R>(in + 2 * R) - dz;
    const F4 distance = simd::Sqrt(simd::LengthSquared(ex, ey, ez));

    const F4 a = simd::Load<R>(in + 3 * R) - df;
    const F4 full = simd::Splat(360.0f);
    // Wraps the difference into one turn. Facing 10 against 350 gives a = -340, the floor of -0.94
    // is -1, and w becomes 20.
    F4 w = a - simd::Floor(a * simd::Splat(0.0027777778f)) * full;
    // The negated comparison is also true for NaN, which therefore becomes 360 and folds to an
    // angle of 0 below; a plain greater-than would let the NaN through into the cost.
    w = simd::Select(simd::NotLessEqual(w, full), full, w);
    // Just below a multiple of 360 the product can round up to a whole number, which makes the
    // floor one too high and w slightly negative.
    w = simd::Select(simd::Less(w, simd::Zero()), simd::Zero(), w);
    // Folds to the shorter way round: 340 becomes 20, while 180 stays 180.
    const F4 angle = simd::Select(simd::Greater(w, simd::Splat(180.0f)), simd::Abs(w - full), simd::Abs(w));
    return distance * wp + wa * angle;
  }
};

// Declared without a body, so a layout that has no specialisation below fails to compile.
template <class Traj> struct Kernel;

template <int R> struct Kernel<TrajectoryBlock<R>> {
  BlockTerms<R> a;
  Kernel(const TrajectoryBlock<R>& d, int costed, float pm, float am) : a(d, costed, pm, am) {}
  F4 Cost(const TrajectoryBlock<R>& in) const { return a.Cost(in); }
};

template <class Traj, int R> struct TwoBlockKernel {
  BlockTerms<R> a, b;
  // The second block receives what is left after the first: seven points in two blocks of four
  // rows pass 7 and 3, which leaves the last row at weight 0.
  TwoBlockKernel(const Traj& d, int costed, float pm, float am) : a(d.A, costed, pm, am), b(d.B, costed - R, pm, am) {}
  F4 Cost(const Traj& in) const { return a.Cost(in.A) + b.Cost(in.B); }
};
template <class Traj, int R> struct ThreeBlockKernel {
  BlockTerms<R> a, b, c;
  ThreeBlockKernel(const Traj& d, int costed, float pm, float am)
      : a(d.A, costed, pm, am), b(d.B, costed - R, pm, am), c(d.C, costed - 2 * R, pm, am) {}
  F4 Cost(const Traj& in) const { return a.Cost(in.A) + b.Cost(in.B) + c.Cost(in.C); }
};
template <> struct Kernel<Trajectory6> : TwoBlockKernel<Trajectory6, 3> { using TwoBlockKernel::TwoBlockKernel; };
template <> struct Kernel<Trajectory8> : TwoBlockKernel<Trajectory8, 4> { using TwoBlockKernel::TwoBlockKernel; };
template <> struct Kernel<Trajectory9> : ThreeBlockKernel<Trajectory9, 3> { using ThreeBlockKernel::ThreeBlockKernel; };
template <> struct Kernel<Trajectory12> : ThreeBlockKernel<Trajectory12, 4> {
  using ThreeBlockKernel::ThreeBlockKernel;
};

// Expects a range already clamped to both spans, as Execute passes it. Only the costed points are
// copied into the scalars, so padding rows of the goal never reach the wide kernel.
template <class Traj, int Costed>
void ExecuteWide(const ComputeTrajectoryCosts<Traj, Costed>& job, int start, int end) {
  constexpr bool kOverReads = sizeof(Traj) % (4 * sizeof(float)) != 0;
  wide::TrajectoryScalars s{};
  for (int k = 0; k < Costed; ++k) {
    const glm::vec3 p = GetTrajectoryPosition<Costed>(job.DesiredTrajectory, k);
    s.desired[k][0] = p.x;
    s.desired[k][1] = p.y;
    s.desired[k][2] = p.z;
    s.desired[k][3] = GetTrajectoryFacing<Costed>(job.DesiredTrajectory, k);
  }
  s.positionMultiplier = job.TrajPosMultiplier;
  s.facingMultiplier = job.TrajFAngleMultiplier;
  const Traj* in = job.InputTrajectories.data();
  float* out = job.GoalCosts.data();
  int inPlace = (end - start) / 8 * 8;
  // For a record that is not a whole number of four-float groups, the last eight poses of the
  // input are held back for the local copy below. Earlier groups need no such care, because a read
  // past their end still lands inside the array.
  if (kOverReads && inPlace > 0 && static_cast<std::size_t>(start + inPlace) == job.InputTrajectories.size())
    inPlace -= 8;
  wide::TrajectoryCosts<Costed>(reinterpret_cast<const float*>(in + start), inPlace, s, out + start);
  const int rest = end - start - inPlace;
  if (rest == 0) return;
  // The kernel works in groups of eight, so the tail is costed from a local copy. A tail of 3 is
  // rounded up to 8 records, and the five spare results are dropped instead of being written to
  // the output.
  Traj padded[17] = {};
  float costs[16];
  for (int k = 0; k < rest; ++k) padded[k] = in[start + inPlace + k];
  wide::TrajectoryCosts<Costed>(reinterpret_cast<const float*>(padded), (rest + 7) / 8 * 8, s, costs);
  for (int k = 0; k < rest; ++k) out[start + inPlace + k] = costs[k];
}

}  // namespace

template <class Traj, int Costed> void ComputeTrajectoryCosts<Traj, Costed>::Execute(int startIndex, int count) const {
  if (count <= 0 || startIndex < 0) return;
  // The sum is formed in 64 bits because startIndex + count could overflow an int. With 1500
  // poses, a batch of 1024 starting at 1024 ends at 1500.
  const long long limit = static_cast<long long>(std::min(InputTrajectories.size(), GoalCosts.size()));
  const int end = static_cast<int>(std::min(limit, static_cast<long long>(startIndex) + count));
  if (startIndex >= end) return;
  if (wide::Available()) {
    ExecuteWide(*this, startIndex, end);
    return;
  }

  const Kernel<Traj> kernel(DesiredTrajectory, Costed, TrajPosMultiplier, TrajFAngleMultiplier);
  const Traj* in = InputTrajectories.data();
  float* out = GoalCosts.data();
  int i = startIndex;
  // HorizontalSum4 adds lanes in the same order as HorizontalSum, so a pose's cost does not depend
  // on whether it falls in a group of four or in the remainder.
  for (; i + 4 <= end; i += 4) {
    simd::Store(out + i, simd::HorizontalSum4(kernel.Cost(in[i]), kernel.Cost(in[i + 1]), kernel.Cost(in[i + 2]),
                                              kernel.Cost(in[i + 3])));
  }
  for (; i < end; ++i) out[i] = simd::HorizontalSum(kernel.Cost(in[i]));
}

template <class Traj, int Costed>
bool ComputeTrajectoryCosts<Traj, Costed>::ExecuteBlocked(const BlockedLayout& layout, int startIndex,
                                                          int count) const {
  constexpr int F = static_cast<int>(sizeof(Traj) / sizeof(float));
  // False means that nothing was written and the range still has to be costed another way. The
  // start must be a multiple of 8 because the layout can only be entered at a group boundary; an
  // empty range after these checks counts as done.
  if (!wide::Available() || layout.TrajectoryFloats() != F || startIndex < 0 || startIndex % 8 != 0) return false;
  if (count <= 0) return true;
  const long long limit = static_cast<long long>(
      std::min({InputTrajectories.size(), GoalCosts.size(), static_cast<std::size_t>(layout.Groups()) * 8u}));
  const int end = static_cast<int>(std::min(limit, static_cast<long long>(startIndex) + count));
  if (startIndex >= end) return true;
  wide::TrajectoryScalars s{};
  for (int k = 0; k < Costed; ++k) {
    const glm::vec3 p = GetTrajectoryPosition<Costed>(DesiredTrajectory, k);
    s.desired[k][0] = p.x;
    s.desired[k][1] = p.y;
    s.desired[k][2] = p.z;
    s.desired[k][3] = GetTrajectoryFacing<Costed>(DesiredTrajectory, k);
  }
  s.positionMultiplier = TrajPosMultiplier;
  s.facingMultiplier = TrajFAngleMultiplier;
  const int whole = (end - startIndex) / 8;
  float* out = GoalCosts.data();
  wide::TrajectoryCostsBlocked<Costed>(layout.TrajectoryGroups(), startIndex / 8, whole, s, out + startIndex);
  const int rest = end - startIndex - whole * 8;
  // A partial last group is costed into a local array so that slots from end onwards stay
  // untouched. For the range 16 to 45, groups 2 to 4 are written directly and five costs are
  // copied from group 5.
  if (rest > 0) {
    float costs[8];
    wide::TrajectoryCostsBlocked<Costed>(layout.TrajectoryGroups(), startIndex / 8 + whole, 1, s, costs);
    for (int k = 0; k < rest; ++k) out[startIndex + whole * 8 + k] = costs[k];
  }
  return true;
}

// Scalar twin of the wrap in BlockTerms::Cost; the two must change together, including the NaN
// case, which yields 0.
float TrajectoryFacingDifference(float facingIn, float facingDesired) {
  const float a = facingIn - facingDesired;
  float w = a - std::floor(a * 0.0027777778f) * 360.0f;
  if (w > 360.0f || std::isnan(w)) w = 360.0f;
  if (w < 0.0f) w = 0.0f;
  return w > 180.0f ? std::fabs(w - 360.0f) : std::fabs(w);
}

// Adds point by point rather than by lanes, so its result can differ from the kernels in the last
// bits.
template <class Traj, int Costed>
float TrajectoryCostReference(const ComputeTrajectoryCosts<Traj, Costed>& job, const Traj& input) {
  float cost = 0.0f;
  for (int k = 0; k < Costed; ++k) {
    const glm::vec3 d =
        GetTrajectoryPosition<Costed>(input, k) - GetTrajectoryPosition<Costed>(job.DesiredTrajectory, k);
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float angle = TrajectoryFacingDifference(GetTrajectoryFacing<Costed>(input, k),
                                                   GetTrajectoryFacing<Costed>(job.DesiredTrajectory, k));
    cost += distance * job.TrajPosMultiplier + job.TrajFAngleMultiplier * angle;
  }
  return cost;
}

// The template bodies live in this source file, so a layout and point count used elsewhere must be
// listed here, or the program will not link. Ten and eleven points need no entry because the
// header maps them to the 12-point kind.
#define ZUV_DEFINE_TRAJECTORY_KERNEL(T, N)      \
  template struct ComputeTrajectoryCosts<T, N>; \
  template float TrajectoryCostReference<T, N>(const ComputeTrajectoryCosts<T, N>&, const T&);
ZUV_DEFINE_TRAJECTORY_KERNEL(Trajectory1, 1)
ZUV_DEFINE_TRAJECTORY_KERNEL(Trajectory2, 2)
ZUV_DEFINE_TRAJECTORY_KERNEL(Trajectory3, 3)
ZUV_DEFINE_TRAJECTORY_KERNEL(Trajectory4, 4)
ZUV_DEFINE_TRAJECTORY_KERNEL(Trajectory6, 5)
ZUV_DEFINE_TRAJECTORY_KERNEL(Trajectory6, 6)
ZUV_DEFINE_TRAJECTORY_KERNEL(Trajectory8, 7)
ZUV_DEFINE_TRAJECTORY_KERNEL(Trajectory8, 8)
ZUV_DEFINE_TRAJECTORY_KERNEL(Trajectory9, 9)
ZUV_DEFINE_TRAJECTORY_KERNEL(Trajectory12, 12)
#undef ZUV_DEFINE_TRAJECTORY_KERNEL

}  // namespace Zuv
