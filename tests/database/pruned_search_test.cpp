// The pruned search against the full path (cost jobs over every pose, current-pose favour, minima
// job, reduction): the same packed index and the same cost, bit for bit, on random and clustered
// databases with favour tags, every favour method, enforced clip changes and current-pose favour.

#include "database/search/pruned_search.h"

#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "database/native/zuv_native_anim_data.h"
#include "database/search/search_setups.h"
#include "database/zuv_anim_data.h"
#include "engine/jobs/jobs.h"
#include "engine/jobs/native_array.h"
#include "samples/demo/synthetic_database.h"

namespace Zuv {
namespace {

using ZuvSamples::MakeSyntheticDatabase;
using ZuvSamples::SyntheticDatabaseDesc;

enum class Shape { Random, Clustered };

glm::vec3 Gauss3(std::mt19937& rng, float sigma) {
  std::normal_distribution<float> n(0.0f, sigma);
  return {n(rng), n(rng), n(rng)};
}

// Random: every value drawn anew (nothing prunes). Clustered: clips of smooth random walks around a
// few centres, with runs of exact duplicates (equal costs: ties) and large facings.
std::unique_ptr<ZuvAnimData> MakeDatabase(Shape shape, int poses, int joints, int points, std::uint32_t seed) {
  SyntheticDatabaseDesc layout;
  layout.poseCount = poses;
  layout.jointCount = joints;
  layout.pointCount = points;
  layout.seed = seed;
  layout.clipCount = 12;
  auto data = MakeSyntheticDatabase(layout);
  std::mt19937 rng(seed * 7919u + 13u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<glm::vec3> centres;
  for (int c = 0; c < 6; ++c) centres.push_back(Gauss3(rng, 2.0f));
  PoseData* previous = nullptr;
  for (int p = 0; p < poses; ++p) {
    PoseData& pose = data->Poses[static_cast<std::size_t>(p)];
    pose.PrimaryClipId = p / 97;
    pose.Favour = unit(rng) < 0.7f ? 1.0f : 0.5f + unit(rng);
    pose.FavourTags = static_cast<ETags>(rng() & 0x7u);
    if (shape == Shape::Random) continue;
    const bool restart = previous == nullptr || p % 97 == 0;
    if (!restart && unit(rng) < 0.1f) {
      // An exact copy of the previous pose's features.
      pose.JointsData = previous->JointsData;
      pose.LocalVelocity = previous->LocalVelocity;
      pose.Trajectory = previous->Trajectory;
      previous = &pose;
      continue;
    }
    const glm::vec3 centre = centres[static_cast<std::size_t>((p / 97) % 6)];
    for (int j = 0; j < joints; ++j) {
      JointData& joint = pose.JointsData[static_cast<std::size_t>(j)];
      if (restart) {
        joint.Position = centre + Gauss3(rng, 0.3f);
        joint.Velocity = Gauss3(rng, 1.0f);
      } else {
        const JointData& before = previous->JointsData[static_cast<std::size_t>(j)];
        joint.Position = before.Position + Gauss3(rng, 0.01f);
        joint.Velocity = before.Velocity + Gauss3(rng, 0.05f);
      }
    }
    pose.LocalVelocity = restart ? Gauss3(rng, 1.5f) : previous->LocalVelocity + Gauss3(rng, 0.03f);
    for (int k = 0; k < points; ++k) {
      TrajectoryPoint& t = pose.Trajectory[static_cast<std::size_t>(k)];
      if (restart) {
        t.Position = Gauss3(rng, 1.0f) * static_cast<float>(k + 1);
        t.FacingAngle = (unit(rng) - 0.5f) * (unit(rng) < 0.2f ? 1440.0f : 360.0f);
      } else {
        const TrajectoryPoint& before = previous->Trajectory[static_cast<std::size_t>(k)];
        t.Position = before.Position + Gauss3(rng, 0.02f);
        t.FacingAngle = before.FacingAngle + (unit(rng) - 0.5f) * 4.0f;
      }
    }
    previous = &pose;
  }
  return data;
}

struct Buffers {
  engine::NativeArray<float> poseCosts, trajCosts, chosenCosts;
  engine::NativeArray<int> chosenIds;
  std::vector<float> bounds;
  std::vector<std::uint64_t> order;
  explicit Buffers(const ZuvNativeAnimData& copy)
      : poseCosts(copy.PoseCount()),
        trajCosts(copy.PoseCount()),
        chosenCosts(copy.MinimaBatchCount()),
        chosenIds(copy.MinimaBatchCount()),
        bounds(static_cast<std::size_t>(PrunedBoundCount(copy))),
        order(static_cast<std::size_t>(PrunedOrderCount(copy))) {}
  PrunedSearchBuffers View() {
    return {poseCosts.AsSpan(), trajCosts.AsSpan(), chosenIds.AsSpan(), chosenCosts.AsSpan(), bounds, order};
  }
};

struct Query {
  PoseData pose;
  std::vector<TrajectoryPoint> goal;
  std::vector<float> positionWeights, velocityWeights;
  SearchCalibration calibration;
  PrunedSearchSettings settings;
  EPoseMatchMethod method = EPoseMatchMethod::VelocityCosting;
};

Query MakeQuery(const ZuvAnimData& data, const ZuvNativeAnimData& copy, std::mt19937& rng, int joints, int points) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Query q;
  const int n = copy.PoseCount();
  const PoseData& near = data.Poses[static_cast<std::size_t>(copy.UsedPoseIds[rng() % static_cast<unsigned>(n)])];
  const bool cold = unit(rng) < 0.3f;
  const float jitter = unit(rng) < 0.5f ? 0.0f : 0.05f;
  q.pose = near;
  for (int j = 0; j < joints; ++j) {
    JointData& joint = q.pose.JointsData[static_cast<std::size_t>(j)];
    joint.Position = cold ? Gauss3(rng, 2.0f) : joint.Position + Gauss3(rng, jitter + 1e-6f);
    joint.Velocity = cold ? Gauss3(rng, 2.0f) : joint.Velocity + Gauss3(rng, jitter + 1e-6f);
  }
  if (cold) q.pose.LocalVelocity = Gauss3(rng, 2.0f);
  const PoseData& goalPose = data.Poses[static_cast<std::size_t>(copy.UsedPoseIds[rng() % static_cast<unsigned>(n)])];
  for (int k = 0; k < points; ++k) {
    TrajectoryPoint t = (unit(rng) < 0.5f ? near : goalPose).Trajectory[static_cast<std::size_t>(k)];
    if (cold) t.Position = Gauss3(rng, 2.0f);
    t.FacingAngle +=
        unit(rng) < 0.2f ? 360.0f * static_cast<float>(static_cast<int>(rng() % 5u) - 2) : (unit(rng) - 0.5f) * 10.0f;
    q.goal.push_back(t);
  }
  // Calibration: defaults, random weights, some zero; now and then a negative one (no pruning).
  for (int j = 0; j < joints; ++j) {
    q.positionWeights.push_back(unit(rng) < 0.1f ? 0.0f : 3.0f * unit(rng));
    q.velocityWeights.push_back(unit(rng) < 0.1f ? 0.0f : 1.0f * unit(rng));
  }
  if (unit(rng) < 0.02f) q.positionWeights[0] = -1.0f;
  q.calibration.PoseTrajectoryRatio = unit(rng) < 0.5f ? 0.6f : unit(rng);
  q.calibration.PoseResultantVelocityMultiplier = unit(rng) < 0.5f ? 0.2f : unit(rng);
  q.calibration.JointPositionWeights = q.positionWeights;
  q.calibration.JointVelocityWeights = q.velocityWeights;
  q.method = unit(rng) < 0.75f ? EPoseMatchMethod::VelocityCosting : EPoseMatchMethod::Basic;

  PrunedSearchSettings& s = q.settings;
  s.FavourTags = unit(rng) < 0.4f ? ETags::None : static_cast<ETags>(1u + rng() % 7u);
  s.FavourTagMethod = static_cast<EFavourTagMethod>(rng() % 4u);
  const float multipliers[] = {0.5f, 0.9f, 1.0f, 1.3f, 2.0f, 0.0f, 0.75f};
  s.FavourMultiplier = multipliers[rng() % 7u];
  s.EnforceClipChange = unit(rng) < 0.3f;
  s.CurrentClipId = near.PrimaryClipId;
  s.CurrentPacked = unit(rng) < 0.8f ? copy.PackedIndexOf(near.PoseId) : -1;
  s.FavourCurrentPose = unit(rng) < 0.5f;
  const float favours[] = {1.0f, 0.9f, 0.5f, 0.0f, 1.2f};
  s.CurrentPoseFavour = favours[rng() % 5u];
  s.GuessPacked = unit(rng) < 0.7f ? copy.PackedIndexOf(near.NextPoseId) : -1;
  return q;
}

SearchJobInputs Inputs(const Query& q, const ZuvNativeAnimData& copy, Buffers& b) {
  SearchJobInputs in;
  in.CurrentPose = &q.pose;
  in.DesiredGoal = q.goal;
  in.Calibration = q.calibration;
  in.PoseInterval = 0.1f;
  in.Packed = MakePackedSearchArrays(copy);
  in.PoseCosts = b.poseCosts.AsSpan();
  in.TrajCosts = b.trajCosts.AsSpan();
  return in;
}

// The full path exactly as the animator runs it.
MinimaResult FullPath(const Query& q, const ZuvNativeAnimData& copy, Buffers& b, int joints, int points) {
  const int n = copy.PoseCount();
  const SearchJobInputs in = Inputs(q, copy, b);
  const CostJobResult pose = BindPoseJob(joints, q.method)(in, n, {});
  const CostJobResult traj = BindTrajectoryJob(points)(in, n, {});
  pose.Handle.Complete();
  traj.Handle.Complete();
  const PrunedSearchSettings& s = q.settings;
  if (s.CurrentPacked >= 0 && s.CurrentPacked < n) {
    if (s.EnforceClipChange) {
      if (s.FavourCurrentPose) {
        b.poseCosts[s.CurrentPacked] *= s.CurrentPoseFavour;
        b.trajCosts[s.CurrentPacked] *= s.CurrentPoseFavour;
      }
    } else {
      b.poseCosts[s.CurrentPacked] *= s.CurrentPoseFavour;
    }
  }
  MinimaJobInputs m = MakeMinimaJobInputs(copy);
  m.PoseCosts = b.poseCosts.AsReadOnly();
  m.TrajCosts = b.trajCosts.AsReadOnly();
  m.FavourTags = s.FavourTags;
  m.FavourTagMethod = s.FavourTagMethod;
  m.FavourMultiplier = s.FavourMultiplier;
  m.CurrentClipId = s.CurrentClipId;
  m.ChosenPoseId = b.chosenIds.AsSpan();
  m.ChosenPoseCost = b.chosenCosts.AsSpan();
  ScheduleMinimaJob(m, s.EnforceClipChange, n).Complete();
  return ReduceMinima(b.chosenIds.AsReadOnly(), b.chosenCosts.AsReadOnly(), copy.MinimaBatchCount());
}

struct Config {
  Shape shape;
  int poses, joints, points, queries;
};

// Both kernel sets: the eight-pose AVX2 kernels where the CPU has them, and the four-lane ones.
class PrunedSearchKernels : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { SetWideSearchKernelsAllowed(GetParam()); }
  void TearDown() override { SetWideSearchKernelsAllowed(true); }
};

TEST_P(PrunedSearchKernels, ChoosesTheFullScansPoseAndCostOnTenThousandQueries) {
  const Config configs[] = {
      {Shape::Clustered, 6000, 3, 4, 3000}, {Shape::Random, 6000, 3, 4, 1500},    {Shape::Clustered, 3000, 1, 1, 800},
      {Shape::Clustered, 3000, 4, 5, 800},  {Shape::Clustered, 3000, 6, 10, 800}, {Shape::Clustered, 2000, 8, 12, 800},
      {Shape::Random, 2000, 5, 7, 700},     {Shape::Clustered, 3001, 7, 9, 800},  {Shape::Clustered, 130, 2, 3, 800},
  };
  int total = 0;
  long long costed = 0, offered = 0;
  for (const Config& c : configs) {
    auto data = MakeDatabase(c.shape, c.poses, c.joints, c.points,
                             static_cast<std::uint32_t>(c.poses + c.joints * 31 + c.points));
    ZuvNativeAnimData copy(ETags::None);
    copy.Initialize(*data);
    ASSERT_TRUE(copy.BlockBounds.Built());
    Buffers full(copy), pruned(copy);
    std::mt19937 rng(static_cast<std::uint32_t>(c.joints * 1000 + c.points));
    for (int i = 0; i < c.queries; ++i, ++total) {
      const Query q = MakeQuery(*data, copy, rng, c.joints, c.points);
      const MinimaResult expected = FullPath(q, copy, full, c.joints, c.points);
      auto jobs = std::make_unique<PreparedCostJobs>();
      const SearchJobInputs in = Inputs(q, copy, pruned);
      ASSERT_TRUE(BindPreparePoseCosts(c.joints, q.method)(in, copy.PoseCount(), *jobs));
      ASSERT_TRUE(BindPrepareTrajectoryCosts(c.points)(in, copy.PoseCount(), *jobs));
      const PrunedSearchResult got = RunPrunedSearch(copy, *jobs, q.settings, copy.PoseCount(), pruned.View());
      ASSERT_EQ(got.Best.PackedIndex, expected.PackedIndex)
          << "query " << i << " of config M=" << c.joints << " N=" << c.points << " poses=" << c.poses;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got.Best.Cost), std::bit_cast<std::uint32_t>(expected.Cost))
          << "query " << i << ": " << got.Best.Cost << " vs " << expected.Cost;
      costed += got.PosesCosted;
      offered += copy.PoseCount();
    }
  }
  EXPECT_EQ(total, 10000);
  std::printf("pruned search costed %.1f%% of the poses\n",
              100.0 * static_cast<double>(costed) / static_cast<double>(offered));
  // Not a speed figure: a pruned search that costs everything would prove nothing above.
  EXPECT_LT(static_cast<double>(costed), 0.9 * static_cast<double>(offered));
}

