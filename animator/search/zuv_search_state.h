#pragma once
// ZuvSearchState: what one animator's pose search keeps between its phases — the native buffers the
// jobs write, the cost-job set-ups bound for the current data, the handles of the jobs in flight and
// the search statistics. ZuvAnimator holds one (m_search); the search cycle fills and reads it.
//
// Ownership and threads: the buffers are owned here and are written by worker threads only while a
// cost or minima job that was handed them is running; everything else (and every read) happens on the
// main thread after the job's handle is completed. Reallocating or disposing the buffers therefore
// completes the jobs first (StopJobs).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "database/native/packed_pose_arrays.h"
#include "database/search/pruned_search.h"
#include "database/search/search_setups.h"
#include "engine/jobs/job_handle.h"
#include "engine/jobs/native_array.h"

namespace Zuv {

class ZuvSearchState {
 public:
  // Poses per minima batch: one output slot of m_chosenPoseIds / m_chosenPoseCosts per batch.
  static constexpr int k_minimaBatchSize = 64;
  static constexpr float k_noCost = 3.4028235e38f;  // the largest finite float: "nothing found"

  ZuvSearchState() = default;
  ZuvSearchState(const ZuvSearchState&) = delete;
  ZuvSearchState& operator=(const ZuvSearchState&) = delete;
  // Jobs may still write the buffers: they finish before the memory goes.
  ~ZuvSearchState() { StopJobs(); }

  // Minima batches (output slots) for a pose count.
  static int BatchCount(int poseCount) { return (poseCount + k_minimaBatchSize - 1) / k_minimaBatchSize; }

  // Completes the three jobs, forgets their handles and drops a pending search.
  void StopJobs();
  // Buffers for `poseCount` packed poses (negative counts as 0), the minima costs reset to k_noCost.
  // Completes the jobs first.
  void Allocate(int poseCount);
  // Whether the buffers hold `numPoses` packed poses and their minima batches.
  bool Fits(int numPoses) const;
  // Completes the jobs and frees the buffers.
  void Dispose();
  // Adds one search's main-thread seconds (its scheduling plus `finishSeconds`) to the statistics.
  void RecordSearchSeconds(double finishSeconds);

  // ---- Buffers, indexed by packed pose (costs) or by minima batch (chosen ids and costs) --------
  engine::NativeArray<float> m_poseCosts;
  engine::NativeArray<float> m_trajCosts;
  engine::NativeArray<int> m_chosenPoseIds;      // packed index of each batch's cheapest pose
  engine::NativeArray<float> m_chosenPoseCosts;  // that pose's cost, k_noCost when the batch found none

  // ---- Binding and jobs in flight -----------------------------------------------------------------
  // Cost-job set-ups bound once per data set (by point count, and by joint count and match method);
  // null when the data's counts have none.
  GenerateTrajectoryJob m_trajJobDelegate = nullptr;
  GeneratePoseJob m_poseJobDelegate = nullptr;
  engine::JobHandle m_poseJobHandle;
  engine::JobHandle m_trajJobHandle;
  engine::JobHandle m_minimaJobHandle;
  bool m_searchScheduled = false;      // cost jobs scheduled this cycle and not finalised yet
  int m_scheduledPoseCount = 0;        // packed poses covered by the scheduled cost jobs
  bool m_reportedNoCandidate = false;  // the "no candidate" warning was given for this stretch

  // ---- Pruned search ------------------------------------------------------------------------------
  // One job per search that costs only the blocks that can hold the winner (pruned_search.h), or a
  // few jobs, one per part, for a search without a first candidate; its winner and cost are those
  // of the full scan. Off: every search runs the full path (cost jobs over
  // every pose, then the minima job), and the cost and minima buffers hold every pose's values.
  bool m_prunedSearchEnabled = true;
  PreparePoseCosts m_preparePose = nullptr;  // bound with the full path's set-ups
  PrepareTrajectoryCosts m_prepareTraj = nullptr;
  PreparedCostJobs m_prepared;                           // this search's cost jobs, filled in phase 1
  PrunedSearchSettings m_prunedSettings;                 // the minima settings the job runs with
  PrunedSearchResult m_prunedResult;                     // the whole search's, after CompletePruned
  std::shared_ptr<const PackedPoseArrays> m_prunedCopy;  // the copy the jobs read, kept alive
  int m_prunedPoseCount = 0;
  static constexpr int k_maxPrunedParts = kPrunedMaxParts;
  int m_prunedParts = 1;  // parts of the pending search
  engine::JobHandle m_prunedJobHandles[k_maxPrunedParts];
  PrunedSearchResult m_prunedPartResults[k_maxPrunedParts];  // written by the jobs
  std::atomic<float> m_prunedSharedBest{k_noCost};           // the parts' best cost so far
  bool m_prunedScheduled = false;                            // the pending search is the pruned job
  std::vector<float> m_blockBounds;                          // scratch: one bound per block (padded to 8)
  std::vector<std::uint64_t> m_blockOrder;                   // scratch: the visiting order
  int m_lastPosesCosted = 0;                                 // poses the last search costed

  // Runs the pruned search for the pending settings into m_prunedResult (main thread).
  void RunPruned();
  // Runs part `part` of m_prunedParts into m_prunedPartResults (a job).
  void RunPrunedPart(int part);
  // Completes the part jobs and merges their results into m_prunedResult.
  void CompletePruned();

  // ---- Statistics (diagnostics, tests, the demo summary) --------------------------------------------
  int m_searchCount = 0;              // searches scheduled and completed since start-up
  double m_scheduleSeconds = 0.0;     // main-thread seconds of the pending search's scheduling
  double m_totalSearchSeconds = 0.0;  // main-thread seconds of all searches
  double m_maxSearchSeconds = 0.0;    // of the slowest search
  float m_lastChosenCost = k_noCost;  // cost of the last search's winner
  int m_lastSearchWinner = -1;        // database pose id of the last search's winner, -1 for none
};

}  // namespace Zuv
