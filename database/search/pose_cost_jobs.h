#pragma once
// Pose-cost jobs: one cost per packed pose of a native copy, comparing it with the desired pose
// (the animator's current interpolated pose packed the same way).
//
// Cost of one pose with M matched joints (wp, wv the lanes of joint j, wb the body lane):
//   sum_j wp * |P_in - P_des| + sum_j wv * |V_in - V_des| + body term
//   + (VelocityCosting only) sum_j (wv * ResultantVelocityWeight) * |V_in - (P_in - P_des) / PoseInterval|
// The body term is wb * |B_in - B_des| for M = 1, 2, 3, 5, 7 (body velocity is a row of a velocity
// matrix) and BodyVelocityWeight * |B_in - B_des|^2 (squared, no root) for M = 4, 6, 8 (separate
// BodyVelocity field). The kinds for 5, 6 and 7 joints store the block-A sum first and then add the
// block-B sum; the others store the whole sum once.
//
// Lane r of a weight vector weighs row r of the matrix it belongs to (see packed_types.h), so the
// body lane of JointVelocityWeights(A) is lane 0 for M = 2, 3, 5, 7.

#include <cstddef>
#include <span>
#include <type_traits>

#include "database/native/packed_types.h"

namespace Zuv {

class BlockedLayout;

// Pre-scaled weight lanes of a pose-cost job, in the record's field order.
template <int M> struct PoseLaneWeights;
template <> struct PoseLaneWeights<1> {
  float Weights[3];  // x: joint 0 position, y: joint 0 velocity, z: body velocity
};
template <> struct PoseLaneWeights<2> {
  float JointVelocityWeights[3];  // body, joint 0, joint 1
  float JointPositionWeights[2];  // joints 0, 1
};
template <> struct PoseLaneWeights<3> {
  float JointVelocityWeights[4];  // body, joints 0..2
  float JointPositionWeights[3];  // joints 0..2
};
template <> struct PoseLaneWeights<4> {
  float JointVelocityWeights[4];  // joints 0..3
  float JointPositionWeights[4];  // joints 0..3
  float BodyVelocityWeight;       // multiplies the squared body-velocity distance
};
template <> struct PoseLaneWeights<5> {
  float JointVelocityWeightsA[3];  // body, joints 0, 1
  float JointVelocityWeightsB[3];  // joints 2..4
  float JointPositionWeightsA[3];  // joints 0..2
  float JointPositionWeightsB[2];  // joints 3, 4
};
template <> struct PoseLaneWeights<6> {
  float JointVelocityWeightsA[3];  // joints 0..2
  float JointVelocityWeightsB[3];  // joints 3..5
  float BodyVelocityWeight;        // multiplies the squared body-velocity distance
  float JointPositionWeightsA[3];  // joints 0..2
  float JointPositionWeightsB[3];  // joints 3..5
};
template <> struct PoseLaneWeights<7> {
  float JointVelocityWeightsA[4];  // body, joints 0..2
  float JointVelocityWeightsB[4];  // joints 3..6
  float JointPositionWeightsA[4];  // joints 0..3
  float JointPositionWeightsB[3];  // joints 4..6
};
template <> struct PoseLaneWeights<8> {
  float JointVelocityWeightsA[4];  // joints 0..3
  float JointVelocityWeightsB[4];  // joints 4..7
  float JointPositionWeightsA[4];  // joints 0..3
  float JointPositionWeightsB[4];  // joints 4..7
  float BodyVelocityWeight;        // multiplies the squared body-velocity distance
};

// The lane of joint j's position / velocity weight and of the body weight.
template <int M> float& JointPositionLane(PoseLaneWeights<M>& w, int j);
template <int M> float& JointVelocityLane(PoseLaneWeights<M>& w, int j);
template <int M> float& BodyVelocityLane(PoseLaneWeights<M>& w);
template <int M> inline float JointPositionLane(const PoseLaneWeights<M>& w, int j) {
  return JointPositionLane<M>(const_cast<PoseLaneWeights<M>&>(w), j);
}
template <int M> inline float JointVelocityLane(const PoseLaneWeights<M>& w, int j) {
  return JointVelocityLane<M>(const_cast<PoseLaneWeights<M>&>(w), j);
}
template <int M> inline float BodyVelocityLane(const PoseLaneWeights<M>& w) {
  return BodyVelocityLane<M>(const_cast<PoseLaneWeights<M>&>(w));
}

// Extra fields of the VelocityCosting kinds.
struct PoseVelCostFields {
  float ResultantVelocityWeight = 0.0f;  // unscaled; multiplied by each joint's velocity lane
  float PoseInterval = 0.1f;             // seconds between database poses; must be > 0
};
struct PoseBasicFields {};

// One pose-cost job record (a parallel-for-batch job). A value copy: it owns no buffer.
template <int M, bool VelCost>
struct ComputePoseCosts : PoseLaneWeights<M>, std::conditional_t<VelCost, PoseVelCostFields, PoseBasicFields> {
  static constexpr int kJoints = M;
  static constexpr bool kVelocityCosting = VelCost;
  using PoseType = PackedPose<M>;

