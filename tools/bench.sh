#!/usr/bin/env bash
# End-to-end benchmark on the largest benchmark region (4800 internal zones, 200 external
# stations, 4000 reference zones, 23 MB of input): the run, the run with --no-check and the run
# with --export, each timed against `cat` of its input files and against the digit-converting
# reader (benchmarks/digit_reader.c: reads the same files and converts every run of digits to a
# number once), as the medians of RUNS pairs (default 15) taken by farm-bench; then the
# instruction counts of callgrind (all threads) and the peak memory of /usr/bin/time -v.
#
# BUILD_DIR chooses another build directory, MIRAB65 another binary, RUNS the number of pairs;
# an argument names another scratch directory. Needs farm-bench, valgrind and /usr/bin/time.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
runs="${RUNS:-15}"
scratch="${1:-$root/out/bench}"

cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mirab65 mkregion -j "${JOBS:-2}" >/dev/null
binary="$(cd "$(dirname "${MIRAB65:-$build/mirab65}")" && pwd)/$(basename "${MIRAB65:-$build/mirab65}")"
mkdir -p "$scratch"
scratch="$(cd "$scratch" && pwd)"
reader="$scratch/digit_reader"
cc -O2 -o "$reader" "$root/benchmarks/digit_reader.c"

region="$scratch/z4800"
rm -rf "$region"
"$build/mkregion" --zones 4800 --stations 200 --refzones 4000 --seed 14 "$region/in" >/dev/null
inputs=$(cd "$region/in" && ls | tr '\n' ' ')
run="$region/run"
rm -rf "$run"
cp -r "$region/in" "$run"

median_ratio() {  # the median of the pairs' wall-time ratios A/B in a farm-bench report
  awk '/^A\/B wall/ {print $4}'
}

printf '%s\n' "| run | wall / cat (median) | wall / digit reader (median) | instructions | peak MB |" "|---|---:|---:|---:|---:|"
for variant in default no-check export; do
  case $variant in
    default) args="RUN.CTL" ;;
    no-check) args="--no-check RUN.CTL" ;;
    export) args="--export out RUN.CTL" ;;
  esac
  cmd="cd '$run' && exec '$binary' $args >/dev/null 2>&1"
  vs_cat=$(farm-bench -n "$runs" --timeout 600 --vs "sh -c 'cd $run && exec cat $inputs >/dev/null'" -- sh -c "$cmd" 2>&1 | median_ratio)
  vs_reader=$(farm-bench -n "$runs" --timeout 600 --vs "sh -c 'cd $run && exec $reader $inputs >/dev/null'" -- sh -c "$cmd" 2>&1 | median_ratio)
  instructions=$(cd "$run" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" $args 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
  peak=$(cd "$run" && /usr/bin/time -v "$binary" $args 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
  printf '| %s | %s | %s | %s | %.1f |\n' "$variant" "$vs_cat" "$vs_reader" "$instructions" "$(echo "$peak / 1024" | bc -l)"
done
reader_instructions=$(cd "$run" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$reader" $inputs 2>&1 >/dev/null |
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
echo
echo "digit-converting reader: $reader_instructions instructions"
