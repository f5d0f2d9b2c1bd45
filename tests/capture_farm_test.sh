#!/usr/bin/env bash
# scripts/capture-farm.sh over two local workers makes the capture a single run makes: two seconds in four
# segments give the same file, byte for byte (so the same frames and the same sound). A segment that fails
# fails the capture with exit 1, leaving neither the file nor the segments' folder.
# Usage: capture_farm_test.sh SOURCE_DIR RENDERER
set -euo pipefail
farm=$1/scripts/capture-farm.sh
render=$2
work=$(mktemp -d /tmp/vantrel-farm.XXXXXX)
trap 'rm -rf "$work"' EXIT
drawing=(--fps 30 --size 64x36 --fsaa 1)

"$render" video --from 60 --to 62 "${drawing[@]}" --out "$work/single.mp4" 2>/dev/null
"$farm" --render "$render" --out "$work/farm.mp4" --from 60 --to 62 --piece 0.5 --jobs 2 -- "${drawing[@]}"
ffmpeg -v error -i "$work/single.mp4" -f framemd5 "$work/single.md5"
ffmpeg -v error -i "$work/farm.mp4" -f framemd5 "$work/farm.md5"
cmp "$work/single.md5" "$work/farm.md5" || { echo "FAIL: the decoded frames and sound differ"; exit 1; }
cmp "$work/single.mp4" "$work/farm.mp4" || { echo "FAIL: the files differ"; exit 1; }
echo "same capture from four segments on two workers"

# a renderer that fails once a job runs: ffmpeg is not on its PATH
failing=$work/failing-render
printf '#!/bin/sh\nPATH=/nonexistent exec %s "$@"\n' "$render" >"$failing"
chmod +x "$failing"
status=0
"$farm" --render "$failing" --out "$work/failed.mp4" --from 60 --to 61 --piece 0.5 --jobs 2 -- "${drawing[@]}" \
  2>"$work/failed.log" || status=$?
[ "$status" = 1 ] || { cat "$work/failed.log"; echo "FAIL: a failed segment exits with $status, not 1"; exit 1; }
[ -z "$(ls "$work" | grep '^failed\.mp4')" ] || { echo "FAIL: left $(ls "$work" | grep '^failed')"; exit 1; }
echo "a failed segment fails the capture cleanly"
