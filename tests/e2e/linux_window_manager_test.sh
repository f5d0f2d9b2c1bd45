#!/usr/bin/env bash
# The Linux player under a desktop's window manager and panel (xfwm4 and xfce4-panel, whose panel takes the
# screen's top rows from other windows): the demo window is full screen, at 0,0 over the whole screen and above
# the panel, with the picture unscaled in its lower-left corner down to its bottom row; Escape and the right
# mouse button end it with 0 during loading.
source "$(dirname "$0")/e2e_lib.sh"
deadline 400
needLinuxPlayer
needRenderer
for program in xfwm4 xfce4-panel dbus-daemon; do
  command -v "$program" >/dev/null || skip "$program is not installed (Debian's xfwm4 and xfce4-panel)"
done

# The desktop keeps its settings and caches in this run's files, and reads them through a session bus of its own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache NO_AT_BRIDGE=1
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
startX
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
started $!
waitUntil "$serverStartSeconds" "the session bus" test -s "$work/bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")

xfwm4 --compositor=off --sm-client-disable >"$work/xfwm4.log" 2>&1 &
started $!
managesScreen() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
waitUntil "$serverStartSeconds" "xfwm4 to manage the screen" managesScreen
xfce4-panel --sm-client-disable >"$work/panel.log" 2>&1 &
started $!
# The work area of the screen starts below the panel once the panel has reserved its rows.
panelRows() { xprop -root _NET_WORKAREA | sed -n 's/^_NET_WORKAREA(CARDINAL) = [0-9]*, \([0-9]*\),.*/\1/p'; }
panelReservesRows() { [ "$(panelRows)" -gt 0 ]; }
waitUntil "$serverStartSeconds" "the panel to reserve the top of the screen" panelReservesRows
log "xfwm4 runs with xfce4-panel over the top $(panelRows) rows"

"$render" loading --progress 0 --size 960x540 --fsaa 1 --out "$work/loading-960-none.png"
"$render" loading --progress 0 --size 1920x1080 --fsaa 25 --out "$work/loading-1920-25.png"

isFullScreen() { xprop -id "$demoWindow" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
coversScreen() { [ "$(windowGeometry "$demoWindow")" = "0 0 1920 1080" ]; }
# startDemo PICTURE-CHECK [small]: the player (with 960x540 and no FSAA chosen when asked), then "Party!": its
# window is declared full screen, covers the screen and shows the loading picture as checked.
startDemo() {
  startPlayer linux SDL_AUDIODRIVER=dummy
  if [ "${2:-}" = small ]; then chooseSmallPicture; fi
  settingsClick party
  waitForLoadingPicture 60
  log "the demo window stands at $(windowGeometry "$demoWindow"): $(xprop -id "$demoWindow" _NET_WM_STATE)"
  waitUntil "$pictureSeconds" "the demo window to be declared full screen" isFullScreen
  waitUntil "$pictureSeconds" "the demo window to cover the screen at 0,0" coversScreen
  "$1"
  log "the demo window is full screen over the whole screen with the picture as drawn"
}

log "960*540 and no FSAA: the picture in the lower-left corner, then Escape during loading"
startDemo expectSmallLoadingPictureInCorner small
keysAt 900 500 Escape
expectExit 90 0 "Escape during loading"

log "the untouched settings: the picture fills the screen, then the right mouse button during loading"
startDemo expectFullLoadingPicture
clickAt 900 500 3
expectExit 90 0 "the right mouse button during loading"
log "PASS"
