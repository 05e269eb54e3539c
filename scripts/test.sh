#!/usr/bin/env bash
# Sets up, builds and runs every test: the suite, the Windows build of the two tools under Wine,
# the suite again under AddressSanitizer and UndefinedBehaviorSanitizer with the fuzz targets for
# about a minute in all, and the format check.
# CI (.ci/run) runs this; our code is built with warnings as errors. SKIP_SANITIZERS=1 runs the
# suite and the format check only.
set -euo pipefail
cd "$(dirname "$0")/.."
# The last line says how the run ended: every stage passed, or the stage that failed.
trap 'echo "test.sh: FAILED: the stage at line $LINENO of scripts/test.sh (its output is above)" >&2' ERR

# The sanitizer build and the fuzz targets need clang with its runtime libraries; the format check
# clang-format (scripts/setup.sh installs the rest).
packages=(clang libclang-rt-14-dev clang-format)
scripts/install-missing.sh "${packages[@]}"

export TS_WERROR="${TS_WERROR:-ON}"
CMAKE_ARGS="-DTS_WERROR=$TS_WERROR" scripts/setup.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" --timeout 600

# The converter and the compiler stand-in built for Windows, their tests run under Wine.
scripts/test-windows-tools.sh

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  scripts/test-sanitizers.sh
  python3 tests/fuzz/run_fuzzers.py --fuzz-dir "${SANITIZE_BUILD_DIR:-build-sanitize}/fuzz" --seconds 60
fi

scripts/check-format.sh
if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  echo "test.sh: all stages passed: the suite, the Windows tools under Wine, the sanitizer suite, the fuzz targets" \
    "and the format check"
else
  echo "test.sh: all stages passed: the suite, the Windows tools under Wine and the format check (no sanitizers)"
fi
