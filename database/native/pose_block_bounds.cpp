#include "database/native/pose_block_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zuv {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Widens [lo, hi] by v; NaN is left out (comparisons with NaN are false).
inline void Widen(float& lo, float& hi, float v) {
  if (v < lo) lo = v;
  if (v > hi) hi = v;
}

}  // namespace

void PoseBlockBounds::Level::Reset(int count, int features, int joints, int points) {
  m_count = count;
  m_padded = (count + kPadding - 1) / kPadding * kPadding;
  const std::size_t padded = static_cast<std::size_t>(m_padded);
  // Empty boxes (lo = +inf, hi = -inf) everywhere: padding entries and all-NaN features stay empty.
  m_boxes.assign(static_cast<std::size_t>(features) * 6 * padded, 0.0f);
  for (int f = 0; f < features; ++f) {
    for (int c = 0; c < 6; ++c)
      std::fill_n(m_boxes.begin() + static_cast<std::ptrdiff_t>(
                                        (static_cast<std::size_t>(f) * 6 + static_cast<std::size_t>(c)) * padded),
                  padded, c < 3 ? kInf : -kInf);
  }
  m_resultantScale.assign(static_cast<std::size_t>(joints) * padded, 0.0f);
  m_facing.assign(static_cast<std::size_t>(points) * 2 * padded, 0.0f);
  for (int k = 0; k < points; ++k) {
    std::fill_n(m_facing.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * 2 * padded), padded, kInf);
    std::fill_n(m_facing.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(k) * 2 + 1) * padded), padded,
                -kInf);
  }
  m_minFavour.assign(padded, kInf);
  m_favourTags.assign(padded, 0u);
}

void PoseBlockBounds::Union(const Level& from, Level& to, int ratio) const {
  const std::size_t fromPadded = static_cast<std::size_t>(from.m_padded);
  const std::size_t toPadded = static_cast<std::size_t>(to.m_padded);
  for (int entry = 0; entry < from.m_count; ++entry) {
    const std::size_t b = static_cast<std::size_t>(entry);
    const std::size_t g = b / static_cast<std::size_t>(ratio);
    for (std::size_t f = 0; f < static_cast<std::size_t>(m_features); ++f) {
      for (std::size_t c = 0; c < 3; ++c) {
        float& lo = to.m_boxes[(f * 6 + c) * toPadded + g];
        float& hi = to.m_boxes[(f * 6 + 3 + c) * toPadded + g];
        lo = std::min(lo, from.m_boxes[(f * 6 + c) * fromPadded + b]);
        hi = std::max(hi, from.m_boxes[(f * 6 + 3 + c) * fromPadded + b]);
      }
    }
    for (std::size_t j = 0; j < static_cast<std::size_t>(m_joints); ++j) {
      float& sc = to.m_resultantScale[j * toPadded + g];
      const float v = from.m_resultantScale[j * fromPadded + b];
      sc = std::isnan(v) || v > sc ? v : sc;
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(m_points); ++k) {
      float& lo = to.m_facing[k * 2 * toPadded + g];
      float& hi = to.m_facing[(k * 2 + 1) * toPadded + g];
      lo = std::min(lo, from.m_facing[k * 2 * fromPadded + b]);
      hi = std::max(hi, from.m_facing[(k * 2 + 1) * fromPadded + b]);
    }
    to.m_minFavour[g] = std::min(to.m_minFavour[g], from.m_minFavour[b]);
    to.m_favourTags[g] |= from.m_favourTags[b];
  }
}

void PoseBlockBounds::Clear() {
  m_subs = Level{};
  m_blocks = Level{};
  m_groups = Level{};
  m_joints = m_points = m_features = 0;
  m_interval = 0.0f;
  m_favourNonNegative = true;
  m_built = false;
}

