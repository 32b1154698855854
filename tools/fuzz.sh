#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) in build-fuzz/, runs every input of the committed corpus once (ctest), and then
# fuzzes each target for a bounded time starting from its corpus. New inputs go to
# build-fuzz/work/<target>/, never into the committed corpus; a crash, a sanitizer report, a
# leak or a hang (an input taking more than 10 seconds) stops the script with the report and
# leaves the input in build-fuzz/findings/.
# BUILD_DIR chooses another build directory, JOBS the number of build jobs (default 2),
# FUZZ_SECONDS the time per target (default 3: about a minute for all), CXX_CLANG the compiler
# (default clang++). Arguments name targets to fuzz (default all).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-fuzz}"
jobs="${JOBS:-2}"
seconds="${FUZZ_SECONDS:-3}"
compiler="${CXX_CLANG:-clang++}"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIRAB65_FUZZ=ON -DMIRAB65_TESTS=OFF
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for d in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi
mkdir -p "$build/findings"
for t in "${targets[@]}"; do
  mkdir -p "$build/work/$t"
  log="$build/findings/$t.log"
  echo "== fuzz_$t for $seconds s"
  status=0
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" "$build/work/$t" "$root/fuzz/corpus/$t" > "$log" 2>&1 || status=$?
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units' "$log" || true
  if [ "$status" -ne 0 ]; then
    # The report and the input that caused it (a crash, a sanitizer report, a hang, a leak).
    grep -E -A30 '^==[0-9]+==|runtime error|ERROR: libFuzzer' "$log" | head -60 || tail -30 "$log"
    echo "finding of fuzz_$t (exit status $status): $(ls "$build/findings/$t-"* 2>/dev/null)"
    exit 1
  fi
done
