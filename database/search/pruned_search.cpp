#include "database/search/pruned_search.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#if defined(ZUV_WIDE_KERNELS) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif

namespace Zuv {

// ---- block-bound kernel, scalar -------------------------------------------------------------------

namespace bounds {

namespace {
// max(x, 0) with the wide kernel's NaN rule: a NaN gives 0.
inline float Max0(float x) { return x > 0.0f ? x : 0.0f; }
}  // namespace

bool WideAvailable() {
#if defined(ZUV_WIDE_KERNELS) && (defined(__GNUC__) || defined(__clang__))
  // F16C from the CPU's feature bits (not every compiler's builtin knows it); the AVX2 check also
  // covers the operating system's support for the wide registers F16C needs.
  static const bool cpu = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const bool f16c = __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_F16C) != 0u;
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && f16c;
  }();
  return cpu;
#else
  return false;
#endif
}

void Reference(const Args& a) {
  for (int b = a.begin; b < a.begin + a.blocks; ++b) {
    // Entry b's lane in its chunk.
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(b / 8) * a.stride + b % 8;
    float sum = 0.0f;
    for (int f = 0; f < a.featureCount; ++f) {
      const Feature& ft = a.features[f];
      float squaredGap = 0.0f;
      for (int c = 0; c < 3; ++c) {
        const float q = ft.desired[c];
        const float lo = HalfToFloat(ft.box[c * 8 + at]);
        const float hi = HalfToFloat(ft.box[(3 + c) * 8 + at]);
        const float gap = Max0(std::max(lo - q, q - hi) > 0.0f ? std::max(lo - q, q - hi) : 0.0f);
        squaredGap += gap * gap;
      }
      float d = std::sqrt(squaredGap);
      if (ft.scale != nullptr || ft.slackConstant != 0.0f) {
        const float slack =
            (ft.scale != nullptr ? HalfToFloat(ft.scale[at]) * ft.scaleFactor : 0.0f) + ft.slackConstant;
        d = Max0(d - slack);
      }
      if (ft.squared) d *= d;
      sum += ft.weight * d;
    }
    for (int k = 0; k < a.facingCount; ++k) {
      const Facing& fc = a.facings[k];
      const float lo = HalfToFloat(fc.low[at]);
      const float hi = HalfToFloat(fc.high[at]);
      const float a0 = lo - fc.desired;
      const float a1 = hi - fc.desired;
      float t = 0.0f;
      if (!(std::ceil(a0 / 360.0f) * 360.0f <= a1)) {
        const float g0 = std::fabs(a0 - std::nearbyint(a0 / 360.0f) * 360.0f);
        const float g1 = std::fabs(a1 - std::nearbyint(a1 / 360.0f) * 360.0f);
        t = std::min(g0, g1);
      }
      const float magnitude = std::max(std::fabs(lo), std::fabs(hi)) + std::fabs(fc.desired) + 360.0f;
      sum += fc.weight * Max0(t - magnitude * 1.0e-5f);
    }
    a.out[b] = sum;
  }
}

}  // namespace bounds

