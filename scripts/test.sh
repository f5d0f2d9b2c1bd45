#!/usr/bin/env bash
# Builds every configuration (Linux, 32-bit Windows, the Windows party build and the web, CMakePresets.json)
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
cmake --preset linux
cmake --preset windows
cmake --preset windows-party
cmake --preset web
cmake --build --preset linux -j "$jobs"
cmake --build --preset windows -j "$jobs"
cmake --build --preset windows-party -j "$jobs"
cmake --build --preset web -j "$jobs"
ctest --preset linux -j "$jobs"
