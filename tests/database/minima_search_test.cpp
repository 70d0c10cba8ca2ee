// Minima jobs and their reduction: ties, NaN, favour variants, enforced clip change, batch
// boundaries, and the "no candidate" outcome.

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "database/search/minima_jobs.h"
#include "engine/jobs/jobs.h"

namespace Zuv {
namespace {

// The buffers of one search: costs per packed pose, outputs per batch.
struct Buffers {
  std::vector<float> pose, traj, favour;
  std::vector<ETags> favourTags;
  std::vector<int> clips;
  std::vector<int> chosenIds;
  std::vector<float> chosenCosts;

  explicit Buffers(const std::vector<float>& combined)
      : pose(combined),
        traj(combined.size(), 0.0f),
        favour(combined.size(), 1.0f),
        favourTags(combined.size(), ETags::None),
        clips(combined.size(), 0),
        chosenIds(BatchCount(), -7),
        chosenCosts(BatchCount(), -7.0f) {}

  int Count() const { return static_cast<int>(pose.size()); }
  std::size_t BatchCount() const { return (pose.size() + 63) / 64; }

  template <class Job> Job Make() {
    Job job{};
    job.PoseCosts = pose;
    job.TrajCosts = traj;
    job.PoseFavour = favour;
    job.ChosenPoseId = chosenIds;
    job.ChosenPoseCost = chosenCosts;
    job.BatchSize = kMinimaBatchSize;
    if constexpr (Job::kFavour != EMinimaFavour::Plain) job.PoseFavourTags = favourTags;
    if constexpr (Job::kEnforceClipChange) job.PoseClipIds = clips;
    return job;
  }

  template <class Job> MinimaResult Run(const Job& job) {
    engine::Jobs::RunParallelFor(job, Count(), kMinimaBatchSize);
    return ReduceMinima(chosenIds, chosenCosts, static_cast<int>(BatchCount()));
  }
};

constexpr ETags Bits(unsigned v) { return static_cast<ETags>(v); }

TEST(MinimaSearch, TiesKeepTheFirstStrictMinimumAndNaNNeverWins) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> costs;
    int expectedIndex;
  } cases[] = {
      {{1.0f, 1.0f, 1.0f}, 0}, {{2.0f, 1.0f, 1.0f}, 1},
      {{nan, 2.0f, 1.0f}, 2},  {{nan, 0.5f, nan}, 1},
      {{3.0f, nan, 3.0f}, 0},  {{nan, nan}, -1},
      {{inf, inf}, -1},        {{kNoCandidateCost, kNoCandidateCost}, -1},
      {{-1.0f, 0.0f}, 0},
  };
  for (const Case& c : cases) {
    Buffers b(c.costs);
    const MinimaResult r = b.Run(b.Make<FindMinima>());
    EXPECT_EQ(r.PackedIndex, c.expectedIndex) << "case with first cost " << c.costs[0];
    EXPECT_EQ(r.Found(), c.expectedIndex >= 0);
    if (c.expectedIndex < 0) {
      // The batch itself reports the largest finite float and index 0.
      EXPECT_EQ(b.chosenIds[0], 0);
      EXPECT_EQ(b.chosenCosts[0], kNoCandidateCost);
    }
  }
}

TEST(MinimaSearch, CombinedCostIsTheSumTimesPoseFavour) {
  Buffers b({1.0f, 1.0f, 1.0f});
  b.traj = {0.5f, 0.0f, 0.4f};
  b.favour = {1.0f, 1.0f, 0.9f};
  const MinimaResult r = b.Run(b.Make<FindMinima>());
  EXPECT_EQ(r.PackedIndex, 1);
  EXPECT_FLOAT_EQ(r.Cost, 1.0f);
  b.favour = {1.0f, 1.0f, 0.5f};
  EXPECT_EQ(b.Run(b.Make<FindMinima>()).PackedIndex, 2);  // 1.4 * 0.5 = 0.7
}

