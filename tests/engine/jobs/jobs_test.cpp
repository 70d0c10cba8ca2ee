/*
 * Schedules small job records through Jobs and JobHandle and judges from their side effects what
 * ran, how often, in which order and on which thread. The usual path is to schedule, optionally
 * hand the queue over with ScheduleBatchedJobs, then Complete, after which the test thread reads
 * the results directly. Records hold bare pointers and spans into the test's locals, so a job has
 * to finish before those locals go out of scope. The worker count is shared by the whole process:
 * JobsTest cases repeat with 0, 1, 2 and 4 workers, while the JobsWorkers cases set the count
 * themselves.
 */
#include "engine/jobs/jobs.h"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// Every job below records when it ran through a shared counter; the order numbers tell the tests
// which job ran before which.
struct Stamp {
  std::atomic<int>* clock;  // not owned
  int* order;               // not owned; receives this job's turn
  // fetch_add returns the old value, so turns start at 1 and an `order` still at 0 means the job
  // never ran.
  void Execute() { *order = clock->fetch_add(1) + 1; }
};

// Records each batch it is given: batch k's (start, count) go to slot k, plus a hit count per item.
struct RecordBatches {
  // Must equal the batch size given to the scheduler, because the slot is derived from it.
  int batchSize;
  std::span<int> starts;  // per batch slot; -1 until written
  std::span<int> counts;
  // Atomic so that an item wrongly given to two batches at once is still counted twice.
  std::span<std::atomic<int>> hits;
  // With batchSize 64, a batch starting at 128 lands in slot 2. Distinct batches write distinct
  // slots, which is why starts and counts can be plain ints.
  void Execute(int startIndex, int count) {
    const int slot = startIndex / batchSize;
    starts[static_cast<std::size_t>(slot)] = startIndex;
    counts[static_cast<std::size_t>(slot)] = count;
    for (int i = startIndex; i < startIndex + count; ++i) hits[static_cast<std::size_t>(i)]++;
  }
};

// The test parameter is the number of workers. With 0 there is no worker to rely on, so these
// cases also show that completing a job is enough to get it run.
class JobsTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { Jobs::SetWorkerCount(GetParam()); }
  // Runs after the test body has returned, when its locals are gone, so a body must itself
  // complete the jobs that point at them.
  void TearDown() override { Jobs::CompleteAll(); }
};

// The name generator turns the parameter into a suffix such as 0Workers or 4Workers, so a failure
// names the worker count.
INSTANTIATE_TEST_SUITE_P(Workers, JobsTest, ::testing::Values(0, 1, 2, 4),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::to_string(param.param) + "Workers";
                         });

struct BatchCase {
  int length;
  int batchSize;
};
// Covers no items, a single item, one below, exactly at and one above a full batch, batches of one
// item, an uneven split (10 by 3 gives 3, 3, 3, 1) and a batch larger than the whole range.
const BatchCase kBatchCases[] = {{0, 64},   {1, 64},  {63, 64}, {64, 64}, {65, 64},
                                 {130, 64}, {130, 1}, {10, 3},  {5, 100}};

// Expects `starts` to hold more slots than there are batches, all preset to -1, so that a surplus
// batch shows up as an overwritten spare slot.
void ExpectExactBatches(const BatchCase& c, const std::vector<int>& starts, const std::vector<int>& counts,
                        const std::vector<std::atomic<int>>& hits) {
  // Rounds up: length 65 with batch 64 gives 128 / 64 = 2 batches, and length 0 gives 63 / 64 = 0.
  const int batchCount = (c.length + c.batchSize - 1) / c.batchSize;
  for (int k = 0; k < static_cast<int>(starts.size()); ++k) {
    if (k < batchCount) {
      EXPECT_EQ(starts[static_cast<std::size_t>(k)], k * c.batchSize) << "batch " << k;
      // The last batch takes what is left: for length 130 and batch 64, batch 2 has 130 - 128 = 2
      // items.
      EXPECT_EQ(counts[static_cast<std::size_t>(k)], std::min(c.batchSize, c.length - k * c.batchSize))
          << "batch " << k;
    } else {
      EXPECT_EQ(starts[static_cast<std::size_t>(k)], -1) << "no batch " << k << " expected";
    }
  }
  for (int i = 0; i < c.length; ++i) EXPECT_EQ(hits[static_cast<std::size_t>(i)].load(), 1) << i;
}