INSTANTIATE_TEST_SUITE_P(PrunedSearch, PrunedSearchKernels, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Wide" : "FourLane"; });

// A search split into parts (one range of blocks each, sharing the best cost found so far) merged:
// the whole search's pose and cost, whether the parts run one after the other (the last part
// first, so that its best prunes the others) or on threads of their own at the same time.
TEST(PrunedSearch, PartsMergedChooseTheWholeSearchsPoseAndCost) {
  struct Case {
    int parts;
    bool threads;
  };
  const Case cases[] = {{2, false}, {3, false}, {9, false}, {3, true}};
  auto data = MakeDatabase(Shape::Clustered, 20000, 3, 4, 41);
  ZuvNativeAnimData copy(ETags::None);
  copy.Initialize(*data);
  ASSERT_EQ(PrunedPartCount(copy.PoseCount(), 9), 3);
  Buffers full(copy), pruned(copy);
  std::mt19937 rng(17);
  // Queries for the poses on both sides of every part boundary (the winner sits at the edge of a
  // range), then random ones.
  std::vector<Query> edges;
  for (int at = kPrunedPartBlocks * kMinimaBatchSize; at < copy.PoseCount();
       at += kPrunedPartBlocks * kMinimaBatchSize) {
    for (const int packed : {at - 1, at}) {
      Query q;
      q.pose = data->Poses[static_cast<std::size_t>(copy.UsedPoseIds[static_cast<std::size_t>(packed)])];
      q.goal = q.pose.Trajectory;
      q.method = EPoseMatchMethod::Basic;  // the pose itself costs 0
      edges.push_back(q);
    }
  }
  for (const Case& c : cases) {
    const int count = PrunedPartCount(copy.PoseCount(), c.parts);
    for (int i = 0; i < 150 + static_cast<int>(edges.size()); ++i) {
      const Query q =
          i < static_cast<int>(edges.size()) ? edges[static_cast<std::size_t>(i)] : MakeQuery(*data, copy, rng, 3, 4);
      const MinimaResult expected = FullPath(q, copy, full, 3, 4);
      auto jobs = std::make_unique<PreparedCostJobs>();
      const SearchJobInputs in = Inputs(q, copy, pruned);
      ASSERT_TRUE(BindPreparePoseCosts(3, q.method)(in, copy.PoseCount(), *jobs));
      ASSERT_TRUE(BindPrepareTrajectoryCosts(4)(in, copy.PoseCount(), *jobs));
      std::atomic<float> shared{kNoCandidateCost};
      const PrunedSearchBuffers view = pruned.View();
      std::vector<PrunedSearchResult> results(static_cast<std::size_t>(count));
      auto runPart = [&](int part) {
        results[static_cast<std::size_t>(part)] =
            RunPrunedSearch(copy, *jobs, q.settings, copy.PoseCount(), view, {part, count, &shared});
      };
      if (c.threads) {
        std::vector<std::thread> threads;
        for (int part = 0; part < count; ++part) threads.emplace_back(runPart, part);
        for (std::thread& t : threads) t.join();
      } else {
        for (int part = count - 1; part >= 0; --part) runPart(part);
      }
      PrunedSearchResult got;
      for (const PrunedSearchResult& r : results) MergePrunedResult(got, r);
      ASSERT_EQ(got.Best.PackedIndex, expected.PackedIndex) << "query " << i << ", " << c.parts << " parts";
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got.Best.Cost), std::bit_cast<std::uint32_t>(expected.Cost))
          << "query " << i << ", " << c.parts << " parts";
    }
  }
}

