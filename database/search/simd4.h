#pragma once
// Four-lane float vectors for the cost kernels. On x86-64 they map to SSE2 (part of the baseline
// instruction set, so no run-time dispatch is needed); elsewhere a plain four-float struct that the
// compiler may still vectorise. One lane holds one row of a packed column (a joint or a trajectory
// point), so a three-row matrix leaves lane 3 zero.
//
// Loads read exactly the rows asked for and zero the other lanes: a packed record's last column sits
// at the end of the array, so reading a fourth float there would read past the native array.

#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZUV_SIMD_SSE2 1
#endif

namespace Zuv::simd {

#if ZUV_SIMD_SSE2

struct F4 {
  __m128 v;
};

inline F4 Zero() { return {_mm_setzero_ps()}; }
inline F4 Splat(float a) { return {_mm_set1_ps(a)}; }
inline F4 operator+(F4 a, F4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline F4 operator*(F4 a, F4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline F4 operator/(F4 a, F4 b) { return {_mm_div_ps(a.v, b.v)}; }
inline F4 Sqrt(F4 a) { return {_mm_sqrt_ps(a.v)}; }
inline F4 Abs(F4 a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }

// Two floats into lanes 0, 1 (lanes 2, 3 zero); any alignment.
inline __m128 Load2(const float* p) { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))); }

// Lanes 0..Count-1 from p, the rest zero.
template <int Count> inline F4 Load(const float* p) {
  static_assert(Count >= 1 && Count <= 4);
  if constexpr (Count == 4) {
    return {_mm_loadu_ps(p)};
  } else if constexpr (Count == 3) {
    return {_mm_movelh_ps(Load2(p), _mm_load_ss(p + 2))};
  } else if constexpr (Count == 2) {
    return {Load2(p)};
  } else {
    return {_mm_load_ss(p)};
  }
}

inline float HorizontalSum(F4 a) {
  const __m128 hi = _mm_movehl_ps(a.v, a.v);
  const __m128 s = _mm_add_ps(a.v, hi);
  return _mm_cvtss_f32(_mm_add_ss(s, _mm_shuffle_ps(s, s, 1)));
}

// Sums of four vectors, lane i of the result = HorizontalSum(ai).
inline F4 HorizontalSum4(F4 a0, F4 a1, F4 a2, F4 a3) {
  const __m128 t0 = _mm_unpacklo_ps(a0.v, a1.v);  // a0x a1x a0y a1y
  const __m128 t1 = _mm_unpackhi_ps(a0.v, a1.v);  // a0z a1z a0w a1w
  const __m128 t2 = _mm_unpacklo_ps(a2.v, a3.v);
  const __m128 t3 = _mm_unpackhi_ps(a2.v, a3.v);
  const __m128 s01 = _mm_add_ps(t0, t1);  // a0(x+z) a1(x+z) a0(y+w) a1(y+w)
  const __m128 s23 = _mm_add_ps(t2, t3);
  const __m128 lo = _mm_movelh_ps(s01, s23);  // a0(x+z) a1(x+z) a2(x+z) a3(x+z)
  const __m128 hi = _mm_movehl_ps(s23, s01);  // a0(y+w) a1(y+w) a2(y+w) a3(y+w)
  return {_mm_add_ps(lo, hi)};
}

inline void Store(float* p, F4 a) { _mm_storeu_ps(p, a.v); }

// floor(x) per lane with SSE2 only: integral for |x| < 2^23, x itself otherwise (already integral,
// or NaN / infinity, which pass through).
inline F4 Floor(F4 a) {
  const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(a.v));
  const __m128 adjust = _mm_and_ps(_mm_cmpgt_ps(truncated, a.v), _mm_set1_ps(1.0f));
  const __m128 floored = _mm_sub_ps(truncated, adjust);
  const __m128 small = _mm_cmplt_ps(Abs(a).v, _mm_set1_ps(8388608.0f));
  return {_mm_or_ps(_mm_and_ps(small, floored), _mm_andnot_ps(small, a.v))};
}

