/*
 * Costs each packed pose by its distance from the desired pose: a weighted sum of joint position,
 * joint velocity and body velocity differences, plus a resultant velocity term when V is set.
 * Execute clamps its batch, then either hands it to the eight-pose wide kernels or preloads a
 * Kernel for the joint count and runs it four poses at a time. ExecuteBlocked reads the same poses
 * from a layout in groups of eight and returns false, with nothing written, when it cannot serve
 * the call. PoseCostReference spells out the formula joint by joint. Calls share only the flag
 * that allows the wide kernels.
 */
#include "database/search/pose_cost_jobs.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "database/native/blocked_layout.h"
#include "database/search/search_kernels_wide.h"
#include "database/search/simd4.h"

namespace Zuv {

namespace {

using simd::F4;
using simd::V3;

// Views a matrix as its raw floats, which requires its elements to start at the object's own
// address with nothing in front of them.
template <class T> const float* Floats(const T& matrix) { return reinterpret_cast<const float*>(&matrix); }

// Rows [Row0, Row0 + Count) of an R-row matrix field.
template <int R, int Row0, int Count, class Matrix> V3 Rows(const Matrix& m) {
  // The loader sees only a float pointer and cannot check the shape, so a wrong R has to fail here
  // at compile time.
  static_assert(Matrix::kRows == R);
  return simd::LoadRows<R, Row0, Count>(Floats(m));
}

// Puts x, y and z into lane 0 of three registers. Each load takes a single float, so nothing
// behind the vector is read.
V3 LoadVector(const glm::vec3& v) {
  const float* p = &v.x;
  return {simd::Load<1>(p), simd::Load<1>(p + 1), simd::Load<1>(p + 2)};
}

// |V_in - (P_in - P_des) / interval| per lane.
F4 ResultantDistance(const V3& vin, const V3& pin, const V3& pdes, F4 interval) {
  // The term is zero when the pose's velocity equals its offset from the desired position divided
  // by the interval. On one axis with P_in 1.0, P_des 0.8 and interval 0.1 the quotient is 2, so
  // V_in 2 costs nothing and V_in 5 costs 3.
  const F4 rx = (pin.x - pdes.x) / interval;
  const F4 ry = (pin.y - pdes.y) / interval;
  const F4 rz = (pin.z - pdes.z) / interval;
  return simd::Sqrt(simd::LengthSquared(vin.x - rx, vin.y - ry, vin.z - rz));
}

// Squared body distance as lanes: the lanes sum to |B_in - B_des|^2.
F4 SquaredLanes(const glm::vec3& in, const V3& des) {
  // No square root is taken, so the body term of the kernels that call this grows with the square
  // of the difference. Scaling by a weight in all four lanes is harmless, because the other lanes
  // stay zero.
  const V3 b = LoadVector(in);
  const F4 dx = b.x - des.x;
  const F4 dy = b.y - des.y;
  const F4 dz = b.z - des.z;
  // Only lane 0 is non-zero.
  return dx * dx + dy * dy + dz * dz;
}

// The resultant weight is looked up only for jobs with velocity costing. The others get 0, which
// lets the Kernel constructors and WideScalars use one expression for both kinds.
template <class Job> float VelCostWeight(const Job& job) {
  if constexpr (Job::kVelocityCosting)
    return job.ResultantVelocityWeight;
  else
    return 0.0f;
}
// The neutral value is 1 and not 0 because WideScalars divides by it whether or not the job uses
// velocity costing.
template <class Job> float VelCostInterval(const Job& job) {
  if constexpr (Job::kVelocityCosting)
    return job.PoseInterval;
  else
    return 1.0f;
}

// Weights [First, First + Count) of a lane array, each times the resultant weight.
template <int First, int Count> F4 ResultantLanes(const float* lanes, float resultantWeight) {
  // First skips weight lanes that have no matching joint position. With lanes {2, 4, 6}, First 1,
  // Count 2 and a resultant weight of 0.5, the first two result lanes are 2 and 3.
  return simd::Load<Count>(lanes + First) * simd::Splat(resultantWeight);
}

// Per joint count: the desired rows and weights preloaded once per batch, and the per-pose lane
// sums of block A and block B (B stays zero for the one-store kinds). Resultant groups pair a run of
// velocity rows with the run of position rows of the same joints.
template <int M, bool V> struct Kernel;

// One three-row matrix holds the whole pose: row 0 is the joint's position, row 1 its velocity and
// row 2 the body velocity. A single Length call therefore yields all three distances, and the body
// term is a plain length here, not a square.
template <bool V> struct Kernel<1, V> {
  using Job = ComputePoseCosts<1, V>;
  static constexpr bool kTwoBlocks = false;
  // dp repeats row 0 on its own, so that it lines up with the one-row loads of the resultant term.
  V3 d, dp;
  F4 w, wr, interval;
  explicit Kernel(const Job& job)
      : d(Rows<3, 0, 3>(job.DesiredPose)),
        dp(Rows<3, 0, 1>(job.DesiredPose)),
        w(simd::Load<3>(job.Weights)),
        wr(ResultantLanes<1, 1>(job.Weights, VelCostWeight(job))),
        interval(simd::Splat(VelCostInterval(job))) {}
  void Accumulate(const Pose1& p, F4& a, F4&) const {
    // The lane sum is assigned, not added, so whatever the caller had in a is replaced. The other
    // specialisations do the same.
    a = w * simd::Length(Rows<3, 0, 3>(p), d);
    if constexpr (V) a = a + wr * ResultantDistance(Rows<3, 1, 1>(p), Rows<3, 0, 1>(p), dp, interval);
  }
};

// Velocity row 0 is the body velocity and joint j sits in row j + 1. The resultant term therefore
// pairs velocity rows 1 and 2 with position rows 0 and 1, and takes its weights from lanes 1 and
// 2.
template <bool V> struct Kernel<2, V> {
  using Job = ComputePoseCosts<2, V>;
  static constexpr bool kTwoBlocks = false;
  V3 dP, dV;
  F4 wP, wV, wr, interval;
  explicit Kernel(const Job& job)
      : dP(Rows<2, 0, 2>(job.DesiredPose.JointPositions)),
        dV(Rows<3, 0, 3>(job.DesiredPose.JointVelocities)),
        wP(simd::Load<2>(job.JointPositionWeights)),
        wV(simd::Load<3>(job.JointVelocityWeights)),
        wr(ResultantLanes<1, 2>(job.JointVelocityWeights, VelCostWeight(job))),
        interval(simd::Splat(VelCostInterval(job))) {}
  void Accumulate(const Pose2& p, F4& a, F4&) const {
    // The position rows are loaded once and serve both the position distance and the resultant
    // term.
    const V3 pin = Rows<2, 0, 2>(p.JointPositions);
    a = wP * simd::Length(pin, dP) + wV * simd::Length(Rows<3, 0, 3>(p.JointVelocities), dV);
    if constexpr (V) a = a + wr * ResultantDistance(Rows<3, 1, 2>(p.JointVelocities), pin, dP, interval);
  }
};

// Same shift as for two joints: the body velocity in row 0 and three joints fill all four velocity
// lanes, so the resultant term uses velocity rows 1 to 3 with position rows 0 to 2.
template <bool V> struct Kernel<3, V> {
  using Job = ComputePoseCosts<3, V>;
  static constexpr bool kTwoBlocks = false;
  V3 dP, dV;
  F4 wP, wV, wr, interval;
  explicit Kernel(const Job& job)
      : dP(Rows<3, 0, 3>(job.DesiredPose.JointPositions)),
        dV(Rows<4, 0, 4>(job.DesiredPose.JointVelocities)),
        wP(simd::Load<3>(job.JointPositionWeights)),
        wV(simd::Load<4>(job.JointVelocityWeights)),
        wr(ResultantLanes<1, 3>(job.JointVelocityWeights, VelCostWeight(job))),
        interval(simd::Splat(VelCostInterval(job))) {}
  void Accumulate(const Pose3& p, F4& a, F4&) const {
    const V3 pin = Rows<3, 0, 3>(p.JointPositions);
    a = wP * simd::Length(pin, dP) + wV * simd::Length(Rows<4, 0, 4>(p.JointVelocities), dV);
    if constexpr (V) a = a + wr * ResultantDistance(Rows<4, 1, 3>(p.JointVelocities), pin, dP, interval);
  }
};

// Four joints fill both matrices, so the body velocity is a separate vector and is costed by its
// squared distance. Joint j has the same row in both matrices, and the resultant term needs no
// shift.
template <bool V> struct Kernel<4, V> {
  using Job = ComputePoseCosts<4, V>;
  static constexpr bool kTwoBlocks = false;
  V3 dP, dV, dB;
  F4 wP, wV, wB, wr, interval;
  explicit Kernel(const Job& job)
      : dP(Rows<4, 0, 4>(job.DesiredPose.JointPositions)),
        dV(Rows<4, 0, 4>(job.DesiredPose.JointVelocities)),
        dB(LoadVector(job.DesiredPose.BodyVelocity)),
        wP(simd::Load<4>(job.JointPositionWeights)),
        wV(simd::Load<4>(job.JointVelocityWeights)),
        wB(simd::Splat(job.BodyVelocityWeight)),
        wr(ResultantLanes<0, 4>(job.JointVelocityWeights, VelCostWeight(job))),
        interval(simd::Splat(VelCostInterval(job))) {}
  void Accumulate(const Pose4& p, F4& a, F4&) const {
    const V3 pin = Rows<4, 0, 4>(p.JointPositions);
    const V3 vin = Rows<4, 0, 4>(p.JointVelocities);
    a = wP * simd::Length(pin, dP) + wV * simd::Length(vin, dV) + wB * SquaredLanes(p.BodyVelocity, dB);
    if constexpr (V) a = a + wr * ResultantDistance(vin, pin, dP, interval);
  }
};

// The body velocity takes row 0 of velocity matrix A, which pushes the joints one row on. A holds
// the positions of joints 0 to 2 but the velocities of joints 0 and 1 only; B holds the positions
// of joints 3 and 4 and the velocities of joints 2 to 4.
template <bool V> struct Kernel<5, V> {
  using Job = ComputePoseCosts<5, V>;
  static constexpr bool kTwoBlocks = true;
  // dPA01 and dPA2 are the desired positions of block A cut into the runs that the shifted
  // velocity rows need.
  V3 dPA, dVA, dPB, dVB, dPA01, dPA2;
  F4 wPA, wVA, wPB, wVB, wrA, wrB0, wrB12, interval;
  explicit Kernel(const Job& job)
      : dPA(Rows<3, 0, 3>(job.DesiredPose.JointPositionsA)),
        dVA(Rows<3, 0, 3>(job.DesiredPose.JointVelocitiesA)),
        dPB(Rows<2, 0, 2>(job.DesiredPose.JointPositionsB)),
        dVB(Rows<3, 0, 3>(job.DesiredPose.JointVelocitiesB)),
        dPA01(Rows<3, 0, 2>(job.DesiredPose.JointPositionsA)),
        dPA2(Rows<3, 2, 1>(job.DesiredPose.JointPositionsA)),
        wPA(simd::Load<3>(job.JointPositionWeightsA)),
        wVA(simd::Load<3>(job.JointVelocityWeightsA)),
        wPB(simd::Load<2>(job.JointPositionWeightsB)),
        wVB(simd::Load<3>(job.JointVelocityWeightsB)),
        wrA(ResultantLanes<1, 2>(job.JointVelocityWeightsA, VelCostWeight(job))),
        wrB0(ResultantLanes<0, 1>(job.JointVelocityWeightsB, VelCostWeight(job))),
        wrB12(ResultantLanes<1, 2>(job.JointVelocityWeightsB, VelCostWeight(job))),
        interval(simd::Splat(VelCostInterval(job))) {}
  void Accumulate(const Pose5& p, F4& a, F4& b) const {
    a = wPA * simd::Length(Rows<3, 0, 3>(p.JointPositionsA), dPA) +
        wVA * simd::Length(Rows<3, 0, 3>(p.JointVelocitiesA), dVA);
    const V3 pinB = Rows<2, 0, 2>(p.JointPositionsB);
    b = wPB * simd::Length(pinB, dPB) + wVB * simd::Length(Rows<3, 0, 3>(p.JointVelocitiesB), dVB);
    if constexpr (V) {
      a = a +
          wrA * ResultantDistance(Rows<3, 1, 2>(p.JointVelocitiesA), Rows<3, 0, 2>(p.JointPositionsA), dPA01, interval);
      // Joint 2 straddles the blocks: its velocity is row 0 of B and its position is row 2 of A.
      // Its resultant term is added to b, the block of its velocity, as in PoseCostReference;
      // moving it to a could change the rounding.
      b = b +
          wrB0 *
              ResultantDistance(Rows<3, 0, 1>(p.JointVelocitiesB), Rows<3, 2, 1>(p.JointPositionsA), dPA2, interval) +
          wrB12 * ResultantDistance(Rows<3, 1, 2>(p.JointVelocitiesB), pinB, dPB, interval);
    }
  }
};

// With the body velocity held apart, joints 0 to 2 lie wholly in A and joints 3 to 5 wholly in B.
// Each resultant term can reuse the rows already loaded for its block.
template <bool V> struct Kernel<6, V> {
  using Job = ComputePoseCosts<6, V>;
  static constexpr bool kTwoBlocks = true;
  V3 dPA, dVA, dPB, dVB, dB;
  F4 wPA, wVA, wPB, wVB, wB, wrA, wrB, interval;
  explicit Kernel(const Job& job)
      : dPA(Rows<3, 0, 3>(job.DesiredPose.JointPositionsA)),
        dVA(Rows<3, 0, 3>(job.DesiredPose.JointVelocitiesA)),
        dPB(Rows<3, 0, 3>(job.DesiredPose.JointPositionsB)),
        dVB(Rows<3, 0, 3>(job.DesiredPose.JointVelocitiesB)),
        dB(LoadVector(job.DesiredPose.BodyVelocity)),
        wPA(simd::Load<3>(job.JointPositionWeightsA)),
        wVA(simd::Load<3>(job.JointVelocityWeightsA)),
        wPB(simd::Load<3>(job.JointPositionWeightsB)),
        wVB(simd::Load<3>(job.JointVelocityWeightsB)),
        wB(simd::Splat(job.BodyVelocityWeight)),
        wrA(ResultantLanes<0, 3>(job.JointVelocityWeightsA, VelCostWeight(job))),
        wrB(ResultantLanes<0, 3>(job.JointVelocityWeightsB, VelCostWeight(job))),
        interval(simd::Splat(VelCostInterval(job))) {}
  void Accumulate(const Pose6& p, F4& a, F4& b) const {
    const V3 pinA = Rows<3, 0, 3>(p.JointPositionsA);
    const V3 vinA = Rows<3, 0, 3>(p.JointVelocitiesA);
    const V3 pinB = Rows<3, 0, 3>(p.JointPositionsB);
    const V3 vinB = Rows<3, 0, 3>(p.JointVelocitiesB);
    // The body term belongs to block A, where PoseCostReference adds it too.
    a = wPA * simd::Length(pinA, dPA) + wVA * simd::Length(vinA, dVA) + wB * SquaredLanes(p.BodyVelocity, dB);
    b = wPB * simd::Length(pinB, dPB) + wVB * simd::Length(vinB, dVB);
    if constexpr (V) {
      a = a + wrA * ResultantDistance(vinA, pinA, dPA, interval);
      b = b + wrB * ResultantDistance(vinB, pinB, dPB, interval);
    }
  }
};

// Laid out like the five-joint kind with one more row per matrix: the body velocity leads velocity
// matrix A, so joint 3 has its position in row 3 of A and its velocity in row 0 of B.
template <bool V> struct Kernel<7, V> {
  using Job = ComputePoseCosts<7, V>;
  static constexpr bool kTwoBlocks = true;
  V3 dPA, dVA, dPB, dVB, dPA012, dPA3;
  F4 wPA, wVA, wPB, wVB, wrA, wrB0, wrB123, interval;
  explicit Kernel(const Job& job)
      : dPA(Rows<4, 0, 4>(job.DesiredPose.JointPositionsA)),
        dVA(Rows<4, 0, 4>(job.DesiredPose.JointVelocitiesA)),
        dPB(Rows<3, 0, 3>(job.DesiredPose.JointPositionsB)),
        dVB(Rows<4, 0, 4>(job.DesiredPose.JointVelocitiesB)),
        dPA012(Rows<4, 0, 3>(job.DesiredPose.JointPositionsA)),
        dPA3(Rows<4, 3, 1>(job.DesiredPose.JointPositionsA)),
        wPA(simd::Load<4>(job.JointPositionWeightsA)),
        wVA(simd::Load<4>(job.JointVelocityWeightsA)),
        wPB(simd::Load<3>(job.JointPositionWeightsB)),
        wVB(simd::Load<4>(job.JointVelocityWeightsB)),
        wrA(ResultantLanes<1, 3>(job.JointVelocityWeightsA, VelCostWeight(job))),
        wrB0(ResultantLanes<0, 1>(job.JointVelocityWeightsB, VelCostWeight(job))),
        wrB123(ResultantLanes<1, 3>(job.JointVelocityWeightsB, VelCostWeight(job))),
        interval(simd::Splat(VelCostInterval(job))) {}
  void Accumulate(const Pose7& p, F4& a, F4& b) const {
    a = wPA * simd::Length(Rows<4, 0, 4>(p.JointPositionsA), dPA) +
        wVA * simd::Length(Rows<4, 0, 4>(p.JointVelocitiesA), dVA);
    const V3 pinB = Rows<3, 0, 3>(p.JointPositionsB);
    b = wPB * simd::Length(pinB, dPB) + wVB * simd::Length(Rows<4, 0, 4>(p.JointVelocitiesB), dVB);
    if constexpr (V) {
      a = a + wrA * ResultantDistance(Rows<4, 1, 3>(p.JointVelocitiesA), Rows<4, 0, 3>(p.JointPositionsA), dPA012,
                                      interval);
      // Joint 3 needs a one-row group of its own, because its position and velocity come from
      // different blocks. Joints 4 to 6 follow as velocity rows 1 to 3 against position rows 0 to
      // 2.
      b = b +
          wrB0 *
              ResultantDistance(Rows<4, 0, 1>(p.JointVelocitiesB), Rows<4, 3, 1>(p.JointPositionsA), dPA3, interval) +
          wrB123 * ResultantDistance(Rows<4, 1, 3>(p.JointVelocitiesB), pinB, dPB, interval);
    }
  }
};

template <bool V> struct Kernel<8, V> {
  using Job = ComputePoseCosts<8, V>;
  // Two matrix pairs are read, yet this stays a one-block kind: both pairs are summed lane by lane
  // into a before the horizontal sum, so b is never written.
  static constexpr bool kTwoBlocks = false;
  V3 dPA, dVA, dPB, dVB, dB;
  F4 wPA, wVA, wPB, wVB, wB, wrA, wrB, interval;
  explicit Kernel(const Job& job)
      : dPA(Rows<4, 0, 4>(job.DesiredPose.JointPositionsA)),
        dVA(Rows<4, 0, 4>(job.DesiredPose.JointVelocitiesA)),
        dPB(Rows<4, 0, 4>(job.DesiredPose.JointPositionsB)),
        dVB(Rows<4, 0, 4>(job.DesiredPose.JointVelocitiesB)),
        dB(LoadVector(job.DesiredPose.BodyVelocity)),
        wPA(simd::Load<4>(job.JointPositionWeightsA)),
        wVA(simd::Load<4>(job.JointVelocityWeightsA)),
        wPB(simd::Load<4>(job.JointPositionWeightsB)),
        wVB(simd::Load<4>(job.JointVelocityWeightsB)),
        wB(simd::Splat(job.BodyVelocityWeight)),
        wrA(ResultantLanes<0, 4>(job.JointVelocityWeightsA, VelCostWeight(job))),
        wrB(ResultantLanes<0, 4>(job.JointVelocityWeightsB, VelCostWeight(job))),
        interval(simd::Splat(VelCostInterval(job))) {}
  void Accumulate(const Pose8& p, F4& a, F4&) const {
    const V3 pinA = Rows<4, 0, 4>(p.JointPositionsA);
    const V3 vinA = Rows<4, 0, 4>(p.JointVelocitiesA);
    const V3 pinB = Rows<4, 0, 4>(p.JointPositionsB);
    const V3 vinB = Rows<4, 0, 4>(p.JointVelocitiesB);
    a = wPA * simd::Length(pinA, dPA) + wVA * simd::Length(vinA, dVA) + wB * SquaredLanes(p.BodyVelocity, dB) +
        wPB * simd::Length(pinB, dPB) + wVB * simd::Length(vinB, dVB);
    if constexpr (V) {
      a = a + wrA * ResultantDistance(vinA, pinA, dPA, interval) + wrB * ResultantDistance(vinB, pinB, dPB, interval);
    }
  }
};

// Flattens the job into per-joint scalars through the accessors, which hide how each joint count
// spreads its rows over matrices. Entries from M upwards keep the zero of the initialisation.
template <int M, bool V> wide::PoseScalars WideScalars(const ComputePoseCosts<M, V>& job) {
  wide::PoseScalars s{};
  for (int j = 0; j < M; ++j) {
    s.positionWeight[j] = JointPositionLane<M>(job, j);
    s.velocityWeight[j] = JointVelocityLane<M>(job, j);
    // Zero for jobs without velocity costing, since VelCostWeight returns 0 for them.
    s.resultantWeight[j] = s.velocityWeight[j] * VelCostWeight(job);
    const glm::vec3 p = GetJointPosition<M>(job.DesiredPose, j);
    const glm::vec3 v = GetJointVelocity<M>(job.DesiredPose, j);
    s.desiredPosition[j][0] = p.x;
    s.desiredPosition[j][1] = p.y;
    s.desiredPosition[j][2] = p.z;
    s.desiredVelocity[j][0] = v.x;
    s.desiredVelocity[j][1] = v.y;
    s.desiredVelocity[j][2] = v.z;
  }
  s.bodyWeight = BodyVelocityLane<M>(job);
  s.inverseInterval = 1.0f / VelCostInterval(job);
  const glm::vec3 b = GetBodyVelocity<M>(job.DesiredPose);
  s.desiredBody[0] = b.x;
  s.desiredBody[1] = b.y;
  s.desiredBody[2] = b.z;
  return s;
}

// Eight poses at a time in place, the rest through a zero-padded copy, so that every pose of the
// array is costed by the same arithmetic whatever its place in a batch (equal poses stay tied).
template <int M, bool V> void ExecuteWide(const ComputePoseCosts<M, V>& job, int start, int end) {
  using Pose = PackedPose<M>;
  // True when a pose does not fill a whole number of four-float chunks, so that reading its last
  // chunk runs into the record behind it.
  constexpr bool kOverReads = sizeof(Pose) % (4 * sizeof(float)) != 0;
  const wide::PoseScalars s = WideScalars(job);
  const Pose* in = job.InputPoses.data();
  float* out = job.GoalCosts.data();
  // Rounds down to whole groups of eight. For 36 poses this gives 32 in place and 4 for the padded
  // copy.
  int inPlace = (end - start) / 8 * 8;
  // A group's last transposed chunk reads up to 3 floats into the next record: never past the array.
  if (kOverReads && inPlace > 0 && static_cast<std::size_t>(start + inPlace) == job.InputPoses.size()) inPlace -= 8;
  wide::PoseCosts<M, V>(reinterpret_cast<const float*>(in + start), inPlace, s, out + start);
  // At most 8: either fewer than eight poses were left over, or a full group was held back at the
  // end of the array. A batch 0 to 64 of exactly 64 poses runs 56 in place and 8 here.
  const int rest = end - start - inPlace;
  if (rest == 0) return;
  Pose padded[17] = {};
  float costs[16];
  for (int k = 0; k < rest; ++k) padded[k] = in[start + inPlace + k];
  // The count is rounded up to a full group, and the zeroed records behind the copied poses also
  // absorb the read past the last one. Only the first rest costs are copied out, so the padding
  // never reaches GoalCosts.
  wide::PoseCosts<M, V>(reinterpret_cast<const float*>(padded), (rest + 7) / 8 * 8, s, costs);
  for (int k = 0; k < rest; ++k) out[start + inPlace + k] = costs[k];
}

}  // namespace

namespace {
// The build must contain the wide kernels and the processor must offer both AVX2 and FMA; with
// other compilers the answer is false.
bool CpuRunsWideKernels() {
#if defined(ZUV_WIDE_KERNELS) && (defined(__GNUC__) || defined(__clang__))
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}
// Relaxed access is enough for this flag, because no other data is published through it.
std::atomic<bool> g_wideAllowed{true};
}  // namespace

namespace wide {
bool Available() {
  // The processor is queried once, on the first call, and a static local makes that safe across
  // threads. The flag is read anew each time, so it can still be switched later.
  static const bool cpu = CpuRunsWideKernels();
  return cpu && g_wideAllowed.load(std::memory_order_relaxed);
}
}  // namespace wide

// Returns the resulting state, not the request: passing true still yields false where the
// processor or the build lacks the kernels. Switch it between searches, because each Execute call
// reads the flag and the batches of one search could otherwise take different arithmetic paths.
bool SetWideSearchKernelsAllowed(bool allowed) {
  g_wideAllowed.store(allowed, std::memory_order_relaxed);
  return wide::Available();
}
bool WideSearchKernelsActive() { return wide::Available(); }

template <int M, bool V> void ComputePoseCosts<M, V>::Execute(int startIndex, int count) const {
  if (count <= 0 || startIndex < 0) return;
  const long long limit = static_cast<long long>(std::min(InputPoses.size(), GoalCosts.size()));
  // The sum is formed in 64 bits so that a large count cannot overflow int. Start 64 and count 64
  // over 100 poses give end 100.
  const int end = static_cast<int>(std::min(limit, static_cast<long long>(startIndex) + count));
  if (startIndex >= end) return;
  if (wide::Available()) {
    ExecuteWide(*this, startIndex, end);
    return;
  }

  using K = Kernel<M, V>;
  // Built once per call, so the desired pose and the weights are loaded and combined only once for
  // the whole batch.
  const K kernel(*this);
  const PoseType* in = InputPoses.data();
  float* out = GoalCosts.data();
  int i = startIndex;
  // Four poses at a time so that one transpose turns four lane sums into four costs.
  for (; i + 4 <= end; i += 4) {
    // The b sums must start at zero, because one-block kernels leave them untouched.
    F4 a0 = simd::Zero(), a1 = simd::Zero(), a2 = simd::Zero(), a3 = simd::Zero();
    F4 b0 = simd::Zero(), b1 = simd::Zero(), b2 = simd::Zero(), b3 = simd::Zero();
    kernel.Accumulate(in[i], a0, b0);
    kernel.Accumulate(in[i + 1], a1, b1);
    kernel.Accumulate(in[i + 2], a2, b2);
    kernel.Accumulate(in[i + 3], a3, b3);
    if constexpr (K::kTwoBlocks) {
      // Block A stored, then block B added: the same two roundings as a separate store and add.
      simd::Store(out + i, simd::HorizontalSum4(a0, a1, a2, a3) + simd::HorizontalSum4(b0, b1, b2, b3));
    } else {
      simd::Store(out + i, simd::HorizontalSum4(a0, a1, a2, a3));
    }
  }
  // Handles the up to three poses left after the groups of four, adding the blocks in the same
  // order: the sum of A first, then the sum of B.
  for (; i < end; ++i) {
    F4 a = simd::Zero(), b = simd::Zero();
    kernel.Accumulate(in[i], a, b);
    float cost = simd::HorizontalSum(a);
    if constexpr (K::kTwoBlocks) cost = cost + simd::HorizontalSum(b);
    out[i] = cost;
  }
}

// True means the range is done, even if it was empty; false means nothing was written and the
// caller has to use Execute.
template <int M, bool V>
bool ComputePoseCosts<M, V>::ExecuteBlocked(const BlockedLayout& layout, int startIndex, int count) const {
  constexpr int F = static_cast<int>(sizeof(PoseType) / sizeof(float));
  // The start must be a multiple of 8 because a group of the layout holds eight poses and can only
  // be entered at its first one. The float count guards against a layout built for another pose
  // type.
  if (!wide::Available() || layout.PoseFloats() != F || startIndex < 0 || startIndex % 8 != 0) return false;
  if (count <= 0) return true;
  const long long limit = static_cast<long long>(
      std::min({InputPoses.size(), GoalCosts.size(), static_cast<std::size_t>(layout.Groups()) * 8u}));
  // The end is also limited by the poses the layout's groups can hold, so no group beyond the last
  // is read.
  const int end = static_cast<int>(std::min(limit, static_cast<long long>(startIndex) + count));
  if (startIndex >= end) return true;
  const wide::PoseScalars s = WideScalars(*this);
  const int whole = (end - startIndex) / 8;
  float* out = GoalCosts.data();
  // Start 64 and end 100 give 4 whole groups, numbers 8 to 11, written straight to slots 64 to 95.
  wide::PoseCostsBlocked<M, V>(layout.PoseGroups(), startIndex / 8, whole, s, out + startIndex);
  const int rest = end - startIndex - whole * 8;
  if (rest > 0) {
    float costs[8];
    // The last group is costed in full into a local array and only its first rest values are
    // copied. Writing it directly would overwrite slots beyond end, which may belong to another
    // batch or lie outside the span.
    wide::PoseCostsBlocked<M, V>(layout.PoseGroups(), startIndex / 8 + whole, 1, s, costs);
    for (int k = 0; k < rest; ++k) out[startIndex + whole * 8 + k] = costs[k];
  }
  return true;
}

namespace {
float Distance(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
// Which block (false A, true B) a joint's position / velocity term belongs to in the kinds that
// accumulate two blocks.
constexpr bool PositionInBlockB(int M, int j) { return (M == 5 || M == 6) ? j >= 3 : (M == 7 ? j >= 4 : false); }
// The threshold is one lower than for positions with 5 and 7 joints, since the body velocity takes
// a row of block A there. Joint 2 of 5 thus has its position in A and its velocity in B.
constexpr bool VelocityInBlockB(int M, int j) { return M == 5 ? j >= 2 : ((M == 6 || M == 7) ? j >= 3 : false); }
}  // namespace

// Adds one joint at a time with plain scalars, but keeps the two block sums apart so that the
// terms are grouped as in the kernels. The order of additions within a block differs, so expect
// agreement within rounding, not bit for bit.
template <int M, bool V> float PoseCostReference(const ComputePoseCosts<M, V>& job, const PackedPose<M>& input) {
  const PackedPose<M>& desired = job.DesiredPose;
  const PoseLaneWeights<M>& weights = job;
  float blockA = 0.0f;
  float blockB = 0.0f;
  for (int j = 0; j < M; ++j) {
    const glm::vec3 pin = GetJointPosition<M>(input, j);
    const glm::vec3 pdes = GetJointPosition<M>(desired, j);
    const glm::vec3 vin = GetJointVelocity<M>(input, j);
    const glm::vec3 vdes = GetJointVelocity<M>(desired, j);
    const float wp = JointPositionLane<M>(weights, j);
    const float wv = JointVelocityLane<M>(weights, j);
    (PositionInBlockB(M, j) ? blockB : blockA) += wp * Distance(pin, pdes);
    float velocityTerms = wv * Distance(vin, vdes);
    if constexpr (V) {
      // The two weights are multiplied first, as in ResultantLanes, and the result joins the
      // velocity's block.
      velocityTerms += (wv * job.ResultantVelocityWeight) * Distance(vin, (pin - pdes) / job.PoseInterval);
    }
    (VelocityInBlockB(M, j) ? blockB : blockA) += velocityTerms;
  }
  const float wb = BodyVelocityLane<M>(weights);
  const glm::vec3 db = GetBodyVelocity<M>(input) - GetBodyVelocity<M>(desired);
  // A separately stored body velocity is costed by its squared distance, one that shares a matrix
  // with the joints by its length. A difference of (3, 4, 0) gives 25 in the first case and 5 in
  // the second.
  if constexpr (detail::BodyIsSeparate(M)) {
    blockA += wb * (db.x * db.x + db.y * db.y + db.z * db.z);
  } else {
    blockA += wb * std::sqrt(db.x * db.x + db.y * db.y + db.z * db.z);
  }
  return blockA + blockB;
}

// The template bodies are defined in this source file, so other translation units can link only
// against the combinations instantiated here: 1 to 8 joints, with and without velocity costing. A
// new joint count needs its own Kernel specialisation as well as a line in this list.
#define ZUV_DEFINE_POSE_KERNEL(M, V)      \
  template struct ComputePoseCosts<M, V>; \
  template float PoseCostReference<M, V>(const ComputePoseCosts<M, V>&, const PackedPose<M>&);
ZUV_DEFINE_POSE_KERNEL(1, false)
ZUV_DEFINE_POSE_KERNEL(2, false)
ZUV_DEFINE_POSE_KERNEL(3, false)
ZUV_DEFINE_POSE_KERNEL(4, false)
ZUV_DEFINE_POSE_KERNEL(5, false)
ZUV_DEFINE_POSE_KERNEL(6, false)
ZUV_DEFINE_POSE_KERNEL(7, false)
ZUV_DEFINE_POSE_KERNEL(8, false)
ZUV_DEFINE_POSE_KERNEL(1, true)
ZUV_DEFINE_POSE_KERNEL(2, true)
ZUV_DEFINE_POSE_KERNEL(3, true)
ZUV_DEFINE_POSE_KERNEL(4, true)
ZUV_DEFINE_POSE_KERNEL(5, true)
ZUV_DEFINE_POSE_KERNEL(6, true)
ZUV_DEFINE_POSE_KERNEL(7, true)
ZUV_DEFINE_POSE_KERNEL(8, true)
#undef ZUV_DEFINE_POSE_KERNEL

}  // namespace Zuv
