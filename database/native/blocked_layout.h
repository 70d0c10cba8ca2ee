#pragma once
// The packed records of a native copy again, blocked for eight-lane kernels: groups of 8
// consecutive poses, each float of the record stored for the 8 poses side by side (lane = pose).
// A kernel then reads float f of a group as one aligned vector, with no transpose. Built beside the
// packed arrays (which the cost jobs keep reading), read-only afterwards; the last group's unused
// lanes are zero.

#include <cstddef>
#include <vector>

namespace Zuv {

struct alignas(32) Lane8 {
  float v[8];
};

class BlockedLayout {
 public:
  // `records`: count records of `floats` floats each, back to back.
  void BuildPoses(const float* records, int floats, int count) { Build(m_poses, m_poseFloats, records, floats, count); }
  void BuildTrajectories(const float* records, int floats, int count) {
    Build(m_trajectories, m_trajectoryFloats, records, floats, count);
  }
  void Clear();

  bool HasPoses() const { return m_poseFloats > 0; }
  bool HasTrajectories() const { return m_trajectoryFloats > 0; }
  int PoseFloats() const { return m_poseFloats; }
  int TrajectoryFloats() const { return m_trajectoryFloats; }
  int Groups() const { return m_groups; }
  // Group g's floats: PoseFloats() (or TrajectoryFloats()) vectors of 8 lanes.
  const float* PoseGroups() const { return m_poses.empty() ? nullptr : m_poses.front().v; }
  const float* TrajectoryGroups() const { return m_trajectories.empty() ? nullptr : m_trajectories.front().v; }

 private:
  void Build(std::vector<Lane8>& out, int& outFloats, const float* records, int floats, int count);
  std::vector<Lane8> m_poses;
  std::vector<Lane8> m_trajectories;
  int m_poseFloats = 0;
  int m_trajectoryFloats = 0;
  int m_groups = 0;
};

}  // namespace Zuv
