// Built with AVX2 and FMA enabled (see CMakeLists.txt); only called when wide::Available().
#include "database/search/search_kernels_wide.h"

#if defined(__AVX2__) && defined(__FMA__)

#include <cstddef>
#include <utility>

#include <immintrin.h>

#include "database/native/packed_offsets.h"

namespace Zuv::wide {

namespace {

// The kernels' helpers must inline into the loops: an out-of-line transpose would store and reload
// every transposed vector and clear the upper register halves on every call.
#define ZUV_WIDE_INLINE inline __attribute__((always_inline))

// Chunk C (floats 4C .. 4C+3) of eight consecutive records of F floats, transposed: t[4C + k] holds
// float 4C + k of records 0..7 (lane = record).
template <int F, int C> ZUV_WIDE_INLINE void TransposeChunk(const float* r, __m256* t) {
  // Chunk C begins at float 4C of the record, so with C = 2 the loads below take floats 8 to 11 of
  // each of the eight records.
  constexpr int o = 4 * C;
  // Record i goes in the low half and record i + 4 in the high half. The unpacks and shuffles
  // below work inside each 128-bit half, so this pairing alone gives lanes in the order 0 to 7
  // without a permute across the halves.
  const __m256 r0 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(r + o)), _mm_loadu_ps(r + 4 * F + o), 1);
  const __m256 r1 =
      _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(r + F + o)), _mm_loadu_ps(r + 5 * F + o), 1);
  const __m256 r2 =
      _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(r + 2 * F + o)), _mm_loadu_ps(r + 6 * F + o), 1);
  const __m256 r3 =
      _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(r + 3 * F + o)), _mm_loadu_ps(r + 7 * F + o), 1);
  // Within each half the first unpack interleaves two records: t0 holds float 0 of records 0 and
  // 1, then float 1 of both, and t2 holds the same for records 2 and 3.
  const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
  const __m256 t1 = _mm256_unpackhi_ps(r0, r1);
  const __m256 t2 = _mm256_unpacklo_ps(r2, r3);
  const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
  // Selector 0x44 joins the low pairs of its two inputs and 0xEE the high pairs, so t0 and t2 give
  // float 0 of records 0, 1, 2, 3 and then float 1 of the same records.
  t[o + 0] = _mm256_shuffle_ps(t0, t2, 0x44);
  t[o + 1] = _mm256_shuffle_ps(t0, t2, 0xEE);
  t[o + 2] = _mm256_shuffle_ps(t1, t3, 0x44);
  t[o + 3] = _mm256_shuffle_ps(t1, t3, 0xEE);
}

// The fold expands to one TransposeChunk call per chunk at compile time, so every offset is a
// constant and no loop remains.
template <int F, int... C> ZUV_WIDE_INLINE void Transpose(const float* r, __m256* t, std::integer_sequence<int, C...>) {
  (TransposeChunk<F, C>(r, t), ...);
}

// Floats 0 .. F-1 of eight consecutive records, transposed (the last chunk's spare lanes hold
// whatever follows the record; no cost reads them).
template <int F> struct Block8 {
  // Rounds up to whole chunks of four floats. With F = 10 there are 3 chunks, and the last one
  // loads floats 8 to 11 although the record ends at 9. For the eighth record that reads 2 floats
  // past the block, which is why the caller must keep readable floats after the last record.
  static constexpr int kChunks = (F + 3) / 4;
  __m256 t[kChunks * 4];
  ZUV_WIDE_INLINE explicit Block8(const float* r) { Transpose<F>(r, t, std::make_integer_sequence<int, kChunks>{}); }
};

inline __m256 B(float v) { return _mm256_set1_ps(v); }

// Computes x² + (y² + z²) with two fused steps. The nesting fixes the rounding, so regrouping the
// terms can change the last bits of a cost.
ZUV_WIDE_INLINE __m256 Squared(__m256 x, __m256 y, __m256 z) {
  return _mm256_fmadd_ps(x, x, _mm256_fmadd_ps(y, y, _mm256_mul_ps(z, z)));
}
ZUV_WIDE_INLINE __m256 Length(__m256 x, __m256 y, __m256 z) { return _mm256_sqrt_ps(Squared(x, y, z)); }

