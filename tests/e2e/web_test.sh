#!/usr/bin/env bash
# The web build (the web preset's build-web/web, or VANTREL_WEB_DIR) in headless Chromium: the settings form, a
# show with its loading bar, music, pause and Escape, and a frame of each scene matched with vantrel-render's
# (tests/web/browser.test.mjs).
source "$(dirname "$0")/e2e_lib.sh"
deadline 900
needRenderer
webDir=${VANTREL_WEB_DIR:-$sourceDir/build-web/web}
[ -f "$webDir/vantrel.wasm" ] || skip "no web build at $webDir (cmake --preset web && cmake --build --preset web)"
[ -x /usr/bin/chromium ] || skip "no Chromium at /usr/bin/chromium (scripts/setup.sh installs it)"
[ -d "$sourceDir/tests/web/node_modules/puppeteer-core" ] ||
  skip "no puppeteer-core in tests/web (scripts/setup.sh runs npm ci there)"

VANTREL_WEB_DIR=$webDir VANTREL_RENDER=$render VANTREL_TIMELINE=$timeline VANTREL_WORK=$work \
  node --test --test-reporter=spec "$sourceDir/tests/web/browser.test.mjs" &
started $!
wait $! || fail "the browser tests failed"
log "PASS"
