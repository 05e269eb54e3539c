#!/usr/bin/env bash
# The Windows build of the outside programs that need no Qt, tested under Wine: installs what it
# needs on Debian 12 (only what is missing), cross-compiles with MinGW-w64 into build-windows/ (or
# $WINDOWS_BUILD_DIR), builds the tool tests here in build/ (or $BUILD_DIR) and runs them against
# the Windows programs through wine64. Then Wine's own cmd.exe runs the batch files of the worked
# examples of a Windows build, as a double-click starts them.
#
# Covered: the image converter (Iview/i_view32.exe) and the compiler stand-in (bin/resample.exe).
# The converter's module for formats other than 24-bit bitmaps needs Qt and is not built for
# Windows here; the test that needs it is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix wine64 cmake make python3 locales)
scripts/install-missing.sh "${packages[@]}"

windows="${WINDOWS_BUILD_DIR:-build-windows}"
cmake -S tools/windows -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$PWD/tools/windows/mingw-w64-x86_64.cmake"
cmake --build "$windows" -j"$(nproc)"

build="${BUILD_DIR:-build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake --build "$build" -j"$(nproc)" --target imageconv-tests resample-tests windows-form-cases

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

# The batch files of a Windows build through Wine's cmd.exe: two blocks, border 1, and a program
# directory with "100% & ^ !" and "Müller" in its name; the last two again with four compile jobs,
# whose scenery must be the one the one-at-a-time batch file makes, each block compiled once, at
# most four at a time and before every copy. windows-form-cases writes each case twice:
# in the Windows form (the build's own run with the batch file in OEM 850 and the control files in
# ANSI 1252), laid out below drive_c, and as the same build here. cmd.exe runs the first as a
# double-click does (cmd.exe /c ""C:\...\NAME.bat" " in the program directory), with the Windows
# stand-in on the command search path, in a German locale (ANSI 1252; OEM 850, the console's code
# page, in which Wine's cmd.exe reads batch files); the tests' batch runner runs the second with
# the stand-in built here. Their BGL caches and scenery folders must be the same, file for file and
# byte for byte.
# cmd.exe's output goes to a file, never a pipe: Wine's background services keep a pipe open after
# cmd.exe ends.
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -static -o "$windows/double_click.exe" \
  tests/support/double_click.cpp
# The recording compiler stands in for the compiler on the search path: it notes every run (how many
# ran at once, whether a copy came before the last compile) and runs the stand-in.
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -o "$windows/recording_compiler.exe" \
  tests/support/recording_compiler.cpp
locales="$PWD/$windows/locale"
if [ ! -d "$locales/de_DE.UTF-8" ]; then
  mkdir -p "$locales"
  localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8"
fi
in_wine() {
  LOCPATH="$locales" LC_ALL=de_DE.UTF-8 WINEPATH='C:\Program Files\Recording;C:\Program Files\SDK Terrain' \
    TS_REAL_COMPILER='C:\Program Files\SDK Terrain\resample.exe' timeout 900 "$wine" "$@" </dev/null
}
drive_c="$WINEPREFIX/drive_c"
mkdir -p "$drive_c/Program Files/SDK Terrain" "$drive_c/Program Files/Recording"
cp "$windows/resample.exe" "$drive_c/Program Files/SDK Terrain/resample.exe"
cp "$windows/recording_compiler.exe" "$drive_c/Program Files/Recording/resample.exe"
cases="$PWD/$windows/wine-cases"
# Wine takes the OEM code page from the locale and records it in the registry.
in_wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v OEMCP >"$cases.oemcp.txt" 2>&1 || true
if ! grep -aq 'OEMCP.*850' "$cases.oemcp.txt"; then
  echo "Wine's OEM code page is not 850:" && cat "$cases.oemcp.txt"
  exit 1
fi
"$build/tests/unit/scenery/windows-form-cases" "$cases" >/dev/null

# Lays out case $1 below drive_c, runs its batch file with cmd.exe and compares the result with
# the batch runner's; 0 when they are the same.
run_with_cmd() {
  local dir="$cases/$1" info
  mapfile -t info <"$dir/case.txt"
  local base="${info[0]}" scenery="${info[1]}" below="${info[2]}" twin="$dir/linux/${info[3]}"
  rm -rf "${drive_c:?}/${below%%/*}" "$drive_c/records"
  cp -a "$dir/drive_c/." "$drive_c/"
  # The compiler runs of the batch file and its compile jobs; runs meant to go on at once meet.
  local compiled jobs
  compiled=$(cat "$drive_c/$below/$scenery.bat" "$drive_c/$below"/temp/compile_job*.bat 2>/dev/null |
    grep -ac '^resample ' || true)
  jobs=$(find "$drive_c/$below/temp" -maxdepth 1 -name 'compile_job*.bat' | wc -l)
  # In jobs, every copy comes after the last compile (one at a time, each block's copy follows it).
  local watch=""
  [ "$jobs" -gt 1 ] && watch="$base\\$scenery\\Scenery"
  TS_COMPILE_RECORD='C:\records' TS_COMPILE_MEET="$jobs" TS_COMPILE_WATCH="$watch" \
    in_wine "$windows/double_click.exe" "$base" "$scenery.bat" >"$dir/cmd.txt" 2>&1 || {
    echo "$1: cmd.exe ended with status $?:" && cat "$dir/cmd.txt"
    return 1
  }
  local ok=0 part
  for part in BGLCache "$scenery/Scenery"; do
    diff -r "$twin/$part" "$drive_c/$below/$part" || ok=1
  done
  python3 tests/support/compile_record.py "$drive_c/records" "$compiled" "$((jobs > 1 ? jobs : 1))" || ok=1
  return $ok
}

for case in two_blocks border1 special_characters border1_jobs4 special_characters_jobs4; do
  dir="$cases/$case"
  mapfile -t info <"$dir/case.txt"
  twin="$dir/linux/${info[3]}"
  if ! python3 tests/support/batch_runner.py --resample "$build/dist/bin/resample" "$twin" "$twin/${info[1]}.bat"; then
    echo "$case: the batch runner failed" && status=1 && continue
  fi
  copies=$(grep -c '^copy ' "$twin/${info[1]}.bat")
  built=$(find "$twin/${info[1]}/Scenery" -name '*.bgl' | wc -l)
  if [ "$copies" -eq 0 ] || [ "$built" -ne "$copies" ]; then
    echo "$case: the batch runner made $built of $copies blocks" && status=1 && continue
  fi
  # Under Wine on a loaded machine a program has failed to start once in several runs: a case that
  # differs runs once more and fails only when it differs again.
  if run_with_cmd "$case" || run_with_cmd "$case"; then
    echo "$case: cmd.exe under Wine and the batch runner made the same $built blocks"
  else
    echo "$case: cmd.exe under Wine and the batch runner differ (cmd.exe's output: $dir/cmd.txt)"
    status=1
  fi
done
exit $status
