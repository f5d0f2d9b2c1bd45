#!/usr/bin/env bash
# Installs every Debian package that building, running and testing vantrel needs, and the browser tests' npm
# packages (tests/web). Idempotent: what is already present is left alone. Runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libbenchmark-dev
  libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils
  libstb-dev
  libsdl2-dev libgtk-3-dev
  glslang-tools
  mingw-w64 g++-mingw-w64-i686
  wine wine32 libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386 libglx0:i386
  xvfb xdotool x11-utils imagemagick
  pulseaudio pulseaudio-utils
  ffmpeg sox
  emscripten node-acorn nodejs chromium
)

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
elif [ "${need_update:-0}" = 1 ]; then
  "${sudo[@]}" apt-get update -q
fi
# Debian's nodejs comes without npm; a Node.js that brings its own keeps it.
if ! command -v npm >/dev/null; then
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends npm
fi
# puppeteer-core drives Debian's chromium and downloads no browser.
webTests=$(cd "$(dirname "$0")/../tests/web" && pwd)
if [ ! -f "$webTests/node_modules/.package-lock.json" ] ||
   [ "$webTests/package-lock.json" -nt "$webTests/node_modules/.package-lock.json" ]; then
  npm ci --prefix "$webTests" --no-audit --no-fund
fi
echo "setup: all packages present"