TEST_P(JobsTest, ParallelForBatchesAreExact) {
  for (const BatchCase& c : kBatchCases) {
    SCOPED_TRACE("length " + std::to_string(c.length) + " batch " + std::to_string(c.batchSize));
    // The division rounds down, so adding 2 leaves at least one spare slot: 130 / 64 + 2 = 4 slots
    // for 3 batches.
    const std::size_t slots = static_cast<std::size_t>(c.length / c.batchSize + 2);
    std::vector<int> starts(slots, -1);
    std::vector<int> counts(slots, -1);
    // One element more than there are items; the extra one must stay 0, which shows that no batch
    // ran past the end.
    std::vector<std::atomic<int>> hits(static_cast<std::size_t>(c.length) + 1);
    const JobHandle handle =
        Jobs::ScheduleParallelFor(RecordBatches{c.batchSize, starts, counts, hits}, c.length, c.batchSize);
    Jobs::ScheduleBatchedJobs();
    handle.Complete();
    EXPECT_TRUE(handle.IsCompleted());
    ExpectExactBatches(c, starts, counts, hits);
    EXPECT_EQ(hits[static_cast<std::size_t>(c.length)].load(), 0);
  }
}

TEST(JobsRun, RunParallelForRunsExactBatchesInOrderOnTheCallingThread) {
  // Appends to a plain vector without a lock, which works only because the batches run one after
  // another on the calling thread.
  struct InOrder {
    std::vector<std::pair<int, int>>* batches;
    std::thread::id* thread;
    void Execute(int start, int count) {
      batches->emplace_back(start, count);
      *thread = std::this_thread::get_id();
    }
  };
  for (const BatchCase& c : kBatchCases) {
    std::vector<std::pair<int, int>> batches;
    std::thread::id thread;
    Jobs::RunParallelFor(InOrder{&batches, &thread}, c.length, c.batchSize);
    std::vector<std::pair<int, int>> expected;
    // For length 130 and batch 64 this builds (0, 64), (64, 64), (128, 2); for length 0 it stays
    // empty.
    for (int s = 0; s < c.length; s += c.batchSize) expected.emplace_back(s, std::min(c.batchSize, c.length - s));
    EXPECT_EQ(batches, expected) << c.length << " / " << c.batchSize;
    // With no items Execute is not called, so `thread` keeps its default id and there is nothing
    // to compare.
    if (c.length > 0) {
      EXPECT_EQ(thread, std::this_thread::get_id());
    }
  }
}

TEST(JobsRun, RunExecutesAtOnceOnTheRecordItself) {
  // Keeps its results in its own members, so the checks pass only if Run calls Execute on the
  // caller's object and not on a copy.
  struct Counter {
    int calls = 0;
    std::thread::id thread;
    void Execute() {
      ++calls;
      thread = std::this_thread::get_id();
    }
  };
  Counter counter;
  Jobs::Run(counter);
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(counter.thread, std::this_thread::get_id());
}

TEST_P(JobsTest, NothingStartsBeforeTheHandOff) {
  std::atomic<int> clock{0};
  int order = 0;
  const JobHandle handle = Jobs::Schedule(Stamp{&clock, &order});
  // Gives a worker that picked up the job too early time to show it before the checks below.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(handle.IsCompleted());
  EXPECT_EQ(clock.load(), 0);
  Jobs::ScheduleBatchedJobs();
  handle.Complete();
  EXPECT_EQ(order, 1);
}

// With 0 workers and no hand-off no other thread would ever take the job, so Complete has to see
// to it that it runs.
TEST_P(JobsTest, CompleteOfAQueuedJobRunsItInsteadOfWaiting) {
  std::atomic<int> clock{0};
  int order = 0;
  const JobHandle handle = Jobs::Schedule(Stamp{&clock, &order});
  handle.Complete();  // no hand-off before: must not deadlock
  EXPECT_TRUE(handle.IsCompleted());
  EXPECT_EQ(order, 1);
}

