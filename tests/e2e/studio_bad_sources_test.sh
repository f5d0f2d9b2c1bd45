#!/usr/bin/env bash
# Bad sources never end the studio: wrong arguments are refused with 2 before a window opens; a half-written
# song.txt and a broken font.txt give their FILE:LINE while the old ones stay, a shader with a byte that is not
# ASCII its FILE:LINE:COLUMN, and each says so once it is fixed; a deleted shader is named and the picture goes
# on; a tree without the files runs on the built-in sources with a message for each.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1700
needStudio
needRenderer

touch "$work/a-file"
for arguments in "--size 0x10" "--fsaa 3" "--time 200" "--source $work/nowhere" "--export-dir $work/nowhere" \
  "--export-dir $work/a-file" "--frobnicate"; do
  code=0
  # shellcheck disable=SC2086
  env -u DISPLAY "$studio" $arguments >"$work/arguments.log" 2>&1 || code=$?
  [ "$code" = 2 ] || fail "vantrel-studio $arguments ended with $code, not 2"
  grep -q '^vantrel-studio: ' "$work/arguments.log" || fail "vantrel-studio $arguments says nothing"
done
log "bad arguments end the studio with 2 and a message"

startX
copySourceTree
size=(--size 320x180 --fsaa 1)
# The song is half-written already when the studio first reads the tree (as it is when a save comes before the
# studio's first look on a loaded machine): the whole song read again is still the song the studio started with.
log "a half-written song.txt"
song=$work/tree/shaders/sound/song.txt
cp "$song" "$work/song.txt"
# cut in the middle of the first note line of a pattern, as an editor that writes in steps leaves it for a while
cut=$(grep -b -m 1 '^note 0.125 ' "$song" | cut -d: -f1)
head -c $((cut + 9)) "$work/song.txt" >"$song"
startStudio SDL_AUDIODRIVER=dummy -- --source "$work/tree" --time 10 --paused "${size[@]}"
waitForStudio "$studioAnswerSeconds" "the song's error with its line" \
  '^vantrel-studio: shaders/sound/song.txt:[0-9]+: .*old song plays on'
studioAlive "with a half-written song"
cp "$work/song.txt" "$song"
waitForStudio "$studioAnswerSeconds" "the whole song read again" 'shaders/sound/song.txt: the song data is unchanged'
waitForStudio "$studioAnswerSeconds" "the song said to be fixed" '^vantrel-studio: shaders/sound/song.txt: fixed'
log "the half-written song was refused with its line and the old song played on"

log "a broken font.txt"
font=$work/tree/shaders/screen/font.txt
cp "$font" "$work/font.txt"
echo "this is no font line" >>"$font"
waitForStudio "$studioAnswerSeconds" "the font's error with its line" \
  '^vantrel-studio: shaders/screen/font.txt:[0-9]+: .*last good font stays'
studioAlive "with a broken font"
cp "$work/font.txt" "$font"
waitForStudio "$studioAnswerSeconds" "the font said to be fixed" '^vantrel-studio: shaders/screen/font.txt: fixed'

log "a shader with a byte that is not ASCII"
post=$work/tree/shaders/screen/post.frag
cp "$post" "$work/post.frag"
printf '// caf\xc3\xa9\n' >>"$post"
waitForStudio "$studioAnswerSeconds" "the byte's line and column" \
  "^vantrel-studio: shaders/screen/post.frag:$(wc -l <"$post"):7: shader sources are ASCII; the last good version stays"
studioAlive "with a byte that is not ASCII"
cp "$work/post.frag" "$post"
waitForStudio "$studioAnswerSeconds" "the post shader said to be fixed" '^vantrel-studio: shaders/screen/post.frag: fixed'

log "a deleted scene shader"
rm "$work/tree/shaders/scenes/cells.frag"
waitForStudio "$studioAnswerSeconds" "the deleted shader named" 'shaders/scenes/cells.frag: cannot be read \(No such file or directory\)'
studioAlive "without cells.frag"
studioFrame
expectRenderedFrame "without cells.frag" "${size[@]}"
kill -TERM "$studioPid"
waitExit "$studioPid" "$studioAnswerSeconds"

log "a tree without the files"
mkdir "$work/empty"
startStudio SDL_AUDIODRIVER=dummy -- --source "$work/empty" --time 100 --paused "${size[@]}"
# the 27 files: 16 library units, 4 scenes, loading, post, overlay, synthesizer, song, font and production
waitUntil "$studioAnswerSeconds" "every missing file named" studioLinesAbove 'shaders/.*: cannot (be )?read' 26
studioFrame
expectRenderedFrame "on the built-in sources" "${size[@]}"
studioAlive "without a tree"
log "PASS"
