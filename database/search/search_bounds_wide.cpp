// Built with AVX2, FMA and F16C enabled (see CMakeLists.txt); only called when
// bounds::WideAvailable().
#include "database/search/search_bounds_wide.h"

#if defined(__AVX2__) && defined(__FMA__) && defined(__F16C__)

#include <cstddef>
#include <cstdint>

#include <immintrin.h>

namespace Zuv::bounds {

namespace {
// Eight halves widened to floats (exact).
inline __m256 Load(const std::uint16_t* p) {
  return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
}  // namespace

// Each pass bounds eight boxes at once, so begin must be a multiple of 8: b / 8 picks the stride,
// while b itself indexes out. A count that isn't a multiple of 8 still reads and writes a full
// last group, so the boxes and out need padding up to it.
void Wide(const Args& a) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 full = _mm256_set1_ps(360.0f);
  const __m256 inverseFull = _mm256_set1_ps(1.0f / 360.0f);
  const __m256 signMask = _mm256_set1_ps(-0.0f);
  const __m256 facingSlack = _mm256_set1_ps(1.0e-5f);
  for (int b = a.begin; b < a.begin + a.blocks; b += 8) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(b / 8) * a.stride;
    __m256 sum = zero;
    for (int f = 0; f < a.featureCount; ++f) {
      const Feature& ft = a.features[f];
      __m256 squaredGap = zero;
      for (int c = 0; c < 3; ++c) {
        const __m256 q = _mm256_set1_ps(ft.desired[c]);
        // A feature's box is stored as eight lows for each of the three axes, then eight highs in
        // the same order.
        const __m256 lo = Load(ft.box + c * 8 + at);
        const __m256 hi = Load(ft.box + (3 + c) * 8 + at);
        // max(x, 0) gives 0 for a NaN x: a NaN desired value bounds nothing.
        const __m256 gap = _mm256_max_ps(_mm256_max_ps(_mm256_sub_ps(lo, q), _mm256_sub_ps(q, hi)), zero);
        squaredGap = _mm256_fmadd_ps(gap, gap, squaredGap);
      }
      __m256 d = _mm256_sqrt_ps(squaredGap);
      // The slack comes off the distance before any squaring, and the clamp keeps a slack larger
      // than the gap from squaring into a positive cost.
      if (ft.scale != nullptr || ft.slackConstant != 0.0f) {
        __m256 slack = _mm256_set1_ps(ft.slackConstant);
        if (ft.scale != nullptr) slack = _mm256_fmadd_ps(Load(ft.scale + at), _mm256_set1_ps(ft.scaleFactor), slack);
        d = _mm256_max_ps(_mm256_sub_ps(d, slack), zero);
      }
      if (ft.squared) d = _mm256_mul_ps(d, d);
      sum = _mm256_fmadd_ps(_mm256_set1_ps(ft.weight), d, sum);
    }
    for (int k = 0; k < a.facingCount; ++k) {
      const Facing& fc = a.facings[k];
      const __m256 des = _mm256_set1_ps(fc.desired);
      const __m256 lo = Load(fc.low + at);
      const __m256 hi = Load(fc.high + at);
      const __m256 a0 = _mm256_sub_ps(lo, des);
      const __m256 a1 = _mm256_sub_ps(hi, des);
      // The range holds a whole turn's multiple: some facing there matches exactly.
      const __m256 firstTurn = _mm256_mul_ps(_mm256_ceil_ps(_mm256_mul_ps(a0, inverseFull)), full);
      // With desired 0 and a range of 350 to 370, the first multiple at or above 350 is 360, which
      // is within 370, so the cost is 0.
      const __m256 holds = _mm256_cmp_ps(firstTurn, a1, _CMP_LE_OQ);
      // Distance from each end to its nearest whole turn: 350 rounds to one turn and leaves 10.
      const __m256 g0 = _mm256_andnot_ps(
          signMask, _mm256_fnmadd_ps(
                        _mm256_round_ps(_mm256_mul_ps(a0, inverseFull), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC),
                        full, a0));
      const __m256 g1 = _mm256_andnot_ps(
          signMask, _mm256_fnmadd_ps(
                        _mm256_round_ps(_mm256_mul_ps(a1, inverseFull), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC),
                        full, a1));
      // With no whole turn inside, the turn distance can only rise and then fall across the range,
      // so its minimum is at an end.
      __m256 t = _mm256_andnot_ps(holds, _mm256_min_ps(g0, g1));
      // Rounding error grows with the size of the angles, so the margin does too: 350, 370 and 0
      // give 730, or about 0.0073 taken off.
      const __m256 magnitude =
          _mm256_add_ps(_mm256_max_ps(_mm256_andnot_ps(signMask, lo), _mm256_andnot_ps(signMask, hi)),
                        _mm256_add_ps(_mm256_andnot_ps(signMask, des), full));
      t = _mm256_max_ps(_mm256_fnmadd_ps(magnitude, facingSlack, t), zero);
      sum = _mm256_fmadd_ps(_mm256_set1_ps(fc.weight), t, sum);
    }
    _mm256_storeu_ps(a.out + b, sum);
  }
}

}  // namespace Zuv::bounds

#else

namespace Zuv::bounds {
void Wide(const Args& a) { Reference(a); }
}  // namespace Zuv::bounds

#endif