// Three poses of combined cost 1; favour tags 0b0110; pose favour tags 0b0111, 0b0100, 0.
TEST(MinimaSearch, FavourVariantsTable) {
  struct Case {
    EMinimaFavour favour;
    float multiplier;
    int expectedIndex;
    float expectedCost;
  } cases[] = {
      {EMinimaFavour::Exclusive, 0.5f, 0, 0.5f}, {EMinimaFavour::Inclusive, 0.5f, 0, 0.5f},
      {EMinimaFavour::Stacking, 0.5f, 0, 0.25f}, {EMinimaFavour::Exclusive, 2.0f, 1, 1.0f},
      {EMinimaFavour::Inclusive, 2.0f, 2, 1.0f}, {EMinimaFavour::Stacking, 2.0f, 2, 1.0f},
  };
  for (const Case& c : cases) {
    for (const bool enforce : {false, true}) {
      Buffers b({1.0f, 1.0f, 1.0f});
      b.favourTags = {Bits(0b0111), Bits(0b0100), Bits(0)};
      b.clips = {1, 1, 1};  // never the current clip
      auto run = [&](auto job) {
        job.FavourTags = Bits(0b0110);
        job.FavourMultiplier = c.multiplier;
        if constexpr (decltype(job)::kEnforceClipChange) job.CurrentClipId = 9;
        return b.Run(job);
      };
      MinimaResult r;
      switch (c.favour) {
        case EMinimaFavour::Exclusive:
          r = enforce ? run(b.Make<FindMinima_FavourExclusive_EnforceClipChange>())
                      : run(b.Make<FindMinima_FavourExclusive>());
          break;
        case EMinimaFavour::Inclusive:
          r = enforce ? run(b.Make<FindMinima_FavourInclusive_EnforceClipChange>())
                      : run(b.Make<FindMinima_FavourInclusive>());
          break;
        default:
          r = enforce ? run(b.Make<FindMinima_FavourStacking_EnforceClipChange>())
                      : run(b.Make<FindMinima_FavourStacking>());
          break;
      }
      EXPECT_EQ(r.PackedIndex, c.expectedIndex)
          << "variant " << static_cast<int>(c.favour) << " x" << c.multiplier << " enforce " << enforce;
      EXPECT_FLOAT_EQ(r.Cost, c.expectedCost);
    }
  }
}

TEST(MinimaSearch, FavourFactorRules) {
  const ETags favour = Bits(0b0110);
  EXPECT_EQ(FavourTagFactor<EMinimaFavour::Exclusive>(Bits(0b0111), favour, 0.5f), 0.5f);
  EXPECT_EQ(FavourTagFactor<EMinimaFavour::Exclusive>(Bits(0b0100), favour, 0.5f), 1.0f);
  EXPECT_EQ(FavourTagFactor<EMinimaFavour::Inclusive>(Bits(0b0100), favour, 0.5f), 0.5f);
  EXPECT_EQ(FavourTagFactor<EMinimaFavour::Inclusive>(Bits(0b1000), favour, 0.5f), 1.0f);
  EXPECT_EQ(FavourTagFactor<EMinimaFavour::Stacking>(Bits(0b0111), favour, 0.5f), 0.25f);
  EXPECT_EQ(FavourTagFactor<EMinimaFavour::Stacking>(Bits(0b0100), favour, 0.5f), 0.5f);
  EXPECT_EQ(FavourTagFactor<EMinimaFavour::Stacking>(Bits(0), favour, 0.5f), 1.0f);
  // pow in double, rounded once: 0.9^3.
  EXPECT_EQ(FavourTagFactor<EMinimaFavour::Stacking>(Bits(0b0111), Bits(0b0111), 0.9f),
            static_cast<float>(std::pow(static_cast<double>(0.9f), 3)));
  // Exclusive with no favour tags multiplies every pose (the search only uses it with tags set).
  EXPECT_EQ(FavourTagFactor<EMinimaFavour::Exclusive>(Bits(0), Bits(0), 0.5f), 0.5f);
}

TEST(MinimaSearch, VariantSelectionByTagsAndMethod) {
  struct Case {
    ETags tags;
    EFavourTagMethod method;
    EMinimaFavour expected;
  } cases[] = {
      {Bits(0), EFavourTagMethod::Stacking, EMinimaFavour::Plain},
      {Bits(0), EFavourTagMethod::Inclusive, EMinimaFavour::Plain},
      {Bits(2), EFavourTagMethod::Inclusive, EMinimaFavour::Inclusive},
      {Bits(2), EFavourTagMethod::Stacking, EMinimaFavour::Stacking},
      {Bits(2), EFavourTagMethod::Exclusive, EMinimaFavour::Exclusive},
      {Bits(2), EFavourTagMethod::None, EMinimaFavour::Exclusive},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectMinimaFavour(c.tags, c.method), c.expected);
}

