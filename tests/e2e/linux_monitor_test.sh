#!/usr/bin/env bash
# The Linux player on two monitors: the demo window covers the primary one, as the Windows program's does,
# even when the settings window and the pointer are on the other.
source "$(dirname "$0")/e2e_lib.sh"
deadline 120
needLinuxPlayer
startTwoMonitorX

startPlayer linux SDL_AUDIODRIVER=dummy
[ "$settingsX" -lt 1280 ] || fail "the settings window is not on the left monitor (x $settingsX)"
chooseSmallPicture
settingsClick party   # the pointer is left on the left monitor
demoWindow=$(windowNamed "$demoName" 60)
geometry=$(windowGeometry "$demoWindow")
[ "$geometry" = "1280 0 1920 1080" ] || fail "the demo window covers $geometry, not the primary monitor"
log "the demo window covers the primary monitor"
keysAt 2200 500 Escape
# Escape is seen at the next present, which a busy software renderer can hold back by a music block.
expectExit 60 0 "Escape on the primary monitor"
log "PASS"
