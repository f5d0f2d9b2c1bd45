#!/usr/bin/env bash
# The track editor on a copy of the source tree, paused at 30 s, with the Graffiti scene reading a track `flash`
# (at 1 only green is left): a track named and a key typed in the panel turn the picture green at the same song
# time, and the saved tracks.txt is what was typed; undo and redo change the picture and the file back and
# forth; the file saved by another program is read again.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needStudio
startX
copySourceTree
scene=$work/tree/shaders/scenes/graffiti.frag
tracks=$work/tree/shaders/tracks.txt
grep -q 'fragColor = vec4(fade\*clamp(col, 0\., 1\.), 1\.);' "$scene" || fail "graffiti.frag has no final colour line"
sed -i -e 's/^uniform float iTime;.*/&\nuniform float flash;/' \
  -e 's/fragColor = vec4(fade\*clamp(col, 0\., 1\.), 1\.);/fragColor = vec4(fade*clamp(col*vec3(1. - flash, 1., 1. - flash), 0., 1.), 1.);/' \
  "$scene"
size=(--size 480x270 --fsaa 4)
startStudio SDL_AUDIODRIVER=dummy -- --source "$work/tree" --time 30 --paused "${size[@]}"
waitForStudio "$studioAnswerSeconds" "the scene that reads the track" 'graffiti.frag: rebuilt the Graffiti program'
studioPicture original 480 270

# mean of a channel (R, G or B) of a picture, 0..255
channelMean() { convert "$work/$1.png" -channel "$2" -separate -format '%[fx:255*mean]' info:; }
greenShown() {
  studioPicture shown 480 270
  below "$(awk -v r="$(channelMean shown R)" 'BEGIN{print 3 * r}')" "$(channelMean shown G)"
}
originalShown() {
  studioPicture shown 480 270
  [ "$(compare -metric AE "$work/shown.png" "$work/original.png" null: 2>&1)" = 0 ]
}
# savedAs TEXT: tracks.txt without its comments is TEXT
savedAs() { [ "$(grep -v '^#' "$tracks")" = "$(printf "$1")" ]; }
saves() { studioLines '^vantrel-studio: tracks: saved shaders/tracks.txt'; }

log "the track flash named and a key of 1 typed at the playhead (row 116: 14.5 beats of 8 rows)"
studioKeys t n f l a s h Return
waitUntil "$studioAnswerSeconds" "the new track saved" studioLinesAbove '^vantrel-studio: tracks: saved' 0
studioKeys 1 Return
typed=$(now)
waitUntil "$studioAnswerSeconds" "the green picture" greenShown
log "the green picture is shown $(secondsBetween "$typed" "$(now)") s after the key's Enter"
waitUntil "$studioAnswerSeconds" "the key saved" studioLinesAbove '^vantrel-studio: tracks: saved' 1
savedAs 'rows-per-beat 8\n\ntrack flash\nkey 116 1 linear' || fail "tracks.txt is not what was typed: $(cat "$tracks")"
# P is the studio's while the editor has the keys.
studioFrame
[ "$frameTime" = 30.000000000 ] || fail "the time moved from 30 s to $frameTime s with the key"

log "a second key, its interpolation, then undone and redone"
studioKeys Down Down 0 period 5 Return i
waitUntil "$studioAnswerSeconds" "both edits saved" studioLinesAbove '^vantrel-studio: tracks: saved' 3
savedAs 'rows-per-beat 8\n\ntrack flash\nkey 116 1 linear\nkey 118 0.5 smooth' ||
  fail "tracks.txt is not what was typed: $(cat "$tracks")"
studioKeys Up Up ctrl+z ctrl+z ctrl+z
waitUntil "$studioAnswerSeconds" "the undos saved" studioLinesAbove '^vantrel-studio: tracks: saved' 6
waitUntil "$studioAnswerSeconds" "the picture without the key" originalShown
savedAs 'rows-per-beat 8\n\ntrack flash' || fail "after undo tracks.txt is $(cat "$tracks")"
studioKeys ctrl+y
waitUntil "$studioAnswerSeconds" "the green picture again" greenShown
savedAs 'rows-per-beat 8\n\ntrack flash\nkey 116 1 linear' || fail "after redo tracks.txt is $(cat "$tracks")"

log "tracks.txt saved by another program"
printf 'rows-per-beat 8\ntrack flash\nkey 0 0 step\n' >"$work/tracks.txt" && mv "$work/tracks.txt" "$tracks"
waitForStudio "$studioAnswerSeconds" "the file read again" 'tracks: shaders/tracks.txt changed outside the studio'
waitUntil "$studioAnswerSeconds" "the picture of the file's track" originalShown
printf 'rows-per-beat 8\ntrack flash\nkey 0 x step\n' >"$work/tracks.txt" && mv "$work/tracks.txt" "$tracks"
waitForStudio "$studioAnswerSeconds" "the refusal with its line" \
  "tracks: shaders/tracks.txt:3: a key's value must be a plain decimal number, not x"
studioAlive "after the edits"
log "PASS"