// Ties across blocks: identical poses in several blocks; the lowest packed index must win.
TEST(PrunedSearch, TiesAcrossBlocksKeepTheLowestIndex) {
  auto data = MakeDatabase(Shape::Random, 640, 3, 4, 5);
  for (int p = 0; p < 640; ++p) {
    PoseData& pose = data->Poses[static_cast<std::size_t>(p)];
    pose.Favour = 1.0f;
    pose.FavourTags = ETags::None;
    if (p % 64 == 5) {  // one copy of pose 600's features in every block, the last one first visited
      pose.JointsData = data->Poses[600].JointsData;
      pose.LocalVelocity = data->Poses[600].LocalVelocity;
      pose.Trajectory = data->Poses[600].Trajectory;
    }
  }
  ZuvNativeAnimData copy(ETags::None);
  copy.Initialize(*data);
  Buffers full(copy), pruned(copy);
  Query q;
  q.pose = data->Poses[600];
  q.goal = data->Poses[600].Trajectory;
  q.settings.GuessPacked = 600;
  q.settings.CurrentPacked = 599;
  q.settings.CurrentPoseFavour = 1.0f;
  const MinimaResult expected = FullPath(q, copy, full, 3, 4);
  auto jobs = std::make_unique<PreparedCostJobs>();
  const SearchJobInputs in = Inputs(q, copy, pruned);
  ASSERT_TRUE(BindPreparePoseCosts(3, q.method)(in, copy.PoseCount(), *jobs));
  ASSERT_TRUE(BindPrepareTrajectoryCosts(4)(in, copy.PoseCount(), *jobs));
  const PrunedSearchResult got = RunPrunedSearch(copy, *jobs, q.settings, copy.PoseCount(), pruned.View());
  EXPECT_EQ(expected.PackedIndex, 5);
  EXPECT_EQ(got.Best.PackedIndex, 5);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(got.Best.Cost), std::bit_cast<std::uint32_t>(expected.Cost));
}

