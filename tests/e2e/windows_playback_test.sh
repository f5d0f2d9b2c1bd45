#!/usr/bin/env bash
# vantrel.exe under Wine plays the whole demo by itself through wave-out into a PulseAudio null sink: the
# sink's monitor holds the soundtrack that the headless renderer makes, Space pauses sound and picture
# together and resumes both where they stood, and the program ends with 0 after the demo's length of audio. Then, with
# no sound driver at all, it warns once, in a line and not in a box that waits, and the demo still runs,
# silently, on a clock of its own.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needWindowsProgram
needRenderer
startX
startPulse
startWine

"$render" music --to 20 --out "$work/reference.wav" 2>"$work/render-music.log" &
referencePid=$!
started "$referencePid"

log "the whole demo through wave-out"
recorded=$work/recorded.raw
parec -d e2e.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 >"$recorded" &
recorderPid=$!
started "$recorderPid"
startPlayer windows
chooseSmallPicture
settingsClick party
waitForLoadingPicture 60
waitUntil 1200 "the program to start playing" hasSound "$recorded"
playbackStarted=$(now)
log "playing"
sleep 4

# The recording reaches the file some time after the sink played it (more on a loaded machine), so the silence of
# the pause is waited for; a pause that leaves the sound on never brings it.
isSilent() { ! hasSound "$1"; }
silentWhilePaused() { waitUntil 60 "the sound to stop while paused" isSilent "$recorded"; }
checkPause silentWhilePaused

waitPlayerExit 300
[ "$exitCode" = 0 ] || fail "the demo ended with $exitCode, not 0"
log "the demo ended with 0, $(secondsBetween "$playbackStarted" "$(now)") s after playback started"

waitExit "$referencePid" 600
[ "$exitCode" = 0 ] || fail "vantrel-render music failed (see $work/render-music.log)"
kill -TERM "$recorderPid"
# Under Wine on a busy machine the audio server may starve for a moment: short breaks are accepted, but the
# sound must be the rendered soundtrack, in order, byte for byte.
python3 "$e2eDir/compare_audio.py" follows "$recorded" "$work/reference.wav" --lead-max 900 --found-min 0.8 \
  $(pauseBounds) ||
  fail "the sink did not receive the rendered soundtrack"
# The program ends on the device's clock, after the demo's length (a starved server may lose a little), with
# the first frame past it: on a machine of two cores busy with the whole suite a frame takes over a second.
ended=$(python3 "$e2eDir/compare_audio.py" sounding "$recorded")
length=$(demoSeconds)
below "$ended" "$(awk -v l="$length" 'BEGIN{print l + 3}')" && ! below "$ended" "$(awk -v l="$length" 'BEGIN{print l - 1}')" ||
  fail "the demo ended after $ended s of the song, not $length s"
log "the demo ended after $ended s of the song"

log "no audio device: Wine without its sound drivers"
# Wine prints what the program hands a debugger (OutputDebugString) on its debugstr channel.
startPlayer windows WINEDEBUG=-all,warn+debugstr WINEDLLOVERRIDES="winepulse.drv,winealsa.drv,wineoss.drv=d"
chooseSmallPicture
settingsClick party
waitForLoadingPicture 60
waitUntil 1200 "the warning that there is no sound" grep -q 'the demo plays without sound' "$work/run$run.log"
# The warning is a line for whoever watches, not a message box that holds the demo until someone answers it.
waitUntil "$pictureSeconds" "the picture to move without a device" pictureMoves
! hasWindowNamed '^Vantrel/Korvex$' || fail "a window of the program's title stands over the demo"
checkPause
keysAt 900 500 Escape
expectExit 90 0 "Escape while playing without a device"
cat >"$work/warning-expected.txt" <<'EOF'
vantrel: no audio device could be opened; the demo plays without sound.
warn:debugstr:OutputDebugStringA "vantrel: no audio device could be opened; the demo plays without sound.\n"
EOF
tr -d '\r' <"$work/run$run.log" | sed 's/^[0-9a-f]*:warn:/warn:/' | diff "$work/warning-expected.txt" - ||
  fail "without a device the program did not say just its warning, on stderr and to the debugger (above)"
log "PASS"
