#pragma once
// Search set-ups: turn a calibration set into job weights, pack the desired pose and goal, fill a
// cost-job record and schedule it. Every input is passed explicitly, so the animator binds one
// pose set-up by its joint count M and match method and one trajectory set-up by its point count N,
// then calls them once per search (main thread; nothing here allocates).
//
// Failure results: a binding for an unsupported count or method is null (one error line); a set-up
// whose inputs cannot be costed safely schedules nothing, logs one error line and returns
// Scheduled == false with the dependency handle unchanged.

#include <span>

#include "database/native/packed_pose_arrays.h"
#include "database/native/packed_types.h"
#include "database/records/calibration_data.h"
#include "database/records/pose_data.h"
#include "database/records/trajectory_point.h"
#include "database/search/minima_jobs.h"
#include "database/search/pose_cost_jobs.h"
#include "database/search/search_enums.h"
#include "database/search/trajectory_cost_jobs.h"
#include "engine/jobs/jobs.h"

namespace Zuv {

// The values of a calibration set the cost jobs read. Weight arrays shorter than the joint count
// read the defaults of a new set (3 for positions, 1 for velocities) for the missing joints.
struct SearchCalibration {
  float PoseTrajectoryRatio = 0.6f;              // pose side x (1 - ratio) x 2, trajectory side x ratio x 2
  float PoseVelocityWeight = 3.0f;               // joint-velocity and body-velocity scale
  float PoseAspectMultiplier = 1.0f;             // joint-position scale
  float PoseResultantVelocityMultiplier = 0.2f;  // resultant-velocity scale (velocity costing)
  float TrajPosMultiplier = 5.0f;                // per metre of trajectory position distance
  float TrajFAngleMultiplier = 0.04f;            // per degree of facing difference
  std::span<const float> JointPositionWeights;   // per matched joint; not owned
  std::span<const float> JointVelocityWeights;   // per matched joint; not owned
};

inline constexpr float kDefaultJointPositionWeight = 3.0f;
inline constexpr float kDefaultJointVelocityWeight = 1.0f;

// Pre-scaled lanes: position lane j = Kp x JointPositionWeights[j], velocity lane j = Kv x
// JointVelocityWeights[j], body lane = Kv, with k = 1 - ratio, Kp = aspect x k x 2, Kv = velocity
// weight x k x 2. The defaults give 2.4 on every lane.
template <int M> PoseLaneWeights<M> MakePoseLaneWeights(const SearchCalibration& calibration);

struct TrajectoryMultipliers {
  float Position = 0.0f;  // TrajPosMultiplier x ratio x 2 (default 6 per metre)
  float Facing = 0.0f;    // TrajFAngleMultiplier x ratio x 2 (default 0.048 per degree)
};
TrajectoryMultipliers MakeTrajectoryMultipliers(const SearchCalibration& calibration);

// The desired pose packed exactly like a native copy's pose: joints 0..M-1 of pose.JointsData and
// its LocalVelocity. Joints the pose lacks stay zero.
template <int M> PackedPose<M> PackDesiredPose(const PoseData& pose);

// The desired goal packed like a native copy's trajectory of N points; missing points stay zero.
template <int N> PackedTrajectory<N> PackDesiredTrajectory(std::span<const TrajectoryPoint> goal);

// Views of a native copy's packed arrays (only the ones for its M and N are non-empty).
struct PackedSearchArrays {
  std::span<const Pose1> PosesPacked_01;
  std::span<const Pose2> PosesPacked_02;
  std::span<const Pose3> PosesPacked_03;
  std::span<const Pose4> PosesPacked_04;
  std::span<const Pose5> PosesPacked_05;
  std::span<const Pose6> PosesPacked_06;
  std::span<const Pose7> PosesPacked_07;
  std::span<const Pose8> PosesPacked_08;
  std::span<const Trajectory1> TrajectoriesPacked_01;
  std::span<const Trajectory2> TrajectoriesPacked_02;
  std::span<const Trajectory3> TrajectoriesPacked_03;
  std::span<const Trajectory4> TrajectoriesPacked_04;
  std::span<const Trajectory6> TrajectoriesPacked_06;
  std::span<const Trajectory8> TrajectoriesPacked_08;
  std::span<const Trajectory9> TrajectoriesPacked_09;
  std::span<const Trajectory12> TrajectoriesPacked_12;