TEST_P(JobsTest, DefaultAndFinishedHandlesCompleteAsNoOps) {
  const JobHandle none;
  EXPECT_TRUE(none.IsCompleted());
  none.Complete();
  none.Complete();
  std::atomic<int> clock{0};
  int order = 0;
  const JobHandle handle = Jobs::Schedule(Stamp{&clock, &order});
  handle.Complete();
  handle.Complete();  // a second time does nothing, and does not run the job again
  // The clock counts executions, so a repeated run would make it 2.
  EXPECT_EQ(clock.load(), 1);
  // A copied handle refers to the same job and must see it as finished too.
  const JobHandle copy = handle;
  copy.Complete();
  EXPECT_EQ(clock.load(), 1);
}

TEST_P(JobsTest, RecordIsCopiedWhenScheduled) {
  struct Write {
    int value;
    int* out;
    void Execute() { *out = value; }
  };
  int out = 0;
  Write record{7, &out};
  const JobHandle handle = Jobs::Schedule(record);
  // Changed after scheduling but before the job runs; a scheduler that kept a reference would
  // write 99. Only the record is copied, so its `out` pointer still leads to the test's variable.
  record.value = 99;
  handle.Complete();
  EXPECT_EQ(out, 7);
}

TEST_P(JobsTest, LargeRecordsRunToo) {
  struct Big {
    std::array<float, 200> values;  // larger than a slot's inline storage
    float* out;
    void Execute() {
      float sum = 0.0f;
      for (float v : values) sum += v;
      *out = sum;
    }
  };
  Big big{};
  big.values.fill(0.5f);
  float out = 0.0f;
  big.out = &out;
  const JobHandle handle = Jobs::Schedule(big);
  Jobs::ScheduleBatchedJobs();
  handle.Complete();
  // 200 values of 0.5 add up to 100 with no rounding in float, so an exact comparison is fine.
  EXPECT_EQ(out, 100.0f);
}

// Dependency shapes: each case schedules jobs 0..n-1, where job i depends on the jobs listed for it
// (combined when more than one), flushing after the jobs named in `flushAfter`; then completes the
// job named `complete` and checks that every job it depends on ran, and ran earlier.
struct DependencyCase {
  const char* name;
  // Entries for job i must be below i, since their handles are read at the moment job i is
  // scheduled.
  std::vector<std::vector<int>> dependsOn;
  std::vector<int> flushAfter;
  int complete;
};

