/*
 * Sets up and schedules the jobs of a pose search: a pose cost and a trajectory cost for each
 * pose, then the minima search over both. The Bind functions turn a joint or point count known at
 * run time into a pointer to the matching template instance, which is then called with the inputs
 * of each search. That instance checks the inputs, packs the desired pose or trajectory into the
 * layout of the database records, scales the weights and schedules the job. A failed check logs an
 * error and schedules nothing. The minima job adds no dependency of its own, so the handle passed
 * to it must cover both cost jobs.
 */
#include "database/search/search_setups.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace Zuv {

namespace {

// Returns the fallback for an index outside the list, so a calibration may hold fewer weights than
// there are joints: with one weight stored, joint 1 gets the fallback. A stored 0 is returned as 0
// and switches that term off.
float WeightAt(std::span<const float> weights, int j, float fallback) {
  return j >= 0 && static_cast<std::size_t>(j) < weights.size() ? weights[static_cast<std::size_t>(j)] : fallback;
}

// Checks the pose count against the packed records and the cost buffer. A count equal to either
// size passes, and so do 0 and a count that covers only the first part of the database.
bool CheckCount(const char* what, int numPoses, std::size_t available, std::size_t costs) {
  // Must come before the cast below: -1 would turn into a huge unsigned number and be reported as
  // too many poses.
  if (numPoses < 0) {
    engine::Log::Error(std::string("Zuv: ") + what + " job not scheduled: negative pose count " +
                       std::to_string(numPoses));
    return false;
  }
  const auto n = static_cast<std::size_t>(numPoses);
  if (n > available) {
    engine::Log::Error(std::string("Zuv: ") + what + " job not scheduled: " + std::to_string(numPoses) +
                       " poses asked but the native copy packs " + std::to_string(available));
    return false;
  }
  if (n > costs) {
    engine::Log::Error(std::string("Zuv: ") + what + " job not scheduled: " + std::to_string(numPoses) +
                       " poses asked but the cost buffer holds " + std::to_string(costs));
    return false;
  }
  return true;
}

template <int M, bool V>
CostJobResult GeneratePoseCostJobImpl(const SearchJobInputs& inputs, int numPoses, engine::JobHandle dependsOn) {
  ComputePoseCosts<M, V> job{};
  // On failure the caller gets its own dependency back with the flag false, so it can still chain
  // or wait on the handle but must not read the cost buffer as fresh results.
  if (!MakePoseCostJob<M, V>(inputs, numPoses, job)) return {dependsOn, false};
  return {engine::Jobs::ScheduleParallelFor(job, numPoses, kCostJobBatchSize, dependsOn), true};
}

template <int N>
CostJobResult GenerateTrajectoryCostJobImpl(const SearchJobInputs& inputs, int numPoses, engine::JobHandle dependsOn) {
  TrajectoryCostJob<N> job{};
  // Same contract as for the pose costs: the incoming handle and false when nothing was scheduled.
  if (!MakeTrajectoryCostJob<N>(inputs, numPoses, job)) return {dependsOn, false};
  return {engine::Jobs::ScheduleParallelFor(job, numPoses, kCostJobBatchSize, dependsOn), true};
}

// F selects how favour tags act and E whether the clip inputs are supplied. Both are template
// arguments, so each instance is given just the inputs its variant needs. The pose count is taken
// as it comes, so the caller must keep it within the buffers.
template <EMinimaFavour F, bool E>
engine::JobHandle ScheduleMinima(const MinimaJobInputs& in, int numPoses, engine::JobHandle dependsOn) {
  FindMinimaJob<F, E> job{};
  job.PoseCosts = in.PoseCosts;
  job.TrajCosts = in.TrajCosts;
  job.PoseFavour = in.PoseFavour;
  job.ChosenPoseId = in.ChosenPoseId;
  job.ChosenPoseCost = in.ChosenPoseCost;
  // Has to equal the step of Batches::Execute below, which hands the job one batch of this length
  // at a time.
  job.BatchSize = kMinimaBatchSize;
  // The plain variant leaves the tag inputs at their defaults, so its caller need not fill them.
  if constexpr (F != EMinimaFavour::Plain) {
    job.PoseFavourTags = in.PoseFavourTags;
    job.FavourTags = in.FavourTags;
    job.FavourMultiplier = in.FavourMultiplier;
  }
  if constexpr (E) {
    job.PoseClipIds = in.PoseClipIds;
    job.CurrentClipId = in.CurrentClipId;
  }
  // One task per kCostJobBatchSize poses, each running the job's batches of 64 in order: the slots
  // and their values are those of 64-pose tasks, without handing hundreds of tiny tasks to the
  // workers (with 14 workers, 782 tasks of 64 took 77-102 us for 12-21 us of work).
  struct Batches {
    FindMinimaJob<F, E> job;
    void Execute(int start, int count) const {
      // Cuts the task's range into batches, the last one possibly short: start 0 and count 150
      // with batches of 64 give (0, 64), (64, 64) and (128, 22).
      for (int s = start; s < start + count; s += kMinimaBatchSize)
        job.Execute(s, std::min(kMinimaBatchSize, start + count - s));
    }
  };
  // Keeps each task's start on a batch boundary. Otherwise a batch could be split between two
  // tasks, and the batches would no longer be those of 64-pose tasks.
  static_assert(kCostJobBatchSize % kMinimaBatchSize == 0);
  return engine::Jobs::ScheduleParallelFor(Batches{job}, numPoses, kCostJobBatchSize, dependsOn);
}

}  // namespace

