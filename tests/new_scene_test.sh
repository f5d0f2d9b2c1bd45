#!/usr/bin/env bash
# A new scene is its shader file and one entry in the production: in a copy of the tree, a fifth scene from a
# small shader and a scene entry at the end of shaders/production.txt, nothing else; the copy builds, the renderer
# draws the scene alone (--scene 5) and within the whole demo, lists it and writes its still, and the unit tests
# pass.
# Usage: new_scene_test.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d /tmp/vantrel-new-scene.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree=$work/tree
mkdir "$tree"
tar -C "$source" --exclude='./build*' --exclude='./.git' --exclude='node_modules' -cf - . | tar -C "$tree" -xf -

# The two files: the shader, which paints everything pure green, and its entry.
cat >"$tree/shaders/scenes/meadow.frag" <<'GLSL'
#version 130
// Meadow: the whole picture one green.
uniform float iTime;       // seconds since the scene's start
uniform vec2 iResolution;  // image size in pixels

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    fragColor = vec4(0., 1., 0., 1.);
}

void main()
{
    mainImage(gl_FragColor, gl_FragCoord.xy);
}
GLSL
cat >>"$tree/shaders/production.txt" <<'TEXT'

scene "Meadow"
    start 70 beats
    shader meadow
    units rand
    still 150
TEXT

cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "the copy with a fifth scene does not configure"; }
cmake --build "$tree/build" -j 2 --target vantrel-render unit_tests >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; fail "the copy with a fifth scene does not build"; }
render=$tree/build/vantrel-render

"$render" --help | grep -q '5 Meadow' || fail "vantrel-render --help does not offer --scene 5 Meadow"
grep -q '^scene 5 144.827586206896[0-9]* 70 150 meadow "Meadow"$' "$tree/build/generated/timeline.txt" ||
  fail "the timeline does not list the fifth scene at 70 beats: $(grep '^scene 5' "$tree/build/generated/timeline.txt")"

# The centre of a picture, as R,G,B.
centre() { convert "$1" -crop 1x1+32+18 -depth 8 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:; }
"$render" frame --scene 5 --time 1 --size 64x36 --fsaa 1 --out "$work/alone.png"
[ "$(centre "$work/alone.png")" = 0,255,0 ] || fail "the fifth scene alone is $(centre "$work/alone.png"), not green"
"$render" frame --time 146 --size 64x36 --fsaa 1 --out "$work/within.png"
[ "$(centre "$work/within.png")" = 0,255,0 ] || fail "the demo at 146 s is $(centre "$work/within.png"), not green"
"$render" frame --time 140 --size 64x36 --fsaa 1 --out "$work/before.png"
[ "$(centre "$work/before.png")" != 0,255,0 ] || fail "the fifth scene shows at 140 s, before its start"
"$render" frame --scene 6 --time 1 --out "$work/none.png" 2>/dev/null && fail "--scene 6 was taken"
"$render" stills --size 64x36 --fsaa 1 --out "$work/stills" 2>/dev/null
[ "$(centre "$work/stills/meadow.png")" = 0,255,0 ] || fail "no green still meadow.png"

"$tree/build/tests/unit_tests" >"$work/unit.log" 2>&1 || { tail -40 "$work/unit.log"; fail "the unit tests fail"; }
echo "a fifth scene from two files builds, draws, lists and passes the unit tests"
