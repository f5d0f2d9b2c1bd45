# Shared by the end-to-end scripts (sourced, not run): a private X server, Wine prefix and PulseAudio server
# per run, waits with deadlines, input, screenshots and picture checks. Everything started here is stopped
# when the script ends, however it ends.
set -euo pipefail

e2eName=$(basename "$0" .sh)
e2eDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sourceDir=${VANTREL_SOURCE_DIR:-$(cd "$e2eDir/../.." && pwd)}
binaryDir=${VANTREL_BINARY_DIR:-$sourceDir/build}
windowsDir=${VANTREL_WINDOWS_DIR:-}
work=$(mktemp -d "/tmp/vantrel-$e2eName.XXXXXX")
startedPids=()
wineStarted=0

# Messages go to stderr, so that functions whose output is captured can log too.
log() { echo "[$e2eName $(date +%T.%N | cut -c1-12)] $*" >&2; }
fail() {
  log "FAIL: $*"
  exit 1
}
# A test that cannot run here (a build or tool missing) is skipped, which ctest reports as such.
skip() {
  log "SKIP: $*"
  exit 77
}

cleanup() {
  local status=$?
  trap - EXIT TERM INT
  if [ "$wineStarted" = 1 ]; then wineserver -k >/dev/null 2>&1 || true; fi   # this run's prefix only
  for pid in "${startedPids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  sleep 0.3
  for pid in "${startedPids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  # A failed run's files (logs, screenshots) stay for inspection; VANTREL_E2E_KEEP=1 keeps them always.
  if [ "${VANTREL_E2E_KEEP:-0}" = 1 ] || { [ "$status" != 0 ] && [ "$status" != 77 ]; }; then
    log "files of this run: $work"
  else
    rm -rf "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'log "stopped by a signal"; exit 1' TERM INT

# Ends the script with a failure when it runs longer than the given seconds, whatever it is waiting on.
deadline() {
  local self=$$
  (
    sleep "$1" &
    sleeper=$!
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM   # stopped at the end: take the sleep along
    wait "$sleeper"
    echo "[$e2eName] FAIL: over the deadline of $1 s" >&2
    kill -TERM "$self"
  ) &
  startedPids+=($!)
}

# Records a process started by the caller so that it is stopped at the end.
started() { startedPids+=("$1"); }

# The limits of the waits below are sized for a machine of two cores that runs the whole suite at once, where a
# server takes seconds to start and a frame more than one: each bounds an event that a passing run meets long
# before, so no passing run waits one out.
serverStartSeconds=120   # Xvfb, Xorg or PulseAudio to take connections
pictureSeconds=60        # the picture to stand still or to move, at a frame or more a second
studioAnswerSeconds=300  # the studio to answer a change or a key: between two frames it renders a block of music
musicBlockSeconds=300    # a player to finish the block of music it is drawing
wholeSongSeconds=1500    # the whole soundtrack rendered, by the studio or by vantrel-render

# waitUntil SECONDS DESCRIPTION COMMAND...: polls COMMAND every 0.1 s; fails when it never succeeds.
waitUntil() {
  local seconds=$1 what=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || fail "waited $seconds s for $what"
    sleep 0.1
  done
}

# waitExit PID SECONDS: sets exitCode to the exit code of a child of this script (not to be called in a
# subshell, which cannot wait for it); fails, and kills it, when it does not end in time.
waitExit() {
  local pid=$1 seconds=$2 end=$((SECONDS + $2))
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$SECONDS" -ge "$end" ]; then
      kill -KILL "$pid" 2>/dev/null || true
      fail "process $pid still running after $seconds s"
    fi
    sleep 0.1
  done
  exitCode=0
  wait "$pid" || exitCode=$?
}

# ---- X server and input ----

startX() {
  local displayFile=$work/display
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$displayFile" >"$work/xvfb.log" 2>&1 &
  started $!
  waitUntil "$serverStartSeconds" "Xvfb to start" test -s "$displayFile"
  export DISPLAY=":$(cat "$displayFile")"
  log "X server on $DISPLAY"
}

# stopX: the X server of startX ends, as a display that goes away, and is waited for; startX may then start a
# new one.
stopX() {
  local pid
  pid=$(pgrep -n -x Xvfb -P $$) || fail "no X server of this script to stop"
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  rm -f "$work/display"
  log "X server on $DISPLAY stopped"
}

# An X server with two monitors side by side: a 1280x1024 one at the left, the primary 1920x1080 one right of
# it at x 1280. Xorg's dummy driver gives it; Xvfb cannot, having a single RandR output.
startTwoMonitorX() {
  command -v Xorg >/dev/null && [ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    skip "Xorg's dummy driver is not installed"
  command -v xrandr >/dev/null || skip "xrandr is not installed"
  [ "$(id -u)" = 0 ] || skip "Xorg takes a configuration file of its own from root only"
  cat >"$work/xorg.conf" <<'END'
Section "ServerFlags"
    # The host's own keyboards and mice stay out of it.
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 3200 1080
    EndSubSection
EndSection
END
  local displayFile=$work/display
  Xorg -displayfd 3 -config "$work/xorg.conf" -logfile "$work/xorg.log" -noreset -nolisten tcp -novtswitch \
    -sharevts 3>"$displayFile" >"$work/xorg-out.log" 2>&1 &
  started $!
  waitUntil "$serverStartSeconds" "Xorg to start" test -s "$displayFile"
  export DISPLAY=":$(cat "$displayFile")"
  xrandr --newmode primary-mode 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  xrandr --newmode second-mode 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
  xrandr --addmode DUMMY0 primary-mode
  xrandr --addmode DUMMY1 second-mode
  xrandr --fb 3200x1080 --output DUMMY0 --mode primary-mode --pos 1280x0 --primary \
    --output DUMMY1 --mode second-mode --pos 0x0
  log "Xorg on $DISPLAY, monitors: $(xrandr --listmonitors | tail -n +2 | tr -s ' ' | paste -sd ';')"
}

# The shown windows whose name matches the extended regular expression, one id a line. (xdotool's own
# search misses names that are set as UTF-8 only, as SDL sets them.)
windowsNamed() {
  local id name
  xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "\(.*\)": (.*/\1 \2/p' |
    while read -r id name; do
      if [[ $name =~ $1 ]] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then echo "$id"; fi
    done
}
hasWindowNamed() { [ -n "$(windowsNamed "$1")" ]; }
# windowNamed REGEX SECONDS: the id of the first such window, once it is shown.
windowNamed() {
  waitUntil "$2" "a window named /$1/" hasWindowNamed "$1"
  windowsNamed "$1" | head -n 1
}
# "X Y WIDTH HEIGHT" of a window on the screen.
windowGeometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}
# clickAt X Y [BUTTON]: moves the pointer there and clicks (keys go to the window under the pointer: no
# window manager runs here).
clickAt() {
  xdotool mousemove "$1" "$2" sleep 0.1 click "${3:-1}"
  sleep 0.3
}
# keysAt X Y KEY...: presses keys with the pointer over a window.
keysAt() {
  local x=$1 y=$2
  shift 2
  xdotool mousemove "$x" "$y" sleep 0.1
  for key in "$@"; do xdotool key "$key"; sleep 0.15; done
  sleep 0.2
}
closeWindow() { python3 "$e2eDir/close_window.py" "$1"; }

# ---- pictures ----

screenshot() { import -window root "$1"; }
# regionStat FILE GEOMETRY mean|maxima: the region's statistic over its grey levels, 0..255.
regionStat() { convert "$1" -crop "$2" +repage -colorspace gray -format "%[fx:255*$3]" info:; }
# regionDifference FILE_A GEOMETRY_A FILE_B GEOMETRY_B: mean absolute difference of two regions, in percent.
regionDifference() {
  convert "$1" -crop "$2" +repage "$work/regionA.png"
  convert "$3" -crop "$4" +repage "$work/regionB.png"
  local out
  out=$(compare -metric MAE "$work/regionA.png" "$work/regionB.png" null: 2>&1 || true)
  echo "$out" | sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p' | awk '{printf "%.3f\n", $1 * 100}'
}
# below A B: true when the number A is below B.
below() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a < b)}'; }