// Every pose of the copy in the current clip under an enforced clip change: nothing is found.
TEST(PrunedSearch, NoCandidateStaysMinusOne) {
  auto data = MakeDatabase(Shape::Clustered, 300, 2, 3, 9);
  for (PoseData& pose : data->Poses) pose.PrimaryClipId = 4;
  ZuvNativeAnimData copy(ETags::None);
  copy.Initialize(*data);
  Buffers pruned(copy);
  Query q;
  q.pose = data->Poses[10];
  q.goal = data->Poses[10].Trajectory;
  q.settings.EnforceClipChange = true;
  q.settings.CurrentClipId = 4;
  q.settings.GuessPacked = 11;
  auto jobs = std::make_unique<PreparedCostJobs>();
  const SearchJobInputs in = Inputs(q, copy, pruned);
  ASSERT_TRUE(BindPreparePoseCosts(2, q.method)(in, copy.PoseCount(), *jobs));
  ASSERT_TRUE(BindPrepareTrajectoryCosts(3)(in, copy.PoseCount(), *jobs));
  const PrunedSearchResult got = RunPrunedSearch(copy, *jobs, q.settings, copy.PoseCount(), pruned.View());
  EXPECT_EQ(got.Best.PackedIndex, -1);
  EXPECT_EQ(got.Best.Cost, kNoCandidateCost);
}

