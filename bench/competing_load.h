#pragma once
// Helpers for benchmarks that run beside other work, as a game does beside rendering, physics and
// audio: a competing load of one busy thread per hardware thread, and per-iteration times from
// which a benchmark reports its median and 99th percentile (a mean hides the slow calls that a
// descheduled thread causes).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// Starts one thread per hardware thread that computes without pause until destroyed.
class CompetingLoad {
 public:
  CompetingLoad() {
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
      m_threads.emplace_back([this] {
        m_started.fetch_add(1);
        std::uint64_t x = 88172645463325252ull;
        while (!m_stop.load(std::memory_order_relaxed)) {
          for (int k = 0; k < 1000; ++k) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
          }
          benchmark::DoNotOptimize(x);
        }
      });
    }
    while (m_started.load() < static_cast<int>(count)) std::this_thread::yield();
  }
  ~CompetingLoad() {
    m_stop.store(true);
    for (std::thread& thread : m_threads) thread.join();
  }
  CompetingLoad(const CompetingLoad&) = delete;
  CompetingLoad& operator=(const CompetingLoad&) = delete;

  int Threads() const { return static_cast<int>(m_threads.size()); }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_started{0};
  std::vector<std::thread> m_threads;
};

// Wall time of each iteration, reported as counters p50_us, p99_us and max_us.
class IterationTimes {
 public:
  void Start() { m_start = std::chrono::steady_clock::now(); }
  void Stop() {
    m_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start).count());
  }
  void Report(benchmark::State& state) {
    if (m_us.empty()) return;
    std::sort(m_us.begin(), m_us.end());
    const auto at = [&](double q) {
      return m_us[std::min(m_us.size() - 1, static_cast<std::size_t>(q * static_cast<double>(m_us.size())))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = m_us.back();
  }

 private:
  std::chrono::steady_clock::time_point m_start;
  std::vector<double> m_us;
};

}  // namespace bench
