/*
 * Carries one animator's pose search from buffer allocation to the winning result. Allocate sizes
 * the arrays for both the full scan and the pruned search. A pruned search runs either in parts
 * through RunPrunedPart, which CompletePruned waits for and merges, or whole through RunPruned.
 * The parts get views of the same buffers and share one atomic best cost.
 */
#include "animator/search/zuv_search_state.h"

#include <algorithm>

namespace Zuv {

void ZuvSearchState::StopJobs() {
  m_poseJobHandle.Complete();
  m_trajJobHandle.Complete();
  m_minimaJobHandle.Complete();
  for (engine::JobHandle& handle : m_prunedJobHandles) {
    handle.Complete();
    handle = {};
  }
  m_prunedScheduled = false;
  m_poseJobHandle = {};
  m_trajJobHandle = {};
  m_minimaJobHandle = {};
  m_searchScheduled = false;
}

void ZuvSearchState::Allocate(int poseCount) {
  StopJobs();
  poseCount = std::max(poseCount, 0);
  // Rounds up: 130 poses give (130 + 63) / 64 = 3 batches, the last holding 2 poses, while 128
  // give exactly 2.
  const int batches = BatchCount(poseCount);
  m_poseCosts = engine::NativeArray<float>(poseCount);
  m_trajCosts = engine::NativeArray<float>(poseCount);
  m_chosenPoseIds = engine::NativeArray<int>(batches);
  m_chosenPoseCosts = engine::NativeArray<float>(batches);
  for (float& cost : m_chosenPoseCosts) cost = k_noCost;
  m_blockBounds.assign(static_cast<std::size_t>(PrunedBoundCountFor(poseCount)), 0.0f);
  m_blockOrder.assign(static_cast<std::size_t>(PrunedOrderCountFor(poseCount)), 0u);
}

// Larger buffers also pass, so a smaller pose count needs no reallocation. m_chosenPoseCosts needs
// no test because Allocate gives it the same length as m_chosenPoseIds.
bool ZuvSearchState::Fits(int numPoses) const {
  return numPoses <= m_poseCosts.Length() && numPoses <= m_trajCosts.Length() &&
         BatchCount(numPoses) <= m_chosenPoseIds.Length() &&
         static_cast<std::size_t>(PrunedBoundCountFor(numPoses)) <= m_blockBounds.size() &&
         static_cast<std::size_t>(PrunedOrderCountFor(numPoses)) <= m_blockOrder.size();
}

void ZuvSearchState::Dispose() {
  StopJobs();
  m_poseCosts.Dispose();
  m_trajCosts.Dispose();
  m_chosenPoseIds.Dispose();
  m_chosenPoseCosts.Dispose();
  // Released only after StopJobs, because a running part reads through this pointer.
  m_prunedCopy.reset();
}

namespace {
PrunedSearchBuffers MakeBuffers(ZuvSearchState& s) {
  PrunedSearchBuffers buffers;
  buffers.PoseCosts = s.m_poseCosts.AsSpan();
  buffers.TrajCosts = s.m_trajCosts.AsSpan();
  buffers.ChosenPoseId = s.m_chosenPoseIds.AsSpan();
  buffers.ChosenPoseCost = s.m_chosenPoseCosts.AsSpan();
  buffers.BlockBound = s.m_blockBounds;
  buffers.Order = s.m_blockOrder;
  return buffers;
}
}  // namespace

void ZuvSearchState::RunPrunedPart(int part) {
  PrunedSearchResult& out = m_prunedPartResults[part];
  if (!m_prunedCopy) {
    // The slot is still overwritten, so CompletePruned cannot merge a result left by an earlier
    // search.
    out = {};
    return;
  }
  out = RunPrunedSearch(*m_prunedCopy, m_prepared, m_prunedSettings, m_prunedPoseCount, MakeBuffers(*this),
                        {part, m_prunedParts, &m_prunedSharedBest});
}

void ZuvSearchState::CompletePruned() {
  m_prunedResult = {};
  for (int part = 0; part < m_prunedParts; ++part) {
    // The job writes its result slot, so it must finish before the merge reads that slot.
    m_prunedJobHandles[part].Complete();
    MergePrunedResult(m_prunedResult, m_prunedPartResults[part]);
  }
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
  // Unlike RunPrunedPart, this passes no part number or shared best cost.
  m_prunedResult = RunPrunedSearch(*m_prunedCopy, m_prepared, m_prunedSettings, m_prunedPoseCount, buffers);
}

void ZuvSearchState::RecordSearchSeconds(double finishSeconds) {
  const double seconds = m_scheduleSeconds + finishSeconds;
  m_totalSearchSeconds += seconds;
  m_maxSearchSeconds = std::max(m_maxSearchSeconds, seconds);
  // Cleared so that this scheduling time is not added again to the next search.
  m_scheduleSeconds = 0.0;
}

}  // namespace Zuv
