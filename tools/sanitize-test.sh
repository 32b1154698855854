#!/usr/bin/env bash
# Builds mirab65 and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs every test; the tests that run the program run the sanitized program.
# Any sanitizer report fails the test in which it happens.
# BUILD_DIR chooses another build directory, JOBS the number of parallel jobs (default 2).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-asan}"
jobs="${JOBS:-2}"

# A report ends the process with status 86, which no test expects of the program.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:exitcode=86"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=86"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRAB65_SANITIZE=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
