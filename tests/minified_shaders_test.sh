#!/usr/bin/env bash
# The party build's minified shaders play and draw exactly what the readable ones do: the renderer over the
# readable shaders and the renderer over the minified ones make the same whole soundtrack, bit for bit, and the
# same frames of every scene (the overlay's texts and the post pass's folds among them) and of the loading
# screen, pixel for pixel.
# Usage: minified_shaders_test.sh READABLE_RENDERER MINIFIED_RENDERER
set -euo pipefail
readable=$1
minified=$2
work=$(mktemp -d /tmp/vantrel-minified.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0

# same NAME.EXTENSION COMMAND ARGUMENTS...: both renderers make NAME, which must be the same file.
same() {
  local file=$1
  shift
  "$readable" "$@" --out "$work/readable-$file" 2>"$work/readable.log" || { cat "$work/readable.log"; exit 1; }
  "$minified" "$@" --out "$work/minified-$file" 2>"$work/minified.log" || { cat "$work/minified.log"; exit 1; }
  if cmp -s "$work/readable-$file" "$work/minified-$file"; then
    echo "same  $file ($*)"
  else
    echo "DIFFERENT $file ($*)"
    status=1
  fi
}

same soundtrack.wav music
for progress in 0 0.6; do same "loading-$progress.png" loading --progress "$progress" --size 480x270 --fsaa 9; done
# Two moments of each scene: 0 to 49.655 s Graffiti, then Transparent Blocks, Voronoi Canyon from 82.76 s and
# Blood Cells from 99.31 s; the folds of the post pass from 66.27 s and from 120 s.
for time in 5 25 55 70 88 95 105 128; do same "frame-$time.png" frame --time "$time" --size 480x270 --fsaa 9; done
exit $status
