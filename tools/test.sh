#!/usr/bin/env bash
# Installs what the build and the tests lack (tools/install-deps.sh program test: on Debian or
# Ubuntu, with apt-get), builds mirab65 and its tests in build/ (CMake + Ninja) and runs every
# test. What tools/run-example.sh built in build/ is reused: turning the tests on changes nothing
# the program is built from.
# BUILD_DIR chooses another build directory, JOBS the number of parallel jobs (default 2).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-2}"

"$root/tools/install-deps.sh" program test
cmake -S "$root" -B "$build" -G Ninja -DMIRAB65_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