TEST_P(JobsTest, DependenciesRunFirst) {
  const std::vector<DependencyCase> cases = {
      {"chain of 5", {{}, {0}, {1}, {2}, {3}}, {4}, 4},
      {"chain never flushed", {{}, {0}, {1}, {2}, {3}}, {}, 4},
      {"dependency still queued", {{}, {0}}, {}, 1},
      {"dependency handed over, dependent queued", {{}, {0}}, {0}, 1},
      {"fan-in of 2", {{}, {}, {0, 1}}, {2}, 2},
      {"fan-in of 3", {{}, {}, {}, {0, 1, 2}}, {3}, 3},
      {"fan-in of 9 (combined in levels)",
       {{}, {}, {}, {}, {}, {}, {}, {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
       {4, 9},
       9},
      {"diamond", {{}, {0}, {0}, {1, 2}}, {1, 3}, 3},
      {"fan-out, complete one branch", {{}, {0}, {0}, {0}}, {3}, 2},
  };
  for (const DependencyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.dependsOn.size();
    std::atomic<int> clock{0};
    // Sized up front and never grown, because the jobs keep pointers to its elements.
    std::vector<int> order(n, 0);
    std::vector<JobHandle> handles(n);
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<JobHandle> before;
      for (int d : c.dependsOn[i]) before.push_back(handles[static_cast<std::size_t>(d)]);
      // Stays a default handle, meaning no dependency, when the list is empty. Otherwise the
      // list's length picks the overload, so the cases cover the two-handle, three-handle and span
      // forms of CombineDependencies.
      JobHandle dependency;
      if (before.size() == 1) dependency = before[0];
      if (before.size() == 2) dependency = JobHandle::CombineDependencies(before[0], before[1]);
      if (before.size() == 3) dependency = JobHandle::CombineDependencies(before[0], before[1], before[2]);
      if (before.size() > 3) dependency = JobHandle::CombineDependencies(std::span<const JobHandle>(before));
      handles[i] = Jobs::Schedule(Stamp{&clock, &order[i]}, dependency);
      for (int f : c.flushAfter) {
        if (static_cast<std::size_t>(f) == i) Jobs::ScheduleBatchedJobs();
      }
    }
    const std::size_t target = static_cast<std::size_t>(c.complete);
    handles[target].Complete();
    // Stops here if the target did not run, since the order comparisons below would mean nothing.
    ASSERT_GT(order[target], 0);
    // Everything the target depends on, transitively, ran before it.
    std::vector<std::size_t> stack{target};
    // Walks the dependency graph back from the target. In the diamond, job 0 is reached through
    // both 1 and 2 and checked twice, which does no harm; the walk ends because dependencies have
    // lower indices.
    while (!stack.empty()) {
      const std::size_t job = stack.back();
      stack.pop_back();
      for (int d : c.dependsOn[job]) {
        const std::size_t dep = static_cast<std::size_t>(d);
        EXPECT_TRUE(handles[dep].IsCompleted()) << "job " << dep;
        EXPECT_GT(order[dep], 0) << "job " << dep;
        EXPECT_LT(order[dep], order[job]) << "job " << dep << " before job " << job;
        stack.push_back(dep);
      }
    }
    // Jobs off the target's path, such as 1 and 3 in the fan-out case, may still be pending. They
    // must finish before `order` and `clock` go away, and before the edges of the whole graph are
    // checked.
    Jobs::CompleteAll();
    for (std::size_t i = 0; i < n; ++i) {
      for (int d : c.dependsOn[i]) EXPECT_LT(order[static_cast<std::size_t>(d)], order[i]);
    }
  }
}

TEST_P(JobsTest, ParallelForWaitsForItsDependencyAndWritesByBatch) {
  // The minima pattern: a producer fills costs, then a batch job writes one result per batch.
  constexpr int kCount = 1000;
  constexpr int kBatch = 64;
  NativeArray<float> costs(kCount);
  // 1063 / 64 = 16 results; the last batch starts at 960 and covers 40 items.
  NativeArray<float> minima((kCount + kBatch - 1) / kBatch);
  // 37 shares no factor with 1000, so the costs are 0 to 999 in scrambled order, each once, and no
  // two batches have the same minimum.
  struct Fill {
    std::span<float> costs;
    void Execute(int start, int count) {
      for (int i = start; i < start + count; ++i)
        costs[static_cast<std::size_t>(i)] = static_cast<float>((i * 37) % 1000);
    }
  };
  struct Minima {
    std::span<const float> costs;
    std::span<float> out;
    void Execute(int start, int count) {
      float best = 3.4028235e38f;
      for (int i = start; i < start + count; ++i) best = std::min(best, costs[static_cast<std::size_t>(i)]);
      // Relies on batches starting at multiples of kBatch, so each one owns a result slot and no
      // lock is needed.
      out[static_cast<std::size_t>(start / kBatch)] = best;
    }
  };
  // The batch size differs from the reducer's on purpose of coverage: one reducer batch of 64
  // reads the output of four fill batches, so waiting for a single fill batch would not be enough.
  const JobHandle fill = Jobs::ScheduleParallelFor(Fill{costs.AsSpan()}, kCount, 16);
  const JobHandle reduce = Jobs::ScheduleParallelFor(Minima{costs.AsReadOnly(), minima.AsSpan()}, kCount, kBatch, fill);
  Jobs::ScheduleBatchedJobs();
  reduce.Complete();
  // Completing the dependent job implies that its dependency is complete.
  EXPECT_TRUE(fill.IsCompleted());
  for (int k = 0; k < minima.Length(); ++k) {
    float expected = 3.4028235e38f;
    for (int i = k * kBatch; i < std::min(kCount, (k + 1) * kBatch); ++i)
      expected = std::min(expected, static_cast<float>((i * 37) % 1000));
    EXPECT_EQ(minima[k], expected) << "batch " << k;
  }
}

TEST_P(JobsTest, RecordCopiesAreDestroyedOnceTheJobHasRun) {
  // The scheduler keeps its copy only until the job finishes (inline and heap-stored records).
  struct Small {
    std::shared_ptr<int> token;
    void Execute() {}
  };
  struct Large {
    std::shared_ptr<int> token;
    std::array<char, 512> padding{};
    void Execute(int, int) {}
  };
  auto token = std::make_shared<int>(0);
  const JobHandle a = Jobs::Schedule(Small{token});
  const JobHandle b = Jobs::ScheduleParallelFor(Large{token, {}}, 500, 7, a);
  // The local token plus one stored copy per job. The 500 items in batches of 7 share a single
  // record instead of holding one each.
  EXPECT_EQ(token.use_count(), 3);
  Jobs::ScheduleBatchedJobs();
  b.Complete();
  // Back to the local token alone, so both copies must be gone by the time Complete returns; `a`
  // ran as the dependency of `b`.
  EXPECT_EQ(token.use_count(), 1);
}

TEST_P(JobsTest, OldHandlesStayCompletedWhenTheirSlotIsReused) {
  std::atomic<int> clock{0};
  int first = 0;
  int second = 0;
  const JobHandle old = Jobs::Schedule(Stamp{&clock, &first});
  old.Complete();
  const JobHandle next = Jobs::Schedule(Stamp{&clock, &second});  // takes the freed slot
  EXPECT_TRUE(old.IsCompleted());
  EXPECT_FALSE(next.IsCompleted());
  // The handles must differ even though they name the same slot, or `old` would appear unfinished
  // again.
  EXPECT_NE(old, next);
  old.Complete();  // must not run or wait for the new job
  EXPECT_EQ(second, 0);
  // Depending on a finished handle is no dependency at all.
  int third = 0;
  const JobHandle after = Jobs::Schedule(Stamp{&clock, &third}, old);
  after.Complete();  // hands over `next` too; it may run anywhere now
  // `first` took turn 1, so this job and `next` share turns 2 and 3 in either order.
  EXPECT_GT(third, 1);
  next.Complete();
  EXPECT_GT(second, 1);
  EXPECT_NE(second, third);
}

TEST_P(JobsTest, CombineIgnoresDefaultAndFinishedHandles) {
  EXPECT_EQ(JobHandle::CombineDependencies(JobHandle{}, JobHandle{}), JobHandle{});
  std::atomic<int> clock{0};
  int order = 0;
  const JobHandle a = Jobs::Schedule(Stamp{&clock, &order});
  // With a single live handle left, the result is that handle itself and not a new job wrapped
  // around it.
  EXPECT_EQ(JobHandle::CombineDependencies(a, JobHandle{}), a);
  EXPECT_EQ(JobHandle::CombineDependencies(JobHandle{}, a, JobHandle{}), a);
  a.Complete();
  EXPECT_EQ(JobHandle::CombineDependencies(a, JobHandle{}), JobHandle{});
  EXPECT_TRUE(JobHandle::CombineDependencies(std::span<const JobHandle>{}).IsCompleted());
}

TEST_P(JobsTest, BadParallelForArgumentsLogAndScheduleNothing) {
  struct Never {
    int* calls;
    void Execute(int, int) { ++*calls; }
  };
  std::atomic<int> clock{0};
  int order = 0;
  const JobHandle before = Jobs::Schedule(Stamp{&clock, &order});
  int calls = 0;
  LogCapture log;
  // A rejected call returns the dependency it was given, so a caller that chains on the result
  // still waits for `before`. Without a dependency the result is a default handle.
  EXPECT_EQ(Jobs::ScheduleParallelFor(Never{&calls}, -1, 64, before), before);
  EXPECT_EQ(Jobs::ScheduleParallelFor(Never{&calls}, 10, 0), JobHandle{});
  Jobs::RunParallelFor(Never{&calls}, 10, -5);
  // Full texts are compared in order, so changing the wording of these messages means changing
  // this list.
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{"Jobs: parallel-for length -1 is negative; nothing scheduled",
                                      "Jobs: parallel-for batch size 0 is below 1; nothing scheduled",
                                      "Jobs: parallel-for batch size -5 is below 1; nothing scheduled"}));
  // Finishes `before` and would also run a job wrongly queued by the rejected calls, so that
  // `calls` would reveal it.
  Jobs::CompleteAll();
  EXPECT_EQ(calls, 0);
}

