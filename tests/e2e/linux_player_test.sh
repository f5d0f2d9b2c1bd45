#!/usr/bin/env bash
# The Linux player on a real X server: the GTK settings window, closing it, and "Party!" opening the SDL demo
# window over the whole screen with the loading picture, unscaled, in its lower-left corner; Escape, the
# right mouse button and closing end it with 0 during loading, a driver without OpenGL 3.0 with a message
# dialog and 1, no display at all with a message and 1.
source "$(dirname "$0")/e2e_lib.sh"
deadline 400

player=$binaryDir/vantrel
render=$binaryDir/vantrel-render
[ -x "$player" ] || skip "no player at $player"
[ -x "$render" ] || skip "no renderer at $render"
demoName='GO - MAKE A DEMO'

log "no display"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$player" >"$work/no-display.log" 2>&1 || code=$?
[ "$code" = 1 ] || fail "without a display the player ended with $code, not 1"
grep -q 'No display' "$work/no-display.log" || fail "no message about the missing display"

startX
"$render" loading --progress 0 --size 960x540 --fsaa 1 --out "$work/loading-960-none.png"
"$render" loading --progress 0 --size 1920x1080 --fsaa 25 --out "$work/loading-1920-25.png"

run=0
startProgram() {
  run=$((run + 1))
  "$player" >"$work/run$run.log" 2>&1 &
  programPid=$!
  started "$programPid"
  settingsWindow=$(windowNamed '^Vantrel/Korvex$' 30)
  read -r sx sy _ _ < <(windowGeometry "$settingsWindow")
}
settingsClick() { clickAt $((sx + $1)) $((sy + $2)); }
# Opens a list by its arrow and moves through its entries with the keys given, then takes the entry.
settingsChoose() {
  local x=$1 y=$2
  shift 2
  settingsClick "$x" "$y"
  keysAt $((sx + x)) $((sy + y)) "$@" Return
}
waitForLoadingPicture() {
  demoWindow=$(windowNamed "$demoName" 30)
  loadingShown() {
    screenshot "$work/shot.png"
    ! below "$(regionStat "$work/shot.png" 200x100+100+900 mean)" 5
  }
  waitUntil 60 "the loading picture" loadingShown
  cp "$work/shot.png" "$work/loading-run$run.png"
}
expectQuickExit() {
  waitExit "$programPid" 10
  [ "$exitCode" = 0 ] || fail "$1 ended with $exitCode, not 0"
  log "$1 ends the program with 0"
}

log "closing the settings window"
startProgram
screenshot "$work/settings.png"
closeWindow "$settingsWindow"
end=$((SECONDS + 10))
while kill -0 "$programPid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
  ! hasWindowNamed "$demoName" || fail "a demo window opened after the settings window was closed"
  sleep 0.1
done
expectQuickExit "closing the settings window"

log "960*540 and no FSAA, then Escape during loading"
startProgram
settingsChoose 280 26 Down              # resolution: 960*540
settingsChoose 280 94 Up Up Up Up       # FSAA: None
screenshot "$work/settings-chosen.png"
settingsClick 255 253
waitForLoadingPicture
hasWindowNamed '^Vantrel/Korvex$' && fail "the settings window is still shown"
[ "$(windowGeometry "$demoWindow")" = "0 0 1920 1080" ] || fail "the demo window does not cover the screen"
shot=$work/loading-run$run.png
for rows in "200+0+0 200+0+540" "200+0+340 200+0+880"; do
  read -r reference onScreen <<<"$rows"
  difference=$(regionDifference "$work/loading-960-none.png" "960x$reference" "$shot" "960x$onScreen")
  below "$difference" 0.5 || fail "the lower-left 960x540 is not the unsoftened loading picture ($difference %)"
done
[ "$(regionStat "$shot" 960x1080+960+0 maxima)" = 0 ] || fail "something is drawn right of the picture"
[ "$(regionStat "$shot" 960x540+0+0 maxima)" = 0 ] || fail "something is drawn above the picture"
keysAt 900 500 Escape
expectQuickExit "Escape during loading"

log "the untouched settings, then the right mouse button during loading"
startProgram
settingsClick 255 253
waitForLoadingPicture
shot=$work/loading-run$run.png
for rows in 400+0+0 400+0+680; do
  difference=$(regionDifference "$work/loading-1920-25.png" "1920x$rows" "$shot" "1920x$rows")
  below "$difference" 0.5 || fail "the screen is not the 1920x1080 loading picture with 25 taps ($difference %)"
done
clickAt 900 500 3
expectQuickExit "the right mouse button during loading"

log "closing the demo window during loading"
startProgram
settingsClick 255 253
waitForLoadingPicture
closeWindow "$demoWindow"
expectQuickExit "closing the demo window during loading"

log "a driver without OpenGL 3.0"
MESA_GL_VERSION_OVERRIDE=2.1 startProgram
settingsClick 255 253
dialog=$(windowNamed '^Vantrel/Korvex$' 30)
screenshot "$work/no-gl3.png"
kill -0 "$programPid" 2>/dev/null || fail "the player ended before its message could be read"
read -r dx dy dw dh < <(windowGeometry "$dialog")
clickAt $((dx + dw / 2)) $((dy + dh - 16))   # its Close button, along the bottom edge
waitExit "$programPid" 10
[ "$exitCode" = 1 ] || fail "without OpenGL 3.0 the player ended with $exitCode, not 1"
grep -q 'OpenGL 3.0 is needed' "$work/run$run.log" || fail "no message naming OpenGL 3.0 on stderr"
log "without OpenGL 3.0: a message dialog, then exit code 1"
log "PASS"