  // The native copy's packed poses (shared, read-only; must outlive the job).
  std::span<const PoseType> InputPoses;
  // The desired pose, packed like InputPoses.
  PoseType DesiredPose{};
  // Written at [start, start + count) of each batch: the animator's pose-cost buffer (not owned).
  std::span<float> GoalCosts;

  // Costs packed indices [startIndex, startIndex + count); a count <= 0 writes nothing. Indices
  // beyond InputPoses or GoalCosts are not touched.
  void Execute(int startIndex, int count) const;
  // The same costs from the copy's blocked layout (eight-lane kernels, no transposes), when the
  // wide kernels are in use, the layout holds this record type and startIndex is a multiple of 8;
  // false (nothing written) otherwise.
  bool ExecuteBlocked(const BlockedLayout& layout, int startIndex, int count) const;
};

using ComputePose01Costs = ComputePoseCosts<1, false>;
using ComputePose02Costs = ComputePoseCosts<2, false>;
using ComputePose03Costs = ComputePoseCosts<3, false>;
using ComputePose04Costs = ComputePoseCosts<4, false>;
using ComputePose05Costs = ComputePoseCosts<5, false>;
using ComputePose06Costs = ComputePoseCosts<6, false>;
using ComputePose07Costs = ComputePoseCosts<7, false>;
using ComputePose08Costs = ComputePoseCosts<8, false>;
using ComputePose01Costs_VelCost = ComputePoseCosts<1, true>;
using ComputePose02Costs_VelCost = ComputePoseCosts<2, true>;
using ComputePose03Costs_VelCost = ComputePoseCosts<3, true>;
using ComputePose04Costs_VelCost = ComputePoseCosts<4, true>;
using ComputePose05Costs_VelCost = ComputePoseCosts<5, true>;
using ComputePose06Costs_VelCost = ComputePoseCosts<6, true>;
using ComputePose07Costs_VelCost = ComputePoseCosts<7, true>;
using ComputePose08Costs_VelCost = ComputePoseCosts<8, true>;

// The cost kernels (pose and trajectory) run eight poses at a time with AVX2 and FMA when the CPU has
// them, else four lanes of SSE2 per pose. Both compute the formula above within float rounding.
// Allowing or forbidding the wide kernels (tests and benchmarks compare both) returns whether they
// are now in use; call it only while no cost job runs.
bool SetWideSearchKernelsAllowed(bool allowed);
bool WideSearchKernelsActive();

// Plain scalar statement of the same formula, joint by joint through the packed accessors. The
// tests and benchmarks compare the vector kernels against it.
template <int M, bool VelCost>
float PoseCostReference(const ComputePoseCosts<M, VelCost>& job, const PackedPose<M>& input);

// ---- lane mapping ------------------------------------------------------------------------------

namespace detail {
// Float offset of a lane within the weight record (the records are arrays of floats only). Going
// through one flat index keeps the joint-to-lane mapping a plain table.
template <int M, class Member> inline float& Lane(PoseLaneWeights<M>& w, const Member& member, int index) {
  float* base = reinterpret_cast<float*>(&w);
  const std::ptrdiff_t offset = reinterpret_cast<const float*>(&member) - base;
  return base[offset + index];
}
}  // namespace detail

template <int M> inline float& JointPositionLane(PoseLaneWeights<M>& w, int j) {
  if constexpr (M == 1)
    return w.Weights[0];
  else if constexpr (M <= 4)
    return detail::Lane<M>(w, w.JointPositionWeights, j);
  else if constexpr (M <= 6)
    return j < 3 ? detail::Lane<M>(w, w.JointPositionWeightsA, j) : detail::Lane<M>(w, w.JointPositionWeightsB, j - 3);
  else
    return j < 4 ? detail::Lane<M>(w, w.JointPositionWeightsA, j) : detail::Lane<M>(w, w.JointPositionWeightsB, j - 4);
}
template <int M> inline float& JointVelocityLane(PoseLaneWeights<M>& w, int j) {
  if constexpr (M == 1)
    return w.Weights[1];
  else if constexpr (M == 2 || M == 3)
    return detail::Lane<M>(w, w.JointVelocityWeights, j + 1);
  else if constexpr (M == 4)
    return detail::Lane<M>(w, w.JointVelocityWeights, j);
  else if constexpr (M == 5)
    return j < 2 ? detail::Lane<M>(w, w.JointVelocityWeightsA, j + 1)
                 : detail::Lane<M>(w, w.JointVelocityWeightsB, j - 2);
  else if constexpr (M == 6)
    return j < 3 ? detail::Lane<M>(w, w.JointVelocityWeightsA, j) : detail::Lane<M>(w, w.JointVelocityWeightsB, j - 3);
  else if constexpr (M == 7)
    return j < 3 ? detail::Lane<M>(w, w.JointVelocityWeightsA, j + 1)
                 : detail::Lane<M>(w, w.JointVelocityWeightsB, j - 3);
  else
    return j < 4 ? detail::Lane<M>(w, w.JointVelocityWeightsA, j) : detail::Lane<M>(w, w.JointVelocityWeightsB, j - 4);
}
template <int M> inline float& BodyVelocityLane(PoseLaneWeights<M>& w) {
  if constexpr (M == 1)
    return w.Weights[2];
  else if constexpr (M == 2 || M == 3)
    return w.JointVelocityWeights[0];
  else if constexpr (M == 5 || M == 7)
    return w.JointVelocityWeightsA[0];
  else
    return w.BodyVelocityWeight;
}

// Kernels are compiled once, in pose_cost_jobs.cpp.
#define ZUV_DECLARE_POSE_KERNEL(M, V)            \
  extern template struct ComputePoseCosts<M, V>; \
  extern template float PoseCostReference<M, V>(const ComputePoseCosts<M, V>&, const PackedPose<M>&);
ZUV_DECLARE_POSE_KERNEL(1, false)
ZUV_DECLARE_POSE_KERNEL(2, false)
ZUV_DECLARE_POSE_KERNEL(3, false)
ZUV_DECLARE_POSE_KERNEL(4, false)
ZUV_DECLARE_POSE_KERNEL(5, false)
ZUV_DECLARE_POSE_KERNEL(6, false)
ZUV_DECLARE_POSE_KERNEL(7, false)
ZUV_DECLARE_POSE_KERNEL(8, false)
ZUV_DECLARE_POSE_KERNEL(1, true)
ZUV_DECLARE_POSE_KERNEL(2, true)
ZUV_DECLARE_POSE_KERNEL(3, true)
ZUV_DECLARE_POSE_KERNEL(4, true)
ZUV_DECLARE_POSE_KERNEL(5, true)
ZUV_DECLARE_POSE_KERNEL(6, true)
ZUV_DECLARE_POSE_KERNEL(7, true)
ZUV_DECLARE_POSE_KERNEL(8, true)
#undef ZUV_DECLARE_POSE_KERNEL

}  // namespace Zuv
