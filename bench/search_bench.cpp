// Pose-search benchmarks:
//  - Kernel/Pose<M>/<family> and Kernel/Trajectory<N>: ns per pose of each cost kernel on the
//    calling thread over a 50k-pose copy, in the batches a search schedules (kCostJobBatchSize),
//    next to Reference/... (the plain scalar formula), with the bytes each kernel reads per pose as
//    bytes_per_second;
//  - Bandwidth/...: the single-thread read bandwidth of this machine (a vectorised streaming sum over
//    a buffer far larger than the last-level cache, and over one that fits in it);
//  - Minima/...: each minima variant over 50k poses;
//  - Search/poses/animators/workers: full search latency from scheduling the cost jobs to the chosen
//    pose (M = 3, N = 4), each animator with its own buffers, flushing every 8 animators; workers 0
//    runs everything on the calling thread. Search/Loaded repeats the 50k-pose search and the 1k-pose
//    x 8-animator search (all workers) beside a competing load of one busy thread per hardware
//    thread; target: its median (p50_us) within 3x of the quiet one.
//  - MotionSearch/db/poses/animators/workers/mode: the full scan and the pruned search (warm and
//    cold queries, in one job or in parts) on databases sampled from the synthetic clips, from the
//    real takes and at random, with poses costed and bounds computed per search; the pruned modes
//    also time where an iteration goes (prepare_us on the calling thread, work_us summed over the
//    jobs, longest_us, last_end_us). Scaling/Spin: equal jobs of pure arithmetic handed off the
//    same way, the speed-up the machine itself gives at its present load.
//  - BoxPrunedSearch/db/poses/warm: the usual box-pruned nearest-neighbour search over a flat
//    feature vector (27 floats a pose, boxes of 64 and 16 poses, warm queries starting from the
//    current pose's distance) on the same databases and queries, one search at a time: the
//    reference MotionSearch's pruned modes are read against.
// With ZUV_BENCH_SMOKE=1 in the environment every size shrinks to a quick check.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_databases.h"
#include "bench/competing_load.h"
#include "database/native/packed_types.h"
#include "database/native/zuv_native_anim_data.h"
#include "database/search/minima_jobs.h"
#include "database/search/pose_cost_jobs.h"
#include "database/search/pruned_search.h"
#include "database/search/search_setups.h"
#include "database/search/trajectory_cost_jobs.h"
#include "engine/jobs/jobs.h"
#include "engine/jobs/native_array.h"
#include "samples/demo/synthetic_database.h"
#include "samples/synthetic/synthetic_clips.h"
#include "samples/synthetic/synthetic_humanoid.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using namespace Zuv;

bool Smoke() {
  const char* v = std::getenv("ZUV_BENCH_SMOKE");
  return v != nullptr && v[0] != '\0' && v[0] != '0';
}

int KernelPoseCount() { return Smoke() ? 256 : 50000; }

std::mt19937& Rng() {
  static std::mt19937 rng(20261230);
  return rng;
}

glm::vec3 RandomVec(float range) {
  std::uniform_real_distribution<float> d(-range, range);
  return {d(Rng()), d(Rng()), d(Rng())};
}

template <int M> PackedPose<M> RandomPose() {
  PackedPose<M> p{};
  for (int j = 0; j < M; ++j) SetJoint<M>(p, j, RandomVec(1.0f), RandomVec(3.0f));
  SetBodyVelocity<M>(p, RandomVec(4.0f));
  return p;
}

template <int N> PackedTrajectory<N> RandomTrajectory() {
  std::uniform_real_distribution<float> facing(0.0f, 360.0f);
  PackedTrajectory<N> t{};
  for (int k = 0; k < N; ++k) SetTrajectoryPoint<N>(t, k, RandomVec(3.0f), facing(Rng()));
  return t;
}

template <class T, class Gen> engine::NativeArray<T> MakeArray(int n, Gen gen) {
  engine::NativeArray<T> a(n);
  for (int i = 0; i < n; ++i) a[i] = gen();
  return a;
}

// ---- kernels -----------------------------------------------------------------------------------

template <int M, bool V> struct PoseKernelFixture {
  engine::NativeArray<PackedPose<M>> poses;
  engine::NativeArray<float> costs;
  ComputePoseCosts<M, V> job{};

  PoseKernelFixture() : poses(MakeArray<PackedPose<M>>(KernelPoseCount(), RandomPose<M>)), costs(KernelPoseCount()) {
    static_cast<PoseLaneWeights<M>&>(job) = MakePoseLaneWeights<M>(SearchCalibration{});
    if constexpr (V) {
      job.ResultantVelocityWeight = 0.2f;
      job.PoseInterval = 0.1f;
    }
    job.InputPoses = poses.AsReadOnly();
    job.DesiredPose = RandomPose<M>();
    job.GoalCosts = costs.AsSpan();
  }
};

void SetPoseCounters(benchmark::State& state, int n, std::size_t bytesPerPose) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * n * static_cast<std::int64_t>(bytesPerPose));
  state.counters["ns_per_pose"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <int M, bool V> void PoseKernel(benchmark::State& state) {
  PoseKernelFixture<M, V> f;
  const int n = f.poses.Length();
  for (auto _ : state) {
    engine::Jobs::RunParallelFor(f.job, n, kCostJobBatchSize);
    benchmark::DoNotOptimize(f.costs.data());
    benchmark::ClobberMemory();
  }
  SetPoseCounters(state, n, sizeof(PackedPose<M>) + sizeof(float));
}

template <int M, bool V> void PoseReference(benchmark::State& state) {
  PoseKernelFixture<M, V> f;
  const int n = f.poses.Length();
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) f.costs[i] = PoseCostReference<M, V>(f.job, f.poses[i]);
    benchmark::DoNotOptimize(f.costs.data());
    benchmark::ClobberMemory();
  }
  SetPoseCounters(state, n, sizeof(PackedPose<M>) + sizeof(float));
}