// Lane-wise select: mask lanes true take `a`, others `b`.
struct M4 {
  __m128 v;
};
inline M4 Greater(F4 a, F4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline M4 Less(F4 a, F4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
// True where a > b or either is NaN.
inline M4 NotLessEqual(F4 a, F4 b) { return {_mm_cmpnle_ps(a.v, b.v)}; }
inline F4 Select(M4 m, F4 a, F4 b) { return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))}; }

#else

struct F4 {
  float v[4];
};

inline F4 Zero() { return {{0, 0, 0, 0}}; }
inline F4 Splat(float a) { return {{a, a, a, a}}; }
#define ZUV_SIMD_LANEWISE(op)                                                          \
  inline F4 operator op(F4 a, F4 b) {                                                  \
    return {{a.v[0] op b.v[0], a.v[1] op b.v[1], a.v[2] op b.v[2], a.v[3] op b.v[3]}}; \
  }
ZUV_SIMD_LANEWISE(+)
ZUV_SIMD_LANEWISE(-)
ZUV_SIMD_LANEWISE(*)
ZUV_SIMD_LANEWISE(/)
#undef ZUV_SIMD_LANEWISE
#define ZUV_SIMD_UNARY(name, fn) \
  inline F4 name(F4 a) { return {{fn(a.v[0]), fn(a.v[1]), fn(a.v[2]), fn(a.v[3])}}; }
ZUV_SIMD_UNARY(Sqrt, std::sqrt)
ZUV_SIMD_UNARY(Abs, std::fabs)
ZUV_SIMD_UNARY(Floor, std::floor)
#undef ZUV_SIMD_UNARY
template <int Count> inline F4 Load(const float* p) {
  F4 r = Zero();
  std::memcpy(r.v, p, sizeof(float) * Count);
  return r;
}
inline float HorizontalSum(F4 a) { return (a.v[0] + a.v[2]) + (a.v[1] + a.v[3]); }
inline F4 HorizontalSum4(F4 a0, F4 a1, F4 a2, F4 a3) {
  return {{HorizontalSum(a0), HorizontalSum(a1), HorizontalSum(a2), HorizontalSum(a3)}};
}
inline void Store(float* p, F4 a) { std::memcpy(p, a.v, sizeof(a.v)); }
struct M4 {
  bool v[4];
};
#define ZUV_SIMD_COMPARE(name, expr)                                                            \
  inline M4 name(F4 a, F4 b) {                                                                  \
    M4 m{};                                                                                     \
    for (int i = 0; i < 4; ++i) m.v[i] = [](float x, float y) { return expr; }(a.v[i], b.v[i]); \
    return m;                                                                                   \
  }
ZUV_SIMD_COMPARE(Greater, x > y)
ZUV_SIMD_COMPARE(Less, x < y)
ZUV_SIMD_COMPARE(NotLessEqual, !(x <= y))
#undef ZUV_SIMD_COMPARE
inline F4 Select(M4 m, F4 a, F4 b) {
  F4 r{};
  for (int i = 0; i < 4; ++i) r.v[i] = m.v[i] ? a.v[i] : b.v[i];
  return r;
}

#endif

// Three column vectors (x, y, z lanes) of up to four rows.
struct V3 {
  F4 x, y, z;
};

// Rows Row0 .. Row0 + Count - 1 of a column-major matrix of R rows and 3 (or more) columns.
template <int R, int Row0, int Count> inline V3 LoadRows(const float* matrix) {
  static_assert(Row0 + Count <= R);
  return {Load<Count>(matrix + Row0), Load<Count>(matrix + R + Row0), Load<Count>(matrix + 2 * R + Row0)};
}

inline F4 LengthSquared(F4 dx, F4 dy, F4 dz) { return dx * dx + dy * dy + dz * dz; }
inline F4 Length(const V3& a, const V3& b) { return Sqrt(LengthSquared(a.x - b.x, a.y - b.y, a.z - b.z)); }

}  // namespace Zuv::simd
