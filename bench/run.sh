#!/usr/bin/env bash
# Runs the benchmarks against a built tree:
#   bench/run.sh [BUILD_DIR] [--music] [--capture] [--speed] [--web] [--versus OTHER_BUILD_DIR]
# The music render, the capture, the fast forms against their references and the web build's start in headless
# Chromium (build-web, the web preset's) take minutes each on a software renderer, so they run only when asked.
set -euo pipefail
build=${1:-build}
shift || true
echo "== start-up: build sequence and one loading screen"
"$build/bench/vantrel-bench-startup" --size 1920x1080 --fsaa 25
for size in 640x360 1920x1080; do
  echo "== one frame, pass by pass: $size"
  "$build/bench/vantrel-bench-frame" --size $size --fsaa 1,25
done
while [ $# -gt 0 ]; do
  option=$1
  shift
  case "$option" in
    --music)
      echo "== music render by sound target side (1920x1080 loading screens, fsaa 25)"
      for side in 128 256 512 1024; do "$build/bench/vantrel-bench-music" --side $side; done ;;
    --capture)
      "$(dirname "$0")/capture.sh" "$build" ;;
    --speed)
      echo "== this build's programs against their readable forms"
      "$build/bench/vantrel-bench-speed" ;;
    --web)
      echo "== the web build's start in headless Chromium"
      node "$(dirname "$0")/web_startup.mjs" "$(dirname "$0")/../build-web/web" ;;
    --versus)
      # Another build of the tree, e.g. of the commit before a change: git worktree add DIR COMMIT, then build it.
      echo "== this build against $1"
      "$build/bench/vantrel-bench-versus" "$1"
      shift ;;
  esac
done
