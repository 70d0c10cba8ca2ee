#!/usr/bin/env bash
# Renders the game scene (the city block with the hero, the minimap and the interface) into
# docs/game-scene.png, off-screen: under Xvfb when no display is set. The stored settings of the
# run go to a temporary folder, so the user's are not touched.
#   scripts/capture-game.sh [BUILD_DIR]    (default build/rel; the zuv target is built there)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/rel}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target zuv -j"$(nproc)" >/dev/null
source ./scripts/virtual-display.sh
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
mkdir -p docs
# Two seconds in: the balls have fallen on the signpost and the crate, the floaters bob in the river.
XDG_CONFIG_HOME="$config" "$build/tools/zuv/zuv" play --hidden --scene Game --frames 120 \
  --screenshot docs/game-scene.png >/dev/null
echo "capture-game: wrote docs/game-scene.png"
