#pragma once
// Packed, search-ready value types of the native copies and of the desired pose / goal of the cost
// jobs. Both sides of every cost comparison use exactly these layouts, so row r of a matrix always
// holds the same joint, body velocity or trajectory point.
//
// Layout rules (all 32-bit floats, tightly packed, no padding bytes):
// - RowMatrix<R> (R = 2..4, and 3 for the one-joint pose): R 3D vectors stored column by column:
//   x of rows 0..R-1, then y, then z.
// - TrajectoryBlock<R> (R = 1..4): R trajectory points stored column by column: x, y, z, facing.
// - Rows a layout does not use are zero.
//
// The SetJoint / SetBodyVelocity / SetTrajectoryPoint helpers below are the single statement of
// which row holds which joint or point; the native-copy packers and the search set-ups both use
// them, so the two sides cannot drift apart.

#include <cstddef>
#include <type_traits>

#include <glm/vec3.hpp>

namespace Zuv {

// R vectors, column-major. Row r is (x[r], y[r], z[r]).
template <int R> struct RowMatrix {
  static_assert(R >= 1 && R <= 4);
  static constexpr int kRows = R;
  float x[R];
  float y[R];
  float z[R];

  void SetRow(int r, const glm::vec3& v) {
    x[r] = v.x;
    y[r] = v.y;
    z[r] = v.z;
  }
  glm::vec3 Row(int r) const { return {x[r], y[r], z[r]}; }
};

// R trajectory points, column-major. Facing angles in degrees.
template <int R> struct TrajectoryBlock {
  static_assert(R >= 1 && R <= 4);
  static constexpr int kRows = R;
  float x[R];
  float y[R];
  float z[R];
  float facing[R];

  void SetRow(int r, const glm::vec3& position, float facingDeg) {
    x[r] = position.x;
    y[r] = position.y;
    z[r] = position.z;
    facing[r] = facingDeg;
  }
  glm::vec3 Position(int r) const { return {x[r], y[r], z[r]}; }
  float Facing(int r) const { return facing[r]; }
};

using RowMatrix2 = RowMatrix<2>;
using RowMatrix3 = RowMatrix<3>;
using RowMatrix4 = RowMatrix<4>;

// ---- Trajectory types ------------------------------------------------------------------------

using Trajectory1 = TrajectoryBlock<1>;  // 1 point
using Trajectory2 = TrajectoryBlock<2>;  // 2 points
using Trajectory3 = TrajectoryBlock<3>;  // 3 points
using Trajectory4 = TrajectoryBlock<4>;  // 4 points

struct Trajectory6 {  // 5 (B row 2 zero) or 6 points
  TrajectoryBlock<3> A;
  TrajectoryBlock<3> B;
};
struct Trajectory8 {  // 7 (B row 3 zero) or 8 points
  TrajectoryBlock<4> A;
  TrajectoryBlock<4> B;
};
struct Trajectory9 {  // 9 points
  TrajectoryBlock<3> A;
  TrajectoryBlock<3> B;
  TrajectoryBlock<3> C;
};
struct Trajectory12 {  // 10 (C rows 2, 3 zero), 11 (C row 3 zero) or 12 points
  TrajectoryBlock<4> A;
  TrajectoryBlock<4> B;
  TrajectoryBlock<4> C;
};

// ---- Pose types ------------------------------------------------------------------------------

// One matched joint: row 0 joint 0 position, row 1 joint 0 velocity, row 2 body velocity.
using Pose1 = RowMatrix<3>;

struct Pose2 {
  RowMatrix<2> JointPositions;   // joints 0, 1
  RowMatrix<3> JointVelocities;  // body, joint 0, joint 1
};
struct Pose3 {
  RowMatrix<3> JointPositions;   // joints 0..2
  RowMatrix<4> JointVelocities;  // body, joints 0..2
};
struct Pose4 {
  RowMatrix<4> JointPositions;   // joints 0..3
  RowMatrix<4> JointVelocities;  // joints 0..3
  glm::vec3 BodyVelocity;
};
struct Pose5 {
  RowMatrix<3> JointPositionsA;   // joints 0..2
  RowMatrix<3> JointVelocitiesA;  // body, joint 0, joint 1
  RowMatrix<2> JointPositionsB;   // joints 3, 4
  RowMatrix<3> JointVelocitiesB;  // joints 2..4
};
struct Pose6 {
  RowMatrix<3> JointPositionsA;   // joints 0..2
  RowMatrix<3> JointVelocitiesA;  // joints 0..2
  RowMatrix<3> JointPositionsB;   // joints 3..5
  RowMatrix<3> JointVelocitiesB;  // joints 3..5
  glm::vec3 BodyVelocity;
};
struct Pose7 {
  RowMatrix<4> JointPositionsA;   // joints 0..3
  RowMatrix<4> JointVelocitiesA;  // body, joints 0..2
  RowMatrix<3> JointPositionsB;   // joints 4..6
  RowMatrix<4> JointVelocitiesB;  // joints 3..6
};
struct Pose8 {
  RowMatrix<4> JointPositionsA;   // joints 0..3
  RowMatrix<4> JointVelocitiesA;  // joints 0..3
  glm::vec3 BodyVelocity;
  RowMatrix<4> JointPositionsB;   // joints 4..7
  RowMatrix<4> JointVelocitiesB;  // joints 4..7
};

// ---- Type selection by count -----------------------------------------------------------------

namespace detail {
template <int M> struct PoseTypeFor;
template <> struct PoseTypeFor<1> { using type = Pose1; };
template <> struct PoseTypeFor<2> { using type = Pose2; };
template <> struct PoseTypeFor<3> { using type = Pose3; };
template <> struct PoseTypeFor<4> { using type = Pose4; };
template <> struct PoseTypeFor<5> { using type = Pose5; };
template <> struct PoseTypeFor<6> { using type = Pose6; };
template <> struct PoseTypeFor<7> { using type = Pose7; };
template <> struct PoseTypeFor<8> { using type = Pose8; };

template <int N> struct TrajectoryTypeFor;
template <> struct TrajectoryTypeFor<1> { using type = Trajectory1; };
template <> struct TrajectoryTypeFor<2> { using type = Trajectory2; };
template <> struct TrajectoryTypeFor<3> { using type = Trajectory3; };
template <> struct TrajectoryTypeFor<4> { using type = Trajectory4; };
template <> struct TrajectoryTypeFor<5> { using type = Trajectory6; };
template <> struct TrajectoryTypeFor<6> { using type = Trajectory6; };
template <> struct TrajectoryTypeFor<7> { using type = Trajectory8; };
template <> struct TrajectoryTypeFor<8> { using type = Trajectory8; };
template <> struct TrajectoryTypeFor<9> { using type = Trajectory9; };
template <> struct TrajectoryTypeFor<10> { using type = Trajectory12; };
template <> struct TrajectoryTypeFor<11> { using type = Trajectory12; };
template <> struct TrajectoryTypeFor<12> { using type = Trajectory12; };
}  // namespace detail

// Packed pose type for M matched joints (M = 1..8).
template <int M> using PackedPose = typename detail::PoseTypeFor<M>::type;

// Packed trajectory type for N trajectory points (N = 1..12).
template <int N> using PackedTrajectory = typename detail::TrajectoryTypeFor<N>::type;

inline constexpr int kMinPoseJoints = 1;
inline constexpr int kMaxPoseJoints = 8;
inline constexpr int kMinTrajectoryPoints = 1;
inline constexpr int kMaxTrajectoryPoints = 12;

// Floats in one packed record: poses 9, 15, 21, 27, 33, 39, 45, 51; trajectories 4, 8, 12, 16, 24,
// 32, 36, 48.
static_assert(sizeof(Pose1) == 9 * sizeof(float));
static_assert(sizeof(Pose2) == 15 * sizeof(float));
static_assert(sizeof(Pose3) == 21 * sizeof(float));
static_assert(sizeof(Pose4) == 27 * sizeof(float));
static_assert(sizeof(Pose5) == 33 * sizeof(float));
static_assert(sizeof(Pose6) == 39 * sizeof(float));
static_assert(sizeof(Pose7) == 45 * sizeof(float));
static_assert(sizeof(Pose8) == 51 * sizeof(float));
static_assert(sizeof(Trajectory1) == 4 * sizeof(float));
static_assert(sizeof(Trajectory2) == 8 * sizeof(float));
static_assert(sizeof(Trajectory3) == 12 * sizeof(float));
static_assert(sizeof(Trajectory4) == 16 * sizeof(float));
static_assert(sizeof(Trajectory6) == 24 * sizeof(float));
static_assert(sizeof(Trajectory8) == 32 * sizeof(float));
static_assert(sizeof(Trajectory9) == 36 * sizeof(float));
static_assert(sizeof(Trajectory12) == 48 * sizeof(float));
static_assert(std::is_trivially_copyable_v<Pose8> && std::is_standard_layout_v<Pose8>);
static_assert(std::is_trivially_copyable_v<Trajectory12> && std::is_standard_layout_v<Trajectory12>);

// ---- Row placement ---------------------------------------------------------------------------
// Where joint j (0 <= j < M) / the body velocity / trajectory point k (0 <= k < N) lives. A value
// that is value-initialised (`PackedPose<M>{}`) has every unused row zero; the setters never touch
// unused rows.

// Position of joint j in a packed pose of M joints.
template <int M> inline glm::vec3 GetJointPosition(const PackedPose<M>& p, int j);
// Velocity of joint j in a packed pose of M joints.
template <int M> inline glm::vec3 GetJointVelocity(const PackedPose<M>& p, int j);
// Body (local) velocity of a packed pose of M joints.
template <int M> inline glm::vec3 GetBodyVelocity(const PackedPose<M>& p);

namespace detail {
// Pointer-to-row access shared by the getters and setters; `Pose` may be const-qualified.
template <int M, class Pose, class Fn> inline void VisitJointPosition(Pose& p, int j, Fn&& fn) {
  if constexpr (M == 1) {
    fn(p, 0);
  } else if constexpr (M <= 4) {
    fn(p.JointPositions, j);
  } else if constexpr (M == 5 || M == 6) {
    if (j < 3)
      fn(p.JointPositionsA, j);
    else
      fn(p.JointPositionsB, j - 3);
  } else {
    if (j < 4)
      fn(p.JointPositionsA, j);
    else
      fn(p.JointPositionsB, j - 4);
  }
}
template <int M, class Pose, class Fn> inline void VisitJointVelocity(Pose& p, int j, Fn&& fn) {
  if constexpr (M == 1) {
    fn(p, 1);
  } else if constexpr (M == 2 || M == 3) {
    fn(p.JointVelocities, j + 1);
  } else if constexpr (M == 4) {
    fn(p.JointVelocities, j);
  } else if constexpr (M == 5) {
    if (j < 2)
      fn(p.JointVelocitiesA, j + 1);
    else
      fn(p.JointVelocitiesB, j - 2);
  } else if constexpr (M == 6) {
    if (j < 3)
      fn(p.JointVelocitiesA, j);
    else
      fn(p.JointVelocitiesB, j - 3);
  } else if constexpr (M == 7) {
    if (j < 3)
      fn(p.JointVelocitiesA, j + 1);
    else
      fn(p.JointVelocitiesB, j - 3);
  } else {
    if (j < 4)
      fn(p.JointVelocitiesA, j);
    else
      fn(p.JointVelocitiesB, j - 4);
  }
}
// Body velocity is a matrix row for M = 1, 2, 3, 5, 7 and a separate vector for M = 4, 6, 8.
inline constexpr bool BodyIsSeparate(int M) { return M == 4 || M == 6 || M == 8; }
}  // namespace detail

template <int M> inline glm::vec3 GetJointPosition(const PackedPose<M>& p, int j) {
  glm::vec3 out{};
  detail::VisitJointPosition<M>(p, j, [&](const auto& m, int r) { out = m.Row(r); });
  return out;
}
template <int M> inline glm::vec3 GetJointVelocity(const PackedPose<M>& p, int j) {
  glm::vec3 out{};
  detail::VisitJointVelocity<M>(p, j, [&](const auto& m, int r) { out = m.Row(r); });
  return out;
}
template <int M> inline glm::vec3 GetBodyVelocity(const PackedPose<M>& p) {
  if constexpr (M == 1) {
    return p.Row(2);
  } else if constexpr (M == 2 || M == 3) {
    return p.JointVelocities.Row(0);
  } else if constexpr (M == 5 || M == 7) {
    return p.JointVelocitiesA.Row(0);
  } else {
    return p.BodyVelocity;
  }
}

// Writes joint j's position and velocity rows.
template <int M> inline void SetJoint(PackedPose<M>& p, int j, const glm::vec3& position, const glm::vec3& velocity) {
  detail::VisitJointPosition<M>(p, j, [&](auto& m, int r) { m.SetRow(r, position); });
  detail::VisitJointVelocity<M>(p, j, [&](auto& m, int r) { m.SetRow(r, velocity); });
}

// Writes the body (local) velocity.
template <int M> inline void SetBodyVelocity(PackedPose<M>& p, const glm::vec3& v) {
  if constexpr (M == 1) {
    p.SetRow(2, v);
  } else if constexpr (M == 2 || M == 3) {
    p.JointVelocities.SetRow(0, v);
  } else if constexpr (M == 5 || M == 7) {
    p.JointVelocitiesA.SetRow(0, v);
  } else {
    p.BodyVelocity = v;
  }
}

namespace detail {
template <class Traj, class Fn> inline void VisitTrajectoryPoint(Traj& t, int k, Fn&& fn) {
  using T = std::remove_const_t<Traj>;
  if constexpr (std::is_same_v<T, Trajectory1> || std::is_same_v<T, Trajectory2> || std::is_same_v<T, Trajectory3> ||
                std::is_same_v<T, Trajectory4>) {
    fn(t, k);
  } else {
    constexpr int R = decltype(t.A)::kRows;
    const int block = k / R;
    const int row = k % R;
    if (block == 0) {
      fn(t.A, row);
    } else if (block == 1) {
      fn(t.B, row);
    } else {
      if constexpr (requires { t.C; }) fn(t.C, row);
    }
  }
}
}  // namespace detail

// Writes trajectory point k (in prediction-time order) into the packed trajectory of N points:
// with R rows per block, point k goes to block k / R, row k % R.
template <int N>
inline void SetTrajectoryPoint(PackedTrajectory<N>& t, int k, const glm::vec3& position, float facingDeg) {
  detail::VisitTrajectoryPoint(t, k, [&](auto& b, int r) { b.SetRow(r, position, facingDeg); });
}

// Position of trajectory point k of a packed trajectory of N points.
template <int N> inline glm::vec3 GetTrajectoryPosition(const PackedTrajectory<N>& t, int k) {
  glm::vec3 out{};
  detail::VisitTrajectoryPoint(t, k, [&](const auto& b, int r) { out = b.Position(r); });
  return out;
}

// Facing (degrees) of trajectory point k of a packed trajectory of N points.
template <int N> inline float GetTrajectoryFacing(const PackedTrajectory<N>& t, int k) {
  float out = 0.0f;
  detail::VisitTrajectoryPoint(t, k, [&](const auto& b, int r) { out = b.Facing(r); });
  return out;
}

}  // namespace Zuv
