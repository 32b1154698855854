#!/usr/bin/env bash
# Tests the Windows executable under wine: cross-builds mirab65.exe (tools/windows-build.sh), runs
# it on the example region and compares every file it writes, and its console and exit status,
# with the expected ones (tools/compare_outputs.py: byte for byte, the clock line of the report's
# title page excepted). Then checks the exit statuses of a fatal stop and of a diagnostic.
#
#   tools/windows-test.sh [EXPECTED]
#
# The runs, each in a fresh copy of examples/region:
#   region   mirab65.exe RUN.CTL: both alternatives in one run (the second replaces the files of
#            the first, except ZAP.TEM, which collects both)
#   first    the first alternative of RUN.CTL alone, so its own files are compared too
#   unicode  as region, in a directory and with a run control file whose names have letters
#            outside any one code page (Windows passes them to the program as wide strings)
#   export   as region with --export out: the same console and files, and the export files of
#            the Linux build but the OMX files (no HDF5 on Windows)
# EXPECTED, when given, is a directory with a subdirectory per run (region/, first/) holding the
# files that run writes, stdout.txt (its console, lines ending with LF) and exit.txt (its exit
# status). Without it, the region run is compared with the hand-checked expected files that the
# Linux end-to-end test uses (tests/e2e/expected). Runs without expected files are compared with
# what the Linux build writes on the same run (built in BUILD_DIR, default build/, or LINUX_BINARY).
# WIN_BUILD_DIR chooses the Windows build directory (default build-win/, which also holds the
# private wine prefix), JOBS the number of parallel jobs (default 2). Scratch files go to
# out/windows-test.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
expected="${1:-}"
jobs="${JOBS:-2}"
wbuild="${WIN_BUILD_DIR:-$root/build-win}"
scratch="$root/out/windows-test"
region="$root/examples/region"

if [ -n "$expected" ]; then
  [ -d "$expected" ] || { echo "no directory $expected" >&2; exit 2; }
  expected="$(cd "$expected" && pwd)"
fi
for tool in wine wineserver x86_64-w64-mingw32-objdump python3; do
  command -v "$tool" >/dev/null || { echo "windows-test: $tool is not installed" >&2; exit 1; }
done

WIN_BUILD_DIR="$wbuild" JOBS="$jobs" "$root/tools/windows-build.sh"
exe="$wbuild/mirab65.exe"

export WINEPREFIX="$wbuild/wineprefix" WINEDEBUG=-all WINEARCH=win64
# Wine maps the names of Linux files to Windows ones through the locale's character set: UTF-8,
# as the scratch directories' names are written.
export LC_ALL=C.UTF-8
# The prefix is made once; that takes a while, and wine says so on standard error.
[ -f "$WINEPREFIX/system.reg" ] || wine wineboot --init >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

rm -rf "$scratch"
mkdir -p "$scratch"

