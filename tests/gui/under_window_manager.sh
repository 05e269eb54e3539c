#!/bin/sh
# Runs a test program on a new X server (Xvfb) under the openbox window manager, which reparents
# and maps windows when it gets round to it, as the desktops of users do:
#   under_window_manager.sh PROGRAM [ARGUMENTS...]
# The server and the window manager are ended by their ids when the program has ended.
set -eu
work=$(mktemp -d)
server=
manager=
finish() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT INT TERM

# Waits until a started helper has left its sign (a file that is not empty, or one that exists),
# or gives up when it ends or takes over 30 s:  started NAME PID TEST FILE LOG
started() {
    tries=0
    until [ "$3" "$4" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 300 ] || ! kill -0 "$2" 2>/dev/null; then
            echo "under_window_manager: $1 did not start" >&2
            cat "$5" >&2
            exit 1
        fi
        sleep 0.1
    done
}

# Xvfb picks a free display and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
started Xvfb "$server" -s "$work/display" "$work/xvfb.log"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# openbox runs its start-up command once it manages the screen.
openbox --startup "touch $work/managed" 2>"$work/openbox.log" &
manager=$!
started openbox "$manager" -e "$work/managed" "$work/openbox.log"

QT_QPA_PLATFORM=xcb "$@"