# ---- the players: start one, make choices in its settings window, press "Party!" ----

# The programs a script needs; a missing build skips the script. Set windowsExe, windowsProbe, render.
needWindowsProgram() {
  [ -n "$windowsDir" ] || skip "no Windows build directory given (VANTREL_WINDOWS_DIR)"
  windowsExe=$windowsDir/src/platform/win32/vantrel.exe
  windowsProbe=$windowsDir/src/platform/win32/vantrel-window-probe.exe
  [ -f "$windowsExe" ] || skip "no Windows build at $windowsExe"
}
# The production's timeline as the build lists it (generated/timeline.txt, written by vantrel-prodc).
timeline=$binaryDir/generated/timeline.txt
sceneNames() { sed -n 's/^scene .*"\(.*\)"$/\1/p' "$timeline"; }
sceneStart() { awk -v n="$1" '$1 == "scene" && $2 == n {print $3}' "$timeline"; }
demoSeconds() { awk '$1 == "length" {print $2}' "$timeline"; }
# Closes the settings window: the program ends with 0 and opens no demo window.
closeSettingsWindow() {
  log "closing the settings window"
  closeWindow "$settingsWindow"
  local end=$((SECONDS + 10))
  while kill -0 "$programPid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
    ! hasWindowNamed "$demoName" || fail "a demo window opened after the settings window was closed"
    sleep 0.1
  done
  expectExit 90 0 "closing the settings window"
}
needLinuxPlayer() { [ -x "$binaryDir/vantrel" ] || skip "no Linux player at $binaryDir/vantrel"; }
needRenderer() {
  render=$binaryDir/vantrel-render
  [ -x "$render" ] || skip "no renderer at $render"
}

