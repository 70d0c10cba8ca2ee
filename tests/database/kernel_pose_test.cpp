// Pose-cost kernels: every joint count and both families against the scalar reference, the body
// term's two forms, block accumulation, batch boundaries, and the cost formula's worked numbers.

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "database/search/pose_cost_jobs.h"
#include "engine/jobs/jobs.h"
#include "tests/database/kernel_test_helpers.h"

namespace Zuv {
namespace {

using namespace KernelTest;

glm::vec3 RandomVec(std::mt19937& rng, float range) {
  std::uniform_real_distribution<float> d(-range, range);
  return {d(rng), d(rng), d(rng)};
}

template <int M> PackedPose<M> RandomPose(std::mt19937& rng) {
  PackedPose<M> p{};
  for (int j = 0; j < M; ++j) SetJoint<M>(p, j, RandomVec(rng, 1.0f), RandomVec(rng, 3.0f));
  SetBodyVelocity<M>(p, RandomVec(rng, 4.0f));
  return p;
}

template <int M> void FillLanes(PoseLaneWeights<M>& w, float (*lane)(int, bool)) {
  for (int j = 0; j < M; ++j) {
    JointPositionLane<M>(w, j) = lane(j, true);
    JointVelocityLane<M>(w, j) = lane(j, false);
  }
  BodyVelocityLane<M>(w) = lane(-1, false);
}

template <int M, bool V>
ComputePoseCosts<M, V> MakeJob(std::span<const PackedPose<M>> in, std::span<float> out, const PackedPose<M>& desired) {
  ComputePoseCosts<M, V> job{};
  job.InputPoses = in;
  job.GoalCosts = out;
  job.DesiredPose = desired;
  return job;
}

TEST(KernelPoseCost, EveryJointCountAndFamilyEqualsTheScalarReference) {
  ForEachKernelWidth([&] {
    ForEachJointCount([](auto mc) {
      constexpr int M = decltype(mc)::value;
      std::mt19937 rng(1234 + M);
      std::vector<PackedPose<M>> poses(150);
      for (auto& p : poses) p = RandomPose<M>(rng);
      const PackedPose<M> desired = RandomPose<M>(rng);
      std::uniform_real_distribution<float> wd(0.1f, 3.0f);
      auto runFamily = [&](auto vc) {
        constexpr bool V = decltype(vc)::value;
        std::vector<float> costs(poses.size(), -1.0f);
        auto job = MakeJob<M, V>(poses, costs, desired);
        for (int j = 0; j < M; ++j) {
          JointPositionLane<M>(job, j) = wd(rng);
          JointVelocityLane<M>(job, j) = wd(rng);
        }
        BodyVelocityLane<M>(job) = wd(rng);
        if constexpr (V) {
          job.ResultantVelocityWeight = 0.2f;
          job.PoseInterval = 0.1f;
        }
        engine::Jobs::RunParallelFor(job, static_cast<int>(poses.size()), 64);
        for (std::size_t i = 0; i < poses.size(); ++i) {
          const float expected = PoseCostReference<M, V>(job, poses[i]);
          ASSERT_TRUE(NearlyEqual(costs[i], expected))
              << "M=" << M << " VelCost=" << V << " pose " << i << ": " << costs[i] << " vs " << expected;
          ASSERT_GT(costs[i], 0.0f);
        }
      };
      runFamily(std::false_type{});
      runFamily(std::true_type{});
    });
  });
}

TEST(KernelPoseCost, EqualPoseCostsZeroUnderBasicAndTheResultantUnderVelocityCosting) {
  ForEachKernelWidth([&] {
    ForEachJointCount([](auto mc) {
      constexpr int M = decltype(mc)::value;
      std::mt19937 rng(99 + M);
      const std::vector<PackedPose<M>> poses{RandomPose<M>(rng)};
      std::vector<float> costs(1, -1.0f);
      auto basic = MakeJob<M, false>(poses, costs, poses[0]);
      FillLanes<M>(basic, [](int, bool) { return 2.4f; });
      basic.Execute(0, 1);
      EXPECT_EQ(costs[0], 0.0f) << "M=" << M;

      auto vel = MakeJob<M, true>(poses, costs, poses[0]);
      FillLanes<M>(vel, [](int, bool) { return 2.4f; });
      vel.ResultantVelocityWeight = 0.2f;
      vel.PoseInterval = 0.1f;
      vel.Execute(0, 1);
      float expected = 0.0f;  // wv * RVW * |V_in| per joint: the displacement is zero
      for (int j = 0; j < M; ++j) expected += 0.48f * glm::length(GetJointVelocity<M>(poses[0], j));
      EXPECT_TRUE(NearlyEqual(costs[0], expected)) << "M=" << M << ": " << costs[0] << " vs " << expected;
    });
  });
}

// Two joints, joint 0 off by +0.1 in x, every velocity zero, every lane 2.4, resultant 0.2, interval
// 0.1: 0.24 under Basic, 0.72 under VelocityCosting (0.24 + 0.48 * |(-1, 0, 0)|).
TEST(KernelPoseCost, WorkedTwoJointNumbers) {
  ForEachKernelWidth([&] {
    Pose2 desired{};
    SetJoint<2>(desired, 0, {0.3f, 1.0f, 0.2f}, {});
    SetJoint<2>(desired, 1, {-0.3f, 1.0f, 0.2f}, {});
    Pose2 candidate = desired;
    SetJoint<2>(candidate, 0, {0.4f, 1.0f, 0.2f}, {});
    const std::vector<Pose2> poses{candidate};
    std::vector<float> costs(1);

    auto basic = MakeJob<2, false>(poses, costs, desired);
    FillLanes<2>(basic, [](int, bool) { return 2.4f; });
    basic.Execute(0, 1);
    EXPECT_NEAR(costs[0], 0.24f, 1e-5f);

    auto vel = MakeJob<2, true>(poses, costs, desired);
    FillLanes<2>(vel, [](int, bool) { return 2.4f; });
    vel.ResultantVelocityWeight = 0.2f;
    vel.PoseInterval = 0.1f;
    vel.Execute(0, 1);
    EXPECT_NEAR(costs[0], 0.72f, 1e-5f);
  });
}

// Body difference 0.5 and 2 at body weight 2.4: squared for 4, 6, 8 joints (0.6, 9.6), linear for
// the others (1.2, 4.8).
TEST(KernelPoseCost, BodyTermIsSquaredForFourSixAndEightJoints) {
  ForEachKernelWidth([&] {
    ForEachJointCount([](auto mc) {
      constexpr int M = decltype(mc)::value;
      const bool squared = (M == 4 || M == 6 || M == 8);
      for (const float difference : {0.5f, 2.0f}) {
        PackedPose<M> desired{};
        SetBodyVelocity<M>(desired, {0.0f, 0.0f, 1.0f});
        PackedPose<M> candidate = desired;
        SetBodyVelocity<M>(candidate, {0.0f, 0.0f, 1.0f + difference});
        const std::vector<PackedPose<M>> poses{candidate};
        std::vector<float> costs(1);
        auto job = MakeJob<M, false>(poses, costs, desired);
        FillLanes<M>(job, [](int, bool) { return 2.4f; });
        job.Execute(0, 1);
        const float expected = squared ? 2.4f * difference * difference : 2.4f * difference;
        EXPECT_NEAR(costs[0], expected, 1e-5f) << "M=" << M << " difference " << difference;
      }
    });
  });
}

// Lane mapping: a difference in one joint's position (or velocity) is weighed by that joint's lane
// alone; zeroing the lane removes the term, and a zero velocity lane also removes the resultant.
TEST(KernelPoseCost, EachLaneWeighsItsOwnJoint) {
  ForEachKernelWidth([&] {
    ForEachJointCount([](auto mc) {
      constexpr int M = decltype(mc)::value;
      for (int j = 0; j < M; ++j) {
        PackedPose<M> desired{};
        PackedPose<M> movedPosition{};
        SetJoint<M>(movedPosition, j, {0.0f, 0.5f, 0.0f}, {});
        PackedPose<M> movedVelocity{};
        SetJoint<M>(movedVelocity, j, {}, {0.0f, 0.0f, 2.0f});
        const std::vector<PackedPose<M>> poses{movedPosition, movedVelocity};
        std::vector<float> costs(2);
        auto job = MakeJob<M, true>(poses, costs, desired);
        FillLanes<M>(job, [](int, bool) { return 1.0f; });
        JointPositionLane<M>(job, j) = 3.0f;
        JointVelocityLane<M>(job, j) = 5.0f;
        job.ResultantVelocityWeight = 0.1f;
        job.PoseInterval = 0.5f;
        job.Execute(0, 2);
        // Position 0.5 off: 3 * 0.5 + resultant 5 * 0.1 * |0 - 0.5 / 0.5| = 1.5 + 0.5.
        EXPECT_NEAR(costs[0], 2.0f, 1e-5f) << "M=" << M << " j=" << j;
        // Velocity 2 off: 5 * 2 + resultant 5 * 0.1 * |2| = 10 + 1.
        EXPECT_NEAR(costs[1], 11.0f, 1e-5f) << "M=" << M << " j=" << j;

        JointPositionLane<M>(job, j) = 0.0f;
        JointVelocityLane<M>(job, j) = 0.0f;
        job.Execute(0, 2);
        EXPECT_EQ(costs[0], 0.0f) << "M=" << M << " j=" << j;
        EXPECT_EQ(costs[1], 0.0f) << "M=" << M << " j=" << j;
      }
    });
  });
}

// A batch writes only [start, start + count); a count of 0 or less writes nothing; a range past
// the arrays is cut at their end.
TEST(KernelPoseCost, BatchesWriteOnlyTheirOwnSlots) {
  ForEachKernelWidth([&] {
    std::mt19937 rng(7);
    std::vector<Pose3> poses(70);
    for (auto& p : poses) p = RandomPose<3>(rng);
    std::vector<float> costs(70, -1.0f);
    auto job = MakeJob<3, true>(poses, costs, RandomPose<3>(rng));
    FillLanes<3>(job, [](int, bool) { return 1.0f; });
    job.ResultantVelocityWeight = 0.2f;
    job.PoseInterval = 0.1f;

    job.Execute(10, 0);
    job.Execute(10, -5);
    for (float c : costs) ASSERT_EQ(c, -1.0f);

    job.Execute(5, 3);  // odd start and a count below the four-pose step
    for (int i = 0; i < 70; ++i) {
      if (i >= 5 && i < 8) {
        EXPECT_TRUE(NearlyEqual(costs[i], PoseCostReference<3, true>(job, poses[i])));
      } else {
        EXPECT_EQ(costs[i], -1.0f) << i;
      }
    }

    job.Execute(64, 64);  // the last partial batch, asked for more than exists
    for (int i = 64; i < 70; ++i) EXPECT_TRUE(NearlyEqual(costs[i], PoseCostReference<3, true>(job, poses[i])));
    EXPECT_EQ(costs[63], -1.0f);
  });
}

// The value of a pose does not depend on where it falls in a batch (the four-pose step and the
// single-pose tail give the same bits), so ties between equal poses stay ties.
TEST(KernelPoseCost, EqualPosesGetBitIdenticalCostsAnywhereInTheBatch) {
  ForEachKernelWidth([&] {
    std::mt19937 rng(11);
    const Pose7 pose = RandomPose<7>(rng);
    std::vector<Pose7> poses(7, pose);
    std::vector<float> costs(7);
    auto job = MakeJob<7, true>(poses, costs, RandomPose<7>(rng));
    FillLanes<7>(job, [](int j, bool) { return 1.0f + 0.1f * static_cast<float>(j); });
    job.ResultantVelocityWeight = 0.2f;
    job.PoseInterval = 0.1f;
    job.Execute(0, 7);
    for (int i = 1; i < 7; ++i) EXPECT_EQ(costs[i], costs[0]);
  });
}

// Arrays whose end falls anywhere in an eight-pose group: every pose is costed, none is read past
// (the address sanitizer build checks the reads).
TEST(KernelPoseCost, ArrayEndsAnywhereInAGroup) {
  ForEachKernelWidth([&] {
    ForEachJointCount([](auto mc) {
      constexpr int M = decltype(mc)::value;
      for (const int n : {1, 7, 8, 9, 15, 16, 17, 64, 65}) {
        std::mt19937 rng(40 + n);
        std::vector<PackedPose<M>> poses(n);
        for (auto& p : poses) p = RandomPose<M>(rng);
        std::vector<float> costs(n, -1.0f);
        auto job = MakeJob<M, true>(poses, costs, RandomPose<M>(rng));
        FillLanes<M>(job, [](int j, bool position) { return position ? 1.5f : 0.5f + 0.1f * static_cast<float>(j); });
        job.ResultantVelocityWeight = 0.2f;
        job.PoseInterval = 0.1f;
        engine::Jobs::RunParallelFor(job, n, 64);
        for (int i = 0; i < n; ++i) {
          ASSERT_TRUE(NearlyEqual(costs[i], PoseCostReference<M, true>(job, poses[i])))
              << "M=" << M << " n=" << n << " i=" << i;
        }
      }
    });
  });
}

}  // namespace
}  // namespace Zuv
