#!/usr/bin/env bash
# Sets up, builds and runs every test: the suite, the Windows build of the two tools under Wine,
# the suite again under AddressSanitizer and UndefinedBehaviorSanitizer with the fuzz targets for
# about a minute in all, and the format check.
# CI (.ci/run) runs this; our code is built with warnings as errors. SKIP_SANITIZERS=1 runs the
# suite and the format check only.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage's time, printed as it ends and once more in a summary line just before the last line
# (also when a stage fails, so that a slow failure shows where the time went).
summary=()
started_all=$SECONDS
current_stage="setup"
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  current_stage=$name
  echo "== $name"
  "$@" || status=$?
  local took=$((SECONDS - start))
  summary+=("$name $((took / 60))m$((took % 60))s")
  echo "== $name: $((took / 60))m $((took % 60))s$([ "$status" = 0 ] || echo ", failed")"
  return "$status"
}
print_summary() {
  local total=$((SECONDS - started_all)) entry line=""
  for entry in "${summary[@]}"; do line+="$entry, "; done
  echo "== test.sh: ${line}total $((total / 60))m$((total % 60))s"
}

# The last line says how the run ended: every stage passed, or the stage that failed.
trap 'print_summary; echo "test.sh: FAILED: the stage \"$current_stage\" (its output is above)" >&2' ERR

# The sanitizer build and the fuzz targets need clang with its runtime libraries; the format check
# clang-format (scripts/setup.sh installs the rest).
packages=(clang libclang-rt-14-dev clang-format)
scripts/install-missing.sh "${packages[@]}"

export TS_WERROR="${TS_WERROR:-ON}"

stage "main build" env CMAKE_ARGS="-DTS_WERROR=$TS_WERROR" scripts/setup.sh
# One test more than cores at a time: many tests spend their time waiting on the fake service
# (real back-off waits, paced requests), and every timed check in them is a lower bound.
stage "suite" ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(($(nproc) + 1))" --timeout 600

# The converter and the compiler stand-in built for Windows, their tests run under Wine.
stage "Windows tools under Wine" scripts/test-windows-tools.sh

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  stage "sanitizer build and suite" scripts/test-sanitizers.sh
  stage "fuzz" python3 tests/fuzz/run_fuzzers.py --fuzz-dir "${SANITIZE_BUILD_DIR:-build-sanitize}/fuzz" --seconds 60
fi

stage "format check" scripts/check-format.sh
print_summary
if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  echo "test.sh: all stages passed: the suite, the Windows tools under Wine, the sanitizer suite, the fuzz targets" \
    "and the format check"
else
  echo "test.sh: all stages passed: the suite, the Windows tools under Wine and the format check (no sanitizers)"
fi
