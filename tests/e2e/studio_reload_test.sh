#!/usr/bin/env bash
# The studio on a copy of the source tree, paused at 30 s: a scene shader saved with a green tint is on screen
# within seconds, at the same time; broken, its error shows with FILE:LINE in the window and on the terminal
# while the last good picture stays; fixed, the picture comes back. Its frames are vantrel-render's.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needStudio
needRenderer
startX
copySourceTree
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
studioFrame
expectRenderedFrame "after the fix" "${size[@]}"
log "PASS"