namespace {

// The bound is multiplied by this before it is compared: the kernels' float costs lie within a few
// dozen roundings (relative 6e-8 each) of the real costs, all terms being non-negative, so a
// hundredth of a percent is far more than the float costs can fall below the real bound.
constexpr float kBoundShrink = 1.0f - 1.0e-4f;
// Slack of the resultant boxes, per unit of the rounding scale (largest |velocity| and
// |position| / interval involved): the difference of two large terms can lose their precision.
constexpr float kResultantSlack = 4.0e-5f;
// Blocks visited in bound order, at least, before the rest may be swept.
constexpr int kSweepAfter = 16;

// Words of the bitmap of the steps of eight sub-blocks.
int StepWords(int paddedSubs) { return (paddedSubs / 8 + 63) / 64; }
// Parts a search over `blocks` blocks can have: one per kPrunedPartBlocks blocks.
int PartUnits(int blocks) { return (blocks + kPrunedPartBlocks - 1) / kPrunedPartBlocks; }

// ---- prepared jobs --------------------------------------------------------------------------------

template <class Job> class JobRange final : public CostRange {
 public:
  Job job;
  void Cost(int start, int count) const override { job.Execute(start, count); }
  bool CostBlocked(const BlockedLayout& layout, int start, int count) const override {
    return job.ExecuteBlocked(layout, start, count);
  }
};

template <class Job> JobRange<Job>* Emplace(unsigned char* storage) {
  static_assert(sizeof(JobRange<Job>) <= PreparedCostJobs::kStorage, "cost-job record does not fit");
  return new (storage) JobRange<Job>();
}

template <int M, bool V> bool PreparePose(const SearchJobInputs& inputs, int numPoses, PreparedCostJobs& out) {
  out.Pose = nullptr;
  JobRange<ComputePoseCosts<M, V>>* range = Emplace<ComputePoseCosts<M, V>>(out.PoseStorage);
  ComputePoseCosts<M, V>& job = range->job;
  if (!MakePoseCostJob<M, V>(inputs, numPoses, job)) return false;
  BoundQuery& q = out.Query;
  q.Joints = M;
  for (int j = 0; j < M; ++j) {
    q.PositionWeight[j] = JointPositionLane<M>(job, j);
    q.VelocityWeight[j] = JointVelocityLane<M>(job, j);
    q.ResultantWeight[j] = 0.0f;
    if constexpr (V) q.ResultantWeight[j] = q.VelocityWeight[j] * job.ResultantVelocityWeight;
    const glm::vec3 p = GetJointPosition<M>(job.DesiredPose, j);
    const glm::vec3 v = GetJointVelocity<M>(job.DesiredPose, j);
    for (int c = 0; c < 3; ++c) {
      q.DesiredPosition[j][c] = p[c];
      q.DesiredVelocity[j][c] = v[c];
    }
  }
  q.BodyWeight = BodyVelocityLane<M>(job);
  q.BodySquared = M == 4 || M == 6 || M == 8;
  q.Interval = 0.0f;
  if constexpr (V) q.Interval = job.PoseInterval;
  const glm::vec3 body = GetBodyVelocity<M>(job.DesiredPose);
  for (int c = 0; c < 3; ++c) q.DesiredBody[c] = body[c];
  out.Pose = range;
  return true;
}

template <int N> bool PrepareTrajectory(const SearchJobInputs& inputs, int numPoses, PreparedCostJobs& out) {
  out.Traj = nullptr;
  using Job = TrajectoryCostJob<N>;
  JobRange<Job>* range = Emplace<Job>(out.TrajStorage);
  Job& job = range->job;
  if (!MakeTrajectoryCostJob<N>(inputs, numPoses, job)) return false;
  BoundQuery& q = out.Query;
  q.Points = N;
  constexpr int kCosted = Job::kCostedPoints;
  for (int k = 0; k < N; ++k) {
    const glm::vec3 p = GetTrajectoryPosition<kCosted>(job.DesiredTrajectory, k);
    for (int c = 0; c < 3; ++c) q.DesiredPoint[k][c] = p[c];
    q.DesiredFacing[k] = GetTrajectoryFacing<kCosted>(job.DesiredTrajectory, k);
  }
  q.TrajPositionWeight = job.TrajPosMultiplier;
  q.TrajFacingWeight = job.TrajFAngleMultiplier;
  out.Traj = range;
  return true;
}

// ---- bounds ---------------------------------------------------------------------------------------

bool NonNegative(float w) { return w >= 0.0f; }  // false for NaN

bool QueryWeightsHold(const BoundQuery& q) {
  for (int j = 0; j < q.Joints; ++j) {
    if (!NonNegative(q.PositionWeight[j]) || !NonNegative(q.VelocityWeight[j]) || !NonNegative(q.ResultantWeight[j]))
      return false;
  }
  return NonNegative(q.BodyWeight) && NonNegative(q.TrajPositionWeight) && NonNegative(q.TrajFacingWeight);
}

bounds::Args MakeBoundArgs(const PoseBlockBounds& b, const PoseBlockBounds::Level& level, const BoundQuery& q,
                           float* out) {
  bounds::Args a;
  a.blocks = level.Padded();
  a.stride = level.ChunkHalves();
  a.out = out;
  auto add = [&](int feature, const float* desired, float weight, bool squared) -> bounds::Feature& {
    bounds::Feature& f = a.features[a.featureCount++];
    f.box = level.Box(feature, 0);
    for (int c = 0; c < 3; ++c) f.desired[c] = desired[c];
    f.weight = weight;
    f.squared = squared;
    return f;
  };
  for (int j = 0; j < q.Joints; ++j) {
    if (q.PositionWeight[j] != 0.0f) add(b.JointPositionFeature(j), q.DesiredPosition[j], q.PositionWeight[j], false);
    if (q.VelocityWeight[j] != 0.0f) add(b.JointVelocityFeature(j), q.DesiredVelocity[j], q.VelocityWeight[j], false);
  }
  if (q.BodyWeight != 0.0f) add(b.BodyFeature(), q.DesiredBody, q.BodyWeight, q.BodySquared);
  for (int k = 0; k < q.Points; ++k) {
    if (q.TrajPositionWeight != 0.0f) add(b.TrajectoryFeature(k), q.DesiredPoint[k], q.TrajPositionWeight, false);
  }
  // The resultant vector of a candidate is (V - P / interval) + P_desired / interval: its box
  // shifted by the desired term, compared with the origin. Only with the boxes' own interval.
  if (q.Interval > 0.0f && b.ResultantInterval() == q.Interval) {
    const float inverse = 1.0f / q.Interval;
    for (int j = 0; j < q.Joints; ++j) {
      if (q.ResultantWeight[j] == 0.0f) continue;
      float desired[3];
      float magnitude = 0.0f;
      for (int c = 0; c < 3; ++c) {
        desired[c] = -q.DesiredPosition[j][c] * inverse;
        magnitude = std::max(magnitude, std::fabs(desired[c]));
      }
      if (!std::isfinite(magnitude)) continue;
      bounds::Feature& f = add(b.ResultantFeature(j), desired, q.ResultantWeight[j], false);
      f.scale = level.ResultantScale(j);
      f.scaleFactor = kResultantSlack;
      f.slackConstant = kResultantSlack * magnitude;
    }
  }
  if (q.TrajFacingWeight != 0.0f) {
    for (int k = 0; k < q.Points; ++k) {
      // A non-finite or huge desired facing: its angle terms are bounded by 0.
      if (!(std::fabs(q.DesiredFacing[k]) <= PoseBlockBounds::kFacingLimit)) continue;
      bounds::Facing& f = a.facings[a.facingCount++];
      f.low = level.FacingLow(k);
      f.high = level.FacingHigh(k);
      f.desired = q.DesiredFacing[k];
      f.weight = q.TrajFacingWeight;
    }
  }
  return a;
}

// The smallest favour-tag factor any pose of a block can get (favour multiplier >= 0).
template <EMinimaFavour F> float FactorLowerBound(std::uint32_t blockTags, std::uint32_t favourTags, float multiplier) {
  const std::uint32_t m = blockTags & favourTags;
  if constexpr (F == EMinimaFavour::Plain) {
    return 1.0f;
  } else if constexpr (F == EMinimaFavour::Exclusive) {
    return m == favourTags ? std::min(1.0f, multiplier) : 1.0f;
  } else if constexpr (F == EMinimaFavour::Inclusive) {
    return m != 0u ? std::min(1.0f, multiplier) : 1.0f;
  } else {
    // float(pow(multiplier, n)) falls with n when multiplier < 1 and is at least 1 otherwise.
    const int n = std::popcount(m);
    if (n == 0 || multiplier >= 1.0f) return 1.0f;
    return static_cast<float>(std::pow(static_cast<double>(multiplier), n));
  }
}

void RunBounds(const bounds::Args& args) {
  if (bounds::WideAvailable()) {
    bounds::Wide(args);
  } else {
    bounds::Reference(args);
  }
}

// ---- the queue of entries -------------------------------------------------------------------------

// Entries (groups and blocks) waiting to be visited, in buckets by bound: four buckets per power of
// two from 2^-32 up (below that, bucket 0 from 0; above 2^32, the last bucket), each a list. The
// search takes the lowest bucket's entries in any order and stops once the lowest bucket starts
// above the best cost found, so the order is by bound to within a quarter of a power of two while
// taking and adding an entry is a few instructions (a heap's sift is a branch it mispredicts at
// every level). Nothing is skipped that the bound order would visit: an entry is dropped only when
// its own bound is above the best cost found.
class BucketQueue {
 public:
  static constexpr int kBuckets = 256;
  static constexpr int kBitWords = kBuckets / 64;
  // Words of scratch one queue takes beside its nodes: a head per bucket and the bitmap of the
  // buckets that are not empty.
  static constexpr int kScratchWords = kBuckets + kBitWords;

