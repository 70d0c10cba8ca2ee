#include "database/native/pose_block_bounds.h"

#include <algorithm>
#include <bit>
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

// The half toward zero of a non-NaN float; `exact` tells whether it equals v.
std::uint16_t HalfTowardZero(float v, bool& exact) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
  const std::uint32_t magnitude = bits & 0x7fffffffu;
  const int exponent = static_cast<int>(magnitude >> 23) - 127;
  exact = true;
  if (magnitude == 0x7f800000u) return static_cast<std::uint16_t>(sign | 0x7c00u);
  if (exponent > 15) {
    // Beyond the largest finite half (65504).
    exact = false;
    return static_cast<std::uint16_t>(sign | 0x7bffu);
  }
  if (exponent >= -14) {
    // A normal half: keep the top 10 of the 23 fraction bits.
    exact = (magnitude & 0x1fffu) == 0u;
    const std::uint32_t h = (static_cast<std::uint32_t>(exponent + 15) << 10) | ((magnitude >> 13) & 0x3ffu);
    return static_cast<std::uint16_t>(sign | h);
  }
  if ((magnitude >> 23) == 0u) {
    // A float subnormal or zero: below the smallest half subnormal (2^-24).
    exact = magnitude == 0u;
    return sign;
  }
  // A half subnormal: mantissa x 2^-24, from the significand (implicit bit set) x 2^(exponent - 23).
  const std::uint32_t significand = (magnitude & 0x7fffffu) | 0x800000u;
  const int shift = -1 - exponent;  // 14 and more
  const std::uint32_t mantissa = shift >= 32 ? 0u : significand >> shift;
  exact = shift < 32 && (mantissa << shift) == significand;
  return static_cast<std::uint16_t>(sign | mantissa);
}

}  // namespace

// Toward zero, then one step away from zero on the side that needs it (a step past 0x7bff is
// infinity, past the largest subnormal the smallest normal).
std::uint16_t HalfDown(float v) {
  if (std::isnan(v)) return 0x7e00u;
  bool exact = false;
  const std::uint16_t h = HalfTowardZero(v, exact);
  return !exact && std::signbit(v) ? static_cast<std::uint16_t>(h + 1u) : h;
}

std::uint16_t HalfUp(float v) {
  if (std::isnan(v)) return 0x7e00u;
  bool exact = false;
  const std::uint16_t h = HalfTowardZero(v, exact);
  return !exact && !std::signbit(v) ? static_cast<std::uint16_t>(h + 1u) : h;
}

void PoseBlockBounds::Level::Reset(int count, int features, int joints, int points) {
  m_count = count;
  m_padded = (count + kPadding - 1) / kPadding * kPadding;
  m_features = features;
  m_joints = joints;
  m_chunkHalves = (features * 6 + joints + points * 2) * kLanes;
  m_data.clear();
  m_build.assign(static_cast<std::size_t>(m_padded / kLanes) * static_cast<std::size_t>(m_chunkHalves), 0.0f);
  // Empty boxes (lo = +inf, hi = -inf) everywhere: padding entries and all-NaN features stay empty.
  for (int e = 0; e < m_padded; ++e) {
    for (int f = 0; f < features; ++f) {
      for (int c = 0; c < 6; ++c) Value(f * 6 + c, e) = c < 3 ? kInf : -kInf;
    }
    for (int k = 0; k < points; ++k) {
      Value(features * 6 + joints + 2 * k, e) = kInf;
      Value(features * 6 + joints + 2 * k + 1, e) = -kInf;
    }
  }
  m_minFavour.assign(static_cast<std::size_t>(m_padded), kInf);
  m_favourTags.assign(static_cast<std::size_t>(m_padded), 0u);
}

void PoseBlockBounds::Level::Store() {
  const int boxes = m_features * 6;
  const int scales = boxes + m_joints;
  const int arrays = m_chunkHalves / kLanes;
  m_data.assign(m_build.size(), 0u);
  for (int e = 0; e < m_padded; ++e) {
    for (int a = 0; a < arrays; ++a) {
      // Low ends (lo x, y, z of a box; even facing arrays) down; high ends and scales up.
      const bool low = a < boxes ? a % 6 < 3 : a >= scales && (a - scales) % 2 == 0;
      const float v = BuildAt(a, e);
      m_data[Slot(a, e)] = low ? HalfDown(v) : HalfUp(v);
    }
  }
  m_build = std::vector<float>();
}

void PoseBlockBounds::Union(const Level& from, Level& to, int ratio) const {
  const int boxes = m_features * 6;
  const int scales = boxes + m_joints;
  const int arrays = scales + m_points * 2;
  for (int entry = 0; entry < from.m_count; ++entry) {
    const int g = entry / ratio;
    for (int a = 0; a < arrays; ++a) {
      float& out = to.Value(a, g);
      const float v = from.BuildAt(a, entry);
      if (a < boxes) {
        // lo x, y, z then hi x, y, z.
        out = a % 6 < 3 ? std::min(out, v) : std::max(out, v);
      } else if (a < scales) {
        // A NaN scale must stay NaN: the slack is unbounded.
        out = std::isnan(v) || v > out ? v : out;
      } else {
        out = (a - scales) % 2 == 0 ? std::min(out, v) : std::max(out, v);
      }
    }
    const std::size_t e = static_cast<std::size_t>(entry);
    const std::size_t t = static_cast<std::size_t>(g);
    to.m_minFavour[t] = std::min(to.m_minFavour[t], from.m_minFavour[e]);
    to.m_favourTags[t] |= from.m_favourTags[e];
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
  m_subs.Reset((count + kSubBlockSize - 1) / kSubBlockSize, m_features, m_joints, m_points);
  m_blocks.Reset(blockCount, m_features, m_joints, m_points);
  m_groups.Reset((blockCount + kGroupSize - 1) / kGroupSize, m_features, m_joints, m_points);
  Level& L = m_subs;
  const int scaleArray = m_features * 6;
  const int facingArray = scaleArray + m_joints;

  auto widen3 = [&](int feature, int b, const glm::vec3& v) {
    for (int c = 0; c < 3; ++c)
      Widen(L.Value(feature * 6 + c, b), L.Value(feature * 6 + 3 + c, b), v[static_cast<glm::length_t>(c)]);
  };

  for (int i = 0; i < count; ++i) {
    const PoseData& pose = *poses[static_cast<std::size_t>(i)];
    const int b = i / kSubBlockSize;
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
        float& sc = L.Value(scaleArray + j, b);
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
      float& lo = L.Value(facingArray + 2 * k, b);
      float& hi = L.Value(facingArray + 2 * k + 1, b);
      if (!(std::fabs(facing) <= kFacingLimit)) {
        lo = -kInf;
        hi = kInf;
      } else {
        Widen(lo, hi, facing);
      }
    }
    if (pose.Favour < 0.0f) m_favourNonNegative = false;
    float& minFavour = L.m_minFavour[static_cast<std::size_t>(b)];
    if (pose.Favour < minFavour) minFavour = pose.Favour;
    L.m_favourTags[static_cast<std::size_t>(b)] |= static_cast<std::uint32_t>(pose.FavourTags);
  }

  // Blocks: the union of their sub-blocks' boxes; groups: the union of their blocks'.
  Union(m_subs, m_blocks, kSubBlocksPerBlock);
  Union(m_blocks, m_groups, kGroupSize);
  m_subs.Store();
  m_blocks.Store();
  m_groups.Store();
  m_built = true;
}

}  // namespace Zuv