// The job's values broadcast once per call rather than once per eight poses.
template <int M> struct PoseVectors {
  // Sized by M, not by the 8 entries of PoseScalars.
  __m256 positionWeight[M], velocityWeight[M], resultantWeight[M];
  __m256 desiredPosition[M][3], desiredVelocity[M][3], desiredBody[3];
  __m256 bodyWeight, inverseInterval;

  explicit PoseVectors(const PoseScalars& s) {
    // Reads only the first M joints of the scalars, so entries from M up need not be set by the
    // caller.
    for (int j = 0; j < M; ++j) {
      positionWeight[j] = B(s.positionWeight[j]);
      velocityWeight[j] = B(s.velocityWeight[j]);
      resultantWeight[j] = B(s.resultantWeight[j]);
      for (int c = 0; c < 3; ++c) {
        desiredPosition[j][c] = B(s.desiredPosition[j][c]);
        desiredVelocity[j][c] = B(s.desiredVelocity[j][c]);
      }
    }
    for (int c = 0; c < 3; ++c) desiredBody[c] = B(s.desiredBody[c]);
    bodyWeight = B(s.bodyWeight);
    inverseInterval = B(s.inverseInterval);
  }
};

// Sums the weighted cost terms of eight poses at once, one pose per lane. V adds the
// resultant-velocity term at compile time, so the basic kernel carries no test for it. The input t
// may come from Block8 or straight from a blocked group, since both put float k of the poses in
// t[k].
template <int M, bool V> struct PoseTerms {
  template <int J> static ZUV_WIDE_INLINE void Joint(const __m256* t, const PoseVectors<M>& s, __m256& a, __m256& b) {
    // The offsets index whole vectors of t: with x = 2 and stride = 4 the three components are
    // t[2], t[6] and t[10].
    constexpr offsets::RowOffset po = offsets::JointPosition<M>(J);
    constexpr offsets::RowOffset vo = offsets::JointVelocity<M>(J);
    const __m256 dx = _mm256_sub_ps(t[po.x], s.desiredPosition[J][0]);
    const __m256 dy = _mm256_sub_ps(t[po.x + po.stride], s.desiredPosition[J][1]);
    const __m256 dz = _mm256_sub_ps(t[po.x + 2 * po.stride], s.desiredPosition[J][2]);
    // The offsets header decides which of the two sums takes the term. Float addition is not
    // associative, so moving a term to the other sum can change the rounded result.
    __m256& pa = offsets::PositionInBlockB(M, J) ? b : a;
    pa = _mm256_fmadd_ps(s.positionWeight[J], Length(dx, dy, dz), pa);

    const __m256 vx = t[vo.x];
    const __m256 vy = t[vo.x + vo.stride];
    const __m256 vz = t[vo.x + 2 * vo.stride];
    __m256& va = offsets::VelocityInBlockB(M, J) ? b : a;
    va = _mm256_fmadd_ps(s.velocityWeight[J],
                         Length(_mm256_sub_ps(vx, s.desiredVelocity[J][0]), _mm256_sub_ps(vy, s.desiredVelocity[J][1]),
                                _mm256_sub_ps(vz, s.desiredVelocity[J][2])),
                         va);
    // The resultant term is the length of velocity - gap / interval, where the gap is pose
    // position minus desired position. With a gap of 0.1 and an interval of 0.05 the reciprocal is
    // 20, so a velocity of 2 along that axis costs nothing.
    if constexpr (V) {
      // Multiplying by the reciprocal keeps the divider free for the square roots.
      const __m256 rx = _mm256_fnmadd_ps(dx, s.inverseInterval, vx);
      const __m256 ry = _mm256_fnmadd_ps(dy, s.inverseInterval, vy);
      const __m256 rz = _mm256_fnmadd_ps(dz, s.inverseInterval, vz);
      va = _mm256_fmadd_ps(s.resultantWeight[J], Length(rx, ry, rz), va);
    }
  }

  template <int... J>
  static ZUV_WIDE_INLINE __m256 Cost(const __m256* t, const PoseVectors<M>& s, std::integer_sequence<int, J...>) {
    // Two running sums, filled from joint 0 upwards because a comma fold evaluates left to right.
    __m256 a = _mm256_setzero_ps();
    __m256 b = _mm256_setzero_ps();
    (Joint<J>(t, s, a, b), ...);
    constexpr offsets::RowOffset bo = offsets::BodyVelocity<M>();
    const __m256 bx = _mm256_sub_ps(t[bo.x], s.desiredBody[0]);
    const __m256 by = _mm256_sub_ps(t[bo.x + bo.stride], s.desiredBody[1]);
    const __m256 bz = _mm256_sub_ps(t[bo.x + 2 * bo.stride], s.desiredBody[2]);
    const __m256 squared = Squared(bx, by, bz);
    // For 4, 6 and 8 joints the body term uses the squared length, for the other counts the plain
    // length. A body-velocity gap of 3 with weight 2 adds 18 for M = 4 and 6 for M = 5, so the two
    // branches cannot be merged without changing costs.
    if constexpr (M == 4 || M == 6 || M == 8) {
      a = _mm256_fmadd_ps(s.bodyWeight, squared, a);
    } else {
      a = _mm256_fmadd_ps(s.bodyWeight, _mm256_sqrt_ps(squared), a);
    }
    // The second sum reaches the result only for counts with two blocks; a term sent to b for
    // another count would be lost.
    if constexpr (offsets::HasTwoBlocks(M)) return _mm256_add_ps(a, b);
    return a;
  }
};

