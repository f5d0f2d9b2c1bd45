#!/usr/bin/env bash
# Time from a click on "Party!" to the first loading picture on the screen, for the Linux player and for
# vantrel.exe under Wine, on a private Xvfb (llvmpipe), with the untouched settings (1920x1080, 25 taps)
# and with 960*540 and no FSAA.
# Usage: bench/players_startup.sh [BUILD_DIR [WINDOWS_BUILD_DIR [REPEATS]]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export VANTREL_BINARY_DIR=$(cd "${1:-build}" && pwd)
export VANTREL_WINDOWS_DIR=$(cd "${2:-build-windows}" 2>/dev/null && pwd || true)
repeats=${3:-5}
source "$here/../tests/e2e/e2e_lib.sh"

# measure KIND LABEL CHOICES: prints the milliseconds of each run and their median.
measure() {
  local kind=$1 label=$2 choices=$3 times=() repeat
  for ((repeat = 0; repeat < repeats; ++repeat)); do
    startPlayer "$kind"
    [ -z "$choices" ] || $choices
    read -r px py < <(settingsPoint party)
    sleep 1   # the settings window settled
    times+=("$(python3 "$here/party_to_picture.py" "$px" "$py" 200 960 120)")
    sleep 2   # without a window manager, Wine's window takes keys only once it is set up
    keysAt 900 500 Escape
    waitExit "$programPid" 20
  done
  printf '%-8s %-26s %s ms (median %s ms)\n' "$kind" "$label" "${times[*]}" \
    "$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}')"
}

startX
needLinuxPlayer
echo "Party! to the first loading picture on the screen, $repeats runs each:"
# Wine first: without a window manager, an SDL window that ends leaves the X server with no keyboard focus,
# which Wine's window never takes back, so Escape would not reach it.
if [ -n "$VANTREL_WINDOWS_DIR" ] && [ -f "$VANTREL_WINDOWS_DIR/src/platform/win32/vantrel.exe" ]; then
  needWindowsProgram
  startWine
  measure windows "1920x1080, 25 taps" ""
  measure windows "960x540, no FSAA" chooseSmallPicture
else
  echo "(no Windows build: vantrel.exe under Wine not measured)"
fi
measure linux "1920x1080, 25 taps" ""
measure linux "960x540, no FSAA" chooseSmallPicture
