#!/usr/bin/env bash
# Builds mirab65 and its tests in build/ (CMake + Ninja) and runs every test.
# BUILD_DIR chooses another build directory, JOBS the number of parallel jobs (default 2).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-2}"

cmake -S "$root" -B "$build" -G Ninja -DMIRAB65_TESTS=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
