#!/usr/bin/env bash
# The build is reproducible: the tree's sources copied to another folder and built there again give the party
# build's vantrel.exe and the web folder byte for byte as the tree's own builds have them, so no path of the
# machine, no time and no user gets into them.
# Usage: reproducible_build_test.sh SOURCE_DIR PARTY_BUILD_DIR WEB_BUILD_DIR   (exit 77: a build is missing)
set -euo pipefail
source=$1 partyBuild=$2 webBuild=$3
partyExe=src/platform/win32/vantrel.exe
for built in "$partyBuild/$partyExe" "$webBuild/web/vantrel.wasm"; do
  [ -f "$built" ] || { echo "SKIP: $built is not built (cmake --preset windows-party / web, then build them)"; exit 77; }
done
work=$(mktemp -d /tmp/vantrel-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
copy=$work/another-checkout
mkdir "$copy"
# the files of the tree as they are, the ones not committed yet among them, and nothing built
git -C "$source" ls-files -z --cached --others --exclude-standard | (cd "$source" && xargs -0 cp --parents -t "$copy")

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}
export NODE_PATH=/usr/share/nodejs
cd "$copy"
cmake --preset windows-party >/dev/null
cmake --preset web >/dev/null
cmake --build --preset windows-party -j 2 --target vantrel >"$work/party.log" 2>&1 || { cat "$work/party.log"; exit 1; }
cmake --build --preset web -j 2 --target vantrel-web >"$work/web.log" 2>&1 || { cat "$work/web.log"; exit 1; }

status=0
compare() {
  if cmp "$1" "$2"; then echo "same  ${2#"$copy"/}"; else echo "DIFFERENT ${2#"$copy"/}"; status=1; fi
}
compare "$partyBuild/$partyExe" "$copy/build-windows-party/$partyExe"
for file in "$webBuild"/web/*; do compare "$file" "$copy/build-web/web/${file##*/}"; done
exit $status
