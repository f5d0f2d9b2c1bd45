#!/usr/bin/env bash
# The studio's window resized: the picture is fitted, scaled and letterboxed, into the space beside the panel,
# which stays along the window's right edge; Z shows it at 1:1 pixels. The picture file stays the frame that
# vantrel-render draws.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needStudio
needRenderer
startX
size=(--size 320x180 --fsaa 4)
startStudio SDL_AUDIODRIVER=dummy -- --time 110 --paused "${size[@]}"
window=$(windowNamed '^vantrel studio$' "$studioAnswerSeconds")
studioFrame
expectRenderedFrame "before a resize" "${size[@]}"
cp "$frameFile" "$work/frame.png"

# The panel takes the window's right 440 pixels with a margin of 8 around it.
panelWidth=440
panelMargin=8
# fittedProblem WIDTH HEIGHT SHOWN_WIDTH SHOWN_HEIGHT MOST_PERCENT: true, printing the difference, when the window
# at WIDTH x HEIGHT shows the picture scaled to SHOWN_WIDTH x SHOWN_HEIGHT at its lower left, within MOST_PERCENT
# of the picture file so scaled, black above it, and the panel's title bar where the panel belongs; otherwise
# prints what differs.
fittedProblem() {
  local width=$1 height=$2 shownWidth=$3 shownHeight=$4 most=$5 difference panelX
  screenshot "$work/screen.png"
  # GL's linear filter: the mean of 2 x 2 pixels at half the size, bilinear interpolation at three times
  local filter=box
  [ "$shownWidth" -lt 320 ] || filter=triangle
  convert "$work/frame.png" -filter "$filter" -resize "${shownWidth}x${shownHeight}!" "$work/scaled.png"
  difference=$(regionDifference "$work/scaled.png" "${shownWidth}x${shownHeight}+0+0" "$work/screen.png" \
    "${shownWidth}x${shownHeight}+$studioX+$((studioY + height - shownHeight))")
  below "$difference" "$most" ||
    { echo "at ${width}x$height the lower left is not the picture at ${shownWidth}x$shownHeight ($difference %)"; return 1; }
  [ "$(regionStat "$work/screen.png" "${shownWidth}x$((height - shownHeight))+$studioX+$studioY" maxima)" = 0 ] ||
    { echo "at ${width}x$height something is drawn above the picture"; return 1; }
  panelX=$((width - panelWidth + panelMargin))
  ! below "$(regionStat "$work/screen.png" "$((width - panelX - panelMargin))x16+$((studioX + panelX))+$((studioY + panelMargin))" mean)" 20 ||
    { echo "at ${width}x$height the panel's title bar is not along the right edge"; return 1; }
  echo "$difference"
}
# resizeTo WIDTH HEIGHT SHOWN_WIDTH SHOWN_HEIGHT MOST_PERCENT
resizeTo() {
  log "the window resized to $1x$2"
  xdotool windowsize "$window" "$1" "$2"
  local found end=$((SECONDS + pictureSeconds))
  until found=$(fittedProblem "$@"); do
    [ "$SECONDS" -lt "$end" ] || fail "$found"
    sleep 0.2
  done
  log "at $1x$2 the picture is fitted at $3x$4 beside the panel ($found % from the picture file so scaled)"
}
# Smaller than the picture and the panel: half the size. Then larger: three times, at the widest it fits.
resizeTo 600 400 160 90 1
resizeTo 1400 800 960 540 1

log "Z: the picture at 1:1 pixels"
studioKeys z
actualPixels() {
  screenshot "$work/screen.png"
  convert "$work/screen.png" -crop "320x180+$studioX+$((studioY + 800 - 180))" +repage "$work/shown.png"
  [ "$(compare -metric AE "$work/shown.png" "$work/frame.png" null: 2>&1)" = 0 ]
}
waitUntil "$pictureSeconds" "the picture at 1:1 pixels" actualPixels
studioFrame
expectRenderedFrame "after the resizes" "${size[@]}"
studioAlive "after the resizes"
log "PASS"