demoName='GO - MAKE A DEMO'
run=0
# Points of each settings window (relative to its top-left corner) where a click opens a list or hits a
# control. Windows: a list's field, whose Up and Down keys move its selection. GTK: a list's arrow, which
# opens its menu.
declare -A windowsPoint=([resolution]="150 20" [mute]="20 50" [fsaa]="150 70" [sound]="150 100"
                         [scene]="150 130" [party]="230 210")
declare -A linuxPoint=([resolution]="280 26" [mute]="22 60" [fsaa]="280 94" [sound]="280 134"
                       [scene]="280 174" [party]="255 253")

# startPlayer linux|windows [NAME=VALUE...]: starts a player with the environment given and waits for its
# settings window; sets programPid, settingsWindow, and run (a number for file names). The Windows player is
# started by the probe, which records its exit code (see waitPlayerExit).
startPlayer() {
  playerKind=$1
  shift
  run=$((run + 1))
  if [ "$playerKind" = linux ]; then
    env "$@" "$binaryDir/vantrel" >"$work/run$run.log" 2>&1 &
  else
    env "$@" wine "$windowsProbe" run "Z:${windowsExe//\//\\}" >"$work/exit$run.txt" 2>"$work/run$run.log" &
  fi
  programPid=$!
  started "$programPid"
  settingsWindow=$(windowNamed '^Vantrel/Korvex$' 60)
  read -r settingsX settingsY _ _ < <(windowGeometry "$settingsWindow")
}
settingsPoint() {
  local point
  if [ "$playerKind" = linux ]; then point=${linuxPoint[$1]}; else point=${windowsPoint[$1]}; fi
  read -r x y <<<"$point"
  echo "$((settingsX + x)) $((settingsY + y))"
}
# settingsClick CONTROL: resolution, mute, fsaa, sound, scene or party.
settingsClick() { clickAt $(settingsPoint "$1"); }
# choose LIST STEPS: moves a list's selection by STEPS entries (negative: up).
choose() {
  local list=$1 steps=$2 key=Down i
  [ "$steps" -ge 0 ] || { key=Up; steps=$((-steps)); }
  local keys=()
  for ((i = 0; i < steps; ++i)); do keys+=("$key"); done
  settingsClick "$list"
  [ "$playerKind" = linux ] && keys+=(Return)
  keysAt $(settingsPoint "$list") "${keys[@]}"
}
# The smallest settings that show the corner placement and keep llvmpipe fast: 960*540, no FSAA.
chooseSmallPicture() {
  choose resolution 1
  choose fsaa -4
}
# waitForLoadingPicture SECONDS: waits for the demo window and its loading picture (the screen's
# lower-left corner no longer black); sets demoWindow and keeps the screenshot as loading-runN.png.
waitForLoadingPicture() {
  demoWindow=$(windowNamed "$demoName" "$1")
  loadingShown() {
    screenshot "$work/shot.png"
    ! below "$(regionStat "$work/shot.png" 200x100+100+900 mean)" 5
  }
  waitUntil "$1" "the loading picture" loadingShown
  cp "$work/shot.png" "$work/loading-run$run.png"
}
# expectOnScreen CHECK: until CHECK passes on the screenshot loading-runN.png, takes it again, for up to 30 s,
# then fails with what CHECK printed. A window that has not drawn yet still shows what the screen showed before
# it (a previous run's picture), which is enough for waitForLoadingPicture but not for these checks.
expectOnScreen() {
  local check=$1 shot=$work/loading-run$run.png end=$((SECONDS + 30)) problem
  until problem=$("$check" "$shot"); do
    [ "$SECONDS" -lt "$end" ] || fail "$problem"
    sleep 0.2
    screenshot "$shot"
  done
}
# smallLoadingPictureProblem SHOT: true when SHOT is the unsoftened 960x540 loading picture in the lower-left
# corner, black elsewhere (needs loading-960-none.png rendered headless); otherwise prints what differs.
smallLoadingPictureProblem() {
  local shot=$1 rows reference onScreen difference
  for rows in "200+0+0 200+0+540" "200+0+340 200+0+880"; do
    read -r reference onScreen <<<"$rows"
    difference=$(regionDifference "$work/loading-960-none.png" "960x$reference" "$shot" "960x$onScreen")
    below "$difference" 0.5 ||
      { echo "the lower-left 960x540 is not the unsoftened loading picture ($difference %)"; return 1; }
  done
  [ "$(regionStat "$shot" 960x1080+960+0 maxima)" = 0 ] || { echo "something is drawn right of the picture"; return 1; }
  [ "$(regionStat "$shot" 960x540+0+0 maxima)" = 0 ] || { echo "something is drawn above the picture"; return 1; }
}
expectSmallLoadingPictureInCorner() { expectOnScreen smallLoadingPictureProblem; }
# fullLoadingPictureProblem SHOT: true when SHOT is the 1920x1080 loading picture with 25 taps
# (loading-1920-25.png); otherwise prints what differs.
fullLoadingPictureProblem() {
  local shot=$1 rows difference
  for rows in 400+0+0 400+0+680; do
    difference=$(regionDifference "$work/loading-1920-25.png" "1920x$rows" "$shot" "1920x$rows")
    below "$difference" 0.5 ||
      { echo "the screen is not the 1920x1080 loading picture with 25 taps ($difference %)"; return 1; }
  done
}
expectFullLoadingPicture() { expectOnScreen fullLoadingPictureProblem; }
# The demo's 960x540 picture (the lower-left corner of the screen) as NAME.png.
pictureAt() {
  screenshot "$work/screen.png"
  convert "$work/screen.png" -crop 960x540+0+540 +repage "$work/$1.png"
}
pictureDifference() { regionDifference "$work/$1.png" 960x540+0+0 "$work/$2.png" 960x540+0+0; }
# Two pictures a second apart, the same or not: frames take a while on llvmpipe, so the picture is asked
# again until it agrees or pictureSeconds have passed.
pictureStandsStill() {
  pictureAt still-a
  sleep 1
  pictureAt still-b
  [ "$(pictureDifference still-a still-b)" = 0.000 ]
}
pictureMoves() {
  pictureAt moving-a
  sleep 1
  pictureAt moving-b
  ! below "$(pictureDifference moving-a moving-b)" 0.05
}
# A player takes each key at its next frame, which on a loaded machine comes up to a few seconds late, so the
# silence of a pause may be shorter or longer than the time between the two keys by up to that much. The pause
# is held long enough that the silence still shows it.
pauseHoldSeconds=12
pauseSlackSeconds=4
# Space pauses the demo: the picture stands still until Space again, then moves on. Sets pauseSeconds, the time
# between the two keys.
checkPause() {
  local started
  started=$(now)
  keysAt 900 500 space
  waitUntil "$pictureSeconds" "the picture to stand still while paused" pictureStandsStill
  "$@"   # anything else to check while paused
  while below "$(secondsBetween "$started" "$(now)")" "$pauseHoldSeconds"; do sleep 0.2; done
  pauseSeconds=$(secondsBetween "$started" "$(now)")
  keysAt 900 500 space
  waitUntil "$pictureSeconds" "the picture to move on after the pause" pictureMoves
  log "paused for $pauseSeconds s: the picture stood still, then moved on"
}
# The silence that the pause of checkPause may leave in the played audio, as compare_audio.py's options.
pauseBounds() {
  awk -v p="$pauseSeconds" -v slack="$pauseSlackSeconds" 'BEGIN{print "--pause-min", p - slack, "--pause-max", p + slack}'
}

