#!/usr/bin/env bash
# End-to-end benchmarks: builds mirab65 and mkregion in build/, generates synthetic regions of
# 500, 1000, 2000 and 4800 internal zones (each with 200 external stations and up to 4000
# reference zones) in out/bench, runs one alternative on each and prints a table of the wall
# time and peak memory of the run beside the time `cat` takes to read the same input files, what
# the input checker adds to the run (the run without --no-check against the run with it), and
# what --export (the files for today's tools and the summary page) adds to the run.
#
# Each time is the best of REPEAT runs (default 5) on warm files; the processor time (user and
# system) of the run is shown too. BUILD_DIR chooses another build directory, JOBS the number of
# parallel build jobs (default 2), MIRAB65 another binary to time; an argument names another
# scratch directory. Needs python3 for the timing (os.wait4).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-2}"
scratch="${1:-$root/out/bench}"

cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mirab65 mkregion -j "$jobs" >/dev/null
binary="$(cd "$(dirname "${MIRAB65:-$build/mirab65}")" && pwd)/$(basename "${MIRAB65:-$build/mirab65}")"

mkdir -p "$scratch"
scratch="$(cd "$scratch" && pwd)"
# zones stations reference-zones seed
sizes=("500 200 500 11" "1000 200 1000 12" "2000 200 2000 13" "4800 200 4000 14")
dirs=()
for size in "${sizes[@]}"; do
  read -r zones stations refs seed <<<"$size"
  dir="$scratch/z$zones"
  rm -rf "$dir"
  "$build/mkregion" --zones "$zones" --stations "$stations" --refzones "$refs" --seed "$seed" "$dir/in"
  dirs+=("$dir,$zones,$refs")
done

python3 - "$binary" "${REPEAT:-5}" "${dirs[@]}" <<'EOF'
import os, shutil, subprocess, sys, time

binary, repeat, dirs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]

def timed(args, cwd):
    """Wall time (s), processor time (s), peak resident memory (KiB) and exit status of one process."""
    start = time.perf_counter()
    proc = subprocess.Popen(args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    return (time.perf_counter() - start, usage.ru_utime + usage.ru_stime, usage.ru_maxrss,
            os.waitstatus_to_exitcode(status))

rows = []
for entry in dirs:
    d, zones, refs = entry.rsplit(',', 2)
    zones, refs = int(zones), int(refs)
    inputs = os.path.join(d, 'in')
    names = sorted(os.listdir(inputs))
    size = sum(os.path.getsize(os.path.join(inputs, n)) for n in names)
    run_dir = os.path.join(d, 'run')
    best = {'plain': float('inf'), 'checked': float('inf'), 'export': float('inf')}
    cat_best, cpu_best, peak = float('inf'), float('inf'), 0
    variants = (('plain', ['--no-check', 'RUN.CTL']), ('checked', ['RUN.CTL']), ('export', ['--export', 'out', 'RUN.CTL']))
    for k in range(repeat + 1):  # the first round warms the file cache and is not counted
        cat_t, _, _, _ = timed(['cat'] + names, inputs)
        # The run without the checker, with it (as by default) and with --export, each in a fresh
        # copy, one after the other so that all meet the machine in the same state.
        for name, args in variants:
            shutil.rmtree(run_dir, ignore_errors=True)
            # The inputs linked, not copied: the copies' writing back to the disk would land in
            # the runs that follow. The run only reads them.
            shutil.copytree(inputs, run_dir, copy_function=os.link)
            t, cpu_t, rss, status = timed([binary] + args, run_dir)
            if status != 0:
                sys.exit('%s: mirab65 %s ended with exit status %d' % (run_dir, ' '.join(args), status))
            if not k:
                continue
            best[name] = min(best[name], t)
            if name == 'plain':
                cpu_best, peak = min(cpu_best, cpu_t), max(peak, rss)
        if k:
            cat_best = min(cat_best, cat_t)
    rows.append((zones, refs, size / 1e6, cat_best * 1e3, best['plain'] * 1e3, cpu_best * 1e3, peak / 1024,
                 best['checked'] * 1e3, best['export'] * 1e3))

print()
print('| internal zones | reference zones | input MB | cat ms | mirab65 ms | mirab65 / cat | mirab65 CPU ms | peak MB'
      ' | us per zone | checked ms | the checker adds | --export ms | --export adds |')
print('|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|')
for zones, refs, mb, cat_ms, run_ms, cpu_ms, peak, checked_ms, export_ms in rows:
    print('| %d | %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f%% | %.1f | %.0f%% |'
          % (zones, refs, mb, cat_ms, run_ms, run_ms / cat_ms, cpu_ms, peak, run_ms * 1e3 / zones, checked_ms,
             100 * (checked_ms / run_ms - 1), export_ms, 100 * (export_ms / checked_ms - 1)))
zones, refs, mb, cat_ms, run_ms, cpu_ms, peak, checked_ms, export_ms = rows[-1]
print()
print('largest region: %.1f x the cat time (target 5), peak %.1f MB (target 64); time per zone from %d to %d'
      ' zones grows %.2f x (linear: 1); the input checker adds %.0f%% (target 10%%); --export adds %.0f%%'
      ' (target 20%%)'
      % (run_ms / cat_ms, peak, rows[1][0], zones, (run_ms / zones) / (rows[1][4] / rows[1][0]),
         100 * (checked_ms / run_ms - 1), 100 * (export_ms / checked_ms - 1)))
EOF