TEST_P(JobsTest, StressManySmallJobsFromTheMainThread) {
  // Frames of 8 "animators", each scheduling a chain of three jobs on its previous frame's last
  // handle, flushed every 8 and completed at the end of the frame, as the animator does.
  constexpr int kFrames = 200;
  constexpr int kAnimators = 8;
  std::vector<int> counters(kAnimators, 0);
  std::vector<JobHandle> last(kAnimators);
  // Increments a plain int, so the chain of dependencies is all that keeps two steps of one
  // animator apart. Mismatches are tallied in `faults` and checked on the main thread at the end.
  struct Increment {
    int* counter;
    int expectedBefore;
    int* faults;
    void Execute() {
      if (*counter != expectedBefore) ++*faults;
      ++*counter;
    }
  };
  struct Touch {
    std::span<int> items;
    void Execute(int start, int count) {
      for (int i = start; i < start + count; ++i) ++items[static_cast<std::size_t>(i)];
    }
  };
  NativeArray<int> items(130);
  std::vector<int> faults(kAnimators, 0);
  JobHandle touch;
  for (int frame = 0; frame < kFrames; ++frame) {
    for (int a = 0; a < kAnimators; ++a) {
      const std::size_t i = static_cast<std::size_t>(a);
      JobHandle h = last[i];
      for (int step = 0; step < 3; ++step) {
        // The expected value continues across frames: frame 2, step 1 must find 2 * 3 + 1 = 7.
        h = Jobs::Schedule(Increment{&counters[i], frame * 3 + step, &faults[i]}, h);
      }
      last[i] = h;
    }
    // Each frame's job depends on the previous one, since overlapping frames would race on the
    // same items. This chain is first completed after the loop.
    touch = Jobs::ScheduleParallelFor(Touch{items.AsSpan()}, items.Length(), 64, touch);
    Jobs::ScheduleBatchedJobs();
    // Odd frames are left pending, so the next frame chains onto handles that may be unfinished.
    // Frame 199 is odd, which is why the loop is followed by a final round of Complete.
    if (frame % 2 == 0) {
      for (const JobHandle& h : last) h.Complete();
    }
  }
  for (const JobHandle& h : last) h.Complete();
  touch.Complete();
  for (int a = 0; a < kAnimators; ++a) {
    EXPECT_EQ(counters[static_cast<std::size_t>(a)], kFrames * 3);
    EXPECT_EQ(faults[static_cast<std::size_t>(a)], 0);
  }
  for (int value : items) EXPECT_EQ(value, kFrames);
}