# waitPlayerExit SECONDS: sets exitCode to the exit code of the player of the last startPlayer; fails when it
# does not end in time. A Windows player's code is the one Windows recorded, which the probe printed.
waitPlayerExit() {
  waitExit "$programPid" "$1"
  if [ "$playerKind" = windows ]; then
    [ "$exitCode" = 0 ] || fail "the probe that ran the player ended with $exitCode (see $work/run$run.log)"
    exitCode=$(sed -n 's/^exit \([0-9]*\).*/\1/p' "$work/exit$run.txt")
    [ -n "$exitCode" ] || fail "the probe did not record the player's exit code"
  fi
}

# expectExit SECONDS CODE WHAT: the player ends within SECONDS with CODE.
expectExit() {
  waitPlayerExit "$1"
  [ "$exitCode" = "$2" ] || fail "$3: the player ended with $exitCode, not $2"
  log "$3: the player ends with $2"
}

# ---- Wine ----

# A fresh 32-bit prefix of this run, initialised quietly (no Mono or Gecko prompts).
startWine() {
  command -v wine >/dev/null || skip "wine is not installed"
  export WINEARCH=win32 WINEPREFIX=$work/prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
  wineStarted=1
  wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed (see $work/wineboot.log)"
  wineserver -w
  log "Wine prefix ready"
}