  // `nodes`: one word per entry that may be added; `scratch`: kScratchWords words (only the bitmap
  // is set here: a bucket's head is read only while its bit is set).
  BucketQueue(std::uint64_t* nodes, std::uint64_t* scratch)
      : m_nodes(nodes), m_heads(scratch), m_bits(scratch + kBuckets) {
    std::fill(m_bits, m_bits + kBitWords, std::uint64_t{0});
  }

  static int BucketOf(float bound) {
    // A NaN or zero bound goes first.
    const std::uint32_t bits = bound > 0.0f ? std::bit_cast<std::uint32_t>(bound) : 0u;
    if (bits < kBase) return 0;
    return static_cast<int>(std::min<std::uint32_t>(kBuckets - 1, ((bits - kBase) >> kShift) + 1));
  }
  // The smallest bound bucket b holds.
  static float Floor(int b) {
    return b == 0 ? 0.0f : std::bit_cast<float>(kBase + (static_cast<std::uint32_t>(b - 1) << kShift));
  }

  void Push(float bound, std::uint32_t id) {
    const int b = BucketOf(bound);
    const std::uint64_t bit = std::uint64_t{1} << (b % 64);
    std::uint64_t& word = m_bits[b / 64];
    const std::uint32_t next = (word & bit) != 0u ? static_cast<std::uint32_t>(m_heads[b]) : kEnd;
    m_nodes[m_count] = (static_cast<std::uint64_t>(next) << 32) | id;
    m_heads[b] = m_count++;
    word |= bit;
  }
  // The lowest bucket that is not empty, or -1.
  int Lowest() const {
    for (int w = 0; w < kBitWords; ++w)
      if (m_bits[w] != 0u) return w * 64 + std::countr_zero(m_bits[w]);
    return -1;
  }
  // Takes an entry of bucket b (not empty).
  std::uint32_t Pop(int b) {
    const std::uint64_t node = m_nodes[m_heads[b]];
    const std::uint32_t next = static_cast<std::uint32_t>(node >> 32);
    if (next == kEnd) {
      m_bits[b / 64] &= ~(std::uint64_t{1} << (b % 64));
    } else {
      m_heads[b] = next;
    }
    return static_cast<std::uint32_t>(node & 0xffffffffu);
  }

