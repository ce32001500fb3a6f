#!/usr/bin/env bash
# The X server dies while added words wait to be written: the program writes
# the dictionary and the settings before it ends, and says why it ends.
. "$(dirname "$0")/lib.sh"

# An X server of our own, to kill.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
read -r -t 20 -u "$displayfd" number || fail "Xvfb did not start"
export DISPLAY=:$number

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
start_app
for word in Zqxvdisplay Zqxvserver; do
  clip_set "$word is new."
  wait_clip "$word"
  focus "$WINDOW"
  keys alt+a
  wait_dialog
  keys Tab Tab Return # Add, in the capitalised form the dialog offers first
  wait_dialog         # "End of document."
  keys Return
  wait_no_dialog
done
rm -f "$APP/lexora.ini"

kill -KILL "$XVFB_PID"
wait_exit 30
for word in Zqxvdisplay Zqxvserver; do
  grep -q -a -x "$word"$'\r' "$APP/English.dic" || fail "$word is not in the dictionary file"
done
[ -z "$(find "$APP" -name '.*' -type f)" ] || fail "left in the program folder: $(ls -A "$APP")"
grep -q -a $'^Language=English\r$' "$APP/lexora.ini" || fail "no settings written"
grep -q "the display has gone" "$WORK/app.log" || fail "no message about the display"
