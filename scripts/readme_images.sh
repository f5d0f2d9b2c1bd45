#!/usr/bin/env bash
# Remakes the README's pictures in docs/: a still of each scene and the soundtrack's spectrogram, small.
# Usage: scripts/readme_images.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs
"$build/vantrel-render" stills --size 960x540 --out "$work"
for scene in graffiti blocks canyon cells; do
  ffmpeg -v error -y -i "$work/$scene.png" -vf scale=480:270 -q:v 4 "docs/$scene.jpg"
done
"$build/vantrel-render" music --out "$work/soundtrack.wav"
sox "$work/soundtrack.wav" -n remix 1,2 spectrogram -x 960 -y 257 -z 80 -t "vantrel soundtrack" -o "$work/spectrogram.png"
ffmpeg -v error -y -i "$work/spectrogram.png" -q:v 4 docs/spectrogram.jpg
ls -l docs