 private:
  static constexpr std::uint32_t kBase = 95u << 23;  // 2^-32
  static constexpr int kShift = 21;                  // four buckets per power of two
  static constexpr std::uint32_t kEnd = 0xffffffffu;
  std::uint64_t* m_nodes;
  std::uint64_t* m_heads;
  std::uint64_t* m_bits;
  std::uint32_t m_count = 0;
};

// ---- the search -----------------------------------------------------------------------------------

template <EMinimaFavour F, bool E> class Searcher {
 public:
  Searcher(const PackedPoseArrays& copy, const PreparedCostJobs& jobs, const PrunedSearchSettings& s, int numPoses,
           const PrunedSearchBuffers& buffers)
      : m_jobs(jobs), m_settings(s), m_numPoses(numPoses), m_buffers(buffers), m_blocked(copy.Blocked) {
    m_minima.PoseCosts = buffers.PoseCosts;
    m_minima.TrajCosts = buffers.TrajCosts;
    m_minima.PoseFavour = copy.FavourPacked.AsReadOnly();
    m_minima.ChosenPoseId = buffers.ChosenPoseId;
    m_minima.ChosenPoseCost = buffers.ChosenPoseCost;
    m_minima.BatchSize = kMinimaBatchSize;
    if constexpr (F != EMinimaFavour::Plain) {
      m_minima.PoseFavourTags = copy.FavourTagsPacked.AsReadOnly();
      m_minima.FavourTags = s.FavourTags;
      m_minima.FavourMultiplier = s.FavourMultiplier;
    }
    if constexpr (E) {
      m_minima.PoseClipIds = copy.ClipIdsPacked.AsReadOnly();
      m_minima.CurrentClipId = s.CurrentClipId;
    }
  }

  // The sub-block level of one search: its bound arguments (begin set per step of eight
  // sub-blocks), which steps have their bounds, and where the bounds go.
  struct SubLevel {
    bounds::Args args;
    const PoseBlockBounds::Level* level = nullptr;
    std::uint64_t* computed = nullptr;
  };

  // An entry's lower bound of its cheapest final cost: the geometric bound, the smallest favour,
  // the smallest favour-tag factor, shrunk by the rounding margin.
  float FinalBound(const PoseBlockBounds::Level& level, const float* geometric, int at) const {
    const std::size_t i = static_cast<std::size_t>(at);
    return geometric[i] * level.MinFavour()[i] *
           FactorLowerBound<F>(level.FavourTagsUnion()[i], static_cast<std::uint32_t>(m_settings.FavourTags),
                               m_settings.FavourMultiplier) *
           kBoundShrink;
  }

  // Costs poses [start, stop) with both cost jobs.
  void CostPoses(int start, int stop) {
    // The blocked layout where it serves (the wide kernels' arithmetic, lane for lane), else the
    // jobs' own path over the packed records.
    if (!m_jobs.Pose->CostBlocked(m_blocked, start, stop - start)) m_jobs.Pose->Cost(start, stop - start);
    if (!m_jobs.Traj->CostBlocked(m_blocked, start, stop - start)) m_jobs.Traj->Cost(start, stop - start);
  }

  // Costs blocks [first, last) in one pass of each cost job and merges each block's minimum into
  // the best so far.
  void VisitRun(int firstBlock, int lastBlock) {
    const int start = firstBlock * kMinimaBatchSize;
    const int stop = std::min(m_numPoses, lastBlock * kMinimaBatchSize);
    if (stop <= start) return;
    CostPoses(start, stop);
    m_result.PosesCosted += stop - start;
    const int cur = m_settings.CurrentPacked;
    if (cur >= start && cur < stop && static_cast<std::size_t>(cur) < m_buffers.PoseCosts.size()) {
      // The current pose's favour, as the minima set-up applies it to the full scan's buffers.
      if (m_settings.EnforceClipChange) {
        if (m_settings.FavourCurrentPose) {
          m_buffers.PoseCosts[static_cast<std::size_t>(cur)] *= m_settings.CurrentPoseFavour;
          m_buffers.TrajCosts[static_cast<std::size_t>(cur)] *= m_settings.CurrentPoseFavour;
        }
      } else {
        m_buffers.PoseCosts[static_cast<std::size_t>(cur)] *= m_settings.CurrentPoseFavour;
      }
    }
    for (int b = firstBlock; b < lastBlock; ++b) MergeBlock(b);
  }

  // Runs the minima variant over block b's costs and merges its minimum into the best so far.
  void MergeBlock(int b) {
    const int blockStart = b * kMinimaBatchSize;
    const int count = std::min(kMinimaBatchSize, m_numPoses - blockStart);
    if (count <= 0) return;
    m_minima.Execute(blockStart, count);
    ++m_result.BlocksCosted;
    const std::size_t slot = static_cast<std::size_t>(b);
    if (slot >= m_buffers.ChosenPoseCost.size()) return;
    const float cost = m_buffers.ChosenPoseCost[slot];
    const int index = m_buffers.ChosenPoseId[slot];
    // A block that found nothing reports the start value, which never wins; otherwise the
    // lower cost wins and, on equal costs, the lower index (the earlier batch of the full scan).
    if (!(cost < kNoCandidateCost)) return;
    if (cost < m_best || (cost == m_best && index < m_result.Best.PackedIndex)) {
      m_best = cost;
      m_result.Best.PackedIndex = index;
      m_result.Best.Cost = cost;
      m_result.Best.Batch = b;
      Publish();
    }
  }

  // Block b, costing only the sub-blocks whose bound is not above the best cost so far. A skipped
  // sub-block's costs are set to +inf, which never wins the block's minimum (its poses cost more
  // than the best already found, so they could not have won either). The current pose's block is
  // costed whole: its favour is not in the bounds.
  void VisitSubBlocks(int b, SubLevel& sub) {
    const int cur = m_settings.CurrentPacked;
    const float limit = Limit();
    if (!(limit < kNoCandidateCost) || (cur >= 0 && cur / kMinimaBatchSize == b)) {
      VisitRun(b, b + 1);
      return;
    }
    constexpr int kSubs = PoseBlockBounds::kSubBlocksPerBlock;
    constexpr int kSubSize = PoseBlockBounds::kSubBlockSize;
    const int firstSub = b * kSubs;
    const int step = firstSub / 8;
    std::uint64_t& word = sub.computed[step / 64];
    const std::uint64_t bit = std::uint64_t{1} << (step % 64);
    if ((word & bit) == 0u) {
      sub.args.begin = step * 8;
      RunBounds(sub.args);
      m_result.BoundsComputed += 8;
      word |= bit;
    }
    const int start = b * kMinimaBatchSize;
    const int stop = std::min(m_numPoses, start + kMinimaBatchSize);
    bool keep[kSubs];
    bool any = false;
    for (int k = 0; k < kSubs; ++k) {
      keep[k] = start + k * kSubSize < stop && !(FinalBound(*sub.level, sub.args.out, firstSub + k) > limit);
      any = any || keep[k];
    }
    if (!any) return;
    constexpr float kSkipped = std::numeric_limits<float>::infinity();
    for (int k = 0; k < kSubs;) {
      const int from = start + k * kSubSize;
      if (from >= stop) break;
      int e = k + 1;
      while (e < kSubs && keep[e] == keep[k]) ++e;
      const int to = std::min(stop, start + e * kSubSize);
      if (keep[k]) {
        CostPoses(from, to);
        m_result.PosesCosted += to - from;
      } else {
        std::fill(m_buffers.PoseCosts.begin() + from, m_buffers.PoseCosts.begin() + to, kSkipped);
        std::fill(m_buffers.TrajCosts.begin() + from, m_buffers.TrajCosts.begin() + to, kSkipped);
      }
      k = e;
    }
    MergeBlock(b);
  }

  void Visit(int b) { VisitRun(b, b + 1); }

  // Every block of [firstBlock, endBlock) not marked in `visited`, in runs of up to 16 blocks.
  void SweepExcept(const std::uint64_t* visited, int firstBlock, int endBlock) {
    constexpr int kRun = 16;
    auto seen = [&](int block) { return ((visited[block / 64] >> (block % 64)) & 1u) != 0u; };
    int b = firstBlock;
    while (b < endBlock) {
      if (seen(b)) {
        ++b;
        continue;
      }
      int e = b + 1;
      while (e < endBlock && e - b < kRun && !seen(e)) ++e;
      VisitRun(b, e);
      b = e;
    }
  }

  PrunedSearchResult FullScan(int firstBlock, int endBlock) {
    for (int b = firstBlock; b < endBlock; ++b) Visit(b);
    return m_result;
  }

  // The search over blocks [firstBlock, endBlock); firstBlock is a multiple of kPrunedPartBlocks
  // and endBlock one too or the last block, so that parts of one search write disjoint words of
  // the scratch buffers.
  PrunedSearchResult Pruned(const PackedPoseArrays& copy, int firstBlock, int endBlock) {
    const PoseBlockBounds& bounds = copy.BlockBounds;
    const PoseBlockBounds::Level& blockLevel = bounds.Blocks();
    const PoseBlockBounds::Level& groupLevel = bounds.Groups();
    constexpr int kGroup = PoseBlockBounds::kGroupSize;
    const int blocks = (m_numPoses + kMinimaBatchSize - 1) / kMinimaBatchSize;
    const int partBlocks = endBlock - firstBlock;
    const int firstGroup = firstBlock / kGroup;
    const int endGroup = (endBlock + kGroup - 1) / kGroup;
    const int partGroups = endGroup - firstGroup;
    m_result.Pruned = true;
    auto inPart = [&](int packed) {
      return packed >= 0 && packed < m_numPoses && packed / kMinimaBatchSize >= firstBlock &&
             packed / kMinimaBatchSize < endBlock;
    };
    // First candidates: the current pose's block (its favour can undercut any bound) and the
    // block of the likely winner, where they lie in this part.
    const int first = inPart(m_settings.CurrentPacked) ? m_settings.CurrentPacked / kMinimaBatchSize : -1;
    const int guess = inPart(m_settings.GuessPacked) ? m_settings.GuessPacked / kMinimaBatchSize : -1;
    // Past the queue's nodes, the order buffer holds a bitmap of the visited blocks (for a sweep of
    // the rest), one of the steps of eight sub-blocks whose bounds are computed, then each part's
    // queue scratch.
    std::uint64_t* visited = m_buffers.Order.data() + (blockLevel.Count() + groupLevel.Count());
    std::fill(visited + firstBlock / 64, visited + (endBlock + 63) / 64, std::uint64_t{0});
    auto mark = [&](int b) { visited[b / 64] |= std::uint64_t{1} << (b % 64); };
    SubLevel sub;
    sub.level = &bounds.SubBlocks();
    sub.computed = visited + (blocks + 63) / 64;
    {
      constexpr int kBlocksPerWord = 64 * 8 / PoseBlockBounds::kSubBlocksPerBlock;
      std::fill(sub.computed + firstBlock / kBlocksPerWord,
                sub.computed + (endBlock + kBlocksPerWord - 1) / kBlocksPerWord, std::uint64_t{0});
    }
    if (first >= 0) {
      Visit(first);
      mark(first);
    }
    if (guess >= 0 && guess != first) {
      Visit(guess);
      mark(guess);
    }

    // Groups first (one bound per eight blocks), then the blocks of each group that is not ruled
    // out, all in one queue ordered by bound: a group's bound is below each of its blocks'.
    float* blockBound = m_buffers.BlockBound.data();
    float* groupBound = blockBound + blockLevel.Padded();
    bounds::Args groupArgs = MakeBoundArgs(bounds, groupLevel, m_jobs.Query, groupBound);
    groupArgs.begin = firstGroup;
    groupArgs.blocks = (partGroups + 7) / 8 * 8;
    RunBounds(groupArgs);
    m_result.BoundsComputed += groupArgs.blocks;
    bounds::Args blockArgs = MakeBoundArgs(bounds, blockLevel, m_jobs.Query, blockBound);
    blockArgs.blocks = kGroup;
    sub.args = MakeBoundArgs(bounds, bounds.SubBlocks(), m_jobs.Query, groupBound + groupLevel.Padded());
    sub.args.blocks = 8;
    auto finalBound = [&](const PoseBlockBounds::Level& level, const float* geometric, int at) {
      return FinalBound(level, geometric, at);
    };
    constexpr std::uint32_t kGroupFlag = 0x80000000u;
    std::uint64_t* scratch = sub.computed + StepWords(bounds.SubBlocks().Padded()) +
                             static_cast<std::size_t>(firstBlock / kPrunedPartBlocks) * BucketQueue::kScratchWords;
    BucketQueue queue(m_buffers.Order.data() + (firstBlock + firstGroup), scratch);
    for (int g = firstGroup; g < endGroup; ++g) {
      const float bound = finalBound(groupLevel, groupBound, g);
      if (bound > Limit()) continue;
      queue.Push(bound, static_cast<std::uint32_t>(g) | kGroupFlag);
    }
    // Data without structure (random poses) rules out few blocks: once a quarter of the blocks
    // has been visited in bound order, the rest are costed front to back in long runs, where the
    // queue and the per-block calls no longer add to every pose's cost.
    // Earlier still when after kSweepAfter blocks nearly every group is still open.
    const int sweepAt = std::max(kSweepAfter, partBlocks / 4);
    int poppedVisits = 0;
    auto mostlyOpen = [&]() {
      int open = 0;
      for (int g = firstGroup; g < endGroup; ++g) open += finalBound(groupLevel, groupBound, g) > Limit() ? 0 : 1;
      return 20 * open > 19 * partGroups;
    };
    for (;;) {
      const int bucket = queue.Lowest();
      // Every entry left has at least the lowest bucket's floor.
      if (bucket < 0 || BucketQueue::Floor(bucket) > Limit()) break;
      const std::uint32_t id = queue.Pop(bucket);
      if ((id & kGroupFlag) == 0u) {
        const int b = static_cast<int>(id);
        if (finalBound(blockLevel, blockBound, b) > Limit()) continue;
        VisitSubBlocks(b, sub);
        mark(b);
        ++poppedVisits;
        if (poppedVisits >= sweepAt || (poppedVisits == kSweepAfter && mostlyOpen())) {
          SweepExcept(visited, firstBlock, endBlock);
          return m_result;
        }
        continue;
      }
      const int g = static_cast<int>(id & ~kGroupFlag);
      if (finalBound(groupLevel, groupBound, g) > Limit()) continue;
      blockArgs.begin = g * kGroup;
      RunBounds(blockArgs);
      m_result.BoundsComputed += blockArgs.blocks;
      const int last = std::min(endBlock, blockArgs.begin + kGroup);
      for (int b = blockArgs.begin; b < last; ++b) {
        if (b == first || b == guess) continue;
        const float blockBoundValue = finalBound(blockLevel, blockBound, b);
        if (blockBoundValue > Limit()) continue;
        queue.Push(blockBoundValue, static_cast<std::uint32_t>(b));
      }
    }
    return m_result;
  }

  void ShareWith(std::atomic<float>* shared) { m_shared = shared; }

 private:
  const PreparedCostJobs& m_jobs;
  const PrunedSearchSettings& m_settings;
  int m_numPoses;
  const PrunedSearchBuffers& m_buffers;
  const BlockedLayout& m_blocked;
  FindMinimaJob<F, E> m_minima{};
  float m_best = kNoCandidateCost;
  // The best cost any part of this search has found (null: one part). Only a cost some pose
  // really has goes there, so a block whose bound is strictly above it cannot hold the winner.
  std::atomic<float>* m_shared = nullptr;
  PrunedSearchResult m_result;

  // What a bound is compared with: the best cost found by this part or by any other.
  float Limit() const {
    if (m_shared == nullptr) return m_best;
    return std::min(m_best, m_shared->load(std::memory_order_relaxed));
  }
  void Publish() {
    if (m_shared == nullptr) return;
    float seen = m_shared->load(std::memory_order_relaxed);
    while (m_best < seen && !m_shared->compare_exchange_weak(seen, m_best, std::memory_order_relaxed)) {}
  }
};

// Blocks [first, end) of part `index` of `count`.
struct PartRange {
  int first = 0;
  int end = 0;
};
PartRange RangeOf(int numPoses, const PrunedSearchPart& part) {
  const int blocks = (numPoses + kMinimaBatchSize - 1) / kMinimaBatchSize;
  const int count = PrunedPartCount(numPoses, part.Count);
  if (part.Index < 0 || part.Index >= count) return {0, 0};
  const int units = (blocks + kPrunedPartBlocks - 1) / kPrunedPartBlocks;
  const int firstUnit = part.Index * units / count;
  const int endUnit = (part.Index + 1) * units / count;
  return {firstUnit * kPrunedPartBlocks, std::min(blocks, endUnit * kPrunedPartBlocks)};
}

template <EMinimaFavour F, bool E>
PrunedSearchResult Run(const PackedPoseArrays& copy, const PreparedCostJobs& jobs, const PrunedSearchSettings& s,
                       int numPoses, const PrunedSearchBuffers& buffers, bool prune, const PrunedSearchPart& part) {
  Searcher<F, E> searcher(copy, jobs, s, numPoses, buffers);
  const PartRange range = RangeOf(numPoses, part);
  if (range.end <= range.first) return {};
  if (PrunedPartCount(numPoses, part.Count) > 1) searcher.ShareWith(part.SharedBest);
  return prune ? searcher.Pruned(copy, range.first, range.end) : searcher.FullScan(range.first, range.end);
}

PrunedSearchResult Dispatch(const PackedPoseArrays& copy, const PreparedCostJobs& jobs, const PrunedSearchSettings& s,
                            int numPoses, const PrunedSearchBuffers& buffers, bool prune,
                            const PrunedSearchPart& part = {}) {
  if (!jobs.Ready() || numPoses <= 0) return {};
  const bool e = s.EnforceClipChange;
  switch (SelectMinimaFavour(s.FavourTags, s.FavourTagMethod)) {
    case EMinimaFavour::Plain:
      return e ? Run<EMinimaFavour::Plain, true>(copy, jobs, s, numPoses, buffers, prune, part)
               : Run<EMinimaFavour::Plain, false>(copy, jobs, s, numPoses, buffers, prune, part);
    case EMinimaFavour::Inclusive:
      return e ? Run<EMinimaFavour::Inclusive, true>(copy, jobs, s, numPoses, buffers, prune, part)
               : Run<EMinimaFavour::Inclusive, false>(copy, jobs, s, numPoses, buffers, prune, part);
    case EMinimaFavour::Stacking:
      return e ? Run<EMinimaFavour::Stacking, true>(copy, jobs, s, numPoses, buffers, prune, part)
               : Run<EMinimaFavour::Stacking, false>(copy, jobs, s, numPoses, buffers, prune, part);
    case EMinimaFavour::Exclusive:
    default:
      return e ? Run<EMinimaFavour::Exclusive, true>(copy, jobs, s, numPoses, buffers, prune, part)
               : Run<EMinimaFavour::Exclusive, false>(copy, jobs, s, numPoses, buffers, prune, part);
  }
}

}  // namespace