// Fills the job without scheduling it. When it returns false the job must not be run: a missing
// pose or bad count leaves it untouched, but a bad interval leaves it with weights and no poses or
// output.
template <int M, bool V>
bool MakePoseCostJob(const SearchJobInputs& inputs, int numPoses, ComputePoseCosts<M, V>& job) {
  // Tested first because the current pose is dereferenced further down.
  if (inputs.CurrentPose == nullptr) {
    engine::Log::Error("Zuv: pose-cost job not scheduled: no current pose");
    return false;
  }
  const std::span<const PackedPose<M>> poses = inputs.Packed.Poses<M>();
  if (!CheckCount("pose-cost", numPoses, poses.size(), inputs.PoseCosts.size())) return false;

  // Resets the whole job, so a job object that is used again keeps nothing from its last set-up.
  job = ComputePoseCosts<M, V>{};
  // The lane weights are a base of the job, so assigning through the base reference sets them all
  // and leaves the job's other members alone.
  static_cast<PoseLaneWeights<M>&>(job) = MakePoseLaneWeights<M>(inputs.Calibration);
  // The test below is written as !(x > 0) because every comparison with NaN is false, so NaN fails
  // it together with zero and negatives. Infinity passes that part and needs the isfinite test.
  // The basic method uses no interval and accepts whatever is stored there.
  if constexpr (V) {
    // A zero, negative or NaN interval would divide every resultant term into infinity or NaN, and
    // a NaN cost never wins: the search would silently fall back to nothing.
    if (!(inputs.PoseInterval > 0.0f) || !std::isfinite(inputs.PoseInterval)) {
      engine::Log::Error("Zuv: pose-cost job not scheduled: velocity costing needs a positive pose interval (got " +
                         std::to_string(inputs.PoseInterval) + ")");
      return false;
    }
    job.ResultantVelocityWeight = inputs.Calibration.PoseResultantVelocityMultiplier;
    job.PoseInterval = inputs.PoseInterval;
  }
  // Hands over the whole packed span, even when fewer poses are asked for; the count given to the
  // scheduler limits the work.
  job.InputPoses = poses;
  job.DesiredPose = PackDesiredPose<M>(*inputs.CurrentPose);
  job.GoalCosts = inputs.PoseCosts;
  return true;
}

// All checks come before the job is written, so a false return leaves it unchanged. An empty goal
// is not an error: the job then compares with the initial values of PackDesiredTrajectory.
template <int N> bool MakeTrajectoryCostJob(const SearchJobInputs& inputs, int numPoses, TrajectoryCostJob<N>& job) {
  const std::span<const PackedTrajectory<N>> trajectories = inputs.Packed.Trajectories<N>();
  if (!CheckCount("trajectory-cost", numPoses, trajectories.size(), inputs.TrajCosts.size())) return false;
  const TrajectoryMultipliers multipliers = MakeTrajectoryMultipliers(inputs.Calibration);
  job = TrajectoryCostJob<N>{};
  job.InputTrajectories = trajectories;
  job.DesiredTrajectory = PackDesiredTrajectory<N>(inputs.DesiredGoal);
  job.TrajPosMultiplier = multipliers.Position;
  job.TrajFAngleMultiplier = multipliers.Facing;
  job.GoalCosts = inputs.TrajCosts;
  return true;
}