// Holds room for 12 points whatever N is. Make<N> fills the first N and leaves the rest unset, so
// the value must be used with the same N.
struct TrajectoryVectors {
  __m256 desired[12][4];
  __m256 positionMultiplier, facingMultiplier;

  // A static function rather than a constructor, because a constructor's template argument cannot
  // be given explicitly.
  template <int N> static TrajectoryVectors Make(const TrajectoryScalars& s) {
    TrajectoryVectors v;
    for (int k = 0; k < N; ++k) {
      for (int c = 0; c < 4; ++c) v.desired[k][c] = B(s.desired[k][c]);
    }
    v.positionMultiplier = B(s.positionMultiplier);
    v.facingMultiplier = B(s.facingMultiplier);
    return v;
  }
};

template <int N> struct TrajectoryTerms {
  // Adds one point's cost in each lane: distance x position multiplier + wrapped facing gap in
  // degrees x facing multiplier. A distance of 2 with multiplier 3 and a gap of 10 degrees with
  // multiplier 0.5 add 6 + 5 = 11.
  template <int K> static ZUV_WIDE_INLINE void Point(const __m256* t, const TrajectoryVectors& s, __m256& acc) {
    constexpr offsets::RowOffset o = offsets::TrajectoryPoint<N>(K);
    const __m256 dx = _mm256_sub_ps(t[o.x], s.desired[K][0]);
    const __m256 dy = _mm256_sub_ps(t[o.x + o.stride], s.desired[K][1]);
    const __m256 dz = _mm256_sub_ps(t[o.x + 2 * o.stride], s.desired[K][2]);
    const __m256 a = _mm256_sub_ps(t[o.x + 3 * o.stride], s.desired[K][3]);
    const __m256 full = B(360.0f);
    // Subtracts whole turns: a gap of -350 has floor -1 and becomes 10, while 190 stays 190 and
    // turns into 170 at the final minimum. The rounded reciprocal can leave w slightly outside 0
    // to 360, hence the clamp.
    __m256 w = _mm256_sub_ps(a, _mm256_mul_ps(_mm256_floor_ps(_mm256_mul_ps(a, B(0.0027777778f))), full));
    // NaN or below 0 -> 0 and above 360 -> 360 both cost 0 degrees, as the wrap rule asks (max
    // returns its second operand for a NaN). On [0, 360], min(w, 360 - w) is |w - 360| above 180
    // and |w| otherwise, exactly (360 - w is exact there).
    w = _mm256_min_ps(_mm256_max_ps(w, _mm256_setzero_ps()), full);
    const __m256 angle = _mm256_min_ps(w, _mm256_sub_ps(full, w));
    acc = _mm256_add_ps(
        acc, _mm256_fmadd_ps(Length(dx, dy, dz), s.positionMultiplier, _mm256_mul_ps(s.facingMultiplier, angle)));
  }

  template <int... K>
  static ZUV_WIDE_INLINE __m256 Cost(const __m256* t, const TrajectoryVectors& s, std::integer_sequence<int, K...>) {
    __m256 acc = _mm256_setzero_ps();
    (Point<K>(t, s, acc), ...);
    return acc;
  }
};

}  // namespace

// Runs full blocks only: a count of 20 would write out[0] to out[15] and leave the last four
// untouched.
template <int M, bool V> void PoseCosts(const float* records, int count, const PoseScalars& s, float* out) {
  // The record is read as a plain float array, so PackedPose must hold nothing but floats, in the
  // order the offsets describe.
  constexpr int F = static_cast<int>(sizeof(PackedPose<M>) / sizeof(float));
  const PoseVectors<M> v(s);
  for (int i = 0; i + 8 <= count; i += 8) {
    // The index is widened before the multiplication, so the float offset cannot overflow int on a
    // large database.
    const Block8<F> block(records + static_cast<std::ptrdiff_t>(i) * F);
    _mm256_storeu_ps(out + i, PoseTerms<M, V>::Cost(block.t, v, std::make_integer_sequence<int, M>{}));
  }
}

template <int N> void TrajectoryCosts(const float* records, int count, const TrajectoryScalars& s, float* out) {
  constexpr int F = static_cast<int>(sizeof(PackedTrajectory<N>) / sizeof(float));
  const TrajectoryVectors v = TrajectoryVectors::Make<N>(s);
  for (int i = 0; i + 8 <= count; i += 8) {
    const Block8<F> block(records + static_cast<std::ptrdiff_t>(i) * F);
    _mm256_storeu_ps(out + i, TrajectoryTerms<N>::Cost(block.t, v, std::make_integer_sequence<int, N>{}));
  }
}