PreparePoseCosts BindPreparePoseCosts(int jointCount, EPoseMatchMethod method) {
  static constexpr PreparePoseCosts kBasic[] = {&PreparePose<1, false>, &PreparePose<2, false>, &PreparePose<3, false>,
                                                &PreparePose<4, false>, &PreparePose<5, false>, &PreparePose<6, false>,
                                                &PreparePose<7, false>, &PreparePose<8, false>};
  static constexpr PreparePoseCosts kVelCost[] = {&PreparePose<1, true>, &PreparePose<2, true>, &PreparePose<3, true>,
                                                  &PreparePose<4, true>, &PreparePose<5, true>, &PreparePose<6, true>,
                                                  &PreparePose<7, true>, &PreparePose<8, true>};
  if (jointCount < kMinPoseJoints || jointCount > kMaxPoseJoints) return nullptr;
  switch (method) {
    case EPoseMatchMethod::Basic:
      return kBasic[jointCount - 1];
    case EPoseMatchMethod::VelocityCosting:
      return kVelCost[jointCount - 1];
  }
  return nullptr;
}

PrepareTrajectoryCosts BindPrepareTrajectoryCosts(int pointCount) {
  static constexpr PrepareTrajectoryCosts kJobs[] = {
      &PrepareTrajectory<1>, &PrepareTrajectory<2>,  &PrepareTrajectory<3>,  &PrepareTrajectory<4>,
      &PrepareTrajectory<5>, &PrepareTrajectory<6>,  &PrepareTrajectory<7>,  &PrepareTrajectory<8>,
      &PrepareTrajectory<9>, &PrepareTrajectory<10>, &PrepareTrajectory<11>, &PrepareTrajectory<12>};
  if (pointCount < kMinTrajectoryPoints || pointCount > kMaxTrajectoryPoints) return nullptr;
  return kJobs[pointCount - 1];
}

