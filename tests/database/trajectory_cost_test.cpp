// Trajectory-cost kernels: every point count against the scalar reference, the facing wrap rule,
// padding rows, per-point independence and batch boundaries.

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "database/search/pose_cost_jobs.h"
#include "database/search/trajectory_cost_jobs.h"
#include "engine/jobs/jobs.h"
#include "tests/database/kernel_test_helpers.h"

namespace Zuv {
namespace {

using namespace KernelTest;

// The facing range spans four full turns, so two draws can differ by up to 1440 degrees and the
// wrap rule has to remove whole turns, not just one.
template <int N> PackedTrajectory<N> RandomTrajectory(std::mt19937& rng) {
  std::uniform_real_distribution<float> pos(-3.0f, 3.0f);
  std::uniform_real_distribution<float> facing(-720.0f, 720.0f);
  PackedTrajectory<N> t{};
  // Braces fix the order of the three position draws, but the compiler may draw the facing before
  // or after them. A seed therefore need not give the same data everywhere, and expectations are
  // computed from the drawn values.
  for (int k = 0; k < N; ++k) SetTrajectoryPoint<N>(t, k, {pos(rng), pos(rng), pos(rng)}, facing(rng));
  return t;
}

// N must be given explicitly: a vector does not deduce to a span, and one layout can serve two
// counts (Trajectory6 runs as 5 or 6 points). The caller's vectors must outlive the job, since
// only spans over them are passed.
template <int N>
TrajectoryCostJob<N> MakeJob(std::span<const PackedTrajectory<N>> in, std::span<float> out,
                             const PackedTrajectory<N>& desired, float posMult = 6.0f, float angMult = 0.048f) {
  TrajectoryCostJob<N> job{};
  job.InputTrajectories = in;
  job.DesiredTrajectory = desired;
  job.TrajPosMultiplier = posMult;
  job.TrajFAngleMultiplier = angMult;
  job.GoalCosts = out;
  return job;
}

TEST(TrajectoryCost, EveryPointCountEqualsTheScalarReference) {
  ForEachKernelWidth([&] {
    ForEachPointCount([](auto nc) {
      // The count travels in the argument's type, which keeps it usable as a template argument
      // inside a generic lambda.
      constexpr int N = decltype(nc)::value;
      std::mt19937 rng(500 + N);
      std::vector<PackedTrajectory<N>> trajectories(150);
      for (auto& t : trajectories) t = RandomTrajectory<N>(rng);
      // No cost can be negative with these multipliers, so a slot left at -1 shows that the kernel
      // skipped it.
      std::vector<float> costs(trajectories.size(), -1.0f);
      const auto job = MakeJob<N>(trajectories, costs, RandomTrajectory<N>(rng), 1.7f, 0.09f);
      // 150 is not a multiple of 64, which leaves a remainder of 22 poses after two full batches.
      engine::Jobs::RunParallelFor(job, static_cast<int>(trajectories.size()), 64);
      for (std::size_t i = 0; i < trajectories.size(); ++i) {
        // The reference costs exactly the N points, whatever kind serves N.
        float expected = 0.0f;
        // The literals 1.7 and 0.09 must match the multipliers given to MakeJob above. The desired
        // points are read back from the job because the trajectory passed in was a temporary.
        for (int k = 0; k < N; ++k) {
          const glm::vec3 d =
              GetTrajectoryPosition<N>(trajectories[i], k) - GetTrajectoryPosition<N>(job.DesiredTrajectory, k);
          expected += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 1.7f +
                      0.09f * TrajectoryFacingDifference(GetTrajectoryFacing<N>(trajectories[i], k),
                                                         GetTrajectoryFacing<N>(job.DesiredTrajectory, k));
        }
        ASSERT_TRUE(NearlyEqual(costs[i], expected))
            << "N=" << N << " pose " << i << ": " << costs[i] << " vs " << expected;
        // The library's own reference is held to the same result, so it cannot drift together with
        // the kernel unnoticed.
        ASSERT_TRUE(NearlyEqual(costs[i], TrajectoryCostReference(job, trajectories[i])));
      }
    });
  });
}

// Facing differences: the unsigned smallest angle by the wrap rule; NaN costs nothing.
TEST(TrajectoryCost, FacingDifferenceTable) {
  ForEachKernelWidth([&] {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Worked rows: 350 and 10 are 340 apart, and 360 - 340 = 20; 725 is two turns plus 5.
    struct Case {
      float in, desired, expected;
    } cases[] = {
        {10.0f, 350.0f, 20.0f}, {350.0f, 10.0f, 20.0f},  {0.0f, 0.0f, 0.0f},   {180.0f, 0.0f, 180.0f},
        {0.0f, 180.0f, 180.0f}, {90.0f, -90.0f, 180.0f}, {725.0f, 0.0f, 5.0f}, {-725.0f, 0.0f, 5.0f},
        {45.0f, 0.0f, 45.0f},   {0.0f, 45.0f, 45.0f},    {nan, 10.0f, 0.0f},   {10.0f, nan, 0.0f},
    };
    for (const Case& c : cases) {
      EXPECT_NEAR(TrajectoryFacingDifference(c.in, c.desired), c.expected, 1e-3f) << c.in << " vs " << c.desired;
      // The vector kernel follows the same rule.
      Trajectory1 desired{};
      desired.SetRow(0, {}, c.desired);
      Trajectory1 input{};
      input.SetRow(0, {}, c.in);
      const std::vector<Trajectory1> in{input};
      std::vector<float> costs(1);
      // Equal positions remove the distance term and an angle multiplier of 1 makes the cost the
      // angle itself in degrees.
      MakeJob<1>(in, costs, desired, 6.0f, 1.0f).Execute(0, 1);
      EXPECT_NEAR(costs[0], c.expected, 1e-3f) << c.in << " vs " << c.desired;
    }
  });
}

// At the default calibration (6 per metre, 0.048 per degree): 1 m off at one point costs 6; facing
// 350 against 10 costs 20 degrees, 0.96.
TEST(TrajectoryCost, WorkedDefaultNumbers) {
  ForEachKernelWidth([&] {
    Trajectory4 desired{};
    for (int k = 0; k < 4; ++k) desired.SetRow(k, {0.0f, 0.0f, 0.5f * static_cast<float>(k)}, 10.0f);
    Trajectory4 offByOneMetre = desired;
    // Desired point 2 already has z = 0.5 * 2 = 1, so only x differs and the distance is exactly 1
    // m.
    offByOneMetre.SetRow(2, {1.0f, 0.0f, 1.0f}, 10.0f);
    Trajectory4 turned = desired;
    turned.SetRow(1, desired.Position(1), 350.0f);
    const std::vector<Trajectory4> in{desired, offByOneMetre, turned};
    std::vector<float> costs(3, -1.0f);
    // The multipliers are left out on purpose: the expected numbers depend on MakeJob's defaults.
    MakeJob<4>(in, costs, desired).Execute(0, 3);
    EXPECT_EQ(costs[0], 0.0f);
    EXPECT_NEAR(costs[1], 6.0f, 1e-5f);
    EXPECT_NEAR(costs[2], 0.96f, 1e-5f);
  });
}

// Changing desired point k changes the cost by that point's terms alone (every N, including the
// padded layouts of 5, 7, 10 and 11 points).
TEST(TrajectoryCost, EachPointCountsOnceAndPaddingCostsNothing) {
  ForEachKernelWidth([&] {
    ForEachPointCount([](auto nc) {
      constexpr int N = decltype(nc)::value;
      std::mt19937 rng(900 + N);
      const PackedTrajectory<N> desired = RandomTrajectory<N>(rng);
      std::vector<PackedTrajectory<N>> in{desired};
      std::vector<float> costs(1, -1.0f);
      MakeJob<N>(in, costs, desired).Execute(0, 1);
      EXPECT_EQ(costs[0], 0.0f) << "N=" << N;
      for (int k = 0; k < N; ++k) {
        // Each round starts again from the desired trajectory, so earlier moves do not add up.
        PackedTrajectory<N> moved = desired;
        SetTrajectoryPoint<N>(moved, k, GetTrajectoryPosition<N>(desired, k) + glm::vec3(0.0f, 2.0f, 0.0f),
                              GetTrajectoryFacing<N>(desired, k) + 30.0f);
        in[0] = moved;
        MakeJob<N>(in, costs, desired).Execute(0, 1);
        // 2 m * 6 + 30 degrees * 0.048 = 13.44 for every k; a skipped point would give 0 and a
        // doubled one 26.88.
        EXPECT_NEAR(costs[0], 2.0f * 6.0f + 30.0f * 0.048f, 1e-4f) << "N=" << N << " k=" << k;
      }
    });
  });
}

// The 5- and 7-point kinds weight their padding row 0 even when it holds data.
TEST(TrajectoryCost, PaddingRowOfFiveAndSevenPointsIsWeightedZero) {
  ForEachKernelWidth([&] {
    Trajectory6 desired{};
    Trajectory6 input{};
    input.B.SetRow(2, {5.0f, 5.0f, 5.0f}, 90.0f);
    std::vector<Trajectory6> in6{input};
    std::vector<float> costs(1, -1.0f);
    MakeJob<5>(in6, costs, desired).Execute(0, 1);
    EXPECT_EQ(costs[0], 0.0f);
    // Control run: with six points the same row is real data. Against a zero row it costs sqrt(75)
    // * 6 + 90 * 0.048, about 56.28.
    MakeJob<6>(in6, costs, desired).Execute(0, 1);
    EXPECT_GT(costs[0], 0.0f);

    Trajectory8 desired8{};
    Trajectory8 input8{};
    input8.B.SetRow(3, {5.0f, 5.0f, 5.0f}, 90.0f);
    std::vector<Trajectory8> in8{input8};
    // The slot still holds the positive six-point cost, so reading 0 here also proves that this
    // run wrote it.
    MakeJob<7>(in8, costs, desired8).Execute(0, 1);
    EXPECT_EQ(costs[0], 0.0f);
    MakeJob<8>(in8, costs, desired8).Execute(0, 1);
    EXPECT_GT(costs[0], 0.0f);
  });
}

TEST(TrajectoryCost, ZeroMultipliersCostNothingAndBatchesStayInRange) {
  ForEachKernelWidth([&] {
    std::mt19937 rng(3);
    std::vector<Trajectory12> in(67);
    for (auto& t : in) t = RandomTrajectory<12>(rng);
    std::vector<float> costs(67, -1.0f);
    // Zero multipliers make every written cost exactly 0, which tells written slots from the -1
    // fill.
    auto job = MakeJob<12>(in, costs, RandomTrajectory<12>(rng), 0.0f, 0.0f);
    job.Execute(0, 0);
    for (float c : costs) ASSERT_EQ(c, -1.0f);
    // The arguments are start and count, not start and end. Only 3 of the 64 requested poses
    // exist, so the batch must stop at index 66 and leave the slots before 64 alone.
    job.Execute(64, 64);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(costs[i], -1.0f);
    for (int i = 64; i < 67; ++i) EXPECT_EQ(costs[i], 0.0f);
  });
}

}  // namespace
}  // namespace Zuv
