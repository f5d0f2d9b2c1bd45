#!/usr/bin/env bash
# Installs every Debian package that building, running and testing vantrel needs, and the browser tests' npm
# packages (tests/web). Idempotent: what is already present is left alone. Runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libbenchmark-dev
  libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils
  libstb-dev
  libsdl2-dev libgtk-3-dev libimgui-dev
  glslang-tools glslang-dev
  mingw-w64 g++-mingw-w64-i686
  wine wine32 libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386 libglx0:i386
  xvfb xdotool x11-utils imagemagick
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  xfwm4 xfce4-panel
  pulseaudio pulseaudio-utils
  ffmpeg sox parallel
  emscripten node-acorn nodejs chromium firefox-esr
)

# UPX 4, the packer of the party build: Debian 12 has it only in its backports suite.
backportsPackages=(upx-ucl)

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

# "URI|COMPONENTS|SIGNED-BY" of every enabled binary source of the machine whose suite is $1, one a line, from
# the one-line lists and the deb822 .sources files alike.
sourcesOfSuite() {
  local lists=() stanzas=()
  [ -f /etc/apt/sources.list ] && lists+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && lists+=("$f"); done
  for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && stanzas+=("$f"); done
  if [ ${#lists[@]} -gt 0 ]; then
    awk -v suite="$1" '$1 == "deb" {
        i = 2; signedBy = ""
        if ($i ~ /^\[/)   # [options]
          for (; i <= NF; i++) {
            option = $i; gsub(/[][]/, "", option)
            if (option ~ /^signed-by=/) { signedBy = option; sub(/^signed-by=/, "", signedBy) }
            if ($i ~ /\]$/) { i++; break }
          }
        if ($(i + 1) != suite) next
        components = ""
        for (j = i + 2; j <= NF && $j !~ /^#/; j++) components = components (components == "" ? "" : " ") $j
        print $i "|" components "|" signedBy
      }' "${lists[@]}"
  fi
  if [ ${#stanzas[@]} -gt 0 ]; then
    awk -v suite="$1" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no" && (" " suites " ") ~ (" " suite " "))
          print uris "|" components "|" signedBy
        types = uris = suites = components = signedBy = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[A-Za-z-]+:/ {
        field = tolower($1); sub(/:$/, "", field)
        value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        if (field == "types") types = value
        else if (field == "uris") { split(value, u, " "); uris = u[1] }
        else if (field == "suites") suites = value
        else if (field == "components") components = value
        else if (field == "signed-by" && value ~ /^\//) signedBy = value   # a key file, not an inline key
        else if (field == "enabled") enabled = tolower(value)
      }
      END { flush() }' "${stanzas[@]}"
  fi
}

# Adds the backports suite of this Debian release from the same mirror and components as the machine's own
# Debian sources, once: nothing is written when some source already names the suite.
addBackportsSuite() {
  local codename backports source uri components signedBy
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { echo "setup: no Debian release name in /etc/os-release" >&2; exit 1; }
  backports=$codename-backports
  [ -z "$(sourcesOfSuite "$backports")" ] || return 0
  source=$(sourcesOfSuite "$codename" | head -n 1)
  [ -n "$source" ] || { echo "setup: no Debian source for $codename to take the backports mirror from" >&2; exit 1; }
  IFS='|' read -r uri components signedBy <<<"$source"
  {
    echo "# The backports suite of $codename from the machine's own Debian mirror (written by vantrel's setup.sh)."
    echo "Types: deb"
    echo "URIs: $uri"
    echo "Suites: $backports"
    echo "Components: $components"
    [ -z "$signedBy" ] || echo "Signed-By: $signedBy"
  } | "${sudo[@]}" tee /etc/apt/sources.list.d/vantrel-backports.sources >/dev/null
  echo "setup: added $backports from $uri ($components)"
  need_update=1
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
  need_update=1
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=() missingBackports=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
for p in "${backportsPackages[@]}"; do installed "$p" || missingBackports+=("$p"); done
[ ${#missingBackports[@]} -eq 0 ] || addBackportsSuite

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ] || [ ${#missingBackports[@]} -gt 0 ] || [ "${need_update:-0}" = 1 ]; then
  "${sudo[@]}" apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ${#missingBackports[@]} -gt 0 ]; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  "${sudo[@]}" apt-get install -y -q --no-install-recommends -t "$codename-backports" "${missingBackports[@]}"
fi
# Debian's nodejs comes without npm; a Node.js that brings its own keeps it.
if ! command -v npm >/dev/null; then
  "${sudo[@]}" apt-get install -y -q --no-install-recommends npm
fi
# puppeteer-core drives Debian's chromium and firefox-esr and downloads no browser.
webTests=$(cd "$(dirname "$0")/../tests/web" && pwd)
if [ ! -f "$webTests/node_modules/.package-lock.json" ] ||
   [ "$webTests/package-lock.json" -nt "$webTests/node_modules/.package-lock.json" ]; then
  npm ci --prefix "$webTests" --no-audit --no-fund
fi
echo "setup: all packages present"