namespace {
// Entries of each level for poseCount poses, padded as PoseBlockBounds pads them.
struct LevelSizes {
  int subs, blocks, groups, paddedSubs, paddedBlocks, paddedGroups;
};
LevelSizes SizesFor(int poseCount) {
  constexpr int kPad = PoseBlockBounds::kPadding;
  auto pad = [](int n) { return (n + kPad - 1) / kPad * kPad; };
  LevelSizes z{};
  const int n = std::max(0, poseCount);
  z.subs = (n + PoseBlockBounds::kSubBlockSize - 1) / PoseBlockBounds::kSubBlockSize;
  z.blocks = (n + PoseBlockBounds::kBlockSize - 1) / PoseBlockBounds::kBlockSize;
  z.groups = (z.blocks + PoseBlockBounds::kGroupSize - 1) / PoseBlockBounds::kGroupSize;
  z.paddedSubs = pad(z.subs);
  z.paddedBlocks = pad(z.blocks);
  z.paddedGroups = pad(z.groups);
  return z;
}
}  // namespace

int PrunedBoundCountFor(int poseCount) {
  const LevelSizes z = SizesFor(poseCount);
  return z.paddedBlocks + z.paddedGroups + z.paddedSubs;
}
int PrunedOrderCountFor(int poseCount) {
  // The queue's nodes (every block and group), a bitmap of the visited blocks, one of the steps of
  // eight sub-blocks whose bounds are computed, and the queue scratch of every part.
  const LevelSizes z = SizesFor(poseCount);
  return z.blocks + z.groups + (z.blocks + 63) / 64 + StepWords(z.paddedSubs) +
         PartUnits(z.blocks) * BucketQueue::kScratchWords;
}
int PrunedBoundCount(const PackedPoseArrays& copy) {
  const PoseBlockBounds& b = copy.BlockBounds;
  return b.Blocks().Padded() + b.Groups().Padded() + b.SubBlocks().Padded();
}
int PrunedOrderCount(const PackedPoseArrays& copy) {
  const PoseBlockBounds& b = copy.BlockBounds;
  const int blocks = b.Blocks().Count();
  return blocks + b.Groups().Count() + (blocks + 63) / 64 + StepWords(b.SubBlocks().Padded()) +
         PartUnits(blocks) * BucketQueue::kScratchWords;
}

