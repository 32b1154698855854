#!/usr/bin/env bash
# Cross-builds the Windows executable build-win/mirab65.exe with Debian's MinGW-w64 compiler
# (package g++-mingw-w64-x86-64-posix): 64-bit and statically linked, so it runs on its own, with
# no DLL beside it. Checks that it imports nothing but the system's own DLLs.
# WIN_BUILD_DIR chooses another build directory, JOBS the number of parallel jobs (default 2).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${WIN_BUILD_DIR:-$root/build-win}"
jobs="${JOBS:-2}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" --target mirab65 -j "$jobs"

exe="$build/mirab65.exe"
# KERNEL32 and the C runtime (msvcrt, or ucrtbase with its api-ms-win-crt forwarders) come with
# every Windows; a compiler runtime DLL (libstdc++, libgcc, libwinpthread) would not.
dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')"
foreign="$(grep -viE '^(kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|advapi32|ntdll|bcrypt|user32|shell32)\.dll$' <<<"$dlls" || true)"
if [ -n "$foreign" ]; then
  echo "$exe needs DLLs that Windows does not have:" $foreign >&2
  exit 1
fi
echo "built $exe (imports:" $dlls")"
