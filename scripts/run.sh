#!/usr/bin/env bash
# Sets up, builds and starts the desktop program (under Xvfb when there is no display). Only the
# program directory is built here; scripts/test.sh builds and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TARGET=ts-program scripts/setup.sh
dist="${BUILD_DIR:-build}/dist"
# The verification window's browser refuses to start as root with its sandbox on.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -x "$dist/tilescenery" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display: the window runs under Xvfb, where nobody can see it (Ctrl-C ends it)." \
      "Without a screen use $dist/tilescenery-cli: it counts and shows beside this window, and downloads" \
      "and builds on this program directory once Ctrl-C has ended the window." >&2
    exec xvfb-run -a "$dist/tilescenery" "$@"
  fi
  exec "$dist/tilescenery" "$@"
fi
# Without the window: count the tiles of a sample area with the command-line tool.
exec "$dist/tilescenery-cli" --corners 11.5,48.2,11.6,48.1 --border 1 show