// Folds the calibration into one weight per lane. With a ratio of 0.6, k is 0.4; an aspect
// multiplier of 1.5 gives kp = 1.5 x 0.4 x 2 = 1.2, and a joint weight of 0.5 makes that position
// lane 0.6. The factor 2 makes a ratio of 0.5 neutral, and a ratio of 1 brings every pose weight
// to 0.
template <int M> PoseLaneWeights<M> MakePoseLaneWeights(const SearchCalibration& c) {
  const float k = 1.0f - c.PoseTrajectoryRatio;
  const float kp = c.PoseAspectMultiplier * k * 2.0f;
  const float kv = c.PoseVelocityWeight * k * 2.0f;
  PoseLaneWeights<M> w{};
  for (int j = 0; j < M; ++j) {
    JointPositionLane<M>(w, j) = kp * WeightAt(c.JointPositionWeights, j, kDefaultJointPositionWeight);
    JointVelocityLane<M>(w, j) = kv * WeightAt(c.JointVelocityWeights, j, kDefaultJointVelocityWeight);
  }
  // The body has no weight of its own in the calibration and takes the shared velocity factor.
  BodyVelocityLane<M>(w) = kv;
  return w;
}

// The counterpart of the pose weights, scaled by the ratio itself instead of 1 - ratio. A ratio of
// 0.6 with a position multiplier of 1.5 gives 1.5 x 0.6 x 2 = 1.8, so raising the ratio moves
// weight from pose to trajectory.
TrajectoryMultipliers MakeTrajectoryMultipliers(const SearchCalibration& c) {
  return {c.TrajPosMultiplier * c.PoseTrajectoryRatio * 2.0f, c.TrajFAngleMultiplier * c.PoseTrajectoryRatio * 2.0f};
}

// Writes the current pose through the lane setters for M, so that it can be compared with the
// database records lane by lane.
template <int M> PackedPose<M> PackDesiredPose(const PoseData& pose) {
  PackedPose<M> packed{};
  // Takes the smaller count: with M = 5 and three joints in the pose, joints 3 and 4 keep their
  // initial values, and joints beyond M are ignored.
  const int joints = std::min(M, static_cast<int>(pose.JointsData.size()));
  for (int j = 0; j < joints; ++j) {
    const JointData& joint = pose.JointsData[static_cast<std::size_t>(j)];
    SetJoint<M>(packed, j, joint.Position, joint.Velocity);
  }
  SetBodyVelocity<M>(packed, pose.LocalVelocity);
  return packed;
}

// Packs up to N goal points in order. Extra points are dropped, and missing ones keep their
// initial values and still take part in the cost.
template <int N> PackedTrajectory<N> PackDesiredTrajectory(std::span<const TrajectoryPoint> goal) {
  PackedTrajectory<N> packed{};
  const int points = std::min(N, static_cast<int>(goal.size()));
  for (int k = 0; k < points; ++k) {
    const TrajectoryPoint& p = goal[static_cast<std::size_t>(k)];
    SetTrajectoryPoint<N>(packed, k, p.Position, p.FacingAngle);
  }
  return packed;
}

// The named instance whose address goes into the bind tables, so its signature has to fit
// GeneratePoseJob.
template <int M, bool VelCost>
CostJobResult GeneratePoseCostJob(const SearchJobInputs& inputs, int numPoses, engine::JobHandle dependsOn) {
  return GeneratePoseCostJobImpl<M, VelCost>(inputs, numPoses, dependsOn);
}

template <int N>
CostJobResult GenerateTrajectoryCostJob(const SearchJobInputs& inputs, int numPoses, engine::JobHandle dependsOn) {
  return GenerateTrajectoryCostJobImpl<N>(inputs, numPoses, dependsOn);
}

// Returns null after logging when no job fits, so the caller must test the pointer before calling
// it.
GeneratePoseJob BindPoseJob(int jointCount, EPoseMatchMethod method) {
  // Entry i must be the instance for i + 1 joints: a count of 3 reads index 2. The two tables must
  // keep the same order and length.
  static constexpr GeneratePoseJob kBasic[] = {&GeneratePoseCostJob<1, false>, &GeneratePoseCostJob<2, false>,
                                               &GeneratePoseCostJob<3, false>, &GeneratePoseCostJob<4, false>,
                                               &GeneratePoseCostJob<5, false>, &GeneratePoseCostJob<6, false>,
                                               &GeneratePoseCostJob<7, false>, &GeneratePoseCostJob<8, false>};
  static constexpr GeneratePoseJob kVelCost[] = {&GeneratePoseCostJob<1, true>, &GeneratePoseCostJob<2, true>,
                                                 &GeneratePoseCostJob<3, true>, &GeneratePoseCostJob<4, true>,
                                                 &GeneratePoseCostJob<5, true>, &GeneratePoseCostJob<6, true>,
                                                 &GeneratePoseCostJob<7, true>, &GeneratePoseCostJob<8, true>};
  // Guards the table index, so the limits must agree with the table length of 8.
  if (jointCount < kMinPoseJoints || jointCount > kMaxPoseJoints) {
    engine::Log::Error("Zuv: no pose-cost job for " + std::to_string(jointCount) +
                       " matched joints (1 - 8 are supported); pose search is off");
    return nullptr;
  }
  // There is no default label because the method is a stored integer and may hold a value outside
  // the enumeration. Such a value falls through to the error below.
  switch (method) {
    case EPoseMatchMethod::Basic:
      return kBasic[jointCount - 1];
    case EPoseMatchMethod::VelocityCosting:
      return kVelCost[jointCount - 1];
  }
  engine::Log::Error("Zuv: no pose-cost job for pose match method " + std::to_string(static_cast<int>(method)) +
                     "; pose search is off");
  return nullptr;
}

