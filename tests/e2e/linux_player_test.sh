#!/usr/bin/env bash
# The Linux player on a real X server: the GTK settings window, closing it, and "Party!" opening the SDL demo
# window over the whole screen with the loading picture, unscaled, in its lower-left corner; Escape, the
# right mouse button and closing end it with 0 during loading, a driver without OpenGL 3.0 with a message
# dialog and 1, no display at all with a message and 1.
source "$(dirname "$0")/e2e_lib.sh"
deadline 400
needLinuxPlayer
needRenderer

log "no display"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$binaryDir/vantrel" >"$work/no-display.log" 2>&1 || code=$?
[ "$code" = 1 ] || fail "without a display the player ended with $code, not 1"
grep -q 'No display' "$work/no-display.log" || fail "no message about the missing display"

startX
"$render" loading --progress 0 --size 960x540 --fsaa 1 --out "$work/loading-960-none.png"
"$render" loading --progress 0 --size 1920x1080 --fsaa 25 --out "$work/loading-1920-25.png"

startPlayer linux
screenshot "$work/settings.png"
closeSettingsWindow

log "960*540 and no FSAA, then Escape during loading"
startPlayer linux
chooseSmallPicture
screenshot "$work/settings-chosen.png"
settingsClick party
waitForLoadingPicture 60
hasWindowNamed '^Vantrel/Korvex$' && fail "the settings window is still shown"
[ "$(windowGeometry "$demoWindow")" = "0 0 1920 1080" ] || fail "the demo window does not cover the screen"
expectSmallLoadingPictureInCorner
keysAt 900 500 Escape
expectExit 90 0 "Escape during loading"

log "the untouched settings, then the right mouse button during loading"
startPlayer linux
settingsClick party
waitForLoadingPicture 60
expectFullLoadingPicture
clickAt 900 500 3
expectExit 90 0 "the right mouse button during loading"

log "closing the demo window during loading"
startPlayer linux
settingsClick party
waitForLoadingPicture 60
closeWindow "$demoWindow"
expectExit 90 0 "closing the demo window during loading"

log "a driver without OpenGL 3.0"
startPlayer linux MESA_GL_VERSION_OVERRIDE=2.1
settingsClick party
dialog=$(windowNamed '^Vantrel/Korvex$' 30)
screenshot "$work/no-gl3.png"
kill -0 "$programPid" 2>/dev/null || fail "the player ended before its message could be read"
read -r dx dy dw dh < <(windowGeometry "$dialog")
clickAt $((dx + dw / 2)) $((dy + dh - 16))   # its Close button, along the bottom edge
expectExit 90 1 "without OpenGL 3.0, once its message dialog is closed"
grep -q 'OpenGL 3.0 is needed' "$work/run$run.log" || fail "no message naming OpenGL 3.0 on stderr"
log "PASS"
