#pragma once
// Pruned pose search: the winner of the full scan (cost jobs over every packed pose, the minima
// variant, the reduction over batches) found while costing only the blocks of 64 poses that could
// hold it.
//
// How: the block holding the current pose and the block of a likely winner (the current pose's
// successor) are costed first; then every block gets a lower bound of its cheapest final cost from
// the copy's PoseBlockBounds (boxes of every feature, the smallest favour, the union of favour tags)
// (groups of 8 blocks are bounded first, and a group's blocks only once the group comes up) and the
// blocks are visited in ascending bound order. A block is skipped only when its bound is strictly
// above the best cost found so far; the bound is shrunk by a rounding margin first, so that it stays
// below every cost the kernels compute in float for that block. A visited block costs only its
// sub-blocks of 16 poses whose own bounds pass the same test; the others get +inf costs, which its
// minimum never picks.
//
// Exactness: a visited block is costed by the very cost-job records the full scan schedules (same
// kernels, same eight-pose groups), the current pose's favour is applied as the minima set-up does,
// and the block's minimum comes from the same minima variant. Blocks are merged by (cost, packed
// index), so ties keep the lowest index, a NaN never wins and "nothing found" stays -1, exactly as
// the batch reduction. Only non-finite costs can be skipped unseen, and those never win.
//
// When the bounds do not hold (a negative weight, favour or favour multiplier, bounds built for other
// counts), RunPrunedSearch costs every block in order instead: the same result, no pruning.
//
// What the pruned search does not do: fill every pose's cost. The cost buffers hold the costs of the
// visited sub-blocks only (+inf for the skipped sub-blocks of a visited block), and the minima
// outputs only the visited blocks' slots; a caller that reads every cost runs
// the full path (the cost jobs and the minima job).

#include <atomic>
#include <cstdint>
#include <span>

#include "database/native/packed_pose_arrays.h"
#include "database/search/minima_jobs.h"
#include "database/search/search_bounds_wide.h"
#include "database/search/search_setups.h"

namespace Zuv {

// What a block's boxes are compared with: the desired values and weights of the two cost jobs.
struct BoundQuery {
  int Joints = 0;
  int Points = 0;
  float PositionWeight[8] = {};
  float VelocityWeight[8] = {};
  float ResultantWeight[8] = {};  // 0 for the Basic method
  float BodyWeight = 0.0f;
  bool BodySquared = false;  // 4, 6 and 8 joints
  float Interval = 0.0f;     // the pose-cost job's interval (velocity costing), else 0
  float DesiredPosition[8][3] = {};
  float DesiredVelocity[8][3] = {};
  float DesiredBody[3] = {};
  float DesiredPoint[12][3] = {};
  float DesiredFacing[12] = {};
  float TrajPositionWeight = 0.0f;
  float TrajFacingWeight = 0.0f;
};

// Costs [start, start + count) of one prepared cost job into its buffer.
class CostRange {
 public:
  virtual void Cost(int start, int count) const = 0;
  // The same from the copy's blocked layout; false when that path does not apply (see
  // ComputePoseCosts::ExecuteBlocked), nothing written.
  virtual bool CostBlocked(const BlockedLayout& layout, int start, int count) const = 0;

 protected:
  ~CostRange() = default;
};

// The two cost jobs of one search, filled in but not scheduled, and the bound query they imply.
// Holds the records in place (no allocation); not copyable, since the ranges point into it.
struct PreparedCostJobs {
  static constexpr std::size_t kStorage = 1024;
  alignas(64) unsigned char PoseStorage[kStorage];
  alignas(64) unsigned char TrajStorage[kStorage];
  const CostRange* Pose = nullptr;
  const CostRange* Traj = nullptr;
  BoundQuery Query;

  PreparedCostJobs() = default;
  PreparedCostJobs(const PreparedCostJobs&) = delete;
  PreparedCostJobs& operator=(const PreparedCostJobs&) = delete;
  bool Ready() const { return Pose != nullptr && Traj != nullptr; }
  void Reset() { Pose = Traj = nullptr; }
};

// Fill the pose or trajectory half of PreparedCostJobs from the same inputs as the set-ups of
// search_setups.h (false, with the set-up's error line, when those would schedule nothing).
using PreparePoseCosts = bool (*)(const SearchJobInputs& inputs, int numPoses, PreparedCostJobs& out);
using PrepareTrajectoryCosts = bool (*)(const SearchJobInputs& inputs, int numPoses, PreparedCostJobs& out);
// Null for counts or methods the full path has no set-up for (its binders report those).
PreparePoseCosts BindPreparePoseCosts(int jointCount, EPoseMatchMethod method);
PrepareTrajectoryCosts BindPrepareTrajectoryCosts(int pointCount);

// The minima side of one search: the variant's inputs and the current-pose favour.
struct PrunedSearchSettings {
  ETags FavourTags = ETags::None;
  EFavourTagMethod FavourTagMethod = EFavourTagMethod::Exclusive;
  float FavourMultiplier = 1.0f;
  bool EnforceClipChange = false;
  int CurrentClipId = -1;
  // Packed index of the current pose (-1: not in the copy). Without an enforced clip change its
  // pose cost is multiplied by CurrentPoseFavour; with one, both its costs are when
  // FavourCurrentPose is set.
  int CurrentPacked = -1;
  bool FavourCurrentPose = false;
  float CurrentPoseFavour = 1.0f;
  // Packed index of a likely winner, costed first for a good first bound (-1: none).
  int GuessPacked = -1;

