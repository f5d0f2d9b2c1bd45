#!/usr/bin/env bash
# Builds both configurations (Linux and 32-bit Windows, CMakePresets.json) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
cmake --preset linux
cmake --preset windows
cmake --build --preset linux -j "$jobs"
cmake --build --preset windows -j "$jobs"
ctest --preset linux -j "$jobs"