// 130 poses: 0..63 are clip 5 and cheapest, 64..129 clip 6; the current clip is 5.
TEST(MinimaSearch, EnforcedClipChangeSkipsTheCurrentClipAcrossBatches) {
  std::vector<float> costs(130);
  for (int i = 0; i < 130; ++i) costs[i] = i < 64 ? 0.1f : 10.0f - 0.01f * static_cast<float>(i % 50);
  Buffers b(costs);
  for (int i = 0; i < 130; ++i) b.clips[i] = i < 64 ? 5 : 6;
  auto job = b.Make<FindMinima_EnforceClipChange>();
  job.CurrentClipId = 5;
  MinimaResult r = b.Run(job);
  EXPECT_EQ(b.chosenIds[0], 0);
  EXPECT_EQ(b.chosenCosts[0], kNoCandidateCost);
  EXPECT_EQ(r.PackedIndex, 99);  // 10 - 0.49, the cheapest clip-6 pose
  EXPECT_EQ(r.Batch, 1);

  // Without enforcement the clip-5 pose 0 wins.
  EXPECT_EQ(b.Run(b.Make<FindMinima>()).PackedIndex, 0);

  // Every pose in the current clip: every batch finds nothing and so does the search.
  for (int& c : b.clips) c = 5;
  r = b.Run(job);
  for (std::size_t k = 0; k < b.BatchCount(); ++k) {
    EXPECT_EQ(b.chosenIds[k], 0);
    EXPECT_EQ(b.chosenCosts[k], kNoCandidateCost);
  }
  EXPECT_FALSE(r.Found());
  EXPECT_EQ(r.PackedIndex, -1);
}

// Lengths 63, 64, 65 and 130: one output slot per batch, the minimum found at either edge of a
// batch, and the last short batch reporting its own slot.
TEST(MinimaSearch, BatchBoundaries) {
  for (const int length : {1, 63, 64, 65, 128, 130}) {
    for (const int cheapest : {0, length - 1, length / 2}) {
      std::vector<float> costs(length, 5.0f);
      costs[cheapest] = 1.0f;
      Buffers b(costs);
      const MinimaResult r = b.Run(b.Make<FindMinima>());
      EXPECT_EQ(r.PackedIndex, cheapest) << "length " << length;
      EXPECT_EQ(r.Batch, cheapest / 64);
      for (std::size_t k = 0; k < b.BatchCount(); ++k) {
        const int first = static_cast<int>(k) * 64;
        const int expected = static_cast<int>(k) == cheapest / 64 ? cheapest : first;
        EXPECT_EQ(b.chosenIds[k], expected) << "length " << length << " batch " << k;
      }
    }
  }
}

TEST(MinimaSearch, ReductionTiesAndRanges) {
  const std::vector<int> ids{3, 70, 130, 200};
  const std::vector<float> costs{2.0f, 1.0f, 1.0f, 0.5f};
  EXPECT_EQ(ReduceMinima(ids, costs, 3).PackedIndex, 70);  // first of the tied batches
  EXPECT_EQ(ReduceMinima(ids, costs, 4).PackedIndex, 200);
  EXPECT_EQ(ReduceMinima(ids, costs, 99).PackedIndex, 200);  // clamped to the outputs
  EXPECT_EQ(ReduceMinima(ids, costs, 0).PackedIndex, -1);
  EXPECT_EQ(ReduceMinima({}, {}, 4).PackedIndex, -1);
}

// Batches run concurrently on the workers and each writes only its own slot.
TEST(MinimaSearch, ScheduledOnWorkersMatchesTheCallingThread) {
  std::vector<float> costs(64 * 40 + 17);
  for (std::size_t i = 0; i < costs.size(); ++i) costs[i] = static_cast<float>((i * 7919) % 1000) + 1.0f;
  Buffers serial(costs);
  const MinimaResult expected = serial.Run(serial.Make<FindMinima>());
  Buffers parallel(costs);
  engine::JobHandle h =
      engine::Jobs::ScheduleParallelFor(parallel.Make<FindMinima>(), parallel.Count(), kMinimaBatchSize);
  engine::Jobs::ScheduleBatchedJobs();
  h.Complete();
  EXPECT_EQ(parallel.chosenIds, serial.chosenIds);
  EXPECT_EQ(parallel.chosenCosts, serial.chosenCosts);
  EXPECT_EQ(ReduceMinima(parallel.chosenIds, parallel.chosenCosts, static_cast<int>(parallel.BatchCount())).PackedIndex,
            expected.PackedIndex);
}

// The first strict minimum of [start, end) by the rule in its plainest form, one pose at a time.
template <EMinimaFavour Favour, bool Enforce>
std::pair<int, float> FirstStrictMinimum(const Buffers& b, int start, int end, ETags favourTags, float multiplier,
                                         int currentClip) {
  float best = kNoCandidateCost;
  int index = 0;
  for (int i = start; i < end; ++i) {
    if (Enforce && b.clips[i] == currentClip) continue;
    const float cost =
        (b.pose[i] + b.traj[i]) * b.favour[i] * FavourTagFactor<Favour>(b.favourTags[i], favourTags, multiplier);
    if (cost < best) {
      best = cost;
      index = i;
    }
  }
  return {index, best};
}

