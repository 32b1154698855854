#!/usr/bin/env bash
# Installs with apt-get, on Debian or Ubuntu, the packages of the named sets that the machine
# lacks: as root, through sudo otherwise. Where neither can install them, says which packages are
# missing and stops (exit status 1) when a package the build cannot do without is among them.
#
#   tools/install-deps.sh SET...
#
# The sets (tools/run-example.sh installs "program", tools/test.sh "program test", .ci/run all):
#   program  the compiler and build tools, nettle (the SHA-256 of the export manifest); the optional
#            libraries of the features around the model (the program is built without a feature
#            whose library is missing), and what the Python package is built from and needs
#            (python3-dev, pybind11-dev, numpy, pandas; pip, setuptools and wheel for its pip install)
#   test     GoogleTest and python3; Chromium for the summary page's test in a browser and node
#            with npm for the OMX reading test (those tests are skipped without them); pytest,
#            matplotlib and Jupyter's nbconvert with its kernel for the Python package's tests
#   ci       clang with its sanitizer and libFuzzer runtimes (tools/fuzz.sh), the MinGW-w64 cross
#            compiler and wine (tools/windows-test.sh)
# Nothing is installed, only reported, when MIRAB65_INSTALL=no.
set -euo pipefail

required=()
optional=()
for set in "$@"; do
  case "$set" in
    program)
      required+=(g++ cmake ninja-build nettle-dev)
      optional+=(libhdf5-dev nlohmann-json3-dev libgdal-dev python3-dev pybind11-dev python3-numpy python3-pandas
                 python3-pip python3-setuptools python3-wheel) ;;
    test)
      required+=(libgtest-dev python3)
      optional+=(chromium nodejs npm python3-pytest python3-matplotlib jupyter-nbconvert python3-nbconvert
                 python3-ipykernel python3-nbformat python3-nbclient) ;;
    ci)
      required+=(clang g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
      optional+=(wine wine64) ;;
    *)
      echo "install-deps: unknown package set $set (program, test or ci)" >&2
      exit 2 ;;
  esac
done

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "install-deps: not a Debian or Ubuntu system; the build needs the equivalents of:" \
    "${required[*]} (and, for optional features, ${optional[*]})" >&2
  exit 0
fi

# missing PACKAGE...: those not installed. A tool's package counts as installed where its command
# is there, as it may come from elsewhere (npm, for one, comes with other builds of node).
missing() {
  local p tool
  for p in "$@"; do
    case "$p" in
      g++) tool=g++ ;; cmake) tool=cmake ;; ninja-build) tool=ninja ;; python3) tool=python3 ;;
      chromium) tool=chromium ;; nodejs) tool=node ;; npm) tool=npm ;; clang) tool=clang++ ;;
      *) tool="" ;;
    esac
    [ -n "$tool" ] && command -v "$tool" >/dev/null && continue
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || echo "$p"
  done
}

# The command that runs apt-get: as root, through sudo otherwise; none where neither can.
as_root=()
can_install=yes
if [ "${MIRAB65_INSTALL:-yes}" = no ]; then
  can_install=no
elif [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then as_root=(sudo); else can_install=no; fi
fi

# update: apt-get update, once.
updated=no
update() {
  [ "$updated" = yes ] && return 0
  "${as_root[@]}" apt-get update -qq && updated=yes
}

# install PACKAGE...: apt-get install; fails where that is not possible.
install() {
  [ "$can_install" = yes ] || return 1
  echo "install-deps: installing $*"
  update || return 1
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "$@" </dev/null
}

# require PACKAGE...: installs those missing, or names them and stops.
require() {
  local need
  mapfile -t need < <(missing "$@")
  [ "${#need[@]}" -gt 0 ] || return 0
  install "${need[@]}" && return 0
  echo "install-deps: missing packages that could not be installed: ${need[*]}" >&2
  echo "install-deps: install them (as root: apt-get install ${need[*]}) and run this again" >&2
  exit 1
}

require "${required[@]}"
# The sanitizer and libFuzzer runtimes come in the package of clang's own version.
if [[ " ${required[*]} " == *" clang "* ]]; then
  require "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
fi

# The optional packages that apt knows (Ubuntu, for one, has no chromium package) are installed
# where possible; the build and the tests leave out what needs the others.
mapfile -t want < <(missing "${optional[@]}")
if [ "${#want[@]}" -gt 0 ]; then
  if [ "$can_install" = yes ] && update; then
    mapfile -t known < <(for p in "${want[@]}"; do apt-cache show "$p" >/dev/null 2>&1 && echo "$p"; done)
    [ "${#known[@]}" -eq 0 ] || install "${known[@]}" || true
  fi
  mapfile -t left < <(missing "${want[@]}")
  if [ "${#left[@]}" -gt 0 ]; then
    echo "install-deps: not installed, the parts that need them are left out or skipped: ${left[*]}" >&2
  fi
fi
