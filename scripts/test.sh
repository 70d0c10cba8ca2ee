#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (ctest), including the benchmark
# smoke runs. Before that: the job system's tests under ThreadSanitizer, a short libFuzzer run of each
# fuzz target (the asset loader, the clip and avatar assets, the BVH, glTF and FBX import), and every
# suite under AddressSanitizer and UndefinedBehaviorSanitizer. Warnings are errors under CI. Tests
# that draw get a virtual display (Xvfb, Mesa's software OpenGL) unless one is already set.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
source ./scripts/virtual-display.sh

jobs=$(nproc)
werror=OFF
[ -n "${CI:-}" ] && werror=ON

# Threads first: the job system under ThreadSanitizer (a small build of just its tests).
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUV_WERROR=$werror \
  -DZUV_SANITIZE=thread -DZUV_BUILD_BENCH=OFF >/dev/null
if cmake --build build/tsan --target help | grep -q '^engine_jobs_tests:'; then
  cmake --build build/tsan -j"$jobs" --target engine_jobs_tests
  TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build/tsan -L engine_jobs_tests -j"$jobs" --output-on-failure
fi

# Every fuzz target under libFuzzer (clang), 10 seconds each on its committed seeds.
if [ -f fuzz/CMakeLists.txt ]; then
  CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_FUZZ=ON -DZUV_WERROR=$werror \
    -DZUV_BUILD_TESTS=OFF -DZUV_BUILD_BENCH=OFF >/dev/null
  cmake --build build/fuzz -j"$jobs" --target fuzz_targets
  ./scripts/run-fuzzers.sh build/fuzz 10
fi

# Every suite under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=$werror \
  -DZUV_SANITIZE=address,undefined -DZUV_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j"$jobs"
# Leaks inside Assimp on its error paths and SDL's D-Bus connection are suppressed by library name
# (scripts/lsan.supp); every other leak fails the run.
if ! ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
    ctest --test-dir build/asan -j"$jobs" --output-on-failure --timeout 600 >build/asan/ctest.log 2>&1; then
  grep -vE '^ *(Start|[0-9]+/[0-9]+ Test) ' build/asan/ctest.log | tail -n 300
  echo "sanitizer run failed (full log: build/asan/ctest.log)"
  exit 1
fi
echo "sanitizers: $(grep -E 'tests passed' build/asan/ctest.log)"

# Everything, last, so that its summary closes the run.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=$werror >/dev/null
cmake --build build/test -j"$jobs"
ctest --test-dir build/test -j"$jobs" --output-on-failure --timeout 600
