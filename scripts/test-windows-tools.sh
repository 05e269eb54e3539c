#!/usr/bin/env bash
# The Windows build of the outside programs that need no Qt, tested under Wine: installs what it
# needs on Debian 12 (only what is missing), cross-compiles with MinGW-w64 into build-windows/ (or
# $WINDOWS_BUILD_DIR), builds the tool tests here in build/ (or $BUILD_DIR) and runs them against
# the Windows programs through wine64.
#
# Covered: the image converter (Iview/i_view32.exe) and the compiler stand-in (bin/resample.exe).
# The converter's module for formats other than 24-bit bitmaps needs Qt and is not built for
# Windows here; the test that needs it is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix wine64 cmake make)
scripts/install-missing.sh "${packages[@]}"

windows="${WINDOWS_BUILD_DIR:-build-windows}"
cmake -S tools/windows -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$PWD/tools/windows/mingw-w64-x86_64.cmake"
cmake --build "$windows" -j"$(nproc)"

build="${BUILD_DIR:-build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake --build "$build" -j"$(nproc)" --target imageconv-tests resample-tests

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine="$(command -v wine64 || command -v wine)"
export WINEPREFIX="${WINEPREFIX:-$PWD/$windows/wineprefix}"
export WINEDEBUG=-all
# One wineserver for the whole run: by default it ends a few seconds after its last program, and a
# program starting just then loses its connection ("wine client error: recvmsg: Connection reset").
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server="$(command -v wineserver64 || command -v wineserver)"
mkdir -p "$WINEPREFIX"
"$server" -p || true
trap '"$server" -k || true' EXIT
# The first start of a fresh prefix sets it up; do it once, before the timed tests.
"$wine" cmd /c exit >/dev/null 2>&1 || true

export TS_TOOL_LAUNCHER="$wine"
export TS_CONVERTER_PROGRAM="$PWD/$windows/i_view32.exe"
export TS_RESAMPLE_PROGRAM="$PWD/$windows/resample.exe"
export QT_QPA_PLATFORM=offscreen
# A program whose tests fail runs once more and fails CI only when they fail again: under Wine on a
# loaded machine a converter run has failed once in several runs (exit status 1 within 32 ms).
status=0
for tests in imageconv-tests resample-tests; do
  "$build/tests/tools/$tests" || "$build/tests/tools/$tests" || status=1
done
exit $status
