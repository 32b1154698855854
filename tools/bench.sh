#!/usr/bin/env bash
# End-to-end benchmark on the largest benchmark region (4800 internal zones, 200 external
# stations, 4000 reference zones, 23 MB of input): the run, the run with --no-check and the run
# with --export, each timed against `cat` of its input files and against the digit-converting
# reader (benchmarks/digit_reader.c: reads the same files and converts every run of digits to a
# number once), as the medians of the wall-time ratios of RUNS pairs (default 15) taken by
# tools/paired_time.py; then the instruction counts of callgrind (all threads) and the peak memory
# of /usr/bin/time -v. After the table: the run with --export against the run without it (wall and
# CPU time), and the least work of --export: the CPU time of the SHA-256 of every input file and
# of every exported file (openssl dgst, which uses the processor's SHA instructions where it has
# them) and of writing the exported files once into a fresh file, as a share of the plain run's
# CPU time. Last, where the Python package is built: mirab65.run on the region, its DataFrames
# built, against the command-line run, and read_inputs + write of the region against a copy of
# its files (tools/python_bench.py, in pairs as paired_time.py takes them).
#
# BUILD_DIR chooses another build directory, MIRAB65 another binary, RUNS the number of pairs;
# an argument names another scratch directory. Needs python3, valgrind and /usr/bin/time; the
# least-work line needs openssl and is skipped with a note without it.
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

paired() {  # paired CMD A...: the paired_time.py table of CMD A against the command line in $vs
  python3 "$root/tools/paired_time.py" -n "$runs" --vs "$vs" -- "$@"
}
field() {  # field ROW COLUMN: of a paired_time.py table on standard input (wall or cpu; 2 A, 3 B, 4 A/B)
  awk -v row="$1" -v col="$2" '$1 == row {print $col}'
}

printf '%s\n' "| run | wall / cat (median) | wall / digit reader (median) | instructions | peak MB |" "|---|---:|---:|---:|---:|"
for variant in default no-check export; do
  case $variant in
    default) args="RUN.CTL" ;;
    no-check) args="--no-check RUN.CTL" ;;
    export) args="--export out RUN.CTL" ;;
  esac
  cmd="cd '$run' && exec '$binary' $args >/dev/null 2>&1"
  vs="sh -c $(printf %q "cd '$run' && exec cat $inputs >/dev/null")"
  vs_cat=$(paired sh -c "$cmd" | field wall 4)
  vs="sh -c $(printf %q "cd '$run' && exec '$reader' $inputs >/dev/null")"
  vs_reader=$(paired sh -c "$cmd" | field wall 4)
  instructions=$(cd "$run" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" $args 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
  peak=$(cd "$run" && /usr/bin/time -v "$binary" $args 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
  printf '| %s | %s | %s | %s | %.1f |\n' "$variant" "$vs_cat" "$vs_reader" "$instructions" "$(echo "$peak / 1024" | bc -l)"
done
reader_instructions=$(cd "$run" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$reader" $inputs 2>&1 >/dev/null |
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
echo
echo "digit-converting reader: $reader_instructions instructions"

# The run with --export against the run without it; the second's CPU time is the measure of the
# least work below.
vs="sh -c $(printf %q "cd '$run' && exec '$binary' RUN.CTL >/dev/null 2>&1")"
report=$(paired sh -c "cd '$run' && exec '$binary' --export out RUN.CTL >/dev/null 2>&1")
plain_cpu=$(field cpu 3 <<<"$report")
printf -- '--export out against the plain run: wall %s, CPU %s (medians of the pair ratios; medians %s ms against %s ms of wall time, %s ms against %s ms of CPU time)\n' \
  "$(field wall 4 <<<"$report")" "$(field cpu 4 <<<"$report")" "$(field wall 2 <<<"$report")" \
  "$(field wall 3 <<<"$report")" "$(field cpu 2 <<<"$report")" "$plain_cpu"

# The least work of --export: hashing every input and every exported file, and writing the
# exported files once (to a fresh file, removed before each copy, so that no run overwrites the
# pages of the one before). Both are timed as one pair; their CPU times include the start of
# their processes (sh and rm for the copy, openssl for the hashing).
if command -v openssl >/dev/null; then
  exported=("$run"/out/*)
  hashed=()
  for name in $inputs; do hashed+=("$run/$name"); done
  hashed+=("${exported[@]}")
  copy="$scratch/export-copy"
  vs="sh -c $(printf %q "rm -f '$copy' && exec cat $(printf "'%s' " "${exported[@]}")> '$copy'")"
  report=$(paired openssl dgst -sha256 "${hashed[@]}")
  rm -f "$copy"
  hash_cpu=$(field cpu 2 <<<"$report")
  copy_cpu=$(field cpu 3 <<<"$report")
  hash_mb=$(du -cb "${hashed[@]}" | awk 'END {printf "%.1f", $1 / 1e6}')
  copy_mb=$(du -cb "${exported[@]}" | awk 'END {printf "%.1f", $1 / 1e6}')
  awk -v h="$hash_cpu" -v c="$copy_cpu" -v p="$plain_cpu" -v hf="${#hashed[@]}" -v hm="$hash_mb" \
      -v cf="${#exported[@]}" -v cm="$copy_mb" 'BEGIN {
    printf "least work of --export: SHA-256 of %d files (%s MB) %.1f ms CPU + writing the %d exported files (%s MB) %.1f ms CPU = %.1f ms, %.2f of the plain run'"'"'s CPU time (%.1f ms)\n",
      hf, hm, h, cf, cm, c, h + c, (h + c) / p, p
  }'
else
  echo "least work of --export: skipped, openssl not found"
fi

# The Python package (where the build has it), with Debian's python3.
if cmake --build "$build" --target mirab65_python -j "${JOBS:-2}" >/dev/null 2>&1; then
  echo
  PYTHONPATH="$build/python" /usr/bin/python3 "$root/tools/python_bench.py" -n "$runs" "$binary" "$region/in" "$scratch/python"
else
  echo
  echo "Python package: skipped, not built (python3-dev and pybind11-dev are needed)"
fi