template <int N> struct TrajectoryKernelFixture {
  engine::NativeArray<PackedTrajectory<N>> trajectories;
  engine::NativeArray<float> costs;
  TrajectoryCostJob<N> job{};

  TrajectoryKernelFixture()
      : trajectories(MakeArray<PackedTrajectory<N>>(KernelPoseCount(), RandomTrajectory<N>)), costs(KernelPoseCount()) {
    const TrajectoryMultipliers m = MakeTrajectoryMultipliers(SearchCalibration{});
    job.InputTrajectories = trajectories.AsReadOnly();
    job.DesiredTrajectory = RandomTrajectory<N>();
    job.TrajPosMultiplier = m.Position;
    job.TrajFAngleMultiplier = m.Facing;
    job.GoalCosts = costs.AsSpan();
  }
};

template <int N> void TrajectoryKernel(benchmark::State& state) {
  TrajectoryKernelFixture<N> f;
  const int n = f.trajectories.Length();
  for (auto _ : state) {
    engine::Jobs::RunParallelFor(f.job, n, kCostJobBatchSize);
    benchmark::DoNotOptimize(f.costs.data());
    benchmark::ClobberMemory();
  }
  SetPoseCounters(state, n, sizeof(PackedTrajectory<N>) + sizeof(float));
}

template <int N> void TrajectoryReference(benchmark::State& state) {
  TrajectoryKernelFixture<N> f;
  const int n = f.trajectories.Length();
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) f.costs[i] = TrajectoryCostReference(f.job, f.trajectories[i]);
    benchmark::DoNotOptimize(f.costs.data());
    benchmark::ClobberMemory();
  }
  SetPoseCounters(state, n, sizeof(PackedTrajectory<N>) + sizeof(float));
}

// ---- bandwidth ---------------------------------------------------------------------------------

// Sum of every float of the buffer, four independent vector accumulators so that the loads, not
// the adds, set the pace.
float StreamingSum(const float* p, std::size_t n) {
#if defined(__SSE2__)
  __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    a0 = _mm_add_ps(a0, _mm_load_ps(p + i));
    a1 = _mm_add_ps(a1, _mm_load_ps(p + i + 4));
    a2 = _mm_add_ps(a2, _mm_load_ps(p + i + 8));
    a3 = _mm_add_ps(a3, _mm_load_ps(p + i + 12));
  }
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, _mm_add_ps(_mm_add_ps(a0, a1), _mm_add_ps(a2, a3)));
  float s = lanes[0] + lanes[1] + lanes[2] + lanes[3];
  for (; i < n; ++i) s += p[i];
  return s;
#else
  float s = 0.0f;
  for (std::size_t i = 0; i < n; ++i) s += p[i];
  return s;
#endif
}