TEST_P(JobsTest, StressTenThousandIndependentJobs) {
  constexpr int kJobs = 10000;
  NativeArray<int> ran(kJobs);
  struct Mark {
    int* slot;
    void Execute() { ++*slot; }
  };
  std::vector<JobHandle> handles;
  handles.reserve(kJobs);
  for (int i = 0; i < kJobs; ++i) {
    handles.push_back(Jobs::Schedule(Mark{&ran[i]}));
    // Hands over after i = 99, 199 and so on up to 9999, so no job is left queued when the
    // completing starts.
    if (i % 100 == 99) Jobs::ScheduleBatchedJobs();
  }
  for (const JobHandle& h : handles) h.Complete();
  // Asserts, so that a broken run reports the first bad job and not thousands of them.
  for (int i = 0; i < kJobs; ++i) ASSERT_EQ(ran[i], 1) << i;
}

TEST(JobsWorkers, WorkerCountIsSettable) {
  const int hardware = static_cast<int>(std::thread::hardware_concurrency());
  for (int count : {1, 2, 4, 8, 0}) {
    Jobs::SetWorkerCount(count);
    EXPECT_EQ(Jobs::WorkerCount(), count);
  }
  Jobs::SetWorkerCount(-1);
  // A negative count selects the hardware threads minus one. hardware_concurrency may return 0
  // when it cannot tell, and the max then keeps the result at 0.
  EXPECT_EQ(Jobs::WorkerCount(), std::max(0, hardware - 1));
}

