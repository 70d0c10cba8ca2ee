#!/usr/bin/env bash
# The whole chain on the real CMU takes of ../shared/data: import and author them (foot-step tracks,
# standing stretches as an idle set), pre-process, play the demo's stick on the result; then take the
# saved assets up again with the tools: check the pre-process asset, pre-process it with
# `zuv preprocess` and play that database with `zuv demo --data ... --model ...`.
# Usage: scripts/real-data-chain.sh [BUILD_DIR] [OUT_DIR]   (defaults build/release, build/real-chain)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
out="${2:-build/real-chain}"
data="../shared/data"
if [ ! -d "$data/cmu_bvh11" ] || [ ! -d "$data/cmu_fbx" ]; then
  echo "no CMU takes in $data" >&2
  exit 1
fi
if [ ! -x "$build/tools/zuv/zuv" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUV_BUILD_TESTS=OFF -DZUV_BUILD_BENCH=OFF \
    -DZUV_CHECKS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target zuv
fi
zuv="$build/tools/zuv/zuv"
"$zuv" chain "$data" --out "$out"
"$zuv" inspect --check "$out/cmu.preprocess.json"
"$zuv" preprocess "$out/cmu.preprocess.json" --out "$out/cmu-again.animdata.cbor"
"$zuv" demo --data "$out/cmu-again.animdata.cbor" --model "$out/cmu.avatar.json"
