#pragma once
// Minima search jobs: the cheapest packed pose of each batch of BatchSize (64) poses, and the
// reduction of the batch results to one winner.
//
// Per pose i: cost = (PoseCosts[i] + TrajCosts[i]) * PoseFavour[i], then the variant's favour-tag
// rule with m = PoseFavourTags[i] & FavourTags:
//   Exclusive: m == FavourTags -> * FavourMultiplier
//   Inclusive: m != 0          -> * FavourMultiplier
//   Stacking:  n = popcount(m) > 0 -> * (float)pow((double)FavourMultiplier, n)
// The enforced-clip-change variants skip poses whose PoseClipIds[i] == CurrentClipId. Each batch
// starts from best = 3.4028235e38 and bestIndex = 0, and only a strictly smaller cost replaces the
// best: ties keep the lowest index and a NaN never wins. A batch that finds nothing writes
// (0, 3.4028235e38); ReduceMinima reports that case as "no candidate" instead of pose 0.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "database/records/tags.h"
#include "database/search/search_enums.h"

namespace Zuv {

inline constexpr int kMinimaBatchSize = 64;
// The largest finite float: the start of every minimum and the cost of "nothing found".
inline constexpr float kNoCandidateCost = 3.4028235e38f;

enum class EMinimaFavour { Plain, Exclusive, Inclusive, Stacking };

struct MinimaCommonFields {
  std::span<const float> PoseCosts;   // per packed pose: the animator's pose-cost buffer
  std::span<const float> TrajCosts;   // per packed pose: the animator's trajectory-cost buffer
  std::span<const float> PoseFavour;  // per packed pose: the native copy's FavourPacked
  std::span<int> ChosenPoseId;        // per batch, written: packed index of the batch's cheapest pose
  std::span<float> ChosenPoseCost;    // per batch, written: its cost
  int BatchSize = kMinimaBatchSize;   // poses per batch; must equal the scheduled batch size
};
struct MinimaFavourFields {
  std::span<const ETags> PoseFavourTags;  // per packed pose: the native copy's FavourTagsPacked
  ETags FavourTags{};                     // the animator's favour tags
  float FavourMultiplier = 1.0f;          // below 1 favours tagged poses, above 1 avoids them
};
struct MinimaClipFields {
  std::span<const int> PoseClipIds;  // per packed pose: the native copy's ClipIdsPacked
  int CurrentClipId = -1;            // poses of this clip are skipped
};
struct MinimaNoFavourFields {};
struct MinimaNoClipFields {};

// One minima job record (a parallel-for-batch job over the packed poses, batches of BatchSize).
template <EMinimaFavour Favour, bool EnforceClipChange>
struct FindMinimaJob : MinimaCommonFields,
                       std::conditional_t<Favour == EMinimaFavour::Plain, MinimaNoFavourFields, MinimaFavourFields>,
                       std::conditional_t<EnforceClipChange, MinimaClipFields, MinimaNoClipFields> {
  static constexpr EMinimaFavour kFavour = Favour;
  static constexpr bool kEnforceClipChange = EnforceClipChange;

  // Scans [startIndex, startIndex + count) and writes slot startIndex / BatchSize of both outputs.
  // Indices beyond an input span are not read; a slot beyond an output span is not written.
  void Execute(int startIndex, int count) const;
};

using FindMinima = FindMinimaJob<EMinimaFavour::Plain, false>;
using FindMinima_EnforceClipChange = FindMinimaJob<EMinimaFavour::Plain, true>;
using FindMinima_FavourExclusive = FindMinimaJob<EMinimaFavour::Exclusive, false>;
using FindMinima_FavourExclusive_EnforceClipChange = FindMinimaJob<EMinimaFavour::Exclusive, true>;
using FindMinima_FavourInclusive = FindMinimaJob<EMinimaFavour::Inclusive, false>;
using FindMinima_FavourInclusive_EnforceClipChange = FindMinimaJob<EMinimaFavour::Inclusive, true>;
using FindMinima_FavourStacking = FindMinimaJob<EMinimaFavour::Stacking, false>;
using FindMinima_FavourStacking_EnforceClipChange = FindMinimaJob<EMinimaFavour::Stacking, true>;

// The minima variant the search uses: no favour tags -> plain; otherwise by method (None searches
// like Exclusive, as stored settings expect).
inline EMinimaFavour SelectMinimaFavour(ETags favourTags, EFavourTagMethod method) {
  if (static_cast<std::uint32_t>(favourTags) == 0u) return EMinimaFavour::Plain;
  switch (method) {
    case EFavourTagMethod::Inclusive:
      return EMinimaFavour::Inclusive;
    case EFavourTagMethod::Stacking:
      return EMinimaFavour::Stacking;
    case EFavourTagMethod::Exclusive:
    case EFavourTagMethod::None:
    default:
      return EMinimaFavour::Exclusive;
  }
}

// The favour-tag factor of one pose (1 when the rule does not apply).
template <EMinimaFavour Favour> inline float FavourTagFactor(ETags poseTags, ETags favourTags, float multiplier) {
  const std::uint32_t m = static_cast<std::uint32_t>(poseTags) & static_cast<std::uint32_t>(favourTags);
  if constexpr (Favour == EMinimaFavour::Exclusive) {
    return m == static_cast<std::uint32_t>(favourTags) ? multiplier : 1.0f;
  } else if constexpr (Favour == EMinimaFavour::Inclusive) {
    return m != 0u ? multiplier : 1.0f;
  } else if constexpr (Favour == EMinimaFavour::Stacking) {
    const int n = std::popcount(m);
    return n > 0 ? static_cast<float>(std::pow(static_cast<double>(multiplier), n)) : 1.0f;
  } else {
    return 1.0f;
  }
}

namespace detail {

#if defined(__SSE2__) || defined(_M_X64)
// Four poses per step for the variants whose rule is a plain lane test (all but Stacking), in runs
// of up to 64 poses: the first pass forms the costs and their lane-wise minimum (min keeps the
// running value when the cost is NaN, and a skipped pose costs the start value, which never wins);
// the second finds the first pose of the run with exactly that cost. That is the first strict
// minimum of the run, and runs are merged in order by strict less-than. Two short passes, because
// a running index select per step would make every step wait for the previous compare. Returns the
// first index not scanned.
template <EMinimaFavour Favour, bool EnforceClipChange, class Job>
inline std::size_t FindMinimaLanes(const Job& job, std::size_t begin, std::size_t end, float& best, int& bestIndex) {
  constexpr std::size_t kRun = 64;
  const std::size_t stop = begin + (end - begin) / 4 * 4;
  const float* pose = job.PoseCosts.data();
  const float* traj = job.TrajCosts.data();
  const float* favour = job.PoseFavour.data();
  [[maybe_unused]] __m128i favourTags{}, clip{};
  [[maybe_unused]] __m128 multiplier{};
  if constexpr (Favour != EMinimaFavour::Plain) {
    favourTags = _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(job.FavourTags)));
    multiplier = _mm_set1_ps(job.FavourMultiplier);
  }
  if constexpr (EnforceClipChange) clip = _mm_set1_epi32(job.CurrentClipId);
  const __m128 none = _mm_set1_ps(kNoCandidateCost);
  alignas(16) float costs[kRun];
  for (std::size_t first = begin; first < stop; first += kRun) {
    const std::size_t n = std::min(kRun, stop - first);
    __m128 lowest = none;
    for (std::size_t k = 0; k < n; k += 4) {
      const std::size_t i = first + k;
      __m128 cost = _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(pose + i), _mm_loadu_ps(traj + i)), _mm_loadu_ps(favour + i));
      if constexpr (Favour != EMinimaFavour::Plain) {
        static_assert(sizeof(ETags) == sizeof(std::int32_t));
        const __m128i tags = _mm_loadu_si128(reinterpret_cast<const __m128i*>(job.PoseFavourTags.data() + i));
        const __m128i shared = _mm_and_si128(tags, favourTags);
        __m128i applies;
        if constexpr (Favour == EMinimaFavour::Exclusive) {
          applies = _mm_cmpeq_epi32(shared, favourTags);
        } else {
          applies = _mm_xor_si128(_mm_cmpeq_epi32(shared, _mm_setzero_si128()), _mm_set1_epi32(-1));
        }
        const __m128 m = _mm_castsi128_ps(applies);
        cost = _mm_or_ps(_mm_and_ps(m, _mm_mul_ps(cost, multiplier)), _mm_andnot_ps(m, cost));
      }
      if constexpr (EnforceClipChange) {
        const __m128i ids = _mm_loadu_si128(reinterpret_cast<const __m128i*>(job.PoseClipIds.data() + i));
        const __m128 skip = _mm_castsi128_ps(_mm_cmpeq_epi32(ids, clip));
        cost = _mm_or_ps(_mm_and_ps(skip, none), _mm_andnot_ps(skip, cost));
      }
      _mm_store_ps(costs + k, cost);
      lowest = _mm_min_ps(cost, lowest);
    }
    lowest = _mm_min_ps(lowest, _mm_shuffle_ps(lowest, lowest, _MM_SHUFFLE(1, 0, 3, 2)));
    lowest = _mm_min_ps(lowest, _mm_shuffle_ps(lowest, lowest, _MM_SHUFFLE(2, 3, 0, 1)));
    const float runBest = _mm_cvtss_f32(lowest);
    if (!(runBest < best)) continue;
    for (std::size_t k = 0; k < n; k += 4) {
      const int hits = _mm_movemask_ps(_mm_cmpeq_ps(_mm_load_ps(costs + k), lowest));
      if (hits != 0) {
        const std::size_t at = k + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(hits)));
        best = costs[at];
        bestIndex = static_cast<int>(first + at);
        break;
      }
    }
  }
  return stop;
}
#endif

}  // namespace detail

