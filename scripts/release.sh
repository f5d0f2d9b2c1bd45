#!/usr/bin/env bash
# Builds the release into dist/: a zip of the party build, of the ordinary Windows build and of the web folder,
# a .tar.gz of the Linux programs, each with vantrel.nfo (and the screenshot vantrel.png), and SHA256SUMS.
# Built through the presets from the tree as it is; a clean checkout of a commit gives the same bytes in any
# folder, at any time, by any user (every time in the files is the commit's, SOURCE_DATE_EPOCH).
#   scripts/release.sh [--no-setup]    (--no-setup: the packages are known to be there)
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${1:-}" = --no-setup ] || ./scripts/setup.sh
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH NODE_PATH=/usr/share/nodejs
jobs=$(nproc)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "release: the tree has changes not committed; dist/ will not be what the commit builds" >&2

cmake --preset linux >/dev/null
cmake --preset windows >/dev/null
cmake --preset windows-party >/dev/null
cmake --preset web >/dev/null
cmake --build --preset linux -j "$jobs" --target vantrel vantrel-render
cmake --build --preset windows -j "$jobs" --target vantrel
cmake --build --preset windows-party -j "$jobs"
cmake --build --preset web -j "$jobs"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/party" "$stage/windows" "$stage/linux"
party=build-windows-party/src/platform/win32/vantrel.exe
install -m 644 "$party" "$stage/party/vantrel.exe"
install -m 644 build-windows/src/platform/win32/vantrel.exe "$stage/windows/vantrel.exe"
install -m 755 -s build/vantrel build/vantrel-render "$stage/linux/"
install -m 644 scripts/release/README-linux.txt "$stage/linux/README.txt"

# Every library the Linux programs load must come from a package that their README names.
for program in vantrel vantrel-render; do
  ! ldd "$stage/linux/$program" | grep 'not found' || { echo "release: $program misses a library" >&2; exit 1; }
  named=$(awk -v p=$program '/^  [a-z]/ {on = $1 == p} on {for (i = 1; i <= NF; i++) if ($i ~ /^lib/) print $i}' \
          scripts/release/README-linux.txt)
  for library in $(readelf -d "$stage/linux/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    packages=$(dpkg -S "*/$library" 2>/dev/null | sed 's/: .*//; s/:[a-z0-9]*//g; s/, /\n/g' | sort -u)
    grep -qxF -f <(echo "$named") <<<"$packages" ||
      { echo "release: $program needs $library (from ${packages:-no package}), not named in its README" >&2; exit 1; }
  done
done

size=$(stat -c %s "$party")
sed "s/@PARTY_SIZE@/$(sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$size")/g" scripts/release/vantrel.nfo.in >"$stage/vantrel.nfo"
if awk 'length > 80 {print "release: vantrel.nfo line " FNR " is over 80 columns"; bad = 1} END {exit !bad}' \
     "$stage/vantrel.nfo" >&2; then exit 1; fi
# The screenshot: the still moment of the scene that the production names "Voronoi Canyon".
moment=$(awk '$1 == "scene" && /"Voronoi Canyon"/ {print $5}' build/generated/timeline.txt)
build/vantrel-render frame --time "$moment" --size 1920x1080 --out "$stage/vantrel.png"

rm -rf dist
mkdir dist
pack=scripts/release/pack.py
shots=("$stage/vantrel.nfo" "$stage/vantrel.png")
$pack dist/vantrel-korvex-party.zip "$stage/party/vantrel.exe" "${shots[@]}"
$pack dist/vantrel-korvex-windows.zip "$stage/windows/vantrel.exe" "${shots[@]}"
$pack dist/vantrel-korvex-linux-x86_64.tar.gz --folder vantrel-korvex-linux-x86_64 \
  "$stage/linux/vantrel" "$stage/linux/vantrel-render" "$stage/linux/README.txt" "${shots[@]}"
$pack dist/vantrel-korvex-web.zip build-web/web/{index.html,page.js,page.css,icon.svg,vantrel.js,vantrel.wasm}
(cd dist && sha256sum vantrel-korvex-* > SHA256SUMS)
echo "release: dist/ made from commit $(git log -1 --format=%h)"
(cd dist && ls -l --time-style=+ vantrel-korvex-* && cat SHA256SUMS)