// The bound kernels: the wide one against the scalar reference, and both below every entry's
// cheapest (pose + trajectory) cost, on each level of the bounds.
TEST(PrunedSearch, BoundsStayBelowEveryCostOfTheirPoses) {
  auto data = MakeDatabase(Shape::Clustered, 2500, 3, 4, 21);
  ZuvNativeAnimData copy(ETags::None);
  copy.Initialize(*data);
  Buffers b(copy);
  struct Level {
    const PoseBlockBounds::Level* level;
    int poses;  // poses per entry
  };
  const PoseBlockBounds& bounds = copy.BlockBounds;
  const Level levels[] = {{&bounds.SubBlocks(), PoseBlockBounds::kSubBlockSize},
                          {&bounds.Blocks(), PoseBlockBounds::kBlockSize},
                          {&bounds.Groups(), PoseBlockBounds::kBlockSize * PoseBlockBounds::kGroupSize}};
  std::mt19937 rng(5);
  for (const Level& level : levels) {
    int positive = 0;
    for (int i = 0; i < 50; ++i) {
      const Query q = MakeQuery(*data, copy, rng, 3, 4);
      if (q.positionWeights[0] < 0.0f) continue;
      auto jobs = std::make_unique<PreparedCostJobs>();
      const SearchJobInputs in = Inputs(q, copy, b);
      ASSERT_TRUE(BindPreparePoseCosts(3, q.method)(in, copy.PoseCount(), *jobs));
      ASSERT_TRUE(BindPrepareTrajectoryCosts(4)(in, copy.PoseCount(), *jobs));
      jobs->Pose->Cost(0, copy.PoseCount());
      jobs->Traj->Cost(0, copy.PoseCount());
      std::vector<float> wide(static_cast<std::size_t>(level.level->Padded())), reference(wide.size());
      ComputeBlockBounds(bounds, *level.level, jobs->Query, wide, true);
      ComputeBlockBounds(bounds, *level.level, jobs->Query, reference, false);
      for (int entry = 0; entry < level.level->Count(); ++entry) {
        float cheapest = kNoCandidateCost;
        for (int p = entry * level.poses; p < std::min(copy.PoseCount(), (entry + 1) * level.poses); ++p)
          cheapest = std::min(cheapest, b.poseCosts[p] + b.trajCosts[p]);
        const std::size_t at = static_cast<std::size_t>(entry);
        EXPECT_NEAR(wide[at], reference[at], 1e-4f * (1.0f + reference[at])) << level.poses << ": " << entry;
        EXPECT_LE(wide[at] * (1.0f - 1e-4f), cheapest) << level.poses << ": " << entry;
        EXPECT_LE(reference[at] * (1.0f - 1e-4f), cheapest) << level.poses << ": " << entry;
        if (wide[at] > 0.0f) ++positive;
      }
    }
    // A bound that is always zero would pass the lines above and prune nothing.
    EXPECT_GT(positive, 0) << level.poses;
  }
}

