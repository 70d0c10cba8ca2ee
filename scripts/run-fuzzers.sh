#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a few seconds each and fails on the first crash.
#   usage: scripts/run-fuzzers.sh BUILD_DIR [SECONDS]     (default 10 seconds per target)
# The seed corpus of a target lives in fuzz/corpus/<target>/, named exactly as the target binary
# (small files, committed); a target without one is an error, as it would only fuzz from nothing.
# New inputs found during the run go to a scratch copy, so the committed corpus only changes by hand.
# Leaks inside Assimp on its own error paths are suppressed (scripts/lsan.supp names only that library).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/run-fuzzers.sh BUILD_DIR [SECONDS]}
seconds=${2:-10}

targets=$(find "$build" -maxdepth 3 -type f -name '*_fuzz' -perm -u+x | sort)
if [ -z "$targets" ]; then
  echo "run-fuzzers: no fuzz targets under $build (build the fuzz_targets target first)" >&2
  exit 1
fi

status=0
for target in $targets; do
  name=$(basename "$target")
  seeds="fuzz/corpus/$name"
  if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
    echo "run-fuzzers: $name has no seeds in $seeds/" >&2
    status=1
    continue
  fi
  scratch=$(mktemp -d)
  cp -r "$seeds"/. "$scratch"/
  artifacts="$build/fuzz-artifacts/$name"
  mkdir -p "$artifacts"
  echo "run-fuzzers: $name for ${seconds}s"
  if ! LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" "$target" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$scratch" 2> "$build/fuzz-$name.log"; then
    echo "run-fuzzers: $name FAILED; reproducer in $artifacts, log in $build/fuzz-$name.log" >&2
    tail -40 "$build/fuzz-$name.log" >&2
    status=1
  else
    # The last status line carries the coverage reached (cov: edges, ft: features).
    grep -E '^#[0-9]+.*cov: ' "$build/fuzz-$name.log" | tail -1 || true
    grep -E 'stat::number_of_executed_units' "$build/fuzz-$name.log" | tail -1 || true
  fi
  rm -rf "$scratch"
done
exit $status
