# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (package
# g++-mingw-w64-x86-64-posix): one statically linked mirab65.exe that needs no DLL beside it.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The tests and benchmarks are not cross-built; tools/windows-test.sh runs the executable
# under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model's compiler; fall back to the default one where only it is installed.
find_program(MINGW_CXX NAMES ${MINGW_PREFIX}-g++-posix ${MINGW_PREFIX}-g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${MINGW_CXX})
find_program(CMAKE_RC_COMPILER NAMES ${MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything from the compiler's own runtime (libgcc, libstdc++, winpthread) is linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(MIRAB65_TESTS OFF CACHE BOOL "Build the tests" FORCE)
# Debian has no MinGW build of HDF5, and FindHDF5 would take the host's compiler wrapper (programs
# are looked for on the host) and its Linux libraries: the executable is built without the OMX
# file writer.
set(MIRAB65_HDF5 OFF CACHE BOOL "Write OMX matrix files with HDF5 where the build finds it" FORCE)
set(MIRAB65_GDAL OFF CACHE BOOL "Read zone layers and write GeoPackages with GDAL where the build finds it" FORCE)
set(MIRAB65_BENCHMARKS OFF CACHE BOOL "Build the benchmarks" FORCE)