bool PrunedSearchApplicable(const PackedPoseArrays& copy, const PreparedCostJobs& jobs, const PrunedSearchSettings& s,
                            int numPoses) {
  const PoseBlockBounds& b = copy.BlockBounds;
  if (!jobs.Ready() || !b.Built() || !b.FavourNonNegative()) return false;
  if (b.Joints() != jobs.Query.Joints || b.Points() != jobs.Query.Points) return false;
  if (numPoses > copy.PoseCount() || (numPoses + kMinimaBatchSize - 1) / kMinimaBatchSize > b.BlockCount())
    return false;
  if (!QueryWeightsHold(jobs.Query)) return false;
  if (SelectMinimaFavour(s.FavourTags, s.FavourTagMethod) != EMinimaFavour::Plain && !NonNegative(s.FavourMultiplier))
    return false;
  return true;
}

void ComputeBlockBounds(const PoseBlockBounds& bounds, const BoundQuery& query, std::span<float> out, bool wide) {
  ComputeBlockBounds(bounds, bounds.Blocks(), query, out, wide);
}

void ComputeBlockBounds(const PoseBlockBounds& bounds, const PoseBlockBounds::Level& level, const BoundQuery& query,
                        std::span<float> out, bool wide) {
  if (static_cast<int>(out.size()) < level.Padded() || !bounds.Built()) return;
  const bounds::Args args = MakeBoundArgs(bounds, level, query, out.data());
  if (wide && bounds::WideAvailable()) {
    bounds::Wide(args);
  } else {
    bounds::Reference(args);
  }
}

