#!/usr/bin/env bash
# vantrel.exe under Wine on a real X server: the settings window with its controls, closing it, and "Party!"
# opening the demo window over the whole screen with the loading picture, unscaled, in its lower-left
# corner; Escape, the right mouse button and Alt+F4 end it with 0 during loading, a driver without
# OpenGL 3.0 and a shader that does not compile with a message box and 1.
source "$(dirname "$0")/e2e_lib.sh"
deadline 600
needWindowsProgram
needRenderer
startX
startWine

# The loading picture as the renderer draws it; the bar moves, the rows above and below it do not.
"$render" loading --progress 0 --size 960x540 --fsaa 1 --out "$work/loading-960-none.png"
"$render" loading --progress 0 --size 1920x1080 --fsaa 25 --out "$work/loading-1920-25.png"

probeSettings() { wine "$windowsProbe" settings 2>/dev/null | tr -d '\r'; }
# The message box of a failure, which has the settings window's title: the first such window once the settings
# window has gone; sets box.
waitForMessageBox() {
  waitUntil 60 "the settings window to go" bash -c "! xwininfo -id $settingsWindow 2>/dev/null | grep -q IsViewable"
  box=$(windowNamed '^Vantrel/Korvex$' 60)
}
# "Party!", then the failure's message box: its screenshot as NAME.png, and Return to close it.
partyUntilMessageBoxClosed() {
  settingsClick party
  waitForMessageBox
  screenshot "$work/$1.png"
  read -r bx by bw bh < <(windowGeometry "$box")
  keysAt $((bx + bw / 2)) $((by + bh / 2)) Return
}

log "settings window"
startPlayer windows
probeSettings >"$work/settings.txt"
cat >"$work/settings-expected.txt" <<'EOF'
window Settings "Vantrel/Korvex" at 200,200 size 300x300 overlapped
Static "Resolution: " id 0 at 10,15 size 100x100 child|visible|left
ComboBox "" id 5 at 100,10 size 175x child|visible|dropdown|hasstrings entries 1920*1080|960*540|1024*768 selected 0
Button "Mute" id 6 at 10,40 size 100x20 child|visible|checkbox unchecked
Static "FSAA: " id 0 at 10,65 size 100x100 child|visible|left
ComboBox "" id 8 at 100,60 size 175x child|visible|dropdown|hasstrings entries None|4*FSAA|9*FSAA|16*FSAA|25*FSAA|36*FSAA|49*FSAA|64*FSAA|81*FSAA|100*FSAA selected 4
Static "SFX Buffer: " id 0 at 10,95 size 100x100 child|visible|left
ComboBox "" id 9 at 100,90 size 175x child|visible|dropdown|hasstrings entries 128^2 px|256^2 px|512^2 px|1024^2 px selected 2
Static "Scene: " id 0 at 10,125 size 100x100 child|visible|left
ComboBox "" id 10 at 100,120 size 175x child|visible|dropdown|hasstrings entries All scenes|SCENES selected 0
Button "Party!" id 7 at 185,165 size 90x90 child|visible|tabstop|defpushbutton
EOF
# the scene list's entries are the production's scenes
sed -i "s/|SCENES /|$(sceneNames | paste -sd '|') /" "$work/settings-expected.txt"
diff "$work/settings-expected.txt" "$work/settings.txt" || fail "the settings window's controls differ (above)"
screenshot "$work/settings.png"

# The check box is not automatic: its mark shows because the program sets it from `mute`.
settingsClick mute
probeSettings | grep -q '^Button "Mute" .* checked$' || fail "Mute clicked once is not checked"
settingsClick mute
probeSettings | grep -q '^Button "Mute" .* unchecked$' || fail "Mute clicked twice is not unchecked"

closeSettingsWindow

log "960*540 and no FSAA, then Escape during loading"
startPlayer windows
chooseSmallPicture
probeSettings | grep -q '^ComboBox "" id 5 .* selected 1$' || fail "960*540 was not chosen"
probeSettings | grep -q '^ComboBox "" id 8 .* selected 0$' || fail "None was not chosen"
settingsClick party
waitForLoadingPicture 60
hasWindowNamed '^Vantrel/Korvex$' && fail "the settings window is still shown"
[ "$(windowGeometry "$demoWindow")" = "0 0 1920 1080" ] || fail "the demo window does not cover the screen"
wine "$windowsProbe" demo 2>/dev/null | tr -d '\r' >"$work/demo.txt"
cat >"$work/demo-expected.txt" <<'EOF'
window "Korvex Demo Window" ":: Pelo^Tavo/Korvex :: GO - MAKE A DEMO ::" popup covers the monitor
class owndc hredraw vredraw
EOF
diff "$work/demo-expected.txt" "$work/demo.txt" || fail "the demo window differs (above)"
expectSmallLoadingPictureInCorner
keysAt 900 500 Escape
expectExit 90 0 "Escape during loading"

log "the untouched settings, then the right mouse button during loading"
startPlayer windows
settingsClick party
waitForLoadingPicture 60
expectFullLoadingPicture
clickAt 900 500 3
expectExit 90 0 "the right mouse button during loading"

log "Alt+F4 during loading"
startPlayer windows
settingsClick party
waitForLoadingPicture 60
keysAt 900 500 alt+F4
expectExit 90 0 "Alt+F4 during loading"

log "a driver without OpenGL 3.0"
startPlayer windows MESA_GL_VERSION_OVERRIDE=2.1
partyUntilMessageBoxClosed no-gl3
expectExit 90 1 "without OpenGL 3.0, once its message box is closed"
grep -q 'OpenGL 3.0 is needed' "$work/run$run.log" || fail "no message naming OpenGL 3.0"

log "a shader that does not compile"
# Mesa reads a replacement for a shader from MESA_SHADER_READ_PATH, by the SHA-1 of the source the program
# hands it: the post shader as this build embeds it (the expanded copy holds the same text).
source=$windowsDir/generated/expanded/postShader.frag
[ -f "$source" ] || fail "no embedded post shader at $source"
mkdir -p "$work/shaders"
printf '#version 130\nvoid main() { gl_FragColor = undefinedColour; }\n' \
  >"$work/shaders/FS_$(sha1sum <"$source" | cut -c1-40).glsl"
startPlayer windows MESA_SHADER_READ_PATH="$work/shaders"
partyUntilMessageBoxClosed shader-error
expectExit 90 1 "with a shader that does not compile, once its message box is closed"
tr -d '\r' <"$work/run$run.log" | grep -A1 '^vantrel: The shader "postShader" does not compile:$' |
  grep -q "undefinedColour' undeclared" || fail "no message naming the shader with the driver's log"
log "PASS"
