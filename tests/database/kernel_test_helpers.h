#pragma once
// Helpers shared by the cost-kernel suites: compile-time loops over joint and point counts, both
// kernel widths, and the relative tolerance the kernels are held to against their references.

#include <algorithm>
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "database/search/pose_cost_jobs.h"

namespace Zuv::KernelTest {

// Calls f(std::integral_constant<int, C>) for C = 1..Count.
template <int Count, class F, int... Cs> void ForEachCount(F&& f, std::integer_sequence<int, Cs...>) {
  (f(std::integral_constant<int, Cs + 1>{}), ...);
}
template <int Count, class F> void ForEachCount(F&& f) {
  ForEachCount<Count>(f, std::make_integer_sequence<int, Count>{});
}
template <class F> void ForEachJointCount(F&& f) { ForEachCount<8>(f); }
template <class F> void ForEachPointCount(F&& f) { ForEachCount<12>(f); }

// Runs `f` with the four-lane kernels and, where the CPU has them, with the eight-pose kernels.
template <class F> void ForEachKernelWidth(F&& f) {
  for (const bool wide : {false, true}) {
    const bool active = SetWideSearchKernelsAllowed(wide);
    if (wide && !active) continue;
    SCOPED_TRACE(wide ? "eight-pose kernels" : "four-lane kernels");
    f();
  }
  SetWideSearchKernelsAllowed(true);
}

// Within 1e-5 relative (absolute below 1).
inline bool NearlyEqual(float a, float b) {
  const float scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
  return std::fabs(a - b) <= 1e-5f * scale;
}

}  // namespace Zuv::KernelTest