template <int M, bool V>
void PoseCostsBlocked(const float* groups, int first, int count, const PoseScalars& s, float* out) {
  constexpr int F = static_cast<int>(sizeof(PackedPose<M>) / sizeof(float));
  const PoseVectors<M> v(s);
  for (int g = 0; g < count; ++g) {
    // Reading through a __m256 pointer is an aligned load, so groups must be 32-byte aligned. A
    // group is F x 32 bytes long, which keeps every later group aligned too. With first = 3, g = 2
    // and F = 10 the group starts at float 400.
    const __m256* t = reinterpret_cast<const __m256*>(groups + static_cast<std::ptrdiff_t>(first + g) * F * 8);
    // Output is indexed by g alone: the first group asked for lands in out[0], whatever `first`
    // is.
    _mm256_storeu_ps(out + 8 * g, PoseTerms<M, V>::Cost(t, v, std::make_integer_sequence<int, M>{}));
  }
}

template <int N>
void TrajectoryCostsBlocked(const float* groups, int first, int count, const TrajectoryScalars& s, float* out) {
  constexpr int F = static_cast<int>(sizeof(PackedTrajectory<N>) / sizeof(float));
  const TrajectoryVectors v = TrajectoryVectors::Make<N>(s);
  for (int g = 0; g < count; ++g) {
    // The same alignment rule holds here, with F taken from the trajectory record.
    const __m256* t = reinterpret_cast<const __m256*>(groups + static_cast<std::ptrdiff_t>(first + g) * F * 8);
    _mm256_storeu_ps(out + 8 * g, TrajectoryTerms<N>::Cost(t, v, std::make_integer_sequence<int, N>{}));
  }
}

#undef ZUV_WIDE_INLINE

}  // namespace Zuv::wide

#else

// Without the wide instruction sets at build time wide::Available() is false and these are never
// called; they exist so that the baseline code links on every target.
namespace Zuv::wide {
// The signatures must match the wide definitions, because the explicit instantiations below serve
// both builds.
template <int M, bool V> void PoseCosts(const float*, int, const PoseScalars&, float*) {}
template <int N> void TrajectoryCosts(const float*, int, const TrajectoryScalars&, float*) {}
template <int M, bool V> void PoseCostsBlocked(const float*, int, int, const PoseScalars&, float*) {}
template <int N> void TrajectoryCostsBlocked(const float*, int, int, const TrajectoryScalars&, float*) {}
}  // namespace Zuv::wide

#endif

// Every count the set-ups bind, in either build.
namespace Zuv::wide {
// The templates are defined in this translation unit, so other units can link only the counts
// listed here. A larger count also needs larger arrays in PoseScalars or TrajectoryScalars, which
// stop at 8 joints and 12 points.
#define ZUV_WIDE_POSE(M)                                                                        \
  template void PoseCosts<M, false>(const float*, int, const PoseScalars&, float*);             \
  template void PoseCosts<M, true>(const float*, int, const PoseScalars&, float*);              \
  template void PoseCostsBlocked<M, false>(const float*, int, int, const PoseScalars&, float*); \
  template void PoseCostsBlocked<M, true>(const float*, int, int, const PoseScalars&, float*);
ZUV_WIDE_POSE(1)
ZUV_WIDE_POSE(2)
ZUV_WIDE_POSE(3)
ZUV_WIDE_POSE(4)
ZUV_WIDE_POSE(5)
ZUV_WIDE_POSE(6)
ZUV_WIDE_POSE(7)
ZUV_WIDE_POSE(8)
#undef ZUV_WIDE_POSE
#define ZUV_WIDE_TRAJECTORY(N)                                                           \
  template void TrajectoryCosts<N>(const float*, int, const TrajectoryScalars&, float*); \
  template void TrajectoryCostsBlocked<N>(const float*, int, int, const TrajectoryScalars&, float*);
ZUV_WIDE_TRAJECTORY(1)
ZUV_WIDE_TRAJECTORY(2)
ZUV_WIDE_TRAJECTORY(3)
ZUV_WIDE_TRAJECTORY(4)
ZUV_WIDE_TRAJECTORY(5)
ZUV_WIDE_TRAJECTORY(6)
ZUV_WIDE_TRAJECTORY(7)
ZUV_WIDE_TRAJECTORY(8)
ZUV_WIDE_TRAJECTORY(9)
ZUV_WIDE_TRAJECTORY(10)
ZUV_WIDE_TRAJECTORY(11)
ZUV_WIDE_TRAJECTORY(12)
#undef ZUV_WIDE_TRAJECTORY
}  // namespace Zuv::wide
