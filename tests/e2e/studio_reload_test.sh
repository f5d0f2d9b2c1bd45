#!/usr/bin/env bash
# The studio on a copy of the source tree, paused at 30 s: a scene shader saved with a green tint is on screen
# within seconds, at the same time; broken, its error shows with FILE:LINE in the window and on the terminal
# while the last good picture stays; fixed, the picture comes back. Its frames are vantrel-render's. R reads every
# file again, and the times to the new picture and music count from the reload, not from the files' old saves.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needStudio
needRenderer
startX
copySourceTree
# Saved two days ago, but for the files the test saves again.
find "$work/tree" -type f -exec touch -d '2 days ago' {} +
size=(--size 480x270 --fsaa 4)
startStudio SDL_AUDIODRIVER=dummy -- --source "$work/tree" --time 30 --paused "${size[@]}"
studioFrame
expectRenderedFrame "at the start" "${size[@]}"
studioPicture original 480 270

scene=$work/tree/shaders/scenes/graffiti.frag
cp "$scene" "$work/graffiti.frag"
line=$(grep -n 'fragColor = vec4(fade\*clamp(col, 0\., 1\.), 1\.);' "$scene" | cut -d: -f1)
[ -n "$line" ] || fail "graffiti.frag has no final colour line to tint"

# mean of a channel (R, G or B) of a picture, 0..255
channelMean() { convert "$work/$1.png" -channel "$2" -separate -format '%[fx:255*mean]' info:; }
greenShown() {
  studioPicture shown 480 270
  below "$(awk -v r="$(channelMean shown R)" 'BEGIN{print 3 * r}')" "$(channelMean shown G)"
}
log "a green tint saved"
sed -i "${line}s/clamp(col, 0\., 1\.)/clamp(col, 0., 1.)*vec3(.1, 1., .1)/" "$scene"
saved=$(now)
waitUntil "$studioAnswerSeconds" "the green picture" greenShown
log "the green picture is shown $(secondsBetween "$saved" "$(now)") s after the save"
cp "$work/shown.png" "$work/green.png"
waitForStudio "$studioAnswerSeconds" "the rebuild's report" 'graffiti.frag: rebuilt the Graffiti program'
studioFrame
[ "$frameTime" = 30.000000000 ] || fail "the time moved from 30 s to $frameTime s with the rebuild"

log "a syntax error saved"
sed -i "${line}s/), 1\.);/) 1.);/" "$scene"
waitForStudio "$studioAnswerSeconds" "the error with its file and line" "^shaders/scenes/graffiti.frag:$line:[0-9]+: error"
# The panel, right of the picture, shows the error in red.
errorInPanel() {
  screenshot "$work/error.png"
  convert "$work/error.png" -crop "$((studioW - 480))x$studioH+$((studioX + 480))+$studioY" +repage "$work/panel.png"
  below 0.0005 "$(convert "$work/panel.png" -fx 'r > 0.8 && g < 0.6 && b < 0.6' -format '%[fx:mean]' info:)"
}
waitUntil "$studioAnswerSeconds" "the error text in the panel" errorInPanel
studioPicture kept 480 270
[ "$(compare -metric AE "$work/kept.png" "$work/green.png" null: 2>&1)" = 0 ] ||
  fail "the last good picture did not stay"
studioAlive "after the error"
log "the error is shown in the panel and the last good picture stays"

log "the shader fixed"
cp "$work/graffiti.frag" "$scene"
originalShown() {
  studioPicture shown 480 270
  [ "$(compare -metric AE "$work/shown.png" "$work/original.png" null: 2>&1)" = 0 ]
}
waitUntil "$studioAnswerSeconds" "the original picture" originalShown
waitForStudio "$studioAnswerSeconds" "the shader said to be fixed" '^vantrel-studio: shaders/scenes/graffiti.frag: fixed'
studioFrame
expectRenderedFrame "after the fix" "${size[@]}"

log "R: everything read again"
pictures=$(studioLines 'the new picture is on screen')
studioKeys r
waitUntil "$studioAnswerSeconds" "the new picture after the reload" studioLinesAbove 'the new picture is on screen' "$pictures"
waitForStudio "$wholeSongSeconds" "the new music after the reload" 'the new music plays [0-9.]+ s after'
for what in picture music; do
  line=$(grep -E "the new $what (is on screen|plays) [0-9.]+ s after" "$studioLog" | tail -n 1)
  seconds=$(echo "$line" | sed -n 's/.* \([0-9.]*\) s after the reload$/\1/p')
  [ -n "$seconds" ] || fail "the new $what is not timed from the reload: $line"
  below "$seconds" 86400 || fail "the new $what is timed from the files' saves two days ago: $line"
  log "the new $what came $seconds s after the reload"
done
studioFrame
expectRenderedFrame "after the reload" "${size[@]}"
log "PASS"