void PoseBlockBounds::Build(std::span<const PoseData* const> poses, int jointCount, int pointCount,
                            float poseInterval) {
  Clear();
  if (jointCount < 1 || jointCount > 8 || pointCount < 1 || pointCount > 12) return;
  const int count = static_cast<int>(poses.size());
  m_joints = jointCount;
  m_points = pointCount;
  const bool resultant = poseInterval > 0.0f && std::isfinite(poseInterval);
  m_interval = resultant ? poseInterval : 0.0f;
  m_features = 2 * m_joints + 1 + m_points + (resultant ? m_joints : 0);
  const int blockCount = (count + kBlockSize - 1) / kBlockSize;
  m_blocks.Reset(blockCount, m_features, m_joints, m_points);
  m_groups.Reset((blockCount + kGroupSize - 1) / kGroupSize, m_features, m_joints, m_points);
  m_subs.Reset((count + kSubBlockSize - 1) / kSubBlockSize, m_features, m_joints, m_points);
  Level& L = m_subs;
  const std::size_t padded = static_cast<std::size_t>(L.m_padded);

  auto widen3 = [&](int feature, std::size_t b, const glm::vec3& v) {
    for (std::size_t c = 0; c < 3; ++c) {
      float* lo = L.m_boxes.data() + (static_cast<std::size_t>(feature) * 6 + c) * padded + b;
      float* hi = L.m_boxes.data() + (static_cast<std::size_t>(feature) * 6 + 3 + c) * padded + b;
      Widen(*lo, *hi, v[static_cast<glm::length_t>(c)]);
    }
  };

  for (int i = 0; i < count; ++i) {
    const PoseData& pose = *poses[static_cast<std::size_t>(i)];
    const std::size_t b = static_cast<std::size_t>(i / kSubBlockSize);
    const int joints = std::min(m_joints, static_cast<int>(pose.JointsData.size()));
    for (int j = 0; j < joints; ++j) {
      const JointData& joint = pose.JointsData[static_cast<std::size_t>(j)];
      widen3(JointPositionFeature(j), b, joint.Position);
      widen3(JointVelocityFeature(j), b, joint.Velocity);
      if (resultant) {
        // In double; the search's slack covers this rounding and the kernels' own.
        glm::vec3 r;
        float scale = 0.0f;
        for (glm::length_t c = 0; c < 3; ++c) {
          const double p = static_cast<double>(joint.Position[c]) / static_cast<double>(poseInterval);
          r[c] = static_cast<float>(static_cast<double>(joint.Velocity[c]) - p);
          scale = std::max({scale, std::fabs(joint.Velocity[c]), static_cast<float>(std::fabs(p))});
        }
        widen3(ResultantFeature(j), b, r);
        float& sc = L.m_resultantScale[static_cast<std::size_t>(j) * padded + b];
        // A NaN scale must make the slack unbounded, not vanish.
        sc = std::isnan(scale) ? kInf : std::max(sc, scale);
      }
    }
    // Missing joints are zero in the packed record.
    for (int j = joints; j < m_joints; ++j) {
      widen3(JointPositionFeature(j), b, glm::vec3(0.0f));
      widen3(JointVelocityFeature(j), b, glm::vec3(0.0f));
      if (resultant) widen3(ResultantFeature(j), b, glm::vec3(0.0f));
    }
    widen3(BodyFeature(), b, pose.LocalVelocity);
    const int points = std::min(m_points, static_cast<int>(pose.Trajectory.size()));
    for (int k = 0; k < m_points; ++k) {
      const glm::vec3 p = k < points ? pose.Trajectory[static_cast<std::size_t>(k)].Position : glm::vec3(0.0f);
      const float facing = k < points ? pose.Trajectory[static_cast<std::size_t>(k)].FacingAngle : 0.0f;
      widen3(TrajectoryFeature(k), b, p);
      float& lo = L.m_facing[static_cast<std::size_t>(k) * 2 * padded + b];
      float& hi = L.m_facing[(static_cast<std::size_t>(k) * 2 + 1) * padded + b];
      if (!(std::fabs(facing) <= kFacingLimit)) {
        lo = -kInf;
        hi = kInf;
      } else {
        Widen(lo, hi, facing);
      }
    }
    if (pose.Favour < 0.0f) m_favourNonNegative = false;
    if (pose.Favour < L.m_minFavour[b]) L.m_minFavour[b] = pose.Favour;
    L.m_favourTags[b] |= static_cast<std::uint32_t>(pose.FavourTags);
  }

  // Blocks: the union of their sub-blocks' boxes; groups: the union of their blocks'.
  Union(m_subs, m_blocks, kBlockSize / kSubBlockSize);
  Union(m_blocks, m_groups, kGroupSize);
  m_built = true;
}

}  // namespace Zuv
