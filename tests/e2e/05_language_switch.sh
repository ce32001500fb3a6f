#!/usr/bin/env bash
# Switching language from the menu writes the dictionary of the language left
# before the next one loads.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
start_app
clip_set "qwzzy"
wait_clip "qwzzy"
focus "$WINDOW"
keys alt+a
sleep 1
close_dialog_if_any
grep -q -a -x $'qwzzy\r' "$APP/English.dic" && fail "written before the switch"

# The language menu lists the sections in file order; Bulgarian comes first.
# (Without a window manager nobody gives the focus back after a dialog.)
focus "$WINDOW"
keys alt+l
sleep 0.5
keys Down Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Bulgarian spelling$' >/dev/null 2>&1 && break
  sleep 0.2
done
xdotool search --onlyvisible --name '^Bulgarian spelling$' >/dev/null || fail "no switch to Bulgarian"
grep -q -a -x $'qwzzy\r' "$APP/English.dic" || fail "the English dictionary was not written at the switch"
close_app
