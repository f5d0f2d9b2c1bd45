#!/usr/bin/env bash
# A scene shader that the driver takes long to compile (thousands of uniforms; Mesa compiles at the first draw) is
# built and drawn first on the studio's build thread: meanwhile the studio says so, takes its keys and draws its
# frames with the last good program, and the new program is on screen once done. A save during such a compile
# supersedes it: the newest shader is what shows.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1500
needStudio
needRenderer
startX
copySourceTree
size=(--size 480x270 --fsaa 4)
# A shader cache of its own, empty: a compile left in the cache by an earlier run would take no time.
startStudio SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DIR="$work/shader-cache" MESA_SHADER_CACHE_DISABLE=false -- \
  --source "$work/tree" --time 30 --paused "${size[@]}"
scene=$work/tree/shaders/scenes/graffiti.frag
cp "$scene" "$work/graffiti.frag"
# heavyShader TINT: graffiti.frag tinted (an RGB triple), with 4000 uniforms that the program for every time adds
# up (they are 0); the programs of the early time ranges stay light.
heavyShader() {
  python3 - "$work/graffiti.frag" "$1" <<'PY'
import sys
text = open(sys.argv[1]).read()
count = 4000
heavy = ("#ifndef TIME_RANGE_END\n" + "".join("uniform float u%d;\n" % i for i in range(count)) +
         "float heavy() { float s = 0.;\n" + "".join("s += u%d;\n" % i for i in range(count)) +
         "return s; }\n#else\nfloat heavy() { return 0.; }\n#endif\n")
final = "fragColor = vec4(fade*clamp(col, 0., 1.), 1.);"
assert final in text and "#ifndef TIME_RANGE_END" in text
text = text.replace("#ifndef TIME_RANGE_END", heavy + "#ifndef TIME_RANGE_END", 1)
text = text.replace(final, "fragColor = vec4(fade*clamp(col, 0., 1.)*vec3(%s) + heavy(), 1.);" % sys.argv[2])
sys.stdout.write(text)
PY
}
channelMean() { convert "$work/$1.png" -channel "$2" -separate -format '%[fx:255*mean]' info:; }
# tintShown R|G: the picture on screen is mostly that channel
tintShown() {
  local other=R
  [ "$1" = R ] && other=G
  studioPicture shown 480 270
  below "$(awk -v v="$(channelMean shown $other)" 'BEGIN{print 3 * v}')" "$(channelMean shown "$1")"
}
onScreenLine='graffiti.frag: the new picture is on screen'

log "a green shader that takes long to compile saved"
heavyShader ".1, 1., .1" >"$scene"
# (A studio that leaves the driver's compile to its own first draw says "rebuilt", then stops for the compile.)
waitForStudio "$studioAnswerSeconds" "the studio to take the save" 'graffiti.frag: (still compiling|rebuilt the Graffiti)'
studioKeys Right
studioFrame
grep -qE "$onScreenLine" "$studioLog" &&
  fail "the studio answered its keys only once the new program was on screen"
[ "$frameTime" = 31.000000000 ] || fail "the studio stands at $frameTime s, not 31 s, after Right"
expectRenderedFrame "while the new program compiles, with the last good one" "${size[@]}"
grep -qE 'graffiti.frag: still compiling' "$studioLog" || fail "the studio did not say that it compiles"
waitForStudio 1200 "the long compile to end" 'graffiti.frag: rebuilt the Graffiti program'
waitUntil "$studioAnswerSeconds" "the green picture" tintShown G
log "the studio answered and drew while the program compiled, then showed it"

log "a red shader that takes long to compile, superseded by the original during its compile"
compiles=$(studioLines 'graffiti.frag: still compiling')
rebuilds=$(studioLines 'graffiti.frag: rebuilt the Graffiti program')
heavyShader "1., .1, .1" >"$scene"
waitUntil "$studioAnswerSeconds" "the red shader's compile" studioLinesAbove 'graffiti.frag: still compiling' "$compiles"
cp "$work/graffiti.frag" "$scene"
waitUntil 1200 "the original shader's rebuild" studioLinesAbove 'graffiti.frag: rebuilt the Graffiti program' "$rebuilds"
studioFrame
expectRenderedFrame "after the superseded compile" "${size[@]}"
[ "$(studioLines 'graffiti.frag: rebuilt the Graffiti program')" = $((rebuilds + 1)) ] ||
  fail "the superseded red program was put in use too"
log "PASS"
