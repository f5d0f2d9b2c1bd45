#!/usr/bin/env bash
# Builds both configurations (Linux and 32-bit Windows) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_WINDOWS_DIR="$PWD/build-windows"
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
cmake --build build-windows -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
