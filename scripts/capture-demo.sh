#!/usr/bin/env bash
# Renders one frame of the demo (the hero on the ramp and steps, with its trajectories) into
# docs/demo-frame.png, off-screen: under Xvfb when no display is set.
#   scripts/capture-demo.sh [BUILD_DIR]    (default build/rel; the zuv target is built there)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/rel}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target zuv -j"$(nproc)" >/dev/null
source ./scripts/virtual-display.sh
frames=$(mktemp -d)
# Frame 150 is 2.5 s into the stick script: the hero walking forward over the stone ramp and the
# wooden steps as the stick turns right, with the goal, current and chosen trajectories apart.
"$build/tools/zuv/zuv" demo --frames 300 --capture "$frames" --every 150 >/dev/null
mkdir -p docs
cp "$frames/frame_000150.png" docs/demo-frame.png
rm -rf "$frames"
echo "capture-demo: wrote docs/demo-frame.png"