# ---- PulseAudio with a null sink, to play into and record from ----

startPulse() {
  export XDG_RUNTIME_DIR=$work/runtime PULSE_RUNTIME_PATH=$work/runtime/pulse PULSE_STATE_PATH=$work/pulse-state
  mkdir -p "$XDG_RUNTIME_DIR" "$PULSE_STATE_PATH"
  chmod 700 "$XDG_RUNTIME_DIR"
  HOME=$work pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    -L "module-null-sink sink_name=e2e rate=44100 format=s16le channels=2" -L "module-native-protocol-unix" \
    >"$work/pulse.log" 2>&1 &
  started $!
  waitUntil "$serverStartSeconds" "PulseAudio to start" pactl info
  pactl set-default-sink e2e
  export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
  log "PulseAudio with a null sink"
}

# ---- sound ----

# hasSound FILE: the last 64 KiB of a 16-bit recording hold more than silence.
hasSound() {
  python3 -c 'import array, os, sys
with open(sys.argv[1], "rb") as f:
    f.seek(max(os.path.getsize(sys.argv[1]) - 65536, 0))
    data = f.read()
values = array.array("h", data[: len(data) // 2 * 2])
sys.exit(0 if any(abs(v) > 64 for v in values) else 1)' "$1"
}
# seconds of 16-bit stereo audio at 44100 Hz in a raw file
audioSeconds() { awk -v bytes="$(stat -c %s "$1")" 'BEGIN{printf "%.3f\n", bytes / 176400}'; }
now() { date +%s.%N; }
secondsBetween() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.3f\n", b - a}'; }

# ---- the studio: a copy of the source tree to edit, its log, its keys, its pictures ----

needStudio() {
  studio=$binaryDir/vantrel-studio
  [ -x "$studio" ] || skip "no studio at $studio"
}
# A copy of the source tree's shaders, which the studio watches: $work/tree.
copySourceTree() {
  mkdir -p "$work/tree"
  cp -r "$sourceDir/shaders" "$work/tree/"
}
studioLog=$work/studio.log
# startStudio [NAME=VALUE...] -- ARGUMENT...: starts the studio in $work (where it writes its files) with the
# environment and arguments given and waits until it watches its tree; sets studioPid and the window's
# studioX, studioY, studioW and studioH.
startStudio() {
  local environment=()
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  : >"$studioLog"
  (cd "$work" && exec env "${environment[@]}" "$studio" "$@" >>"$studioLog" 2>&1) &
  studioPid=$!
  started "$studioPid"
  waitForStudio "$studioAnswerSeconds" "the studio to watch its tree" '^vantrel-studio: watching '
  read -r studioX studioY studioW studioH < <(windowGeometry "$(windowNamed '^vantrel studio$' "$studioAnswerSeconds")")
}
# waitForStudio SECONDS WHAT REGEX: until a line of the studio's log matches.
waitForStudio() { waitUntil "$1" "$2" grep -qE "$3" "$studioLog"; }
# studioLines REGEX: how many lines of the studio's log match.
studioLines() { grep -cE "$1" "$studioLog" || true; }
# studioLinesAbove REGEX COUNT: more than COUNT lines match.
studioLinesAbove() { [ "$(studioLines "$1")" -gt "$2" ]; }
# studioKeys KEY...: keys with the pointer over the studio's picture.
studioKeys() { keysAt $((studioX + 10)) $((studioY + studioH - 10)) "$@"; }
# studioPicture NAME WIDTH HEIGHT: the picture as the window shows it (its lower-left corner) as NAME.png.
studioPicture() {
  screenshot "$work/screen.png"
  convert "$work/screen.png" -crop "$2x$3+$studioX+$((studioY + studioH - $3))" +repage "$work/$1.png"
}
# studioFrame: the P key; waits for the picture file and sets frameFile, frameTime (the song time it was drawn
# at, in full), frameScene (0 all scenes, else the scene alone), frameMoment (what it shows: "NAME at SECONDS s",
# with any note) and frameNumber (the frames shown since the start).
studioFrame() {
  local before
  before=$(studioLines '^vantrel-studio: wrote (.*/)?frame-')
  studioKeys p
  waitUntil "$studioAnswerSeconds" "the studio's picture file" studioLinesAbove '^vantrel-studio: wrote (.*/)?frame-' "$before"
  lastStudioFrame
}
# lastStudioFrame: sets the values of studioFrame from the last picture file written.
lastStudioFrame() {
  local line
  line=$(grep -E '^vantrel-studio: wrote (.*/)?frame-' "$studioLog" | tail -n 1)
  frameFile=$(echo "$line" | sed -n 's/.*wrote \(.*\.png\) (song time.*/\1/p')
  [[ $frameFile = /* ]] || frameFile=$work/$frameFile   # the working directory's
  frameTime=$(echo "$line" | sed -n 's/.*song time \([0-9.]*\) s.*/\1/p')
  frameScene=$(echo "$line" | sed -n 's/.*scene \([0-9]\))$/\1/p')
  frameMoment=$(echo "$line" | sed -n 's/.*song time [0-9.]* s: \(.*\); frame [0-9]* of the run.*/\1/p')
  frameNumber=$(echo "$line" | sed -n 's/.*; frame \([0-9]*\) of the run.*/\1/p')
}
# expectRenderedFrame WHAT RENDER-ARGUMENT...: the last studio picture file is, pixel for pixel, the frame that
# vantrel-render draws at its time and scene with the arguments given (the size and taps).
expectRenderedFrame() {
  local what=$1 differing
  shift
  "$render" frame --time "$frameTime" --scene "$frameScene" "$@" --out "$work/render.png"
  differing=$(compare -metric AE "$frameFile" "$work/render.png" null: 2>&1 || true)
  [ "$differing" = 0 ] ||
    fail "$what: the studio's frame at $frameTime s differs from vantrel-render's in $differing pixels"
  log "$what: the frame at $frameTime s (scene $frameScene) is vantrel-render's"
}
# studioAlive WHAT: the studio still runs.
studioAlive() { kill -0 "$studioPid" 2>/dev/null || fail "$1: the studio has ended (see $studioLog)"; }
