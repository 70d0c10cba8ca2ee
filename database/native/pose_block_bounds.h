#pragma once
// Per-block boxes of the features the pose and trajectory costs read, built with a native copy so
// that a search can rule out whole blocks of poses without costing them.
//
// A block is kBlockSize (64, the minima batch) consecutive packed poses; block b covers packed
// indices 64b .. 64b + 63. Each block is split into sub-blocks of kSubBlockSize poses, and blocks are
// gathered into groups of kGroupSize blocks: three levels of the same boxes. For each entry the
// arrays hold, per feature and component, the smallest
// and largest value among its poses: every matched joint's position and velocity, the body velocity,
// every trajectory point's position, and (velocity costing) each joint's velocity less its position
// over the pose interval, the part of the resultant-velocity vector that depends on the pose alone.
// Beside them: each trajectory point's facing range, the smallest favour and the union of the
// favour tags of the entry.
//
// NaN values are left out of a box: a NaN feature makes that pose's cost NaN, and a NaN cost never
// wins a search, so the box only has to hold the poses that can. Facing ranges are the exception (a
// NaN facing costs no angle at all): a block with a non-finite or very large facing gets an
// unbounded range, which bounds its angle terms by 0.
//
// Storage: the boxes, the resultant scales and the facing ranges are IEEE half floats (binary16),
// rounded outward from the float boxes: every low end down and every high end and scale up, so that
// a stored box still holds every value of its poses and a bound computed from it stays a lower
// bound. Values beyond the half range become -inf (low ends) or +inf (high ends, scales): the open
// side is unbounded, the other side the largest finite half. The search's slacks still hold: the
// facing slack grows with the stored ends, which bound every pose's |facing|, and a resultant scale
// only grows. The smallest favour and the favour-tag union stay float and 32-bit.
//
// Layout: chunks of 8 entries, each half of an entry stored for the chunk's 8 entries side by side
// (padding entries hold empty boxes), so that a bound kernel reads eight entries per vector from one
// contiguous chunk.
// Built once on the main thread, read-only afterwards.

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "database/records/pose_data.h"

namespace Zuv {

// IEEE half floats (binary16) as the boxes store them. Conversions from float round toward -inf
// (Down) or +inf (Up), so that Down(v) <= v <= Up(v) for every float v; a NaN gives a NaN.
// HalfToFloat is exact (every half is a float).
std::uint16_t HalfDown(float v);
std::uint16_t HalfUp(float v);
inline float HalfToFloat(std::uint16_t h) {
  const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000u) << 16;
  const std::uint32_t exponent = (h >> 10) & 0x1fu;
  const std::uint32_t mantissa = h & 0x3ffu;
  if (exponent == 0) {
    // Zero or subnormal: mantissa x 2^-24, exact in float.
    const float magnitude = static_cast<float>(mantissa) * 0x1p-24f;
    return sign != 0 ? -magnitude : magnitude;
  }
  const std::uint32_t bits =
      exponent == 31 ? sign | 0x7f800000u | (mantissa << 13) : sign | ((exponent + 112u) << 23) | (mantissa << 13);
  return std::bit_cast<float>(bits);
}

class PoseBlockBounds {
 public:
  static constexpr int kBlockSize = 64;
  // Sub-blocks: a gait cycle spans about one block of poses at 60 poses a second, so a block's
  // boxes hold nearly every joint position; a sixteenth of a second holds few.
  static constexpr int kSubBlockSize = 16;
  static constexpr int kSubBlocksPerBlock = kBlockSize / kSubBlockSize;
  static constexpr int kPadding = 8;
  // Facings beyond this magnitude (degrees) get an unbounded range: the wrap of the facing
  // difference loses too much precision there for a tight margin. (Beyond 65504 the stored half
  // is infinite on that side anyway, which bounds the angle terms by 0 as well.)
  static constexpr float kFacingLimit = 1.0e5f;

  // Builds the boxes of `poses` (in packed order) for M joints and N trajectory points; a positive
  // finite `poseInterval` adds the resultant-velocity boxes. Counts outside 1..8 / 1..12 build
  // nothing (Built() stays false).
  void Build(std::span<const PoseData* const> poses, int jointCount, int pointCount, float poseInterval);
  void Clear();

  bool Built() const { return m_built; }
  int BlockCount() const { return m_blocks.Count(); }
  int PaddedBlockCount() const { return m_blocks.Padded(); }
  int Joints() const { return m_joints; }
  int Points() const { return m_points; }
  // The interval the resultant boxes were built with; 0 when there are none.
  float ResultantInterval() const { return m_interval; }
  // False when some pose's favour is negative: a negative cost has no lower bound from the boxes.
  bool FavourNonNegative() const { return m_favourNonNegative; }

