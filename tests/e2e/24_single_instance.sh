#!/usr/bin/env bash
# One window per user and display: a second launch brings the running window
# to the front, hands it its language and ends with status 0. A program that
# was killed leaves no socket that turns the next start away, and two
# launches at the same moment make one window.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"

windows() {
  xdotool search --onlyvisible --name ' spelling$' 2>/dev/null | wc -l
}

# A second launch with the given arguments; fails unless it ended at once
# with status 0 and nothing to say (Qt's note on XDG_RUNTIME_DIR aside).
second_launch() {
  local status=0
  (cd "$APP" && exec timeout 30 ./lexora "$@") >"$WORK/second.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "second launch '$*': status $status: $(cat "$WORK/second.log")"
  ! grep -v '^QStandardPaths: ' "$WORK/second.log" ||
    fail "second launch '$*' said: $(cat "$WORK/second.log")"
  [ "$(windows)" -eq 1 ] || fail "second launch '$*': $(windows) windows"
  kill -0 "$APP_PID" 2>/dev/null || fail "the first program ended"
}

wait_title() {
  local title=""
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$WINDOW" 2>/dev/null || true)
    [ "$title" = "$1" ] && return 0
    sleep 0.2
  done
  fail "the window is named '$title', expected '$1'"
}

start_app
second_launch
wait_title "English spelling"

# The language of the second launch (two arguments: only the language).
second_launch Bulgarian x
wait_title "Bulgarian spelling"

# A minimised window comes back (a window manager keeps that state).
if under_wm; then
  xdotool windowminimize "$WINDOW"
  for _ in $(seq 50); do [ "$(wm_state "$WINDOW")" = Iconic ] && break; sleep 0.1; done
  [ "$(wm_state "$WINDOW")" = Iconic ] || fail "the window was not minimised"
  second_launch English x
  for _ in $(seq 100); do [ "$(wm_state "$WINDOW")" = Normal ] && break; sleep 0.1; done
  [ "$(wm_state "$WINDOW")" = Normal ] || fail "the window stayed minimised"
  wait_title "English spelling"
fi

# Killed: its socket is left behind, and the next start runs all the same.
kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""
for _ in $(seq 50); do [ "$(windows)" -eq 0 ] && break; sleep 0.1; done
start_app
second_launch
close_app

# Two at the same moment: one window, and the other launch ends with 0.
(cd "$APP" && exec ./lexora) >"$WORK/a.log" 2>&1 &
a=$!
(cd "$APP" && exec ./lexora) >"$WORK/b.log" 2>&1 &
b=$!
ended=""
for _ in $(seq 150); do
  kill -0 "$a" 2>/dev/null || { ended=$a; APP_PID=$b; break; }
  kill -0 "$b" 2>/dev/null || { ended=$b; APP_PID=$a; break; }
  sleep 0.2
done
[ -n "$ended" ] || { APP_PID=$a; kill -KILL "$b" 2>/dev/null || true; fail "both launches run"; }
status=0
wait "$ended" || status=$?
[ "$status" -eq 0 ] || fail "the launch that ended: status $status"
for _ in $(seq 100); do [ "$(windows)" -ge 1 ] && break; sleep 0.2; done
sleep 1
[ "$(windows)" -eq 1 ] || fail "$(windows) windows after two launches at once"
close_app
