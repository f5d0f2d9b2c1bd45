#!/usr/bin/env bash
# Mute and solo in the studio change what it plays at once, with no new render, and never what M writes: while it
# plays from 100 s on SDL's disk audio driver, the played audio is the song as written, then with the pads (track
# 7) muted, the song again once they are unmuted, silence with the pulse track (0, silent from 86 s on) soloed,
# the second bass (6) with both soloed, and the song as written once neither is; the soundtrack written before and
# after is the same file.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needStudio
startX
played=$work/played.raw
startStudio SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$played" -- --time 100 --paused --size 160x90 --fsaa 1
waitForStudio "$wholeSongSeconds" "the whole soundtrack" '^vantrel-studio: the soundtrack: 106 of 106 blocks rendered'
# writeMusic NAME: the M key; the soundtrack as NAME.wav
writeMusic() {
  local before
  before=$(studioLines '^vantrel-studio: wrote music.wav')
  studioKeys m
  waitUntil "$studioAnswerSeconds" "the soundtrack file" studioLinesAbove '^vantrel-studio: wrote music.wav' "$before"
  mv "$work/music.wav" "$work/$1.wav"
}
writeMusic as-written

# playedBeyond BYTES: the disk driver has written more than BYTES (it writes each period as it is due)
playedBeyond() { [ "$(stat -c %s "$played")" -gt "$1" ]; }
# playMore: waits for 1.5 s more of played audio
playMore() {
  local size
  size=$(stat -c %s "$played")
  waitUntil "$studioAnswerSeconds" "1.5 s more of played audio" playedBeyond $((size + 264600))
}
# mixKey KEY LINE: presses a mixer key, waits for the studio to say LINE, and lets it play on
mixKey() {
  local before
  before=$(studioLines "^vantrel-studio: $2; ")
  studioKeys "$1"
  waitUntil "$studioAnswerSeconds" "the studio to say '$2'" studioLinesAbove "^vantrel-studio: $2; " "$before"
  log "$2"
  playMore
}
studioKeys space
waitUntil "$studioAnswerSeconds" "the music to play" hasSound "$played"
playMore
mixKey F8 'track 7 muted'
mixKey F8 'track 7 unmuted'
mixKey shift+F1 'track 0 soloed'
mixKey shift+F7 'track 6 soloed'
mixKey shift+F1 'track 0 no longer soloed'
mixKey shift+F7 'track 6 no longer soloed'
studioKeys space

# The played audio in pieces of 256 frames from the first that sounds (the disk driver writes zeros while
# paused), each beside the song as written at the same place: the same bytes (W), the silence word of the mix
# (S), or other sound (D, with the largest difference of its run). Runs of one kind print as one letter.
runs=$(python3 - "$played" "$work/as-written.wav" <<'PY'
import array, sys, wave
piece = 1024
played = open(sys.argv[1], "rb").read()
with wave.open(sys.argv[2], "rb") as w:
    song = w.readframes(w.getnframes())
pieces = [played[i:i + piece] for i in range(0, len(played) // piece * piece, piece)]
start = next(i for i, p in enumerate(pieces) if p != bytes(piece))
at = song.find(pieces[start])
while at % 4:
    at = song.find(pieces[start], at + 1)
if at < 0:
    sys.exit("the first piece played is nowhere in the song as written")
silence = array.array("h", [-1] * (piece // 2)).tobytes()
runs = []
for i, p in enumerate(pieces[start:]):
    if p == bytes(piece):
        break  # paused again
    here = song[at + i * piece:at + (i + 1) * piece]
    kind = "W" if p == here else "S" if p == silence else "D"
    apart = max(abs(a - b) for a, b in zip(array.array("h", p), array.array("h", here))) if kind == "D" else 0
    if runs and runs[-1][0] == kind:
        runs[-1][1] = max(runs[-1][1], apart)
    else:
        runs.append([kind, apart])
print(" ".join(k + (str(a) if k == "D" else "") for k, a in runs))
PY
)
log "played: $runs"
read -r -a kinds <<<"$runs"
[ "${#kinds[@]}" = 6 ] && [ "${kinds[0]}" = W ] && [[ ${kinds[1]} == D* ]] && [ "${kinds[2]}" = W ] &&
  [ "${kinds[3]}" = S ] && [[ ${kinds[4]} == D* ]] && [ "${kinds[5]}" = W ] ||
  fail "the played audio went '$runs', not the song, the pads muted, the song, silence, the bass alone, the song"
[ "${kinds[1]#D}" -gt 1000 ] && [ "${kinds[4]#D}" -gt 1000 ] ||
  fail "the muted and the soloed tracks are hardly heard in the mix ('$runs')"
[ "$(studioLines 'blocks rendered')" = 1 ] || fail "the studio rendered music again: $(grep 'blocks rendered' "$studioLog")"
log "mute and solo were heard at once, with no new render, in the order pressed"

writeMusic after
cmp -s "$work/as-written.wav" "$work/after.wav" || fail "the soundtrack written after the mutes and solos differs"
log "M writes the song as written whatever was muted or soloed"
log "PASS"
