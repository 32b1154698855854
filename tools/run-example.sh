#!/usr/bin/env bash
# Installs what the build lacks (tools/install-deps.sh program: on Debian or Ubuntu, with apt-get),
# builds the program in build/ and runs it on the example region (examples/region) in a fresh
# scratch copy, out/example: prints the console and lists the files the run wrote. A build/ made
# here has the tests off (no test tools needed); tools/test.sh turns them on in the same build/
# and reuses what was built. BUILD_DIR chooses another build directory, JOBS the number of
# parallel jobs (default 2); an argument names another scratch directory.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-2}"
scratch="${1:-$root/out/example}"

"$root/tools/install-deps.sh" program
# A build directory configured before (by tools/test.sh, say) is built as it is.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIRAB65_TESTS=OFF >/dev/null
fi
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
