/*
 * Folds the per-batch results into one winner, so it has to run after the batch jobs have written
 * their slots.
 */
#include "database/search/minima_jobs.h"

#include <algorithm>

namespace Zuv {

MinimaResult ReduceMinima(std::span<const int> chosenPoseIds, std::span<const float> chosenPoseCosts, int batchCount) {
  MinimaResult result;
  // A negative count would become huge in the cast to size_t below, so it leaves here without a
  // winner.
  if (batchCount <= 0) return result;
  const std::size_t n = std::min({static_cast<std::size_t>(batchCount), chosenPoseIds.size(), chosenPoseCosts.size()});
  float best = kNoCandidateCost;
  for (std::size_t b = 0; b < n; ++b) {
    if (chosenPoseCosts[b] < best) {
      best = chosenPoseCosts[b];
      result.Batch = static_cast<int>(b);
    }
  }
  if (result.Batch >= 0) {
    result.PackedIndex = chosenPoseIds[static_cast<std::size_t>(result.Batch)];
    result.Cost = best;
  }
  return result;
}

}  // namespace Zuv
