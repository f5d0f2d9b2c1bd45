#!/usr/bin/env bash
# The studio's exports (P the picture, M the soundtrack) never replace a file: each takes the next free name,
# music.wav, music-2.wav, ..., in the working directory or in the folder --export-dir names, and the terminal
# says where each went.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needStudio
needRenderer
startX
size=(--size 160x90 --fsaa 1)
# wroteLines NAME-REGEX: how many exports of that name the studio reported
wroteLines() { studioLines "^vantrel-studio: wrote $1\$"; }
# exportWith KEY NAME-REGEX: presses the key and waits for the export's line
exportWith() {
  local before
  before=$(wroteLines "$2")
  studioKeys "$1"
  waitUntil "$studioAnswerSeconds" "the studio to write $2" studioLinesAbove "^vantrel-studio: wrote $2\$" "$before"
}
# isWav FILE: a 16-bit stereo WAV of the whole soundtrack's length
isWav() {
  python3 -c 'import sys, wave
w = wave.open(sys.argv[1], "rb")
sys.exit(0 if (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 44100) and w.getnframes() > 157 * 44100 else 1)' "$1"
}

log "exports into the working directory, where a music.wav and a picture of the time stand already"
echo "an earlier soundtrack" >"$work/music.wav"
echo "an earlier picture" >"$work/frame-10.000.png"
startStudio SDL_AUDIODRIVER=dummy -- --time 10 --paused "${size[@]}"
exportWith m 'music-2\.wav'
exportWith m 'music-3\.wav'
studioFrame
[ "$frameFile" = "$work/frame-10.000-2.png" ] || fail "the picture went to $frameFile, not frame-10.000-2.png"
expectRenderedFrame "the numbered picture" "${size[@]}"
[ "$(cat "$work/music.wav")" = "an earlier soundtrack" ] || fail "music.wav was replaced"
[ "$(cat "$work/frame-10.000.png")" = "an earlier picture" ] || fail "frame-10.000.png was replaced"
isWav "$work/music-2.wav" && isWav "$work/music-3.wav" || fail "the numbered soundtracks are no whole WAV files"
kill -TERM "$studioPid"
waitExit "$studioPid" 10
log "the files that stood there stay; the exports took music-2.wav, music-3.wav and frame-10.000-2.png"

log "exports into --export-dir"
mkdir "$work/exports"
startStudio SDL_AUDIODRIVER=dummy -- --time 10 --paused --export-dir "$work/exports" "${size[@]}"
exportWith m "$work/exports/music\\.wav"
studioFrame
[ "$frameFile" = "$work/exports/frame-10.000.png" ] || fail "the picture went to $frameFile"
expectRenderedFrame "the picture in the export folder" "${size[@]}"
isWav "$work/exports/music.wav" || fail "the soundtrack in the export folder is no whole WAV file"
[ ! -e "$work/music-4.wav" ] && [ ! -e "$work/frame-10.000-3.png" ] || fail "an export went to the working directory"
[ "$(ls -A "$work/exports" | sort | paste -sd ' ')" = "frame-10.000.png music.wav" ] ||
  fail "the export folder holds $(ls -A "$work/exports"), not just the two exports"
studioAlive "after the exports"
log "PASS"
