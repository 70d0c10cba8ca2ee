#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the default demo scene headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUV_BUILD_TESTS=OFF \
  -DZUV_BUILD_BENCH=OFF -DZUV_CHECKS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target zuv
exec ./build/release/tools/zuv/zuv demo "$@"
