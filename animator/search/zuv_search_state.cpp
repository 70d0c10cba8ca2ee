#include "animator/search/zuv_search_state.h"

#include <algorithm>

namespace Zuv {

void ZuvSearchState::StopJobs() {
  m_poseJobHandle.Complete();
  m_trajJobHandle.Complete();
  m_minimaJobHandle.Complete();
  m_prunedJobHandle.Complete();
  m_prunedJobHandle = {};
  m_prunedScheduled = false;
  m_poseJobHandle = {};
  m_trajJobHandle = {};
  m_minimaJobHandle = {};
  m_searchScheduled = false;
}

void ZuvSearchState::Allocate(int poseCount) {
  StopJobs();
  poseCount = std::max(poseCount, 0);
  const int batches = BatchCount(poseCount);
  m_poseCosts = engine::NativeArray<float>(poseCount);
  m_trajCosts = engine::NativeArray<float>(poseCount);
  m_chosenPoseIds = engine::NativeArray<int>(batches);
  m_chosenPoseCosts = engine::NativeArray<float>(batches);
  for (float& cost : m_chosenPoseCosts) cost = k_noCost;
  // One bound and one queue entry per block and per group of 8 blocks (pruned_search.h).
  const int groups = (batches + 7) / 8;
  m_blockBounds.assign(static_cast<std::size_t>((batches + 7) / 8 * 8 + (groups + 7) / 8 * 8), 0.0f);
  m_blockOrder.assign(static_cast<std::size_t>(batches + groups + (batches + 63) / 64), 0u);
}

bool ZuvSearchState::Fits(int numPoses) const {
  return numPoses <= m_poseCosts.Length() && numPoses <= m_trajCosts.Length() &&
         BatchCount(numPoses) <= m_chosenPoseIds.Length() &&
         static_cast<std::size_t>(BatchCount(numPoses) + (BatchCount(numPoses) + 7) / 8 +
                                  (BatchCount(numPoses) + 63) / 64) <= m_blockOrder.size();
}

void ZuvSearchState::Dispose() {
  StopJobs();
  m_poseCosts.Dispose();
  m_trajCosts.Dispose();
  m_chosenPoseIds.Dispose();
  m_chosenPoseCosts.Dispose();
  m_prunedCopy.reset();
}

void ZuvSearchState::RunPruned() {
  if (!m_prunedCopy) {
    m_prunedResult = {};
    return;
  }
  PrunedSearchBuffers buffers;
  buffers.PoseCosts = m_poseCosts.AsSpan();
  buffers.TrajCosts = m_trajCosts.AsSpan();
  buffers.ChosenPoseId = m_chosenPoseIds.AsSpan();
  buffers.ChosenPoseCost = m_chosenPoseCosts.AsSpan();
  buffers.BlockBound = m_blockBounds;
  buffers.Order = m_blockOrder;
  m_prunedResult = RunPrunedSearch(*m_prunedCopy, m_prepared, m_prunedSettings, m_prunedPoseCount, buffers);
}

void ZuvSearchState::RecordSearchSeconds(double finishSeconds) {
  const double seconds = m_scheduleSeconds + finishSeconds;
  m_totalSearchSeconds += seconds;
  m_maxSearchSeconds = std::max(m_maxSearchSeconds, seconds);
  m_scheduleSeconds = 0.0;
}

}  // namespace Zuv
