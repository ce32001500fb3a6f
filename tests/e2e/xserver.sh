#!/usr/bin/env bash
# Runs a scenario under an X server of its own. The server picks a free
# display number itself (-displayfd), so scenarios started at the same moment
# by several test runs never share or kill each other's display, as two
# "xvfb-run -a" may. It never resets when its last client leaves (a window
# manager or the program connecting just then would be turned away). The
# server is stopped by its process id.
set -euo pipefail
fifo=$(mktemp -u /tmp/lexora-xserver.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" >"${XSERVER_LOG:-/dev/null}" 2>&1 &
server=$!
trap 'kill -TERM "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$fifo"' EXIT
display=""
read -r -t 30 display <"$fifo" || true
[ -n "$display" ] || { echo "FAIL: the X server did not start" >&2; exit 1; }
DISPLAY=":$display" bash "$@"
