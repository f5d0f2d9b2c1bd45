#!/usr/bin/env bash
# The studio's soundtrack is the renderer's; one note changed in the copy's song.txt changes the music only in
# the blocks that the note reaches, the studio renders only a few blocks again, playback stays at its time, and
# the result is the soundtrack that a full render of the new song gives.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needStudio
needRenderer
startX
copySourceTree
"$render" music --out "$work/reference.wav" 2>"$work/render-music.log" &
referencePid=$!
started "$referencePid"

startStudio SDL_AUDIODRIVER=dummy -- --source "$work/tree" --time 40 --paused --size 160x90 --fsaa 1
waitForStudio "$wholeSongSeconds" "the whole soundtrack" '^vantrel-studio: the soundtrack: 106 of 106 blocks rendered'
# writeMusic NAME: the M key; the soundtrack as NAME.wav
writeMusic() {
  local before
  before=$(studioLines '^vantrel-studio: wrote music.wav')
  studioKeys m
  waitUntil "$studioAnswerSeconds" "the soundtrack file" studioLinesAbove '^vantrel-studio: wrote music.wav' "$before"
  mv "$work/music.wav" "$work/$1.wav"
}
writeMusic before
waitExit "$referencePid" "$wholeSongSeconds"
[ "$exitCode" = 0 ] || fail "vantrel-render music failed (see $work/render-music.log)"
# blocks of 65536 frames (the studio's) whose samples differ between two soundtracks, as far as both go
differingBlocks() {
  python3 - "$1" "$2" <<'PY'
import sys, wave
a, b = (wave.open(p, "rb") for p in sys.argv[1:3])
x, y = a.readframes(a.getnframes()), b.readframes(b.getnframes())
block = 65536 * 4
print(" ".join(str(k) for k in range(min(len(x), len(y)) // block)
               if x[k * block:(k + 1) * block] != y[k * block:(k + 1) * block]))
PY
}
[ -z "$(differingBlocks "$work/before.wav" "$work/reference.wav")" ] ||
  fail "the studio's soundtrack is not the renderer's"
log "the studio's soundtrack is the renderer's"

# Pattern 0 plays on track 0 (release 0.03 beats) in the modules at beats 24 and 32; its second note sounds from
# 0.125 to 0.1875 beats into each: blocks 33 and 44 of 65536 frames hold it and its release.
song=$work/tree/shaders/sound/song.txt
grep -q '^note 0.125 0.1875 A5 0.15$' "$song" || fail "song.txt has no note to change"
sed -i 's/^note 0.125 0.1875 A5 0.15$/note 0.125 0.1875 B5 0.15/' "$song"
log "one note changed"
waitForStudio "$wholeSongSeconds" "the new song" '^vantrel-studio: shaders/sound/song.txt: [0-9]+ of 106 blocks rendered'
rendered=$(sed -n 's/^vantrel-studio: shaders\/sound\/song.txt: \([0-9]*\) of 106 blocks rendered.*/\1/p' \
  "$studioLog")
[ "$rendered" -lt 30 ] || fail "$rendered of 106 blocks were rendered again for one note"
log "$rendered of 106 blocks rendered again: $(grep 'song.txt: [0-9]* of 106' "$studioLog" | sed 's/.*rendered //')"
writeMusic after
changed=$(differingBlocks "$work/before.wav" "$work/after.wav")
[ "$changed" = "33 44" ] || fail "the music changed in blocks '$changed', not in 33 and 44 where the note sounds"
log "the music changed in blocks $changed only"
studioFrame
[ "$frameTime" = 40.000000000 ] || fail "playback moved from 40 s to $frameTime s"

log "everything reloaded: the whole soundtrack of the new song"
studioKeys r
waitUntil "$wholeSongSeconds" "the whole new soundtrack" studioLinesAbove 'song.txt: 106 of 106 blocks rendered' 0
writeMusic whole
cmp -s "$work/after.wav" "$work/whole.wav" ||
  fail "the blocks rendered again differ from a whole render of the new song"
log "the soundtrack with the blocks rendered again is the whole render of the new song"
log "PASS"
