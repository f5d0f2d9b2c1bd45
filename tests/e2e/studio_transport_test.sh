#!/usr/bin/env bash
# The studio's transport from the keyboard: seeks of 1 and 10 s, the next and the previous scene start, a typed
# time, a loop between two marks and one scene alone each give the frame that vantrel-render draws at that time.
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
studioKeys g 6 1 period 2 5 Return
expectFrameAt 61.250000000 "a typed time"

log "a loop from 61.25 s to 62.25 s, played for 3 s"
studioKeys a Right b l space
sleep 3
studioKeys space
studioFrame
awk -v t="$frameTime" 'BEGIN{exit !(t >= 61.25 && t < 62.25)}' || fail "the loop played on to $frameTime s"
expectRenderedFrame "inside the loop" "${size[@]}"
studioKeys l

log "Voronoi Canyon alone"
studioKeys 3
studioFrame
[ "$frameScene" = 3 ] || fail "the scene alone is $frameScene, not 3"
expectRenderedFrame "Voronoi Canyon alone" "${size[@]}"
studioKeys 0 Home
expectFrameAt 0.000000000 "all scenes again, at the start"
studioAlive "after the transport"
log "PASS"