// Costs drawn from a few values (many ties, +0 and -0, NaN, infinity, the start cost itself), random
// tags and clips, lengths that end anywhere in a four-pose step, and one record whose batch spans
// several 64-pose runs: every variant's per-batch winner equals the one-pose-at-a-time rule, bit for
// bit.
TEST(MinimaSearch, FourPoseStepsMatchTheOnePoseRule) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {2.0f, 1.0f, 1.0f, 0.5f, 0.0f, -0.0f, nan, inf, kNoCandidateCost, 3.0f};
  std::uint32_t state = 12345u;
  auto next = [&] { return state = state * 1664525u + 1013904223u, state >> 8; };
  auto check = [&](auto tag, int length, int batch) {
    using Job = decltype(tag);
    std::vector<float> costs(static_cast<std::size_t>(length));
    for (float& c : costs) c = values[next() % 10];
    Buffers b(costs);
    for (int i = 0; i < length; ++i) {
      b.traj[i] = (next() % 4 == 0) ? 0.25f : 0.0f;
      b.favour[i] = (next() % 5 == 0) ? 0.5f : 1.0f;
      b.favourTags[i] = Bits(next() % 8);
      b.clips[i] = static_cast<int>(next() % 3);
    }
    const std::size_t batches = (static_cast<std::size_t>(length) + batch - 1) / batch;
    b.chosenIds.assign(batches, -7);
    b.chosenCosts.assign(batches, -7.0f);
    Job job = b.Make<Job>();
    job.BatchSize = batch;
    if constexpr (Job::kFavour != EMinimaFavour::Plain) {
      job.FavourTags = Bits(0b0110);
      job.FavourMultiplier = 0.5f;
    }
    if constexpr (Job::kEnforceClipChange) job.CurrentClipId = 1;
    engine::Jobs::RunParallelFor(job, length, batch);
    for (std::size_t k = 0; k < batches; ++k) {
      const int start = static_cast<int>(k) * batch;
      const auto [id, cost] = FirstStrictMinimum<Job::kFavour, Job::kEnforceClipChange>(
          b, start, std::min(length, start + batch), Bits(0b0110), 0.5f, 1);
      EXPECT_EQ(b.chosenIds[k], id) << "variant " << static_cast<int>(Job::kFavour) << " enforce "
                                    << Job::kEnforceClipChange << " length " << length << " batch " << k;
      EXPECT_EQ(std::signbit(b.chosenCosts[k]), std::signbit(cost));
      EXPECT_TRUE(b.chosenCosts[k] == cost) << b.chosenCosts[k] << " vs " << cost;
    }
  };
  for (int round = 0; round < 20; ++round) {
    for (const int length : {4, 7, 61, 64, 67, 130}) {
      check(FindMinima{}, length, kMinimaBatchSize);
      check(FindMinima_EnforceClipChange{}, length, kMinimaBatchSize);
      check(FindMinima_FavourExclusive{}, length, kMinimaBatchSize);
      check(FindMinima_FavourExclusive_EnforceClipChange{}, length, kMinimaBatchSize);
      check(FindMinima_FavourInclusive{}, length, kMinimaBatchSize);
      check(FindMinima_FavourInclusive_EnforceClipChange{}, length, kMinimaBatchSize);
      check(FindMinima_FavourStacking{}, length, kMinimaBatchSize);
      check(FindMinima_FavourStacking_EnforceClipChange{}, length, kMinimaBatchSize);
    }
    // One record over 203 poses: four runs of up to 64 merged in order.
    check(FindMinima{}, 203, 203);
    check(FindMinima_FavourInclusive_EnforceClipChange{}, 203, 203);
  }
}

TEST(MinimaSearch, ShortInputsAreNotReadPast) {
  Buffers b({3.0f, 2.0f, 1.0f});
  auto job = b.Make<FindMinima>();
  job.PoseFavour = std::span<const float>(b.favour).first(2);  // one entry short
  job.Execute(0, 3);
  EXPECT_EQ(b.chosenIds[0], 1);
  job.BatchSize = 0;  // a bad record writes nothing rather than dividing by zero
  b.chosenIds[0] = -7;
  job.Execute(0, 3);
  EXPECT_EQ(b.chosenIds[0], -7);
}

}  // namespace
}  // namespace Zuv
