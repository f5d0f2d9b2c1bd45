#!/usr/bin/env bash
# The timeline edited on the studio's strip: the start of the last scene dragged to the right lands on a row and
# is written into the production, that one number and its seconds changed and every other byte kept; the studio
# uses it at once, and the jump to the scene lands on its first frame there. An edit the production refuses (the
# start past the scene's still) leaves the file alone; Ctrl+Z gives back the file as it was, Ctrl+Y the edit.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needStudio
needRenderer
startX
copySourceTree
production=$work/tree/shaders/production.txt
cp "$production" "$work/production.txt"
size=(--size 320x180 --fsaa 4)
startStudio SDL_AUDIODRIVER=dummy -- --source "$work/tree" --time 100 --paused "${size[@]}"
studioFrame # the production has been read: the strip has its edges

# The strip, found by the colours of its first and last scene on the screen.
screenshot "$work/screen.png"
pixelsOf() { convert "$work/screen.png" -crop "$1" +repage txt:- | grep -i "$2" | sed -n 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/p'; }
panelLeft=$((studioX + studioW - 440))
# the first of 20 rows of the first scene's colour (the graphs above have a pixel of it here and there)
stripTop=$(pixelsOf "1x$studioH+$((panelLeft + 16))+$studioY" '#B4468C' | cut -d' ' -f2 |
  awk '{if($1 == last + 1) run++; else {run = 1; first = $1} last = $1; if(run == 20) {print first; exit}}')
[ -n "$stripTop" ] || fail "no strip in the panel"
stripRow=$((studioY + stripTop + 19)) # below the scenes' names
stripLeft=$((panelLeft + $(pixelsOf "440x1+$panelLeft+$stripRow" '#B4468C' | head -n 1 | cut -d' ' -f1)))
stripEnd=$((panelLeft + $(pixelsOf "440x1+$panelLeft+$stripRow" '#AA2828' | tail -n 1 | cut -d' ' -f1) + 1))
length=$(demoSeconds)
lastStart=$(sceneStart "$(sceneNames | wc -l)")
lastScene=$(sceneNames | tail -n 1)
# stripX SECONDS: the strip's pixel column of that time
stripX() { awk -v t="$1" -v l="$stripLeft" -v e="$stripEnd" -v n="$length" 'BEGIN{printf "%d", l + t / n * (e - l) + 0.5}'; }
log "the strip spans x $stripLeft to $stripEnd at y $stripRow; $lastScene starts at $lastStart s"

# pictureKey: P without moving the pointer, waiting for its file: a frame has passed.
pictureKey() {
  local before
  before=$(studioLines '^vantrel-studio: wrote (.*/)?frame-')
  xdotool key p
  waitUntil "$studioAnswerSeconds" "a picture file" studioLinesAbove '^vantrel-studio: wrote (.*/)?frame-' "$before"
}
# dragStart PIXELS: the last scene's start dragged by that many pixels, a frame between each step.
dragStart() {
  local from
  from=$(stripX "$lastStart")
  xdotool mousemove "$from" "$stripRow" sleep 0.1 mousedown 1
  pictureKey
  xdotool mousemove $((from + $1)) "$stripRow"
  pictureKey
  xdotool mouseup 1
}

log "the start of $lastScene dragged 15 pixels to the right"
dragStart 15
waitForStudio "$studioAnswerSeconds" "the edit" "shaders/production.txt: the start of $lastScene to "
waitForStudio "$studioAnswerSeconds" "the new start in use" 'shaders/production.txt: the scene starts .* are in use'
changed=$(diff "$work/production.txt" "$production" | grep -c '^[<>]' || true)
[ "$changed" = 2 ] || fail "the edit changed $changed lines of the production, not one: $(diff "$work/production.txt" "$production")"
line=$(diff "$work/production.txt" "$production" | sed -n 's/^> //p' || true) # diff ends with 1: they differ
read -r beats seconds < <(echo "$line" | sed -n 's/^    start \([0-9.]*\) beats \([0-9.]*\) s$/\1 \2/p')
[ -n "$seconds" ] || fail "the new start is not written as the old one was: $line"
awk -v b="$beats" -v s="$seconds" -v old="$lastStart" 'BEGIN{r = b * 8; exit !(r == int(r) && s > old + 1 && s < old + 10 &&
  s - b * 60 / 29 < 0.0005 && b * 60 / 29 - s < 0.0005)}' ||
  fail "the new start, $beats beats at $seconds s, is not on a row a little after $lastStart s"
cp "$production" "$work/edited.txt"
log "written: $line"

log "the jump to $lastScene lands on its first frame at the new start"
studioKeys Home Next Next Next
studioFrame
[[ $frameMoment == "$lastScene at 0.0000"* ]] || fail "the jump shows $frameMoment, not $lastScene at its start"
awk -v t="$frameTime" -v s="$seconds" 'BEGIN{exit !(t >= s && t < s + 3 / 44100)}' ||
  fail "the jump to the start at $seconds s landed at $frameTime s"
# The scene's first frame: as vantrel-render draws the scene alone from its start, but for the time bar of the
# overlay, which shows the time in the whole demo.
"$render" frame --time 0 --scene "$(sceneNames | wc -l)" "${size[@]}" --out "$work/first.png"
difference=$(regionDifference "$frameFile" 320x180+0+0 "$work/first.png" 320x180+0+0)
below "$difference" 0.5 || fail "the frame at the new start is not the scene's first frame ($difference %)"
log "the frame at $frameTime s is the first of $lastScene ($difference % off, the time bar)"

log "the start dragged past the scene's still: refused"
lastStart=$seconds
dragStart 40
waitForStudio "$studioAnswerSeconds" "the refusal" 'shaders/production.txt:[0-9]+: the edit is refused: the still of .* lies outside the scene'
cmp -s "$production" "$work/edited.txt" || fail "the refused edit changed the production"

log "Ctrl+Z and Ctrl+Y"
studioKeys ctrl+z
waitForStudio "$studioAnswerSeconds" "the undo" 'an edit of the timeline undone'
cmp -s "$production" "$work/production.txt" || fail "after the undo the production is not as it was"
studioKeys Home Next Next Next
studioFrame
[[ $frameMoment == "$lastScene at 0.0000"* ]] && [ "$frameTime" = 99.310022676 ] ||
  fail "after the undo the jump shows $frameMoment at $frameTime s"
studioKeys ctrl+y
waitForStudio "$studioAnswerSeconds" "the redo" 'an edit of the timeline redone'
cmp -s "$production" "$work/edited.txt" || fail "after the redo the production is not the edited one"
studioAlive "after the edits"
log "PASS"
