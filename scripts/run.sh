#!/usr/bin/env bash
# Builds the demo and plays it. Without a display, renders the stills and the soundtrack instead and says
# how to make the video.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/vantrel
fi
out=out
mkdir -p "$out"
echo "There is no display here, so the demo cannot open its window."
echo "Rendering its pictures and its soundtrack headless instead..."
build/vantrel-render stills --size 1280x720 --out "$out"
build/vantrel-render music --out "$out/soundtrack.wav"
cat <<TXT

Written:
  $out/loading.png$(awk -v out="$out" '$1 == "scene" {printf ", %s/%s.png", out, $6}' build/generated/timeline.txt)
  $out/soundtrack.wav (16-bit stereo, 44100 Hz)
To capture the whole demo as a video (H.264 + AAC, 1920x1080 at 60 fps):
  build/vantrel-render video --out $out/vantrel.mp4
(add --size 1280x720 --fsaa 9 for a quicker capture; see build/vantrel-render --help)
TXT
