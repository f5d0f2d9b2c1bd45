#!/usr/bin/env bash
# Runs the benchmarks against a built tree: bench/run.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
echo "== start-up: build sequence and one loading screen"
"$build/bench/vantrel-bench-startup" --size 1920x1080 --fsaa 25
for size in 640x360 1920x1080; do
  echo "== one frame, pass by pass: $size"
  "$build/bench/vantrel-bench-frame" --size $size --fsaa 1,25
done