  template <int M> std::span<const PackedPose<M>> Poses() const;
  template <int N> std::span<const PackedTrajectory<N>> Trajectories() const;
};

// Everything one search's cost set-ups read. Filled by the animator on the main thread.
struct SearchJobInputs {
  const PoseData* CurrentPose = nullptr;         // the current interpolated pose (not owned)
  std::span<const TrajectoryPoint> DesiredGoal;  // one point per prediction time (not owned)
  SearchCalibration Calibration;                 // the current calibration set
  float PoseInterval = 0.1f;                     // seconds between database poses (velocity costing)
  PackedSearchArrays Packed;                     // the current native copy
  std::span<float> PoseCosts;                    // the animator's pose-cost buffer
  std::span<float> TrajCosts;                    // the animator's trajectory-cost buffer
};

struct CostJobResult {
  engine::JobHandle Handle;  // the scheduled job, or the dependency when nothing was scheduled
  bool Scheduled = false;
};

// Poses per batch of the pose-cost and trajectory-cost jobs. Costs are independent per pose, so the
// batch only sets the scheduling grain: every cost comes out the same as with batches of 64 (both are
// multiples of 8, so the poses fall into the same eight-pose groups and the same last partial group).
// At 64 the per-batch set-up (weights and desired values broadcast for the eight-pose kernels) took
// about a sixth of the cost jobs' time; 1024 keeps that below 2% and still gives a 50k-pose copy about
// 50 batches to share among the workers. The minima job keeps its batches of kMinimaBatchSize: its
// outputs are one slot per batch of 64.
inline constexpr int kCostJobBatchSize = 1024;

// A pose-cost or trajectory-cost set-up: schedules over numPoses packed poses in batches of
// kCostJobBatchSize, after `dependsOn` (the animator's previous job of the same kind).
using GeneratePoseJob = CostJobResult (*)(const SearchJobInputs& inputs, int numPoses, engine::JobHandle dependsOn);
using GenerateTrajectoryJob = CostJobResult (*)(const SearchJobInputs& inputs, int numPoses,
                                                engine::JobHandle dependsOn);

template <int M, bool VelCost>
CostJobResult GeneratePoseCostJob(const SearchJobInputs& inputs, int numPoses, engine::JobHandle dependsOn);
template <int N>
CostJobResult GenerateTrajectoryCostJob(const SearchJobInputs& inputs, int numPoses, engine::JobHandle dependsOn);

// The job records those set-ups schedule, filled in but not scheduled (the pruned search runs them
// block by block). False, with the set-up's error line, when the inputs cannot be costed.
template <int M, bool VelCost>
bool MakePoseCostJob(const SearchJobInputs& inputs, int numPoses, ComputePoseCosts<M, VelCost>& job);
template <int N> bool MakeTrajectoryCostJob(const SearchJobInputs& inputs, int numPoses, TrajectoryCostJob<N>& job);

// The set-up for M matched joints and a match method; null, with one error line, for M outside
// 1..8 or an unknown method.
GeneratePoseJob BindPoseJob(int jointCount, EPoseMatchMethod method);
// The set-up for N trajectory points; null, with one error line, for N outside 1..12.
GenerateTrajectoryJob BindTrajectoryJob(int pointCount);

// Inputs of the minima search (favour and clip fields are read only by the variants that use them).
struct MinimaJobInputs {
  std::span<const float> PoseCosts;
  std::span<const float> TrajCosts;
  std::span<const float> PoseFavour;      // the copy's FavourPacked
  std::span<const ETags> PoseFavourTags;  // the copy's FavourTagsPacked
  std::span<const int> PoseClipIds;       // the copy's ClipIdsPacked
  ETags FavourTags = ETags::None;
  EFavourTagMethod FavourTagMethod = EFavourTagMethod::Exclusive;
  float FavourMultiplier = 1.0f;
  int CurrentClipId = -1;
  std::span<int> ChosenPoseId;      // one slot per 64-pose batch
  std::span<float> ChosenPoseCost;  // one slot per 64-pose batch
};

// Schedules the minima variant chosen by the favour tags, the method and the enforced clip change
// over numPoses packed poses in batches of 64, after `dependsOn`.
engine::JobHandle ScheduleMinimaJob(const MinimaJobInputs& inputs, bool enforceClipChange, int numPoses,
                                    engine::JobHandle dependsOn = {});

// Adapters from the database's own records (views; the sources must outlive their use).
SearchCalibration MakeSearchCalibration(const CalibrationData& calibration);
PackedSearchArrays MakePackedSearchArrays(const PackedPoseArrays& copy);
// The copy's favour, favour-tag and clip-id arrays filled in; costs, outputs and the animator's
// settings are left for the caller.
MinimaJobInputs MakeMinimaJobInputs(const PackedPoseArrays& copy);

// ---- inline views ------------------------------------------------------------------------------

template <int M> std::span<const PackedPose<M>> PackedSearchArrays::Poses() const {
  if constexpr (M == 1)
    return PosesPacked_01;
  else if constexpr (M == 2)
    return PosesPacked_02;
  else if constexpr (M == 3)
    return PosesPacked_03;
  else if constexpr (M == 4)
    return PosesPacked_04;
  else if constexpr (M == 5)
    return PosesPacked_05;
  else if constexpr (M == 6)
    return PosesPacked_06;
  else if constexpr (M == 7)
    return PosesPacked_07;
  else
    return PosesPacked_08;
}

template <int N> std::span<const PackedTrajectory<N>> PackedSearchArrays::Trajectories() const {
  if constexpr (N == 1)
    return TrajectoriesPacked_01;
  else if constexpr (N == 2)
    return TrajectoriesPacked_02;
  else if constexpr (N == 3)
    return TrajectoriesPacked_03;
  else if constexpr (N == 4)
    return TrajectoriesPacked_04;
  else if constexpr (N <= 6)
    return TrajectoriesPacked_06;
  else if constexpr (N <= 8)
    return TrajectoriesPacked_08;
  else if constexpr (N == 9)
    return TrajectoriesPacked_09;
  else
    return TrajectoriesPacked_12;
}

}  // namespace Zuv
