#!/usr/bin/env bash
# Installs what the project needs on Debian 12 (only what is missing), then configures and builds
# into build/ (or $BUILD_DIR). The program directory is assembled at build/dist/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-webengine-dev qt6-image-formats-plugins libgl-dev
  libcurl4-openssl-dev libjpeg-dev
  libosmium2-dev libprotozero-dev zlib1g-dev libexpat1-dev libbz2-dev osmium-tool
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine
  python3 openssl xvfb xauth clang-format
)
scripts/install-missing.sh "${packages[@]}"

build="${BUILD_DIR:-build}"
# CMAKE_ARGS: further settings, e.g. -DTS_WERROR=ON (scripts/test.sh).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-}
# BUILD_TARGET: one target in place of all (scripts/run.sh builds only the program directory).
cmake --build "$build" -j"$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
