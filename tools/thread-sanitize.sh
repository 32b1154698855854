#!/usr/bin/env bash
# Builds mirab65 with ThreadSanitizer in build-tsan/ and runs it where it uses threads (the input
# checker beside the run and its hand-over of the reference-zone file; with --export the household
# table beside the later steps, the digests of the inputs beside the run and the closing of
# replaced files): on the example region with --export, on the same region with the second
# alternative's school file missing (the alternative stops with its household table under way),
# and on a synthetic region of 4800 zones with --export. Any report of ThreadSanitizer fails the
# script.
# BUILD_DIR chooses another build directory, JOBS the number of parallel jobs (default 2).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-tsan}"
jobs="${JOBS:-2}"
scratch="$root/out/thread-sanitize"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRAB65_TESTS=OFF -DMIRAB65_STATIC=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$build" --target mirab65 mkregion -j "$jobs" >/dev/null

export TSAN_OPTIONS="halt_on_error=1:exitcode=86"
rm -rf "$scratch"
mkdir -p "$scratch"

# run NAME WANTED-STATUS DIR: runs mirab65 --export out RUN.CTL in DIR.
failed=0
run() {
  local name="$1" want="$2" dir="$3" status=0
  (cd "$dir" && "$build/mirab65" --export out RUN.CTL >stdout.txt 2>stderr.txt) || status=$?
  if [ "$status" = "$want" ] && ! grep -q "ThreadSanitizer" "$dir/stderr.txt"; then
    echo "ok: $name: exit status $status, no report"
  else
    echo "FAILED: $name: exit status $status ($want expected)"
    sed 's/^/    /' "$dir/stderr.txt" | head -40
    failed=1
  fi
}

cp -r "$root/examples/region" "$scratch/example"
run "example region" 0 "$scratch/example"

cp -r "$root/examples/region" "$scratch/stopped"
rm "$scratch/stopped/SCHOOL.40B"
run "second alternative stopped" 2 "$scratch/stopped"

"$build/mkregion" --zones 4800 --stations 200 --refzones 4000 --seed 14 "$scratch/large"
run "4800 zones" 0 "$scratch/large"

exit "$failed"
