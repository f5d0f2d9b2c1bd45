#!/usr/bin/env bash
# Builds the demo and plays it. On a machine without a display, renders a still and says how to capture.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/vantrel ]; then
  exec build/vantrel
fi
mkdir -p out
echo "No display here: rendering the loading picture headless instead."
build/vantrel-render loading --progress 0.5 --size 960x540 --out out/loading.png
echo "Written: out/loading.png"