PrunedSearchResult RunPrunedSearch(const PackedPoseArrays& copy, const PreparedCostJobs& jobs,
                                   const PrunedSearchSettings& settings, int numPoses,
                                   const PrunedSearchBuffers& buffers, const PrunedSearchPart& part) {
  const bool prune = PrunedSearchApplicable(copy, jobs, settings, numPoses) &&
                     static_cast<int>(buffers.BlockBound.size()) >= PrunedBoundCount(copy) &&
                     static_cast<int>(buffers.Order.size()) >= PrunedOrderCount(copy);
  return Dispatch(copy, jobs, settings, numPoses, buffers, prune, part);
}

int PrunedPartCount(int numPoses, int wanted) {
  const int blocks = (std::max(0, numPoses) + kMinimaBatchSize - 1) / kMinimaBatchSize;
  const int units = (blocks + kPrunedPartBlocks - 1) / kPrunedPartBlocks;
  return std::max(1, std::min(wanted, units));
}

int PrunedPartsFor(const PrunedSearchSettings& settings, int numPoses, int threads) {
  auto inCopy = [&](int packed) { return packed >= 0 && packed < numPoses; };
  if (inCopy(settings.CurrentPacked) || inCopy(settings.GuessPacked)) return 1;
  return PrunedPartCount(numPoses, std::min(threads, kPrunedMaxParts));
}

void MergePrunedResult(PrunedSearchResult& into, const PrunedSearchResult& part) {
  into.BlocksCosted += part.BlocksCosted;
  into.PosesCosted += part.PosesCosted;
  into.BoundsComputed += part.BoundsComputed;
  into.Pruned = into.Pruned || part.Pruned;
  if (!part.Best.Found()) return;
  // As the batch reduction: the lower cost, on equal costs the lower index.
  if (!into.Best.Found() || part.Best.Cost < into.Best.Cost ||
      (part.Best.Cost == into.Best.Cost && part.Best.PackedIndex < into.Best.PackedIndex))
    into.Best = part.Best;
}

PrunedSearchResult RunFullScan(const PackedPoseArrays& copy, const PreparedCostJobs& jobs,
                               const PrunedSearchSettings& settings, int numPoses, const PrunedSearchBuffers& buffers) {
  return Dispatch(copy, jobs, settings, numPoses, buffers, false);
}

}  // namespace Zuv