# By default the region run is held against the project's hand-checked expected files.
if [ -z "$expected" ]; then
  expected="$scratch/expected"
  mkdir -p "$expected/region"
  for f in "$root"/tests/e2e/expected/*; do
    case "$(basename "$f")" in *.md) ;; *) cp "$f" "$expected/region/" ;; esac
  done
  echo 0 >"$expected/region/exit.txt"
fi

passed=0
failed=0
pass() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }

# fresh_region DIR: a copy of the example region's input files.
fresh_region() {
  mkdir -p "$1"
  for f in "$region"/*; do
    [ "$(basename "$f")" = README.md ] || cp "$f" "$1"/
  done
}

# control_file RUN: the run control file of a run, made in the current directory where needed.
control_file() {
  case "$1" in
    first)
      # One alternative is seven lines; "99" as its separator ends the run there.
      { head -n 6 RUN.CTL; printf '99\n'; } >FIRST.CTL
      echo FIRST.CTL ;;
    unicode)
      cp RUN.CTL "运行 RÜN.CTL"
      echo "运行 RÜN.CTL" ;;
    *) echo RUN.CTL ;;
  esac
}

# run_in WORK DEST RUN PROGRAM...: runs the program on a fresh region in WORK; moves the files
# it wrote to DEST with its console (stdout.raw, stderr.txt) and exit.txt.
run_in() {
  local work="$1" dest="$2" run="$3"
  shift 3
  fresh_region "$work"
  mkdir -p "$dest"
  local ctl status=0
  ctl="$(cd "$work" && control_file "$run")"
  local inputs
  inputs="$(ls -A "$work")"
  (cd "$work" && "$@" "$ctl" >"$dest/stdout.raw" 2>"$dest/stderr.txt") || status=$?
  echo "$status" >"$dest/exit.txt"
  for f in "$work"/* "$work"/.[!.]*; do
    [ -e "$f" ] || continue
    grep -qxF "$(basename "$f")" <<<"$inputs" || mv "$f" "$dest"/
  done
}

# The console ends its lines with LF on Windows as on Linux (the output files with CR LF):
# fails on any CR in it.
windows_console() {
  mv "$1/stdout.raw" "$1/stdout.txt"
  if grep -q $'\r' "$1/stdout.txt"; then
    echo "  stdout: a CR in the console"
    return 1
  fi
}

# linux_program: sets linux_binary to the Linux build's program (LINUX_BINARY, or built in BUILD_DIR,
# default build/), which the runs without expected files and the command-line cases compare with.
linux_binary=""
linux_program() {
  if [ -z "$linux_binary" ]; then
    if [ -n "${LINUX_BINARY:-}" ]; then
      linux_binary="$LINUX_BINARY"
    else
      local build="${BUILD_DIR:-$root/build}"
      cmake -S "$root" -B "$build" -G Ninja >/dev/null
      cmake --build "$build" --target mirab65 -j "$jobs" >/dev/null
      linux_binary="$build/mirab65"
    fi
  fi
}

# reference_for RUN: sets ref to the directory of the run's expected files, running the Linux
# build for them where EXPECTED has none (once for each run).
reference_for() {
  local run="$1"
  if [ -n "$expected" ] && [ -d "$expected/$run" ]; then
    ref="$expected/$run"
    return
  fi
  ref="$scratch/linux/$run"
  [ -d "$ref" ] && return
  linux_program
  run_in "$scratch/linux-work/$run" "$ref" "$run" "$linux_binary"
  mv "$ref/stdout.raw" "$ref/stdout.txt"
  rm "$ref/stderr.txt"
}

if [ -n "$expected" ] && [ ! -d "$expected/region" ] && [ ! -d "$expected/first" ]; then
  echo "$expected has neither region/ nor first/: nothing to compare with" >&2
  exit 2
fi

# compare_run RUN WORKDIR: runs the Windows executable and compares what it wrote.
compare_run() {
  local run="$1" work="$2" ref_run="$1"
  [ "$run" = unicode ] && ref_run=region
  local dest="$scratch/windows/$run"
  reference_for "$ref_run"
  run_in "$work" "$dest" "$run" wine "$exe"
  local ok=1
  windows_console "$dest" || ok=0
  if [ -s "$dest/stderr.txt" ]; then
    echo "  stderr:"
    sed 's/^/    /' "$dest/stderr.txt"
    ok=0
  fi
  rm "$dest/stderr.txt"
  python3 "$root/tools/compare_outputs.py" "$ref" "$dest" || ok=0
  if [ "$ok" = 1 ]; then
    pass "$run: every file written under wine is the same as in $ref"
  else
    fail "$run: the files written under wine differ from $ref"
  fi
}

compare_run region "$scratch/windows-work/region"
compare_run first "$scratch/windows-work/first"
compare_run unicode "$scratch/windows-work/région-区域"

# A fatal stop: no area-type file for the first alternative's year.
work="$scratch/windows-work/fatal"
fresh_region "$work"
rm "$work/ATXY_35.DAT"
status=0
(cd "$work" && wine "$exe" RUN.CTL >stdout.raw 2>stderr.txt) || status=$?
last="$(tail -n 2 "$work/stdout.raw")"
want=$' FILE ATXX_{Year}.DAT NOT PRESENT\n ABNORMAL STOP'
# Standard error holds the input checker's warnings (the missing file), nothing else.
if [ "$status" = 1 ] && [ "$last" = "$want" ] && ! grep -q $'\r' "$work/stdout.raw" &&
  grep -q '^mirab65: warning: ATXY_35.DAT' "$work/stderr.txt" && ! sed 's/\r$//' "$work/stderr.txt" | grep -qv '^mirab65: warning: '; then
  pass "fatal stop: exit status 1, the console ends with its two lines, the checker warned"
else
  fail "fatal stop: exit status $status (1 expected), console ends with:"
  echo "$last" | sed 's/^/    /'
fi

# A run-time diagnostic: no suite control file.
work="$scratch/windows-work/diagnostic"
fresh_region "$work"
rm "$work/QORVEX.CTL"
status=0
(cd "$work" && wine "$exe" RUN.CTL >stdout.raw 2>stderr.txt) || status=$?
err="$(sed 's/\r$//' "$work/stderr.txt")"
if [ "$status" = 2 ] && [[ "$err" == "mirab65: QORVEX.CTL: file not found"* ]] && [ ! -s "$work/stdout.raw" ]; then
  pass "diagnostic: exit status 2, standard error names the missing file"
else
  fail "diagnostic: exit status $status (2 expected), standard error:"
  echo "$err" | sed 's/^/    /'
fi

# The command line: each call gives the same standard output, standard error (line ends aside),
# exit status and files under wine as the Linux build gives. Each runs in a fresh region that
# also holds the ZAP.TEM of an earlier run, a copy of the run control file named -RUN.CTL and a
# second copy of the region in region/.

# cli_run DIR PROGRAM... ARGS: the call in a fresh region in DIR; leaves out, err (CRs dropped),
# status and files (every file with its checksum; the report's with its name only, as its title
# page carries the time of the run) in DIR.
cli_run() {
  local dir="$1"
  shift
  rm -rf "$dir"
  fresh_region "$dir/work"
  fresh_region "$dir/work/region"
  cp "$dir/work/RUN.CTL" "$dir/work/-RUN.CTL"
  printf '     1         5         0         0         0         0         0         0         0\r\n' >"$dir/work/ZAP.TEM"
  local status=0
  (cd "$dir/work" && "$@" >"$dir/out" 2>"$dir/err.raw") || status=$?
  echo "$status" >"$dir/status"
  tr -d '\r' <"$dir/err.raw" >"$dir/err"
  (cd "$dir/work" && find . -type f ! -name 'GEN*.OUT' -exec md5sum {} + | sort -k2; find . -name 'GEN*.OUT' | sort) >"$dir/files"
}

linux_program
cli_case() {
  local name="$1"
  shift
  cli_run "$scratch/cli/linux" "$linux_binary" "$@"
  cli_run "$scratch/cli/windows" wine "$exe" "$@"
  local differs=""
  for part in out err status files; do
    cmp -s "$scratch/cli/linux/$part" "$scratch/cli/windows/$part" || differs="$differs $part"
  done
  if [ -z "$differs" ]; then
    pass "command line $name: the same as on Linux (exit status $(cat "$scratch/cli/windows/status"))"
  else
    fail "command line $name: differs from Linux in:$differs"
    diff "$scratch/cli/linux/err" "$scratch/cli/windows/err" | sed 's/^/    /' | head -5
  fi
}
cli_case "without an argument"
cli_case "with two arguments" RUN.CTL RUN.CTL
cli_case "--help" --help
cli_case "-h" -h
cli_case "with an unknown option" --bogus RUN.CTL
cli_case "with -C to a missing directory" -C nowhere RUN.CTL
cli_case "with -- before a name that begins with -" -- -RUN.CTL
cli_case "with -C to a subdirectory" -C region RUN.CTL

# --export: the console, exit status and legacy files of a run without it (held against the
# region run's reference); the export files of the Linux build byte for byte, but no OMX file
# (no HDF5 on Windows) and instead one warning for each alternative.
reference_for region
dest="$scratch/windows/export"
run_in "$scratch/windows-work/export" "$dest" region wine "$exe" --export out
run_in "$scratch/linux-work/export" "$scratch/linux/export" region "$linux_binary" --export out
ok=1
windows_console "$dest" || ok=0
err="$(tr -d '\r' <"$dest/stderr.txt")"
rm "$dest/stderr.txt"
want_err=""
for y in 35A 40B; do
  want_err+="mirab65: warning: XY_${y}_school_trips.omx is not written: this program was built without the HDF5 library (see mirab65 --version)"$'\n'
done
if [ "$err" != "${want_err%$'\n'}" ]; then
  echo "  stderr:"
  sed 's/^/    /' <<<"$err"
  ok=0
fi
python3 "$root/tools/compare_outputs.py" "$ref" "$dest" || ok=0
# Every file of the exports, the legacy copies of each alternative (legacy/AREA_YRALT/) included.
exports_of() { (cd "$1" && find . -type f | sed 's|^\./||' | sort | grep -v -e '\.omx$' -e '^summary\.html$' -e '^manifest\.json$'); }
# A file of the exports without what differs from run to run: the run's id.
same_export() { cmp -s <(grep -v '"run_id"' "$1") <(grep -v '"run_id"' "$2"); }
if [ "$(exports_of "$dest/out")" != "$(exports_of "$scratch/linux/export/out")" ] ||
   ! ls "$scratch/linux/export/out" | grep -q '\.omx$' || ls "$dest/out" | grep -q '\.omx$'; then
  echo "  the export files differ from the Linux build's:"
  diff <(ls "$scratch/linux/export/out") <(ls "$dest/out") | sed 's/^/    /'
  ok=0
fi
for f in $(exports_of "$dest/out"); do
  case "$f" in
    # The report's title page carries the clock and the build.
    legacy/*/GEN*.OUT) python3 -c 'import sys
