#!/usr/bin/env bash
# Makes the README's plot of the default demo run: builds zuv in Release (as scripts/demo.sh does)
# and writes the top view of the run to docs/demo-path.svg (or the file given).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/demo-path.svg}"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUV_BUILD_TESTS=OFF \
  -DZUV_BUILD_BENCH=OFF -DZUV_CHECKS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target zuv
mkdir -p "$(dirname "$out")"
./build/release/tools/zuv/zuv demo --plot "$out"