// Every half, and the floats just above, halfway to and just below the next one: rounding down
// gives the half at or below, rounding up the half at or above, and widening is exact.
TEST(PrunedSearch, HalfBoxValuesRoundOutward) {
  for (std::uint32_t bits = 0; bits < 0x10000u; ++bits) {
    const std::uint16_t h = static_cast<std::uint16_t>(bits);
    const int exponent = static_cast<int>((bits >> 10) & 0x1fu);
    const int mantissa = static_cast<int>(bits & 0x3ffu);
    if (exponent == 31 && mantissa != 0) {
      EXPECT_TRUE(std::isnan(HalfToFloat(h))) << bits;
      continue;
    }
    const double magnitude = exponent == 31  ? INFINITY
                             : exponent == 0 ? std::ldexp(mantissa, -24)
                                             : std::ldexp(1024 + mantissa, exponent - 25);
    const float x = HalfToFloat(h);
    ASSERT_EQ(static_cast<double>(x), (bits & 0x8000u) != 0 ? -magnitude : magnitude) << bits;
    ASSERT_EQ(std::signbit(x), (bits & 0x8000u) != 0) << bits;
    ASSERT_EQ(HalfDown(x), h) << bits;
    ASSERT_EQ(HalfUp(x), h) << bits;
    if (bits == 0x7bffu || bits == 0xfc00u || bits == 0x7c00u || bits == 0x8000u) continue;
    // The next half above x: one step of the magnitude for x >= 0, one step back below 0.
    const std::uint16_t next = (bits & 0x8000u) == 0 ? static_cast<std::uint16_t>(bits + 1u)
                                                     : static_cast<std::uint16_t>(bits == 0x8001u ? 0u : bits - 1u);
    const float above = HalfToFloat(next);
    const float between[] = {std::nextafter(x, above), static_cast<float>((static_cast<double>(x) + above) / 2.0),
                             std::nextafter(above, x)};
    for (const float v : between) {
      ASSERT_EQ(HalfToFloat(HalfDown(v)), x) << bits << " " << v;
      ASSERT_EQ(HalfToFloat(HalfUp(v)), above) << bits << " " << v;
    }
  }
  // Beyond the largest finite half (65504): infinite on the open side only.
  const float largest = 65504.0f;
  const float beyond[] = {std::nextafter(largest, INFINITY), 65519.0f, 65520.0f, 1.0e6f, FLT_MAX};
  for (const float v : beyond) {
    EXPECT_EQ(HalfToFloat(HalfDown(v)), largest) << v;
    EXPECT_EQ(HalfToFloat(HalfUp(v)), INFINITY) << v;
    EXPECT_EQ(HalfToFloat(HalfDown(-v)), -INFINITY) << v;
    EXPECT_EQ(HalfToFloat(HalfUp(-v)), -largest) << v;
  }
  // Below the smallest subnormal (2^-24), float subnormals included.
  for (const float v : {1.0e-9f, 1.0e-40f}) {
    EXPECT_EQ(HalfToFloat(HalfDown(v)), 0.0f) << v;
    EXPECT_EQ(HalfToFloat(HalfUp(v)), 0x1p-24f) << v;
    EXPECT_EQ(HalfToFloat(HalfDown(-v)), -0x1p-24f) << v;
    EXPECT_EQ(HalfToFloat(HalfUp(-v)), 0.0f) << v;
  }
  EXPECT_TRUE(std::isnan(HalfToFloat(HalfDown(NAN))));
  EXPECT_TRUE(std::isnan(HalfToFloat(HalfUp(NAN))));
}

