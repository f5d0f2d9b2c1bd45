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
# From the production's timeline as the build lists it: two moments of each scene, 5 s in and its still, and the
# middle of each of the post pass's folds, where the title cards and credits of the first scene show too.
timeline=$(dirname "$readable")/generated/timeline.txt
moments=$(awk '$1 == "scene" {print $3 + 5; print $5} $1 == "kaleidoscope" {print ($2 + $3) / 2}' "$timeline")
[ -n "$moments" ] || { echo "no timeline in $timeline"; exit 1; }
for time in $moments; do same "frame-$time.png" frame --time "$time" --size 480x270 --fsaa 9; done
exit $status