TEST(JobsWorkers, ChangingTheCountCompletesScheduledJobsFirst) {
  Jobs::SetWorkerCount(2);
  std::atomic<int> clock{0};
  int first = 0;
  int second = 0;
  const JobHandle a = Jobs::Schedule(Stamp{&clock, &first});
  const JobHandle b = Jobs::Schedule(Stamp{&clock, &second}, a);  // both still queued
  // Neither job was handed over, so changing the count has to run both, and in dependency order.
  Jobs::SetWorkerCount(0);
  EXPECT_TRUE(a.IsCompleted());
  EXPECT_TRUE(b.IsCompleted());
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST(JobsWorkers, BatchesSpreadOverWorkers) {
  Jobs::SetWorkerCount(4);
  // Each batch waits briefly so that one thread alone cannot take every batch before others join.
  struct Who {
    std::span<std::thread::id> threads;
    void Execute(int start, int count) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      for (int i = start; i < start + count; ++i) threads[static_cast<std::size_t>(i)] = std::this_thread::get_id();
    }
  };
  std::vector<std::thread::id> threads(64);
  // Batches of one item let every item record its own thread. A single thread would need at least
  // 64 * 200 microseconds, or 12.8 ms, which leaves the others time to join.
  const JobHandle h = Jobs::ScheduleParallelFor(Who{threads}, 64, 1);
  Jobs::ScheduleBatchedJobs();
  h.Complete();
  std::vector<std::thread::id> distinct;
  for (const auto& id : threads) {
    if (std::find(distinct.begin(), distinct.end(), id) == distinct.end()) distinct.push_back(id);
  }
  // The completing thread may be among them, so two distinct ids are enough to show that a worker
  // took part.
  EXPECT_GT(distinct.size(), 1u);
}

TEST(JobsWorkers, CountChangesWhileFinishedTasksAreStillQueued) {
  // Jobs completed on the main thread right after the hand-off leave their oneTBB tasks behind (they
  // find the job done and return); changing the worker count must wait for them, not drop them.
  struct Mark {
    int* slot;
    void Execute() { ++*slot; }
  };
  struct Touch {
    std::span<int> items;
    void Execute(int start, int count) {
      for (int i = start; i < start + count; ++i) ++items[static_cast<std::size_t>(i)];
    }
  };
  NativeArray<int> marks(100);
  NativeArray<int> items(256);
  int rounds = 0;
  // Goes up, down and through 0, so that workers are both added and removed after each kind of
  // round.
  for (int count : {4, 1, 3, 0, 2, 4}) {
    Jobs::SetWorkerCount(count);
    for (int i = 0; i < marks.Length(); ++i) {
      const JobHandle handle = Jobs::Schedule(Mark{&marks[i]});
      Jobs::ScheduleBatchedJobs();
      // Follows the hand-off at once, so the main thread and a worker compete for the job; the
      // count per mark shows that only one of them ran it.
      handle.Complete();
    }
    const JobHandle touch = Jobs::ScheduleParallelFor(Touch{items.AsSpan()}, items.Length(), 16);
    Jobs::ScheduleBatchedJobs();
    touch.Complete();
    ++rounds;
  }
  // Every round adds one to each mark and item, so all of them end at 6.
  for (int value : marks) EXPECT_EQ(value, rounds);
  for (int value : items) EXPECT_EQ(value, rounds);
}

// User plus system time of all threads in the process, so a worker that spins is counted even
// while the main thread sleeps.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST(JobsWorkers, IdleWorkersSleep) {
  // After a burst of work the workers may look for more for a moment, then must sleep: a process
  // with no jobs uses under 5% of one core.
  Jobs::SetWorkerCount(4);
  struct Spin {
    std::span<float> out;
    void Execute(int start, int count) {
      for (int i = start; i < start + count; ++i) out[static_cast<std::size_t>(i)] = static_cast<float>(i) * 0.5f;
    }
  };
  NativeArray<float> out(4096);
  for (int round = 0; round < 50; ++round) {
    const JobHandle handle = Jobs::ScheduleParallelFor(Spin{out.AsSpan()}, out.Length(), 64);
    Jobs::ScheduleBatchedJobs();
    handle.Complete();
  }
  // The grace period in which workers may still look for work; it has to pass before the first CPU
  // reading.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double cpuBefore = ProcessCpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  // Measured rather than taken as 500 ms, since sleep_for may last longer than asked.
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  // Over 500 ms the limit is 25 ms of CPU time; one worker spinning throughout would bring the
  // ratio near 1.
  EXPECT_LT(cpu / wall, 0.05) << cpu * 1000.0 << " ms of CPU time in " << wall * 1000.0 << " ms idle";
}

}  // namespace
}  // namespace engine
