#!/usr/bin/env bash
# Builds the project with clang under AddressSanitizer and UndefinedBehaviorSanitizer, with the
# libFuzzer targets, into its own build directory (build-sanitize, or $SANITIZE_BUILD_DIR), and runs
# the test suite there. Benchmarks are not built. Needs clang and libclang-rt-14-dev (scripts/test.sh
# installs them). Warnings are errors in the main build (scripts/test.sh); here they are only shown,
# unless TS_SANITIZE_WERROR=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${SANITIZE_BUILD_DIR:-build-sanitize}"
jobs="${JOBS:-$(nproc)}"

# Line tables are all the sanitizers' reports need; full debug information only slows the build.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DTS_SANITIZE=ON -DTS_BUILD_FUZZ=ON -DTS_BUILD_BENCH=OFF -DTS_WERROR="${TS_SANITIZE_WERROR:-OFF}"
cmake --build "$build" -j"$jobs"

# Qt's and the system's libraries are not built with the sanitizers; what they keep until the end
# of the process (caches, plugins, fonts) is no leak of ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# What cannot run under the sanitizers, each with its reason:
browser="starts the verification window's browser (QtWebEngine/Chromium), whose own code deletes with mismatched sizes and whose helper process is no program of ours"
skips=(
  "NoticeAndVerification.TheVerificationWindowWaitsForContinueDownload|$browser"
  "Form1Runs.TheVerificationWindowLetsTheUserGoOn|$browser"
  "GuiCheck.ACheckAnsweredInTheVerificationWindowUnblocksTheDownload|$browser"
  "GuiRoad.FromKmlToSceneryWithACancelAResumeAndAHumanCheck|$browser"
  "MapWindowTest.AHumanCheckOpensTheVerificationWindowAsADownloadDoes|$browser"
)
exclude=""
if ((${#skips[@]})); then
  echo "Skipped under the sanitizers:"
  for entry in "${skips[@]}"; do
    echo "  ${entry%%|*}: ${entry#*|}"
    exclude="${exclude:+$exclude|}${entry%%|*}"
  done
fi
# LeakSanitizer's tracer itself crashes ("Tracer caught signal 11") when this test's program ends,
# after the test has passed; it runs with AddressSanitizer and UndefinedBehaviorSanitizer but
# without the leak check.
noleakcheck="CliBuild.BuildsWhatTheCacheHoldsOrSaysWhyNot"
# On a real X server, Qt's xcb platform hands the keyboard library (libxkbcommon-x11) a reply that
# it copies with strndup past the string's end, and the session's D-Bus library keeps a buffer to
# the end: both are the system's, so this test runs without strict string checks and leak check.
xserver="NoticeUnderWindowManager"
# A failed test runs once more, so that a crash of the tracer alone does not fail CI; a finding of
# the sanitizers repeats and still fails it.
# One test more than cores at a time, as in the main suite: many tests wait on the fake service.
ctest --test-dir "$build" --output-on-failure -j"$((jobs + 1))" --timeout 900 --repeat until-pass:2 \
  -E "${exclude:+$exclude|}$noleakcheck|$xserver"
ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0:detect_leaks=0" \
  ctest --test-dir "$build" --output-on-failure --timeout 900 -R "$xserver"
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest --test-dir "$build" --output-on-failure --timeout 900 -R "$noleakcheck"
