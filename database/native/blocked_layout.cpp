/*
 * Regroups flat records into blocks of eight, rounding the group count up and zero-filling the new
 * lanes before copying, so a partial last group needs no special case.
 */
#include "database/native/blocked_layout.h"

namespace Zuv {

void BlockedLayout::Clear() {
  m_poses.clear();
  m_trajectories.clear();
  m_poseFloats = m_trajectoryFloats = m_groups = 0;
}

void BlockedLayout::Build(std::vector<Lane8>& out, int& outFloats, const float* records, int floats, int count) {
  out.clear();
  outFloats = 0;
  if (records == nullptr || floats <= 0 || count <= 0) return;
  m_groups = (count + 7) / 8;
  out.assign(static_cast<std::size_t>(m_groups) * static_cast<std::size_t>(floats), Lane8{});
  for (int i = 0; i < count; ++i) {
    const std::size_t g = static_cast<std::size_t>(i / 8);
    const int lane = i % 8;
    // For 3 floats per record, record 9 is lane 1 of group 1, so its float 2 goes from records[29]
    // to out[5].v[1].
    for (int f = 0; f < floats; ++f)
      out[g * static_cast<std::size_t>(floats) + static_cast<std::size_t>(f)].v[lane] =
          records[static_cast<std::size_t>(i) * static_cast<std::size_t>(floats) + static_cast<std::size_t>(f)];
  }
  outFloats = floats;
}

}  // namespace Zuv