template <EMinimaFavour Favour, bool EnforceClipChange>
void FindMinimaJob<Favour, EnforceClipChange>::Execute(int startIndex, int count) const {
  if (count <= 0 || startIndex < 0 || BatchSize <= 0) return;
  const std::size_t slot = static_cast<std::size_t>(startIndex / BatchSize);
  if (slot >= ChosenPoseId.size() || slot >= ChosenPoseCost.size()) return;

  std::size_t end = static_cast<std::size_t>(startIndex) + static_cast<std::size_t>(count);
  end = std::min({end, PoseCosts.size(), TrajCosts.size(), PoseFavour.size()});
  if constexpr (Favour != EMinimaFavour::Plain) end = std::min(end, this->PoseFavourTags.size());
  if constexpr (EnforceClipChange) end = std::min(end, this->PoseClipIds.size());

  // Stacking: the factor for n shared tags, (float)pow(double, n), computed once per batch and n.
  [[maybe_unused]] float stackedFactor[33];
  [[maybe_unused]] std::uint64_t stackedKnown = 0;

  float best = kNoCandidateCost;
  int bestIndex = 0;
  std::size_t i = static_cast<std::size_t>(startIndex);
#if defined(__SSE2__) || defined(_M_X64)
  if constexpr (Favour != EMinimaFavour::Stacking) {
    if (i < end) i = detail::FindMinimaLanes<Favour, EnforceClipChange>(*this, i, end, best, bestIndex);
  }
#endif
  for (; i < end; ++i) {
    if constexpr (EnforceClipChange) {
      if (this->PoseClipIds[i] == this->CurrentClipId) continue;
    }
    float cost = (PoseCosts[i] + TrajCosts[i]) * PoseFavour[i];
    if constexpr (Favour == EMinimaFavour::Stacking) {
      const int n = std::popcount(static_cast<std::uint32_t>(this->PoseFavourTags[i]) &
                                  static_cast<std::uint32_t>(this->FavourTags));
      if (n > 0) {
        if (((stackedKnown >> n) & 1u) == 0u) {
          stackedFactor[n] = static_cast<float>(std::pow(static_cast<double>(this->FavourMultiplier), n));
          stackedKnown |= std::uint64_t{1} << n;
        }
        cost *= stackedFactor[n];
      }
    } else if constexpr (Favour != EMinimaFavour::Plain) {
      cost *= FavourTagFactor<Favour>(this->PoseFavourTags[i], this->FavourTags, this->FavourMultiplier);
    }
    if (cost < best) {
      best = cost;
      bestIndex = static_cast<int>(i);
    }
  }
  ChosenPoseId[slot] = bestIndex;
  ChosenPoseCost[slot] = best;
}

// Outcome of the reduction over the batch results.
struct MinimaResult {
  int PackedIndex = -1;           // winning packed index; -1 when no batch found a candidate
  float Cost = kNoCandidateCost;  // its cost
  int Batch = -1;                 // the winning batch
  bool Found() const { return PackedIndex >= 0; }
};

// The batch of lowest cost wins, the first on ties (strict less-than from the largest finite float),
// so a batch that found nothing (cost 3.4028235e38) or a NaN cost never wins. batchCount is clamped
// to the output spans.
MinimaResult ReduceMinima(std::span<const int> chosenPoseIds, std::span<const float> chosenPoseCosts, int batchCount);

}  // namespace Zuv
