#!/usr/bin/env bash
# SIGTERM while the start's error box ("Cannot open file ...") is open ends
# the program; it does not go on to watch the clipboard.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
# A folder in place of the dictionary cannot be opened.
rm "$APP/English.dic"
mkdir "$APP/English.dic"
(cd "$APP" && exec ./lexora) >"$WORK/app.log" 2>&1 &
APP_PID=$!
box=""
for _ in $(seq 100); do
  box=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '.' 2>/dev/null | head -n 1 || true)
  [ -n "$box" ] && break
  sleep 0.2
done
[ -n "$box" ] || fail "no error box at start"
kill -TERM "$APP_PID"
wait_exit 10
[ -d "$APP/English.dic" ] || fail "the folder in place of the dictionary was replaced"