// Sub-blocks of poses at values no half holds, beyond the half range, subnormal or exact, each
// with a query it could be overestimated for: the stored boxes hold their poses and are no wider
// than one half step, and every level's bound stays below its poses' costs, the wide kernel equal to
// the reference lane for lane.
TEST(PrunedSearch, HalfBoxesHoldTheirPosesAndBoundsStayBelow) {
  struct Case {
    float position, desired;      // joint 0 position x, and the query's
    float facing, desiredFacing;  // trajectory point 0 facing (degrees), and the query's
  };
  const Case cases[] = {
      {1.0004f, 1.5f, 100.03f, 200.0f},        // nearest halves 1 and 100: the bounds would be too high
      {-1.0004f, -1.5f, -100.03f, -200.0f},    // the same below zero
      {70000.0f, 1.0e6f, 70000.0f, 70000.0f},  // beyond the half range: +inf on the open side
      {-70000.0f, -1.0e6f, -70000.0f, -70000.0f},
      {65519.0f, 1.0e5f, 359.9f, 180.0f},  // nearest: 65504 and 360
      {1.0e-6f, 1.0f, 0.3f, 0.0f},         // a half subnormal
      {1.0e-9f, -1.0f, -0.3f, 90.0f},      // below the smallest subnormal
      {0.5f, 2.0f, 10.0f, 10.0f},          // exact: the bound is exact
      {3000.3f, 4000.0f, 3000.3f, 3090.3f},
      {-0.0f, 0.0f, 0.0f, 0.0f},
  };
  constexpr int kCases = static_cast<int>(std::size(cases));
  constexpr int kSub = PoseBlockBounds::kSubBlockSize;
  std::vector<PoseData> poses(static_cast<std::size_t>(kCases * kSub));
  std::vector<const PoseData*> pointers;
  for (int p = 0; p < kCases * kSub; ++p) {
    PoseData& pose = poses[static_cast<std::size_t>(p)];
    const Case& c = cases[p / kSub];
    pose.JointsData.resize(1);
    pose.JointsData[0].Position = {c.position, 0.0f, 0.0f};
    pose.Trajectory.resize(1);
    pose.Trajectory[0].FacingAngle = c.facing;
    pointers.push_back(&pose);
  }
  PoseBlockBounds bounds;
  const float interval = 0.1f;
  bounds.Build(pointers, 1, 1, interval);
  ASSERT_TRUE(bounds.Built());

  // Storage: lo <= value <= hi, equal when the value is a half, else neighbouring halves.
  const PoseBlockBounds::Level& subs = bounds.SubBlocks();
  auto bitsAt = [&](const std::uint16_t* array, int entry) {
    return array[static_cast<std::size_t>(entry / 8) * static_cast<std::size_t>(subs.ChunkHalves()) +
                 static_cast<std::size_t>(entry % 8)];
  };
  auto expectTight = [&](const std::uint16_t* low, const std::uint16_t* high, int e, double v, const char* what) {
    const float lo = subs.At(low, e);
    const float hi = subs.At(high, e);
    EXPECT_LE(lo, v) << what << " " << e;
    EXPECT_GE(hi, v) << what << " " << e;
    const int step = std::abs(static_cast<int>(bitsAt(low, e)) - static_cast<int>(bitsAt(high, e)));
    EXPECT_EQ(step, lo == v && hi == v ? 0 : 1) << what << " " << e;
  };
  for (int e = 0; e < kCases; ++e) {
    const Case& c = cases[e];
    const int position = bounds.JointPositionFeature(0);
    expectTight(subs.Box(position, 0), subs.Box(position, 3), e, c.position, "position");
    expectTight(subs.FacingLow(0), subs.FacingHigh(0), e, c.facing, "facing");
    // The resultant vector (velocity 0) and its rounding scale, rounded up.
    const double r = -static_cast<double>(c.position) / interval;
    const int resultant = bounds.ResultantFeature(0);
    EXPECT_LE(subs.At(subs.Box(resultant, 0), e), static_cast<float>(r)) << e;
    EXPECT_GE(subs.At(subs.Box(resultant, 3), e), static_cast<float>(r)) << e;
    EXPECT_GE(subs.At(subs.ResultantScale(0), e), std::fabs(static_cast<float>(r))) << e;
  }

  // Bounds: every level, one query per case.
  struct Level {
    const PoseBlockBounds::Level* level;
    int poses;
  };
  const Level levels[] = {{&bounds.SubBlocks(), kSub},
                          {&bounds.Blocks(), PoseBlockBounds::kBlockSize},
                          {&bounds.Groups(), PoseBlockBounds::kBlockSize * PoseBlockBounds::kGroupSize}};
  for (int q = 0; q < kCases; ++q) {
    BoundQuery query;
    query.Joints = 1;
    query.Points = 1;
    query.PositionWeight[0] = 1.0f;
    query.DesiredPosition[0][0] = cases[q].desired;
    query.DesiredFacing[0] = cases[q].desiredFacing;
    query.TrajFacingWeight = 1.0f;
    auto cost = [&](const Case& c) {
      const double angle = std::fmod(std::fabs(static_cast<double>(c.facing) - cases[q].desiredFacing), 360.0);
      return std::fabs(static_cast<double>(c.position) - cases[q].desired) + std::min(angle, 360.0 - angle);
    };
    for (const Level& level : levels) {
      std::vector<float> wide(static_cast<std::size_t>(level.level->Padded())), reference(wide.size());
      ComputeBlockBounds(bounds, *level.level, query, wide, true);
      ComputeBlockBounds(bounds, *level.level, query, reference, false);
      for (int e = 0; e < level.level->Count(); ++e) {
        double cheapest = INFINITY;
        for (int p = e * level.poses; p < std::min(kCases * kSub, (e + 1) * level.poses); ++p)
          cheapest = std::min(cheapest, cost(cases[p / kSub]));
        const std::size_t at = static_cast<std::size_t>(e);
        EXPECT_NEAR(wide[at], reference[at], 1e-6f * (1.0f + reference[at])) << q << " " << level.poses << " " << e;
        EXPECT_LE(reference[at] * (1.0 - 1e-4), cheapest) << q << " " << level.poses << " " << e;
        EXPECT_LE(wide[at] * (1.0 - 1e-4), cheapest) << q << " " << level.poses << " " << e;
      }
    }
    // The case's own sub-block: exact values give the exact distance.
    if (q == 7) {
      std::vector<float> reference(static_cast<std::size_t>(subs.Padded()));
      ComputeBlockBounds(bounds, subs, query, reference, false);
      EXPECT_EQ(reference[7], 1.5f);
    }
  }
}

}  // namespace
}  // namespace Zuv