void Bandwidth(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  engine::NativeArray<float> buffer(static_cast<int>(bytes / sizeof(float)));
  for (int i = 0; i < buffer.Length(); ++i) buffer[i] = static_cast<float>(i & 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(StreamingSum(buffer.data(), static_cast<std::size_t>(buffer.Length())));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// ---- minima ------------------------------------------------------------------------------------

template <EMinimaFavour F, bool E> void Minima(benchmark::State& state) {
  const int n = KernelPoseCount();
  std::uniform_real_distribution<float> d(0.0f, 10.0f);
  engine::NativeArray<float> pose = MakeArray<float>(n, [&] { return d(Rng()); });
  engine::NativeArray<float> traj = MakeArray<float>(n, [&] { return d(Rng()); });
  engine::NativeArray<float> favour = MakeArray<float>(n, [] { return 1.0f; });
  engine::NativeArray<ETags> tags = MakeArray<ETags>(n, [] { return static_cast<ETags>(Rng()() & 0xFu); });
  engine::NativeArray<int> clips = MakeArray<int>(n, [] { return static_cast<int>(Rng()() % 40u); });
  const int batches = (n + 63) / 64;
  engine::NativeArray<int> ids(batches);
  engine::NativeArray<float> costs(batches);
  FindMinimaJob<F, E> job{};
  job.PoseCosts = pose.AsReadOnly();
  job.TrajCosts = traj.AsReadOnly();
  job.PoseFavour = favour.AsReadOnly();
  job.ChosenPoseId = ids.AsSpan();
  job.ChosenPoseCost = costs.AsSpan();
  if constexpr (F != EMinimaFavour::Plain) {
    job.PoseFavourTags = tags.AsReadOnly();
    job.FavourTags = static_cast<ETags>(0b0110);
    job.FavourMultiplier = 0.8f;
  }
  if constexpr (E) {
    job.PoseClipIds = clips.AsReadOnly();
    job.CurrentClipId = 3;
  }
  for (auto _ : state) {
    engine::Jobs::RunParallelFor(job, n, kMinimaBatchSize);
    benchmark::DoNotOptimize(ReduceMinima(ids.AsReadOnly(), costs.AsReadOnly(), batches));
  }
  state.counters["ns_per_pose"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- full search -------------------------------------------------------------------------------

constexpr int kSearchJoints = 3;
constexpr int kSearchPoints = 4;

// One shared native copy (M = 3, N = 4).
struct SearchDatabase {
  engine::NativeArray<Pose3> poses;
  engine::NativeArray<Trajectory4> trajectories;
  engine::NativeArray<float> favour;
  engine::NativeArray<ETags> favourTags;
  engine::NativeArray<int> clips;

  explicit SearchDatabase(int n)
      : poses(MakeArray<Pose3>(n, RandomPose<3>)),
        trajectories(MakeArray<Trajectory4>(n, RandomTrajectory<4>)),
        favour(MakeArray<float>(n, [] { return 1.0f; })),
        favourTags(n),
        clips(MakeArray<int>(n, [] { return static_cast<int>(Rng()() % 50u); })) {}
};

// One simulated animator: its own cost and minima buffers, current pose, goal and handles.
struct SimAnimator {
  engine::NativeArray<float> poseCosts, trajCosts, chosenCosts;
  engine::NativeArray<int> chosenIds;
  PoseData current;
  std::vector<TrajectoryPoint> goal;
  engine::JobHandle poseHandle, trajHandle, minimaHandle;
  int chosen = -1;

  explicit SimAnimator(int n)
      : poseCosts(n),
        trajCosts(n),
        chosenCosts((n + 63) / 64),
        chosenIds((n + 63) / 64),
        current(0, 0, 0, 0.0f, RandomVec(2.0f), kSearchJoints, kSearchPoints, 1.0f, ETags::None, ETags::None,
                EGenericTags::None, EUserTags::None, EZuvAnimtype::Composite) {
    for (auto& j : current.JointsData) j = JointData(RandomVec(1.0f), RandomVec(3.0f));
    for (int k = 0; k < kSearchPoints; ++k) goal.emplace_back(RandomVec(3.0f), static_cast<float>(k) * 20.0f);
  }
};

void RunSearch(benchmark::State& state, bool loaded) {
  const int poses = static_cast<int>(state.range(0));
  const int animatorCount = static_cast<int>(state.range(1));
  const int workers = static_cast<int>(state.range(2));
  engine::Jobs::SetWorkerCount(workers);

  SearchDatabase db(poses);
  std::vector<std::unique_ptr<SimAnimator>> animators;
  for (int a = 0; a < animatorCount; ++a) animators.push_back(std::make_unique<SimAnimator>(poses));
  const GeneratePoseJob poseJob = BindPoseJob(kSearchJoints, EPoseMatchMethod::VelocityCosting);
  const GenerateTrajectoryJob trajJob = BindTrajectoryJob(kSearchPoints);
  PackedSearchArrays packed;
  packed.PosesPacked_03 = db.poses.AsReadOnly();
  packed.TrajectoriesPacked_04 = db.trajectories.AsReadOnly();
  const SearchCalibration calibration;
  const int batches = (poses + 63) / 64;

  const std::unique_ptr<bench::CompetingLoad> load = loaded ? std::make_unique<bench::CompetingLoad>() : nullptr;
  bench::IterationTimes times;
  for (auto _ : state) {
    times.Start();
    // Phase 1: every animator schedules its two cost jobs; hand-off every 8 and after the last.
    for (int a = 0; a < animatorCount; ++a) {
      SimAnimator& an = *animators[static_cast<std::size_t>(a)];
      SearchJobInputs in;
      in.CurrentPose = &an.current;
      in.DesiredGoal = an.goal;
      in.Calibration = calibration;
      in.PoseInterval = 0.1f;
      in.Packed = packed;
      in.PoseCosts = an.poseCosts.AsSpan();
      in.TrajCosts = an.trajCosts.AsSpan();
      an.poseHandle = poseJob(in, poses, an.poseHandle).Handle;
      an.trajHandle = trajJob(in, poses, an.trajHandle).Handle;
      if ((a + 1) % 8 == 0) engine::Jobs::ScheduleBatchedJobs();
    }
    engine::Jobs::ScheduleBatchedJobs();
    // Phase 2: complete, minima, reduction, animator by animator.
    for (auto& an : animators) {
      an->poseHandle.Complete();
      an->trajHandle.Complete();
      MinimaJobInputs m;
      m.PoseCosts = an->poseCosts.AsReadOnly();
      m.TrajCosts = an->trajCosts.AsReadOnly();
      m.PoseFavour = db.favour.AsReadOnly();
      m.PoseFavourTags = db.favourTags.AsReadOnly();
      m.PoseClipIds = db.clips.AsReadOnly();
      m.ChosenPoseId = an->chosenIds.AsSpan();
      m.ChosenPoseCost = an->chosenCosts.AsSpan();
      an->minimaHandle = ScheduleMinimaJob(m, false, poses, an->minimaHandle);
      an->minimaHandle.Complete();
      an->chosen = ReduceMinima(an->chosenIds.AsReadOnly(), an->chosenCosts.AsReadOnly(), batches).PackedIndex;
      benchmark::DoNotOptimize(an->chosen);
    }
    times.Stop();
  }
  times.Report(state);
  state.counters["us_per_search"] = benchmark::Counter(
      static_cast<double>(animatorCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["workers"] = workers;
  engine::Jobs::SetWorkerCount(-1);
}

void Search(benchmark::State& state) { RunSearch(state, false); }
void SearchLoaded(benchmark::State& state) { RunSearch(state, true); }

// ---- pruned search on motion databases ---------------------------------------------------------

enum class DbKind { SyntheticClips = 0, RealTakes = 1, Random = 2 };
// Pruned modes 3 and 4 split each search into the parts PrunedPartsFor gives for the threads
// taking jobs (the workers and the calling thread): cold searches into parts, warm ones not.
// Modes 5 and 6 are 3 and 4 with the calling thread busy elsewhere: it hands the searches off and
// then polls for their end instead of completing them, so that only the workers search.
enum class SearchMode {
  Full = 0,
  PrunedWarm = 1,
  PrunedCold = 2,
  PartsWarm = 3,
  PartsCold = 4,
  WorkersWarm = 5,
  WorkersCold = 6
};
bool IsCold(SearchMode m) {
  return m == SearchMode::PrunedCold || m == SearchMode::PartsCold || m == SearchMode::WorkersCold;
}
bool CallerPolls(SearchMode m) { return m == SearchMode::WorkersWarm || m == SearchMode::WorkersCold; }

struct MotionDb {
  std::unique_ptr<ZuvAnimData> data;
  std::unique_ptr<ZuvNativeAnimData> copy;
};

// Built once per kind and size (null when the real takes are absent).
const MotionDb* GetMotionDb(DbKind kind, int poses) {
  static std::vector<std::pair<std::pair<int, int>, std::unique_ptr<MotionDb>>> cache;
  for (auto& [key, db] : cache)
    if (key.first == static_cast<int>(kind) && key.second == poses) return db.get();
  std::unique_ptr<ZuvAnimData> base;
  if (kind == DbKind::Random) {
    ZuvSamples::SyntheticDatabaseDesc layout;
    layout.poseCount = poses;
    layout.jointCount = 3;
    layout.pointCount = 4;
    layout.predictionTimes = {-0.2f, 0.2f, 0.4f, 0.6f};
    layout.clipCount = std::max(1, poses / 600);
    layout.poseInterval = bench::kBenchPoseInterval;
    base = ZuvSamples::MakeSyntheticDatabase(layout);
  } else {
    static engine::Avatar synthetic = engine::CreateSyntheticHumanoid();
    static engine::SyntheticClipSet clips = engine::CreateSyntheticClips();
    static bench::ImportedTakes takes = bench::RealTakes();
    std::vector<const engine::AnimationClip*> list;
    const engine::Avatar* avatar = &synthetic;
    if (kind == DbKind::SyntheticClips) {
      for (const auto& c : clips.clips) list.push_back(c.get());
    } else {
      if (takes.clips.empty()) return nullptr;
      avatar = &takes.avatar;
      for (const auto& c : takes.clips) list.push_back(c.get());
    }
    const std::unique_ptr<ZuvAnimData> sampled = bench::SampledClipData(*avatar, list);
    base = bench::TiledData(*sampled, poses, 77u + static_cast<std::uint32_t>(kind));
  }
  auto db = std::make_unique<MotionDb>();
  db->data = std::move(base);
  db->copy = std::make_unique<ZuvNativeAnimData>(ETags::None);
  db->copy->Initialize(*db->data);
  cache.emplace_back(std::make_pair(static_cast<int>(kind), poses), std::move(db));
  return cache.back().second.get();
}

// One query as an animator would search: warm = the character plays pose p and the goal roughly
// follows it (the successor is the first candidate); cold = the goal belongs to an unrelated pose
// turned by up to 90 degrees, and no first candidate is given.
struct BenchQuery {
  PoseData pose;
  std::vector<TrajectoryPoint> goal;
  PrunedSearchSettings settings;
};

BenchQuery MakeBenchQuery(const MotionDb& db, bool warm, std::mt19937& rng) {
  const ZuvNativeAnimData& copy = *db.copy;
  const int n = copy.PoseCount();
  std::uniform_int_distribution<int> pick(0, n - 1);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  const int p = pick(rng);
  BenchQuery q;
  q.pose = db.data->Poses[static_cast<std::size_t>(copy.UsedPoseIds[static_cast<std::size_t>(p)])];
  for (auto& j : q.pose.JointsData) j.Velocity += glm::vec3(noise(rng), noise(rng), noise(rng)) * 0.02f;
  if (warm) {
    q.goal = q.pose.Trajectory;
    for (auto& t : q.goal) {
      t.Position += glm::vec3(noise(rng), 0.0f, noise(rng)) * 0.05f;
      t.FacingAngle += noise(rng) * 3.0f;
    }
    q.settings.CurrentPacked = p;
    q.settings.GuessPacked = copy.PackedIndexOf(q.pose.NextPoseId);
  } else {
    q.goal = db.data->Poses[static_cast<std::size_t>(copy.UsedPoseIds[static_cast<std::size_t>(pick(rng))])].Trajectory;
    const float angle = std::uniform_real_distribution<float>(-90.0f, 90.0f)(rng);
    const glm::quat turn = glm::angleAxis(glm::radians(angle), glm::vec3(0.0f, 1.0f, 0.0f));
    for (auto& t : q.goal) {
      t.Position = turn * t.Position;
      t.FacingAngle += angle;
    }
  }
  return q;
}

struct PrunedAnimator {
  engine::NativeArray<float> poseCosts, trajCosts, chosenCosts;
  engine::NativeArray<int> chosenIds;
  std::vector<float> bounds;
  std::vector<std::uint64_t> order;
  std::unique_ptr<PreparedCostJobs> jobs = std::make_unique<PreparedCostJobs>();
  std::vector<BenchQuery> queries;
  PrunedSearchSettings settings;
  PrunedSearchResult result;
  const ZuvNativeAnimData* copy = nullptr;
  engine::JobHandle poseHandle, trajHandle, minimaHandle;
  // The parts of one search: their jobs, results, shared best cost and when each ran.
  static constexpr int kMaxParts = 16;
  int parts = 1;
  engine::JobHandle handles[kMaxParts];
  PrunedSearchResult partResults[kMaxParts];
  std::chrono::steady_clock::time_point started[kMaxParts], finished[kMaxParts];
  std::atomic<float> shared{kNoCandidateCost};
  std::size_t next = 0;

  PrunedAnimator(const MotionDb& db, bool warm, std::uint32_t seed)
      : poseCosts(db.copy->PoseCount()),
        trajCosts(db.copy->PoseCount()),
        chosenCosts(db.copy->MinimaBatchCount()),
        chosenIds(db.copy->MinimaBatchCount()),
        bounds(static_cast<std::size_t>(PrunedBoundCount(*db.copy))),
        order(static_cast<std::size_t>(PrunedOrderCount(*db.copy))),
        copy(db.copy.get()) {
    std::mt19937 rng(seed);
    for (int i = 0; i < 64; ++i) queries.push_back(MakeBenchQuery(db, warm, rng));
  }
  SearchJobInputs Inputs(const BenchQuery& q) {
    SearchJobInputs in;
    in.CurrentPose = &q.pose;
    in.DesiredGoal = q.goal;
    in.PoseInterval = bench::kBenchPoseInterval;
    in.Packed = MakePackedSearchArrays(*copy);
    in.PoseCosts = poseCosts.AsSpan();
    in.TrajCosts = trajCosts.AsSpan();
    return in;
  }
  void Execute(int part) {
    const std::size_t i = static_cast<std::size_t>(part);
    started[i] = std::chrono::steady_clock::now();
    PrunedSearchBuffers b{
        poseCosts.AsSpan(), trajCosts.AsSpan(), chosenIds.AsSpan(), chosenCosts.AsSpan(), bounds, order};
    partResults[i] = RunPrunedSearch(*copy, *jobs, settings, copy->PoseCount(), b, {part, parts, &shared});
    finished[i] = std::chrono::steady_clock::now();
  }
  void Schedule(int wantedParts);
  bool Done() const {
    for (int p = 0; p < parts; ++p)
      if (!handles[p].IsCompleted()) return false;
    return true;
  }
  void Complete() {
    result = {};
    for (int p = 0; p < parts; ++p) {
      handles[p].Complete();
      MergePrunedResult(result, partResults[p]);
    }
  }
};

struct PrunedJob {
  PrunedAnimator* animator;
  int part;
  void Execute() const { animator->Execute(part); }
};

void PrunedAnimator::Schedule(int wantedParts) {
  parts = wantedParts <= 1 ? 1 : PrunedPartsFor(settings, copy->PoseCount(), std::min(kMaxParts, wantedParts));
  shared.store(kNoCandidateCost, std::memory_order_relaxed);
  for (int p = 0; p < parts; ++p) handles[p] = engine::Jobs::Schedule(PrunedJob{this, p});
}

// Args: database kind, poses, animators, workers, mode.
void MotionSearch(benchmark::State& state) {
  const auto kind = static_cast<DbKind>(state.range(0));
  const int poses = static_cast<int>(state.range(1));
  const int animatorCount = static_cast<int>(state.range(2));
  const int workers = static_cast<int>(state.range(3));
  const auto mode = static_cast<SearchMode>(state.range(4));
  const MotionDb* db = GetMotionDb(kind, poses);
  if (db == nullptr) {
    state.SkipWithError("the real takes are not in ../shared/data");
    return;
  }
  engine::Jobs::SetWorkerCount(workers);
  const int n = db->copy->PoseCount();
  std::vector<std::unique_ptr<PrunedAnimator>> animators;
  for (int a = 0; a < animatorCount; ++a)
    animators.push_back(std::make_unique<PrunedAnimator>(*db, !IsCold(mode), 1000u + static_cast<std::uint32_t>(a)));
  const bool split = mode == SearchMode::PartsWarm || mode == SearchMode::PartsCold || CallerPolls(mode);
  const int wantedParts = split ? workers + (CallerPolls(mode) ? 0 : 1) : 1;
  const PreparePoseCosts preparePose = BindPreparePoseCosts(3, EPoseMatchMethod::VelocityCosting);
  const PrepareTrajectoryCosts prepareTraj = BindPrepareTrajectoryCosts(4);
  const GeneratePoseJob poseJob = BindPoseJob(3, EPoseMatchMethod::VelocityCosting);
  const GenerateTrajectoryJob trajJob = BindTrajectoryJob(4);
  long long costed = 0;
  long long bounded = 0;
  // Where a pruned iteration's time goes: the main thread's preparation up to the last hand-off,
  // the wait from the hand-off to the first search start, the searches' own time (summed), the
  // longest search, and the end of the last search.
  double prepareUs = 0.0, firstStartUs = 0.0, workUs = 0.0, longestUs = 0.0, lastEndUs = 0.0;
  using Clock = std::chrono::steady_clock;
  auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
  long long searches = 0;
  bench::IterationTimes times;
  for (auto _ : state) {
    times.Start();
    const Clock::time_point begin = Clock::now();
    for (int a = 0; a < animatorCount; ++a) {
      PrunedAnimator& an = *animators[static_cast<std::size_t>(a)];
      const BenchQuery& q = an.queries[an.next++ % an.queries.size()];
      const SearchJobInputs in = an.Inputs(q);
      if (mode == SearchMode::Full) {
        an.poseHandle = poseJob(in, n, an.poseHandle).Handle;
        an.trajHandle = trajJob(in, n, an.trajHandle).Handle;
      } else {
        preparePose(in, n, *an.jobs);
        prepareTraj(in, n, *an.jobs);
        an.settings = q.settings;
        an.Schedule(wantedParts);
      }
      if ((a + 1) % 8 == 0) engine::Jobs::ScheduleBatchedJobs();
    }
    engine::Jobs::ScheduleBatchedJobs();
    const Clock::time_point handedOff = Clock::now();
    if (CallerPolls(mode)) {
      for (auto& an : animators)
        while (!an->Done()) std::this_thread::yield();
    }
    for (auto& an : animators) {
      if (mode == SearchMode::Full) {
        an->poseHandle.Complete();
        an->trajHandle.Complete();
        MinimaJobInputs m = MakeMinimaJobInputs(*an->copy);
        m.PoseCosts = an->poseCosts.AsReadOnly();
        m.TrajCosts = an->trajCosts.AsReadOnly();
        m.ChosenPoseId = an->chosenIds.AsSpan();
        m.ChosenPoseCost = an->chosenCosts.AsSpan();
        an->minimaHandle = ScheduleMinimaJob(m, false, n, an->minimaHandle);
        an->minimaHandle.Complete();
        benchmark::DoNotOptimize(
            ReduceMinima(an->chosenIds.AsReadOnly(), an->chosenCosts.AsReadOnly(), an->copy->MinimaBatchCount()));
        costed += n;
      } else {
        an->Complete();
        benchmark::DoNotOptimize(an->result.Best.PackedIndex);
        costed += an->result.PosesCosted;
        bounded += an->result.BoundsComputed;
      }
      ++searches;
    }
    times.Stop();
    if (mode != SearchMode::Full) {
      Clock::time_point first = Clock::time_point::max(), last = begin;
      double longest = 0.0;
      for (auto& an : animators) {
        for (int p = 0; p < an->parts; ++p) {
          first = std::min(first, an->started[p]);
          last = std::max(last, an->finished[p]);
          workUs += us(an->finished[p] - an->started[p]);
          longest = std::max(longest, us(an->finished[p] - an->started[p]));
        }
      }
      longestUs += longest;
      prepareUs += us(handedOff - begin);
      firstStartUs += us(first - handedOff);
      lastEndUs += us(last - begin);
    }
  }
  times.Report(state);
  if (mode != SearchMode::Full && state.iterations() > 0) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["prepare_us"] = prepareUs / iterations;
    state.counters["first_start_us"] = firstStartUs / iterations;
    state.counters["work_us"] = workUs / iterations;
    state.counters["longest_us"] = longestUs / iterations;
    state.counters["last_end_us"] = lastEndUs / iterations;
  }
  const double perPose =
      static_cast<double>(sizeof(Pose3) + sizeof(Trajectory4) + 3 * sizeof(float) + sizeof(int) + sizeof(ETags));
  state.counters["us_per_search"] = benchmark::Counter(
      static_cast<double>(animatorCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["poses_costed"] = searches > 0 ? static_cast<double>(costed) / static_cast<double>(searches) : 0.0;
  state.counters["bounds"] = searches > 0 ? static_cast<double>(bounded) / static_cast<double>(searches) : 0.0;
  state.counters["GB_per_s"] = benchmark::Counter(
      static_cast<double>(costed) * perPose * 1e-9 / static_cast<double>(std::max<long long>(1, state.iterations())),
      benchmark::Counter::kIsIterationInvariantRate);
  state.counters["poses"] = n;
  state.counters["workers"] = workers;
  engine::Jobs::SetWorkerCount(-1);
}

// ---- a box-pruned nearest-neighbour search, for comparison -------------------------------------

// The usual form of a box-pruned motion search, on the same databases and queries as
// MotionSearch: one flat vector of 27 features a pose (the three joints' positions and
// velocities, the body's forward velocity, the four trajectory points' x and z), each scaled by
// its standard deviation over the database; boxes of 64 and of 16 poses; the squared distance
// summed with an early out once it passes the best. Warm queries start from the current pose's
// own distance, cold ones from nothing. One search at a time on the calling thread.
constexpr int kBoxFeatures = 27;
constexpr int kBoxLarge = 64;
constexpr int kBoxSmall = 16;

struct BoxDb {
  int poses = 0;
  std::vector<float> features;      // kBoxFeatures per pose, in packed order
  std::vector<float> scale;         // 1 / standard deviation per feature
  std::vector<float> offset;        // mean per feature
  std::vector<float> large, small;  // min then max per feature, per box
};

void BoxFeatures(const PoseData& pose, const std::vector<TrajectoryPoint>& goal, float* out) {
  int f = 0;
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 3; ++c) out[f++] = pose.JointsData[static_cast<std::size_t>(j)].Position[c];
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 3; ++c) out[f++] = pose.JointsData[static_cast<std::size_t>(j)].Velocity[c];
  out[f++] = pose.LocalVelocity.z;
  for (int k = 0; k < 4; ++k) {
    out[f++] = goal[static_cast<std::size_t>(k)].Position.x;
    out[f++] = goal[static_cast<std::size_t>(k)].Position.z;
  }
}

void BuildBoxes(const std::vector<float>& features, int poses, int size, std::vector<float>& boxes) {
  const int count = (poses + size - 1) / size;
  boxes.assign(static_cast<std::size_t>(count) * 2 * kBoxFeatures, 0.0f);
  for (int b = 0; b < count; ++b) {
    float* lo = &boxes[static_cast<std::size_t>(b) * 2 * kBoxFeatures];
    float* hi = lo + kBoxFeatures;
    std::fill(lo, hi, std::numeric_limits<float>::max());
    std::fill(hi, hi + kBoxFeatures, -std::numeric_limits<float>::max());
    for (int i = b * size; i < std::min(poses, (b + 1) * size); ++i) {
      const float* x = &features[static_cast<std::size_t>(i) * kBoxFeatures];
      for (int f = 0; f < kBoxFeatures; ++f) {
        lo[f] = std::min(lo[f], x[f]);
        hi[f] = std::max(hi[f], x[f]);
      }
    }
  }
}

const BoxDb& GetBoxDb(const MotionDb& db) {
  static std::vector<std::pair<const MotionDb*, std::unique_ptr<BoxDb>>> cache;
  for (auto& [key, box] : cache)
    if (key == &db) return *box;
  auto box = std::make_unique<BoxDb>();
  const ZuvNativeAnimData& copy = *db.copy;
  box->poses = copy.PoseCount();
  box->features.resize(static_cast<std::size_t>(box->poses) * kBoxFeatures);
  for (int i = 0; i < box->poses; ++i) {
    const PoseData& pose = db.data->Poses[static_cast<std::size_t>(copy.UsedPoseIds[static_cast<std::size_t>(i)])];
    BoxFeatures(pose, pose.Trajectory, &box->features[static_cast<std::size_t>(i) * kBoxFeatures]);
  }
  box->offset.assign(kBoxFeatures, 0.0f);
  box->scale.assign(kBoxFeatures, 1.0f);
  for (int f = 0; f < kBoxFeatures; ++f) {
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < box->poses; ++i) {
      const double x = box->features[static_cast<std::size_t>(i) * kBoxFeatures + static_cast<std::size_t>(f)];
      sum += x;
      squares += x * x;
    }
    const double mean = sum / std::max(1, box->poses);
    const double variance = std::max(0.0, squares / std::max(1, box->poses) - mean * mean);
    box->offset[static_cast<std::size_t>(f)] = static_cast<float>(mean);
    box->scale[static_cast<std::size_t>(f)] = variance > 1e-12 ? static_cast<float>(1.0 / std::sqrt(variance)) : 1.0f;
  }
  for (int i = 0; i < box->poses; ++i) {
    for (int f = 0; f < kBoxFeatures; ++f) {
      float& x = box->features[static_cast<std::size_t>(i) * kBoxFeatures + static_cast<std::size_t>(f)];
      x = (x - box->offset[static_cast<std::size_t>(f)]) * box->scale[static_cast<std::size_t>(f)];
    }
  }
  BuildBoxes(box->features, box->poses, kBoxLarge, box->large);
  BuildBoxes(box->features, box->poses, kBoxSmall, box->small);
  cache.emplace_back(&db, std::move(box));
  return *cache.back().second;
}

float BoxGap(const float* box, const float* q, float best) {
  float d = 0.0f;
  for (int f = 0; f < kBoxFeatures; ++f) {
    const float below = box[f] - q[f];
    const float above = q[f] - box[kBoxFeatures + f];
    const float gap = std::max(0.0f, std::max(below, above));
    d += gap * gap;
    if (d >= best) break;
  }
  return d;
}

struct BoxResult {
  int index = -1;
  float distance = std::numeric_limits<float>::max();
  int costed = 0;
};

BoxResult BoxSearch(const BoxDb& box, const float* q, int current) {
  BoxResult r;
  auto cost = [&](int i, float best) {
    const float* x = &box.features[static_cast<std::size_t>(i) * kBoxFeatures];
    float d = 0.0f;
    for (int f = 0; f < kBoxFeatures; ++f) {
      const float e = x[f] - q[f];
      d += e * e;
      if (d >= best) break;
    }
    ++r.costed;
    return d;
  };
  if (current >= 0 && current < box.poses) {
    r.index = current;
    r.distance = cost(current, std::numeric_limits<float>::max());
  }
  const int larges = (box.poses + kBoxLarge - 1) / kBoxLarge;
  for (int l = 0; l < larges; ++l) {
    if (BoxGap(&box.large[static_cast<std::size_t>(l) * 2 * kBoxFeatures], q, r.distance) >= r.distance) continue;
    const int firstSmall = l * (kBoxLarge / kBoxSmall);
    const int endSmall = std::min((box.poses + kBoxSmall - 1) / kBoxSmall, firstSmall + kBoxLarge / kBoxSmall);
    for (int sb = firstSmall; sb < endSmall; ++sb) {
      if (BoxGap(&box.small[static_cast<std::size_t>(sb) * 2 * kBoxFeatures], q, r.distance) >= r.distance) continue;
      for (int i = sb * kBoxSmall; i < std::min(box.poses, (sb + 1) * kBoxSmall); ++i) {
        const float d = cost(i, r.distance);
        if (d < r.distance) {
          r.distance = d;
          r.index = i;
        }
      }
    }
  }
  return r;
}

// Args: database kind, poses, warm (1) or cold (0).
void BoxPrunedSearch(benchmark::State& state) {
  const auto kind = static_cast<DbKind>(state.range(0));
  const int poses = static_cast<int>(state.range(1));
  const bool warm = state.range(2) != 0;
  const MotionDb* db = GetMotionDb(kind, poses);
  if (db == nullptr) {
    state.SkipWithError("the real takes are not in ../shared/data");
    return;
  }
  const BoxDb& box = GetBoxDb(*db);
  std::mt19937 rng(1000u);
  std::vector<std::vector<float>> queries;
  std::vector<int> current;
  for (int i = 0; i < 256; ++i) {
    const BenchQuery q = MakeBenchQuery(*db, warm, rng);
    std::vector<float> x(kBoxFeatures);
    BoxFeatures(q.pose, q.goal, x.data());
    for (int f = 0; f < kBoxFeatures; ++f)
      x[static_cast<std::size_t>(f)] = (x[static_cast<std::size_t>(f)] - box.offset[static_cast<std::size_t>(f)]) *
                                       box.scale[static_cast<std::size_t>(f)];
    queries.push_back(std::move(x));
    current.push_back(warm ? q.settings.CurrentPacked : -1);
  }
  long long costed = 0;
  std::size_t next = 0;
  bench::IterationTimes times;
  for (auto _ : state) {
    times.Start();
    const std::size_t i = next++ % queries.size();
    const BoxResult r = BoxSearch(box, queries[i].data(), current[i]);
    benchmark::DoNotOptimize(r.index);
    costed += r.costed;
    times.Stop();
  }
  times.Report(state);
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["poses_costed"] = static_cast<double>(costed) / iterations;
  state.counters["GB_per_s"] = benchmark::Counter(static_cast<double>(costed) * kBoxFeatures * sizeof(float) * 1e-9,
                                                  benchmark::Counter::kIsRate);
  state.counters["poses"] = poses;
}

// ---- the machine's own scaling ------------------------------------------------------------------

// 32 jobs of pure arithmetic (about 30 us each, no memory traffic), handed off and completed as
// MotionSearch does: the speed-up from 1 to 8 workers this machine gives at its present load, to
// read MotionSearch's scaling against. Args: jobs, workers.
struct SpinJob {
  float* out;
  void Execute() const {
    float x = 1.0f;
    for (int i = 0; i < 60000; ++i) x = x * 0.999999f + 1.0e-7f;
    *out = x;
  }
};

void SpinScaling(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  engine::Jobs::SetWorkerCount(static_cast<int>(state.range(1)));
  std::vector<float> out(static_cast<std::size_t>(jobs));
  std::vector<engine::JobHandle> handles(static_cast<std::size_t>(jobs));
  for (auto _ : state) {
    for (int j = 0; j < jobs; ++j) {
      handles[static_cast<std::size_t>(j)] = engine::Jobs::Schedule(SpinJob{&out[static_cast<std::size_t>(j)]});
      if ((j + 1) % 8 == 0) engine::Jobs::ScheduleBatchedJobs();
    }
    engine::Jobs::ScheduleBatchedJobs();
    for (auto& h : handles) h.Complete();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["us_per_job"] = benchmark::Counter(
      static_cast<double>(jobs), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  engine::Jobs::SetWorkerCount(-1);
}

// ---- registration ------------------------------------------------------------------------------

template <int M> void RegisterPose() {
  const std::string m = std::to_string(M);
  benchmark::RegisterBenchmark(("Kernel/Pose" + m + "/Basic").c_str(), PoseKernel<M, false>);
  benchmark::RegisterBenchmark(("Reference/Pose" + m + "/Basic").c_str(), PoseReference<M, false>);
  benchmark::RegisterBenchmark(("Kernel/Pose" + m + "/VelCost").c_str(), PoseKernel<M, true>);
  benchmark::RegisterBenchmark(("Reference/Pose" + m + "/VelCost").c_str(), PoseReference<M, true>);
}

template <int N> void RegisterTrajectory() {
  const std::string n = std::to_string(N);
  benchmark::RegisterBenchmark(("Kernel/Trajectory" + n).c_str(), TrajectoryKernel<N>);
  benchmark::RegisterBenchmark(("Reference/Trajectory" + n).c_str(), TrajectoryReference<N>);
}

template <int... Ms> void RegisterPoses(std::integer_sequence<int, Ms...>) { (RegisterPose<Ms + 1>(), ...); }
template <int... Ns> void RegisterTrajectories(std::integer_sequence<int, Ns...>) {
  (RegisterTrajectory<Ns + 1>(), ...);
}

void RegisterAll() {
  RegisterPoses(std::make_integer_sequence<int, 8>{});
  RegisterTrajectories(std::make_integer_sequence<int, 12>{});

  const bool smoke = Smoke();
  benchmark::RegisterBenchmark("Bandwidth/OutsideLastLevelCache", Bandwidth)->Arg(smoke ? (1 << 20) : (512 << 20));
  benchmark::RegisterBenchmark("Bandwidth/InsideLastLevelCache", Bandwidth)->Arg(smoke ? (1 << 18) : (8 << 20));

  benchmark::RegisterBenchmark("Minima/Plain", Minima<EMinimaFavour::Plain, false>);
  benchmark::RegisterBenchmark("Minima/Plain_EnforceClipChange", Minima<EMinimaFavour::Plain, true>);
  benchmark::RegisterBenchmark("Minima/Exclusive", Minima<EMinimaFavour::Exclusive, false>);
  benchmark::RegisterBenchmark("Minima/Exclusive_EnforceClipChange", Minima<EMinimaFavour::Exclusive, true>);
  benchmark::RegisterBenchmark("Minima/Inclusive", Minima<EMinimaFavour::Inclusive, false>);
  benchmark::RegisterBenchmark("Minima/Inclusive_EnforceClipChange", Minima<EMinimaFavour::Inclusive, true>);
  benchmark::RegisterBenchmark("Minima/Stacking", Minima<EMinimaFavour::Stacking, false>);
  benchmark::RegisterBenchmark("Minima/Stacking_EnforceClipChange", Minima<EMinimaFavour::Stacking, true>);

  const int all = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
  auto* search = benchmark::RegisterBenchmark("Search", Search);
  search->ArgNames({"poses", "animators", "workers"})->UseRealTime()->Unit(benchmark::kMicrosecond);
  if (smoke) {
    search->Args({1000, 1, 1})->Args({1000, 8, 2});
  } else {
    for (const int poses : {1000, 10000, 50000}) {
      // Workers 0: everything on the calling thread, the pure cost of one search.
      search->Args({poses, 1, 0});
      for (const int animators : {1, 8, 32}) {
        for (const int workers : {1, 4, all}) search->Args({poses, animators, workers});
      }
    }
  }
  auto* loaded = benchmark::RegisterBenchmark("Search/Loaded", SearchLoaded);
  loaded->ArgNames({"poses", "animators", "workers"})->UseRealTime()->Unit(benchmark::kMicrosecond);
  if (smoke) {
    loaded->Args({1000, 8, 2});
  } else {
    loaded->Args({50000, 1, all})->Args({1000, 8, all});
  }
  auto* spin = benchmark::RegisterBenchmark("Scaling/Spin", SpinScaling);
  spin->ArgNames({"jobs", "workers"})->UseRealTime()->Unit(benchmark::kMicrosecond);
  for (const int workers : {0, 1, 4, 8}) spin->Args({smoke ? 8 : 32, workers});
  // The box-pruned reference search: kind, poses, warm.
  auto* boxes = benchmark::RegisterBenchmark("BoxPrunedSearch", BoxPrunedSearch);
  boxes->ArgNames({"db", "poses", "warm"})->UseRealTime()->Unit(benchmark::kMicrosecond);
  if (smoke) {
    boxes->Args({0, 2000, 1})->Args({2, 2000, 0});
  } else {
    for (const int kind : {0, 1, 2}) {
      for (const int poses : {10000, 50000, 200000}) {
        for (const int warm : {1, 0}) boxes->Args({kind, poses, warm});
      }
    }
  }
  // Motion databases: kind (0 synthetic clips, 1 real takes, 2 random), poses, animators, workers,
  // mode (0 full scan, 1 pruned warm, 2 pruned cold, 3 and 4 the same in parts, 5 and 6 the same with
  // only the workers searching).
  auto* motion = benchmark::RegisterBenchmark("MotionSearch", MotionSearch);
  motion->ArgNames({"db", "poses", "animators", "workers", "mode"})->UseRealTime()->Unit(benchmark::kMicrosecond);
  if (smoke) {
    motion->Args({0, 2000, 1, 1, 1})->Args({2, 2000, 8, 2, 2})->Args({0, 2000, 8, 2, 0})->Args({2, 20000, 2, 2, 4});
    motion->Args({0, 2000, 8, 2, 5});
  } else {
    for (const int kind : {0, 1, 2}) {
      for (const int poses : {10000, 50000, 200000}) {
        for (const int mode : {0, 1, 2, 3, 4, 5, 6}) {
          // Workers 0: everything on the calling thread, the base of the scaling figures (not
          // for the modes where only workers search).
          if (mode < 5) {
            motion->Args({kind, poses, 1, 0, mode});
            motion->Args({kind, poses, 32, 0, mode});
          }
          for (const int animators : {1, 8, 32}) {
            for (const int workers : {1, 4, 8}) motion->Args({kind, poses, animators, workers, mode});
          }
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