sys.path.insert(0, sys.argv[1])
import compare_outputs
a, b = (open(p, "rb").read() for p in sys.argv[2:4])
sys.exit(compare_outputs.first_difference("GEN.OUT", a, b) is not None)' "$root/tools" "$scratch/linux/export/out/$f" "$dest/out/$f" ||
                         { echo "  out/$f differs from the Linux build's"; ok=0; } ;;
    *) same_export "$dest/out/$f" "$scratch/linux/export/out/$f" || { echo "  out/$f differs from the Linux build's"; ok=0; } ;;
  esac
done
# The manifest lists exactly the files the run wrote, with their sizes (its ids, times and
# digests differ from run to run and from the Linux build, which writes the OMX files too).
python3 - "$dest/out" <<'PY' || ok=0
import json, os, sys
out = sys.argv[1]
with open(os.path.join(out, "manifest.json"), encoding="utf-8") as f:
    m = json.load(f)
listed = {e["path"]: e["bytes"] for e in m["files"]}
present = {os.path.relpath(os.path.join(d, n), out).replace(os.sep, "/"): os.path.getsize(os.path.join(d, n))
           for d, _, names in os.walk(out) for n in names}
present.pop("manifest.json", None)
if listed != present or m["exit_status"] != 0 or m["stop"] is not None:
    print("  manifest.json does not list the files of the run:", sorted(listed), sorted(present))
    sys.exit(1)
PY
if [ "$ok" = 1 ]; then
  pass "--export: the files of the Linux build but the OMX files, one warning for each, legacy files unchanged"
else
  fail "--export: see above"
fi

# --version: the same first line; the features differ (no OMX export on Windows).
status=0
version="$(wine "$exe" --version 2>&1)" || status=$?
if [ "$status" = 0 ] && [ "$(head -n 1 <<<"$version")" = "$("$linux_binary" --version | head -n 1)" ] &&
   grep -q "OMX export: not built in" <<<"$version" && grep -q "JSON export: built in" <<<"$version"; then
  pass "--version: the version of the Linux build, OMX export not built in, JSON export built in"
else
  fail "--version: exit status $status, output:"
  echo "$version" | sed 's/^/    /'
fi

echo "windows: $passed passed, $failed failed"
[ "$failed" = 0 ]
