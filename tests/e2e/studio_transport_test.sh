#!/usr/bin/env bash
# The studio's transport from the keyboard: seeks of 1 and 10 s, the next and the previous scene start, a typed
# time, a loop between two marks and one scene alone each give the frame that vantrel-render draws at that time. A
# jump lands on the first frame of the scene it names; a typed time replaces the old one, and keys that wait for
# the studio are all handled within the next few frames; a scene alone at a time past its end says so.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needStudio
needRenderer
startX
size=(--size 320x180 --fsaa 4)
startStudio SDL_AUDIODRIVER=dummy -- --time 20 --paused "${size[@]}"
# expectFrameAt SECONDS WHAT: the picture file's time is SECONDS and its frame is the renderer's
expectFrameAt() {
  studioFrame
  [ "$frameTime" = "$1" ] || fail "$2: the studio stands at $frameTime s, not $1 s"
  expectRenderedFrame "$2" "${size[@]}"
}
expectFrameAt 20.000000000 "the start at --time 20"
studioKeys Right shift+Right
expectFrameAt 31.000000000 "+1 s and +10 s"
studioKeys shift+Left Left
expectFrameAt 20.000000000 "-10 s and -1 s"
# the second scene's start, on the first whole frame from it
secondStart=$(awk -v s="$(sceneStart 2)" 'BEGIN{f = s * 44100; n = int(f); if(n < f) n++; printf "%.9f", n / 44100}')
studioKeys Next
expectFrameAt "$secondStart" "the next scene's start"
studioKeys Next Prior
expectFrameAt "$secondStart" "the next and then the previous scene's start"
# The last scene starts at 99.31 s, where the float of the time on the nearest frame still falls before it.
lastScene=$(sceneNames | tail -n 1)
studioKeys Next Next
studioFrame
[[ $frameMoment == "$lastScene at 0.0000"* ]] || fail "two scenes on, the studio shows $frameMoment, not $lastScene at its start"
expectRenderedFrame "the last scene's start" "${size[@]}"
studioKeys g 6 1 period 2 5 Return
expectFrameAt 61.250000000 "a typed time"

log "a time typed while the studio is stopped, between two pictures"
studioFrame
kill -STOP "$studioPid"
xdotool key p g 2 0 Return p
kill -CONT "$studioPid"
pictures=$(studioLines '^vantrel-studio: wrote (.*/)?frame-')
waitUntil "$studioAnswerSeconds" "the two pictures" studioLinesAbove '^vantrel-studio: wrote (.*/)?frame-' $((pictures + 1))
lastStudioFrame
[ "$frameTime" = 20.000000000 ] || fail "the time typed over 61.25 gave $frameTime s, not 20 s"
first=$(grep -E '^vantrel-studio: wrote (.*/)?frame-' "$studioLog" | tail -n 2 | head -n 1 | sed -n 's/.*; frame \([0-9]*\) of the run.*/\1/p')
# The frames are counted, not timed: the field takes the keyboard with the panel's next frame, the digits and
# Return land in one and the picture key with the next, whose frame is the picture: 3 frames, where a frame for
# each key came to 8.
[ $((frameNumber - first)) -le 5 ] || fail "the waiting keys took $((frameNumber - first)) frames, not at most 5"
log "the waiting keys took $((frameNumber - first)) frames"
studioKeys g 6 1 period 2 5 Return
expectFrameAt 61.250000000 "the typed time again"

log "a loop from 61.25 s to 62.25 s, played for 3 s"
studioKeys a Right b l space
sleep 3
studioKeys space
studioFrame
awk -v t="$frameTime" 'BEGIN{exit !(t >= 61.25 && t < 62.25)}' || fail "the loop played on to $frameTime s"
expectRenderedFrame "inside the loop" "${size[@]}"
studioKeys l

log "Voronoi Canyon alone, past its length in the show"
studioKeys 3
studioFrame
[ "$frameScene" = 3 ] || fail "the scene alone is $frameScene, not 3"
[[ $frameMoment == *"never reaches"* ]] || fail "Voronoi Canyon alone at $frameTime s is not said to be past its end: $frameMoment"
expectRenderedFrame "Voronoi Canyon alone" "${size[@]}"
studioKeys Home
studioFrame
[[ $frameMoment == "Voronoi Canyon alone at 0.0000"*" s" ]] || fail "Voronoi Canyon alone at its start shows $frameMoment"
studioKeys 0 Home
expectFrameAt 0.000000000 "all scenes again, at the start"
studioAlive "after the transport"
log "PASS"