// Same contract as BindPoseJob: null, with an error logged, for a count outside the limits. Those
// limits must agree with the table's 12 entries, where a count of 12 reads index 11.
GenerateTrajectoryJob BindTrajectoryJob(int pointCount) {
  static constexpr GenerateTrajectoryJob kJobs[] = {
      &GenerateTrajectoryCostJob<1>,  &GenerateTrajectoryCostJob<2>,  &GenerateTrajectoryCostJob<3>,
      &GenerateTrajectoryCostJob<4>,  &GenerateTrajectoryCostJob<5>,  &GenerateTrajectoryCostJob<6>,
      &GenerateTrajectoryCostJob<7>,  &GenerateTrajectoryCostJob<8>,  &GenerateTrajectoryCostJob<9>,
      &GenerateTrajectoryCostJob<10>, &GenerateTrajectoryCostJob<11>, &GenerateTrajectoryCostJob<12>};
  if (pointCount < kMinTrajectoryPoints || pointCount > kMaxTrajectoryPoints) {
    engine::Log::Error("Zuv: no trajectory-cost job for " + std::to_string(pointCount) +
                       " trajectory points (1 - 12 are supported); pose search is off");
    return nullptr;
  }
  return kJobs[pointCount - 1];
}

// Takes the values over unscaled. The pose-trajectory ratio is applied later, when the lane
// weights and multipliers are made, so scaling here would count it twice.
SearchCalibration MakeSearchCalibration(const CalibrationData& c) {
  SearchCalibration s;
  s.PoseTrajectoryRatio = c.PoseTrajectoryRatio;
  s.PoseVelocityWeight = c.PoseVelocityWeight;
  s.PoseAspectMultiplier = c.PoseAspectMultiplier;
  s.PoseResultantVelocityMultiplier = c.PoseResultantVelocityMultiplier;
  s.TrajPosMultiplier = c.TrajPosMultiplier;
  s.TrajFAngleMultiplier = c.TrajFAngleMultiplier;
  s.JointPositionWeights = c.JointPositionWeights;
  s.JointVelocityWeights = c.JointVelocityWeights;
  return s;
}

// Passes on the array of each count listed here, since the count to search is picked later through
// Poses<M>() or Trajectories<N>().
PackedSearchArrays MakePackedSearchArrays(const PackedPoseArrays& c) {
  PackedSearchArrays a;
  a.PosesPacked_01 = c.PosesPacked_01.AsReadOnly();
  a.PosesPacked_02 = c.PosesPacked_02.AsReadOnly();
  a.PosesPacked_03 = c.PosesPacked_03.AsReadOnly();
  a.PosesPacked_04 = c.PosesPacked_04.AsReadOnly();
  a.PosesPacked_05 = c.PosesPacked_05.AsReadOnly();
  a.PosesPacked_06 = c.PosesPacked_06.AsReadOnly();
  a.PosesPacked_07 = c.PosesPacked_07.AsReadOnly();
  a.PosesPacked_08 = c.PosesPacked_08.AsReadOnly();
  a.TrajectoriesPacked_01 = c.TrajectoriesPacked_01.AsReadOnly();
  a.TrajectoriesPacked_02 = c.TrajectoriesPacked_02.AsReadOnly();
  a.TrajectoriesPacked_03 = c.TrajectoriesPacked_03.AsReadOnly();
  a.TrajectoriesPacked_04 = c.TrajectoriesPacked_04.AsReadOnly();
  a.TrajectoriesPacked_06 = c.TrajectoriesPacked_06.AsReadOnly();
  a.TrajectoriesPacked_08 = c.TrajectoriesPacked_08.AsReadOnly();
  a.TrajectoriesPacked_09 = c.TrajectoriesPacked_09.AsReadOnly();
  a.TrajectoriesPacked_12 = c.TrajectoriesPacked_12.AsReadOnly();
  return a;
}

