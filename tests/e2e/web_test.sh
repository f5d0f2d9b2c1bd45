#!/usr/bin/env bash
# The web build (the web preset's build-web/web, or VANTREL_WEB_DIR) in real browsers (tests/web/browser.test.mjs):
# headless Chromium, and Firefox ESR under a private X server with a PulseAudio null sink for its sound: the form,
# a show with its loading bar, music, clock, pause and Escape, the page's messages, and a frame of each scene
# matched with vantrel-render's.
source "$(dirname "$0")/e2e_lib.sh"
deadline 1500
needRenderer
webDir=${VANTREL_WEB_DIR:-$sourceDir/build-web/web}
[ -f "$webDir/vantrel.wasm" ] || skip "no web build at $webDir (cmake --preset web && cmake --build --preset web)"
[ -x /usr/bin/chromium ] || skip "no Chromium at /usr/bin/chromium (scripts/setup.sh installs it)"
[ -d "$sourceDir/tests/web/node_modules/puppeteer-core" ] ||
  skip "no puppeteer-core in tests/web (scripts/setup.sh runs npm ci there)"
# Firefox has WebGL only on a display; without firefox-esr its tests are skipped.
if [ -x /usr/bin/firefox-esr ]; then
  startX
  startPulse
  export HOME=$work   # Firefox's own files of this run
else
  log "no Firefox ESR at /usr/bin/firefox-esr: its tests are skipped (scripts/setup.sh installs it)"
fi

VANTREL_WEB_DIR=$webDir VANTREL_RENDER=$render VANTREL_TIMELINE=$timeline VANTREL_WORK=$work \
  node --test --test-reporter=spec "$sourceDir/tests/web/browser.test.mjs" &
started $!
wait $! || fail "the browser tests failed"
log "PASS"
