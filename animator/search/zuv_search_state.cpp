#include "animator/search/zuv_search_state.h"

#include <algorithm>

namespace Zuv {

void ZuvSearchState::StopJobs() {
  m_poseJobHandle.Complete();
  m_trajJobHandle.Complete();
  m_minimaJobHandle.Complete();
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
}

bool ZuvSearchState::Fits(int numPoses) const {
  return numPoses <= m_poseCosts.Length() && numPoses <= m_trajCosts.Length() &&
         BatchCount(numPoses) <= m_chosenPoseIds.Length();
}

void ZuvSearchState::Dispose() {
  StopJobs();
  m_poseCosts.Dispose();
  m_trajCosts.Dispose();
  m_chosenPoseIds.Dispose();
  m_chosenPoseCosts.Dispose();
}

void ZuvSearchState::RecordSearchSeconds(double finishSeconds) {
  const double seconds = m_scheduleSeconds + finishSeconds;
  m_totalSearchSeconds += seconds;
  m_maxSearchSeconds = std::max(m_maxSearchSeconds, seconds);
  m_scheduleSeconds = 0.0;
}

}  // namespace Zuv
