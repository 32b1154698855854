#!/usr/bin/env bash
# Makes the seed corpus fuzz/corpus/<target>/ from the example region and the small region of
# the fuzz targets: whole files as they are, one corpus file each (the record target takes
# them in chunks). Inputs of findings, named regression-*, are kept. Needs a fuzz build (the
# region_files tool): fuzz/make-corpus.sh [BUILD_DIR], by default build-fuzz.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-fuzz}"
files="$(mktemp -d)"
trap 'rm -rf "$files"' EXIT
"$build/fuzz/fuzz_region_files" "$files"

corpus="$root/fuzz/corpus"
# The seeds are made afresh; the inputs of findings (regression-*) stay.
[ -d "$corpus" ] && find "$corpus" -type f ! -name 'regression-*' -delete
# take TARGET REGION FILE...: copies the named files of a region into the target's corpus.
take() {
  local target="$1" region="$2"
  shift 2
  mkdir -p "$corpus/$target"
  for f in "$@"; do
    [ -f "$files/$region/$f" ] && cp "$files/$region/$f" "$corpus/$target/$region-$f"
  done
  return 0
}

inputs=(QORVEX.CTL RUN.CTL PROFILE.MAS ATXY_35.DAT ATXY_40.DAT ZDATA1B.35A ZDATA1B.40B ZDATA2XY.TEM STP60XY.SYN
        ZDATA3B.35A ZDATA3B.40B GRATEBXY.SYN aown_XY.csv SCHOOL.35A SCHOOL.40B ZDATA4B.35A ZDATA4B.40B
        STP60.TEM AUTO.TEM PRODS.XY)
# The record target reads every line with every layout: its seeds are chunks of four lines.
mkdir -p "$corpus/record"
for region in example small; do
  for f in "${inputs[@]}"; do
    [ -f "$files/$region/$f" ] && split -l 4 -d -a 3 "$files/$region/$f" "$corpus/record/$region-$f-"
  done
done
for region in example small; do
  take readat65_areatype "$region" ATXY_35.DAT ATXY_40.DAT
  take readat65_households "$region" ZDATA1B.35A ZDATA1B.40B
  take readat65_employment "$region" ZDATA2XY.TEM
  take stp60 "$region" STP60XY.SYN
  take readspgn "$region" ZDATA3B.35A ZDATA3B.40B
  take readrate "$region" GRATEBXY.SYN
  take makeseed_aown "$region" aown_XY.csv
  take calcpa65_school "$region" SCHOOL.35A SCHOOL.40B
  take school65_school "$region" SCHOOL.35A SCHOOL.40B
  take school65_productions "$region" PRODS.XY
  take stations "$region" ZDATA4B.35A ZDATA4B.40B
  take a1deck65 "$region" AUTO.TEM
  take qorvex "$region" QORVEX.CTL
  take run_control "$region" RUN.CTL
  take profile "$region" PROFILE.MAS
  take run_rates "$region" GRATEBXY.SYN
  take run_households "$region" ZDATA1B.35A
done
find "$corpus" -type f | wc -l