// Fills only the inputs that belong to the database. The caller still has to set the costs, the
// output slots, the tags with their method and multiplier, and the current clip before scheduling.
MinimaJobInputs MakeMinimaJobInputs(const PackedPoseArrays& c) {
  MinimaJobInputs in;
  in.PoseFavour = c.FavourPacked.AsReadOnly();
  in.PoseFavourTags = c.FavourTagsPacked.AsReadOnly();
  in.PoseClipIds = c.ClipIdsPacked.AsReadOnly();
  return in;
}

// Turns two run-time choices, the favour mode and the clip change, into one of eight job
// instances, so that neither has to be passed to the job as a value.
engine::JobHandle ScheduleMinimaJob(const MinimaJobInputs& in, bool enforceClipChange, int numPoses,
                                    engine::JobHandle dependsOn) {
  switch (SelectMinimaFavour(in.FavourTags, in.FavourTagMethod)) {
    case EMinimaFavour::Plain:
      return enforceClipChange ? ScheduleMinima<EMinimaFavour::Plain, true>(in, numPoses, dependsOn)
                               : ScheduleMinima<EMinimaFavour::Plain, false>(in, numPoses, dependsOn);
    case EMinimaFavour::Inclusive:
      return enforceClipChange ? ScheduleMinima<EMinimaFavour::Inclusive, true>(in, numPoses, dependsOn)
                               : ScheduleMinima<EMinimaFavour::Inclusive, false>(in, numPoses, dependsOn);
    case EMinimaFavour::Stacking:
      return enforceClipChange ? ScheduleMinima<EMinimaFavour::Stacking, true>(in, numPoses, dependsOn)
                               : ScheduleMinima<EMinimaFavour::Stacking, false>(in, numPoses, dependsOn);
    // Shares its branch with default, so a mode without a case of its own is searched as
    // Exclusive.
    case EMinimaFavour::Exclusive:
    default:
      return enforceClipChange ? ScheduleMinima<EMinimaFavour::Exclusive, true>(in, numPoses, dependsOn)
                               : ScheduleMinima<EMinimaFavour::Exclusive, false>(in, numPoses, dependsOn);
  }
}

// The templates are defined here, so other units can link only the counts listed below. A new
// count needs a line here, an entry in the bind tables and higher limits.
#define ZUV_POSE_SETUP(M)                                                                               \
  template PoseLaneWeights<M> MakePoseLaneWeights<M>(const SearchCalibration&);                         \
  template PackedPose<M> PackDesiredPose<M>(const PoseData&);                                           \
  template CostJobResult GeneratePoseCostJob<M, false>(const SearchJobInputs&, int, engine::JobHandle); \
  template CostJobResult GeneratePoseCostJob<M, true>(const SearchJobInputs&, int, engine::JobHandle);  \
  template bool MakePoseCostJob<M, false>(const SearchJobInputs&, int, ComputePoseCosts<M, false>&);    \
  template bool MakePoseCostJob<M, true>(const SearchJobInputs&, int, ComputePoseCosts<M, true>&);
ZUV_POSE_SETUP(1)
ZUV_POSE_SETUP(2)
ZUV_POSE_SETUP(3)
ZUV_POSE_SETUP(4)
ZUV_POSE_SETUP(5)
ZUV_POSE_SETUP(6)
ZUV_POSE_SETUP(7)
ZUV_POSE_SETUP(8)
#undef ZUV_POSE_SETUP

#define ZUV_TRAJECTORY_SETUP(N)                                                                        \
  template PackedTrajectory<N> PackDesiredTrajectory<N>(std::span<const TrajectoryPoint>);             \
  template CostJobResult GenerateTrajectoryCostJob<N>(const SearchJobInputs&, int, engine::JobHandle); \
  template bool MakeTrajectoryCostJob<N>(const SearchJobInputs&, int, TrajectoryCostJob<N>&);
ZUV_TRAJECTORY_SETUP(1)
ZUV_TRAJECTORY_SETUP(2)
ZUV_TRAJECTORY_SETUP(3)
ZUV_TRAJECTORY_SETUP(4)
ZUV_TRAJECTORY_SETUP(5)
ZUV_TRAJECTORY_SETUP(6)
ZUV_TRAJECTORY_SETUP(7)
ZUV_TRAJECTORY_SETUP(8)
ZUV_TRAJECTORY_SETUP(9)
ZUV_TRAJECTORY_SETUP(10)
ZUV_TRAJECTORY_SETUP(11)
ZUV_TRAJECTORY_SETUP(12)
#undef ZUV_TRAJECTORY_SETUP

}  // namespace Zuv
