#!/usr/bin/env bash
# The Linux player plays the whole demo by itself: SDL's disk audio driver receives exactly the soundtrack
# that the headless renderer makes, Space pauses sound and picture together and resumes both where they
# stood, and the player ends with 0 after the demo's length of audio. Then, with no audio device at all, the demo still
# runs, silently, on a clock of its own, and the player says so in one line.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needLinuxPlayer
needRenderer
startX

# The player's default sound side; the renderer gives the same samples for every side.
"$render" music --to 20 --out "$work/reference.wav" 2>"$work/render-music.log" &
referencePid=$!
started "$referencePid"

log "the whole demo on SDL's disk audio driver"
played=$work/played.raw
startPlayer linux SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$played"
chooseSmallPicture
settingsClick party
waitForLoadingPicture 60
# The device is opened once the whole soundtrack is rendered.
waitUntil 1200 "the player to start playing" test -s "$played"
playbackStarted=$(now)
log "playing"
sleep 4
checkPause
waitPlayerExit 300
[ "$exitCode" = 0 ] || fail "the demo ended with $exitCode, not 0"
log "the demo ended with 0, $(secondsBetween "$playbackStarted" "$(now)") s after playback started"

waitExit "$referencePid" 600
[ "$exitCode" = 0 ] || fail "vantrel-render music failed (see $work/render-music.log)"
python3 "$e2eDir/compare_audio.py" follows "$played" "$work/reference.wav" \
  $(pauseBounds) ||
  fail "the device did not receive the rendered soundtrack"
# The disk driver writes each period as it is due, zeros while paused: the song played until the demo
# ended is all that is not silence. The end comes with the first frame past the demo's length, and on a machine of two
# cores busy with the whole suite a frame takes over a second.
ended=$(python3 "$e2eDir/compare_audio.py" sounding "$played")
length=$(demoSeconds)
below "$ended" "$(awk -v l="$length" 'BEGIN{print l + 3}')" && ! below "$ended" "$length" ||
  fail "the demo ended after $ended s of the song, not $length s"
log "the demo ended after $ended s of the song"

# SDL tries its drivers in its own order: PulseAudio finds no server, then ALSA, with no configuration, no
# device (on its way libasound prints lines of its own, which the player keeps off the terminal).
log "no audio device"
startPlayer linux PULSE_SERVER=unix:/nonexistent ALSA_CONFIG_PATH=/dev/null
chooseSmallPicture
settingsClick party
waitForLoadingPicture 60
waitUntil 1200 "the warning that there is no sound" grep -q 'the demo plays without sound' "$work/run$run.log"
sleep 2
waitUntil "$pictureSeconds" "the picture to move without a device" pictureMoves
checkPause
keysAt 900 500 Escape
expectExit 90 0 "Escape while playing without a device"
[ "$(grep -vc '^vantrel: no audio device could be opened .*; the demo plays without sound\.$' "$work/run$run.log")" = 0 ] ||
  fail "without a device the player said more than that: $(cat "$work/run$run.log")"
log "PASS"