  // Feature numbering: joint position j = j, joint velocity j = M + j, body velocity = 2M,
  // trajectory point k = 2M + 1 + k, resultant of joint j = 2M + 1 + N + j (when built).
  int FeatureCount() const { return m_features; }
  int JointPositionFeature(int j) const { return j; }
  int JointVelocityFeature(int j) const { return m_joints + j; }
  int BodyFeature() const { return 2 * m_joints; }
  int TrajectoryFeature(int k) const { return 2 * m_joints + 1 + k; }
  int ResultantFeature(int j) const { return 2 * m_joints + 1 + m_points + j; }

  // The boxes of one level: one entry per sub-block, per block (the union of its sub-blocks) or
  // per group of kGroupSize consecutive blocks (the union of their boxes), so that a search can
  // rule out whole groups before it looks at their blocks, and parts of a block before it costs it.
  class Level {
   public:
    // Entries are stored in chunks of kLanes: every half array of a chunk (the boxes, the
    // resultant scales, the facing ranges) holds its kLanes values side by side, and a chunk's
    // arrays follow one another, so that a bound kernel reads one contiguous run per chunk.
    static constexpr int kLanes = kPadding;
    int Count() const { return m_count; }
    int Padded() const { return m_padded; }
    // Halves from one chunk to the next.
    int ChunkHalves() const { return m_chunkHalves; }
    // The value of `entry` in an array returned below, as a float (exact).
    float At(const std::uint16_t* array, int entry) const {
      return HalfToFloat(array[static_cast<std::size_t>(entry / kLanes) * static_cast<std::size_t>(m_chunkHalves) +
                               static_cast<std::size_t>(entry % kLanes)]);
    }
    // Chunk 0 of the smallest (component c = 0..2, rounded down) or largest (c = 3..5, rounded up)
    // x, y, z of a feature; component c + 1 follows kLanes halves after component c.
    const std::uint16_t* Box(int feature, int c) const { return Array(feature * 6 + c); }
    // Per entry and joint: the rounding scale of the resultant vector (largest |velocity| and
    // largest |position| / interval), rounded up.
    const std::uint16_t* ResultantScale(int j) const { return Array(m_features * 6 + j); }
    // The facing range, low end rounded down and high end rounded up.
    const std::uint16_t* FacingLow(int k) const { return Array(m_features * 6 + m_joints + 2 * k); }
    const std::uint16_t* FacingHigh(int k) const { return Array(m_features * 6 + m_joints + 2 * k + 1); }
    const float* MinFavour() const { return m_minFavour.data(); }
    const std::uint32_t* FavourTagsUnion() const { return m_favourTags.data(); }

   private:
    friend class PoseBlockBounds;
    void Reset(int count, int features, int joints, int points);
    // Rounds the float boxes of the build outward into the halves and frees them.
    void Store();
    const std::uint16_t* Array(int a) const { return m_data.data() + static_cast<std::size_t>(a) * kLanes; }
    std::size_t Slot(int array, int entry) const {
      return static_cast<std::size_t>(entry / kLanes) * static_cast<std::size_t>(m_chunkHalves) +
             static_cast<std::size_t>(array) * kLanes + static_cast<std::size_t>(entry % kLanes);
    }
    // The float value of an array during the build (before Store), in the same layout.
    float& Value(int array, int entry) { return m_build[Slot(array, entry)]; }
    float BuildAt(int array, int entry) const { return m_build[Slot(array, entry)]; }
    std::vector<std::uint16_t> m_data;
    std::vector<float> m_build;
    std::vector<float> m_minFavour;
    std::vector<std::uint32_t> m_favourTags;
    int m_count = 0;
    int m_padded = 0;
    int m_chunkHalves = 0;
    int m_features = 0;
    int m_joints = 0;
  };
  static constexpr int kGroupSize = 8;
  const Level& SubBlocks() const { return m_subs; }
  const Level& Blocks() const { return m_blocks; }
  const Level& Groups() const { return m_groups; }

 private:
  // Widens entry e / ratio of `to` by entry e of `from`, for every entry of `from`.
  void Union(const Level& from, Level& to, int ratio) const;
  Level m_subs;
  Level m_blocks;
  Level m_groups;
  int m_joints = 0;
  int m_points = 0;
  int m_features = 0;
  float m_interval = 0.0f;
  bool m_favourNonNegative = true;
  bool m_built = false;
};

}  // namespace Zuv
