#!/usr/bin/env bash
# Builds the program alone in build-program/ (no test tools needed) and runs it on the example
# region (examples/region) in a fresh scratch copy, out/example: prints the console and lists the
# files the run wrote. BUILD_DIR chooses another build directory, JOBS the number of parallel
# jobs (default 2); an argument names another scratch directory.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-program}"
jobs="${JOBS:-2}"
scratch="${1:-$root/out/example}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRAB65_TESTS=OFF >/dev/null
cmake --build "$build" --target mirab65 -j "$jobs"

rm -rf "$scratch"
mkdir -p "$scratch"
for f in "$root"/examples/region/*; do
  [ "$(basename "$f")" = README.md ] || cp "$f" "$scratch"/
done
scratch="$(cd "$scratch" && pwd)"

echo "== running mirab65 RUN.CTL in $scratch"
cd "$scratch"
status=0
"$build/mirab65" RUN.CTL || status=$?
echo "== exit status $status"

echo "== files written by the run (in $scratch):"
for f in *; do
  [ -e "$root/examples/region/$f" ] || ls -l "$f"
done
exit "$status"
