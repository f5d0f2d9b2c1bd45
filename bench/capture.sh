#!/usr/bin/env bash
# Capture throughput of `vantrel-render video` over two seconds of Transparent Blocks at 30 fps: a one-frame
# capture of the same span times the build and music render, which the 60-frame capture's time then loses.
# Usage: bench/capture.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
render="$build/vantrel-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds() { local start; start=$(date +%s.%N); "$@" 2>/dev/null; awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }'; }
echo "== capture throughput, 55 s to 57 s at 30 fps, fsaa 25"
for size in 640x360 1280x720; do
  one=$(seconds "$render" video --from 55 --to 55.03 --fps 30 --size $size --out "$work/one.mp4")
  all=$(seconds "$render" video --from 55 --to 57 --fps 30 --size $size --out "$work/all.mp4")
  awk -v size=$size -v one="$one" -v all="$all" \
    'BEGIN { printf "%s: %.2f frames/s captured (%.1f ms a frame; build and music %.1f s)\n", size, 59 / (all - one), 1000 * (all - one) / 59, one }'
done
