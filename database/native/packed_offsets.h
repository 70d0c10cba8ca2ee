#pragma once
// Compile-time float offsets of the rows of the packed records (packed_types.h), for kernels that
// read a record as a flat float array. Row r of a column-major matrix at float offset o with R rows
// has x at o + r, y at o + R + r, z at o + 2R + r (and a trajectory block's facing at o + 3R + r).
// These are constants only: including this header emits no code.

#include <cstddef>

#include "database/native/packed_types.h"

namespace Zuv::offsets {

struct RowOffset {
  int x;       // float index of the x component
  int stride;  // floats from one component to the next (the matrix's row count)
};

#define ZUV_OFF(Type, field) static_cast<int>(offsetof(Type, field) / sizeof(float))

template <int M> constexpr RowOffset JointPosition(int j) {
  if constexpr (M == 1)
    return {0, 3};
  else if constexpr (M == 2)
    return {ZUV_OFF(Pose2, JointPositions) + j, 2};
  else if constexpr (M == 3)
    return {ZUV_OFF(Pose3, JointPositions) + j, 3};
  else if constexpr (M == 4)
    return {ZUV_OFF(Pose4, JointPositions) + j, 4};
  else if constexpr (M == 5)
    return j < 3 ? RowOffset{ZUV_OFF(Pose5, JointPositionsA) + j, 3}
                 : RowOffset{ZUV_OFF(Pose5, JointPositionsB) + j - 3, 2};
  else if constexpr (M == 6)
    return j < 3 ? RowOffset{ZUV_OFF(Pose6, JointPositionsA) + j, 3}
                 : RowOffset{ZUV_OFF(Pose6, JointPositionsB) + j - 3, 3};
  else if constexpr (M == 7)
    return j < 4 ? RowOffset{ZUV_OFF(Pose7, JointPositionsA) + j, 4}
                 : RowOffset{ZUV_OFF(Pose7, JointPositionsB) + j - 4, 3};
  else
    return j < 4 ? RowOffset{ZUV_OFF(Pose8, JointPositionsA) + j, 4}
                 : RowOffset{ZUV_OFF(Pose8, JointPositionsB) + j - 4, 4};
}

template <int M> constexpr RowOffset JointVelocity(int j) {
  if constexpr (M == 1)
    return {1, 3};
  else if constexpr (M == 2)
    return {ZUV_OFF(Pose2, JointVelocities) + j + 1, 3};
  else if constexpr (M == 3)
    return {ZUV_OFF(Pose3, JointVelocities) + j + 1, 4};
  else if constexpr (M == 4)
    return {ZUV_OFF(Pose4, JointVelocities) + j, 4};
  else if constexpr (M == 5)
    return j < 2 ? RowOffset{ZUV_OFF(Pose5, JointVelocitiesA) + j + 1, 3}
                 : RowOffset{ZUV_OFF(Pose5, JointVelocitiesB) + j - 2, 3};
  else if constexpr (M == 6)
    return j < 3 ? RowOffset{ZUV_OFF(Pose6, JointVelocitiesA) + j, 3}
                 : RowOffset{ZUV_OFF(Pose6, JointVelocitiesB) + j - 3, 3};
  else if constexpr (M == 7)
    return j < 3 ? RowOffset{ZUV_OFF(Pose7, JointVelocitiesA) + j + 1, 4}
                 : RowOffset{ZUV_OFF(Pose7, JointVelocitiesB) + j - 3, 4};
  else
    return j < 4 ? RowOffset{ZUV_OFF(Pose8, JointVelocitiesA) + j, 4}
                 : RowOffset{ZUV_OFF(Pose8, JointVelocitiesB) + j - 4, 4};
}

// The body velocity: a matrix row for M = 1, 2, 3, 5, 7; a plain vector (stride 1) for 4, 6, 8.
template <int M> constexpr RowOffset BodyVelocity() {
  if constexpr (M == 1)
    return {2, 3};
  else if constexpr (M == 2)
    return {ZUV_OFF(Pose2, JointVelocities), 3};
  else if constexpr (M == 3)
    return {ZUV_OFF(Pose3, JointVelocities), 4};
  else if constexpr (M == 4)
    return {ZUV_OFF(Pose4, BodyVelocity), 1};
  else if constexpr (M == 5)
    return {ZUV_OFF(Pose5, JointVelocitiesA), 3};
  else if constexpr (M == 6)
    return {ZUV_OFF(Pose6, BodyVelocity), 1};
  else if constexpr (M == 7)
    return {ZUV_OFF(Pose7, JointVelocitiesA), 4};
  else
    return {ZUV_OFF(Pose8, BodyVelocity), 1};
}

// Whether a joint's position / velocity term belongs to block B in the kinds that store block A
// and then add block B (5, 6 and 7 joints); the body term is always in block A.
constexpr bool PositionInBlockB(int M, int j) { return (M == 5 || M == 6) ? j >= 3 : (M == 7 ? j >= 4 : false); }
constexpr bool VelocityInBlockB(int M, int j) { return M == 5 ? j >= 2 : ((M == 6 || M == 7) ? j >= 3 : false); }
constexpr bool HasTwoBlocks(int M) { return M == 5 || M == 6 || M == 7; }

// Trajectory point k of a packed trajectory of N points (x offset and the block's row count; the
// facing is at x + 3 * stride).
template <int N> constexpr RowOffset TrajectoryPoint(int k) {
  using T = PackedTrajectory<N>;
  if constexpr (N <= 4) {
    return {k, N};
  } else {
    constexpr int R = decltype(T::A)::kRows;
    const int block = k / R;
    if (block == 0) return {ZUV_OFF(T, A) + k % R, R};
    if (block == 1) return {ZUV_OFF(T, B) + k % R, R};
    if constexpr (requires(T t) { t.C; }) return {ZUV_OFF(T, C) + k % R, R};
    return {0, R};
  }
}

#undef ZUV_OFF

}  // namespace Zuv::offsets
