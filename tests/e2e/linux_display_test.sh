#!/usr/bin/env bash
# The Linux player when its X server goes away, under the settings window and under the demo window while it
# loads: one line on stderr says so and the player ends with 1, at once.
source "$(dirname "$0")/e2e_lib.sh"
deadline 200
needLinuxPlayer

# The X server goes away; the player ends with 1 and has said nothing but that the display went away.
expectDisplayLostMessage() {
  stopX
  expectExit 10 1 "the display gone $1"
  grep -qx 'vantrel: the display :[0-9]* went away\.' "$work/run$run.log" && [ "$(wc -l <"$work/run$run.log")" = 1 ] ||
    fail "the display gone $1, the player said: $(cat "$work/run$run.log")"
}

log "the display goes away under the settings window"
startX
startPlayer linux SDL_AUDIODRIVER=dummy
expectDisplayLostMessage "under the settings window"

log "the display goes away under the demo window"
startX
startPlayer linux SDL_AUDIODRIVER=dummy
chooseSmallPicture
settingsClick party
waitForLoadingPicture 60
expectDisplayLostMessage "under the demo window"
log "PASS"