  bool operator==(const PrunedSearchSettings&) const = default;
};

// Buffers the search writes: the animator's cost and minima buffers and its scratch.
struct PrunedSearchBuffers {
  std::span<float> PoseCosts;       // one per packed pose
  std::span<float> TrajCosts;       // one per packed pose
  std::span<int> ChosenPoseId;      // one per block
  std::span<float> ChosenPoseCost;  // one per block
  std::span<float> BlockBound;      // PaddedBlockCount of the copy's bounds
  std::span<std::uint64_t> Order;   // one per block
};

struct PrunedSearchResult {
  MinimaResult Best;     // as ReduceMinima over a full scan
  int BlocksCosted = 0;  // blocks whose poses were costed
  int PosesCosted = 0;
  int BoundsComputed = 0;  // bounds of groups, blocks and sub-blocks computed
  bool Pruned = false;     // false: the bounds did not hold and every block was costed
};

// Scratch sizes for a copy (PrunedSearchBuffers::BlockBound and Order), and the same for a copy of
// poseCount poses, for buffers sized before the copy exists.
int PrunedBoundCount(const PackedPoseArrays& copy);
int PrunedOrderCount(const PackedPoseArrays& copy);
int PrunedBoundCountFor(int poseCount);
int PrunedOrderCountFor(int poseCount);

// Whether the copy's bounds hold for these jobs and settings (see the header comment).
bool PrunedSearchApplicable(const PackedPoseArrays& copy, const PreparedCostJobs& jobs,
                            const PrunedSearchSettings& settings, int numPoses);

// One search split into parts that run at the same time, one job each, on the same jobs, settings
// and buffers. Part Index of Count covers a range of whole blocks, kPrunedPartBlocks aligned, so
// that the parts write disjoint parts of the buffers; they share the best cost found so far
// through SharedBest, which the caller sets to kNoCandidateCost before any part starts. Merging
// every part's result with MergePrunedResult gives the whole search's pose and cost. The default is
// the whole search in one part.
inline constexpr int kPrunedPartBlocks = 128;
struct PrunedSearchPart {
  int Index = 0;
  int Count = 1;
  std::atomic<float>* SharedBest = nullptr;  // needed when Count > 1
};
// How many parts a search over numPoses poses is split into when `wanted` are asked for (at least
// 1; at most one per kPrunedPartBlocks blocks).
int PrunedPartCount(int numPoses, int wanted);
// The parts to split a search into for `threads` threads taking jobs: a search with a first
// candidate (the current pose or a likely winner in the copy) finds a low bound at once and costs
// little, and a part without that candidate would search its range from nothing, so it stays one
// part; a search without one (a cold start) costs a large share of the copy and is split, into at
// most kPrunedMaxParts: every part is one more job for the calling thread to hand off, and cold
// starts tend to come together (the first frame, a database switch for many characters).
inline constexpr int kPrunedMaxParts = 4;
int PrunedPartsFor(const PrunedSearchSettings& settings, int numPoses, int threads);
// Folds one part's result into `into` (start from a default PrunedSearchResult).
void MergePrunedResult(PrunedSearchResult& into, const PrunedSearchResult& part);

// The search over the first numPoses packed poses (numPoses must not exceed the cost buffers), or
// one part of it.
PrunedSearchResult RunPrunedSearch(const PackedPoseArrays& copy, const PreparedCostJobs& jobs,
                                   const PrunedSearchSettings& settings, int numPoses,
                                   const PrunedSearchBuffers& buffers, const PrunedSearchPart& part = {});
// Every block in index order with the same jobs and settings: the full scan on one thread.
PrunedSearchResult RunFullScan(const PackedPoseArrays& copy, const PreparedCostJobs& jobs,
                               const PrunedSearchSettings& settings, int numPoses, const PrunedSearchBuffers& buffers);

// The geometric part of every block's bound (pose + trajectory cost, before favour and margin),
// into out[0 .. PaddedBlockCount). `wide` picks the AVX2 kernel when the CPU has it.
void ComputeBlockBounds(const PoseBlockBounds& bounds, const BoundQuery& query, std::span<float> out, bool wide = true);
// The same for any level of the bounds (sub-blocks, blocks or groups), into out[0 .. level.Padded()).
void ComputeBlockBounds(const PoseBlockBounds& bounds, const PoseBlockBounds::Level& level, const BoundQuery& query,
                        std::span<float> out, bool wide = true);

}  // namespace Zuv
