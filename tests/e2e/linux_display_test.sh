#!/usr/bin/env bash
# The Linux player when its X server goes away, under the settings window and under the demo window while it
# loads: one line on stderr says so and the player ends with 1.
source "$(dirname "$0")/e2e_lib.sh"
deadline 900
needLinuxPlayer

# expectDisplayLostMessage SECONDS WHERE: the X server goes away; within SECONDS the player ends with 1, having
# said nothing but that the display went away.
expectDisplayLostMessage() {
  local seconds=$1 where=$2 said=$work/run$run.log
  stopX
  expectExit "$seconds" 1 "the display gone $where"
  grep -qx 'vantrel: the display :[0-9]* went away\.' "$said" && [ "$(wc -l <"$said")" = 1 ] ||
    fail "the display gone $where, the player said: $(cat "$said")"
}

log "the display goes away under the settings window"
startX
startPlayer linux SDL_AUDIODRIVER=dummy
expectDisplayLostMessage "$pictureSeconds" "under the settings window"

log "the display goes away under the demo window"
startX
startPlayer linux SDL_AUDIODRIVER=dummy
chooseSmallPicture
settingsClick party
waitForLoadingPicture 60
# The player learns of it at its next present, once the draw in hand is done: on a busy llvmpipe a block of
# music can take a minute on a machine that runs the whole suite.
expectDisplayLostMessage "$musicBlockSeconds" "under the demo window"
log "PASS"
