#!/usr/bin/env bash
# A termination request closes the window the normal way whatever the program
# is doing: SIGTERM while "End of document." is open right after an Add,
# SIGHUP while the case dialog is open, SIGINT when idle. Each time the
# dictionary is written with every word (the one added included), the
# settings are written, and the last text the program put on the clipboard
# is still there after it has gone.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
entries() { wc -l <"$APP/English.dic"; }

# Stops at the word, then opens the case dialog for it.
stop_and_ask_case() {
  clip_set "$1 is new."
  wait_clip "$1"
  focus "$WINDOW"
  keys alt+a
  wait_dialog
}

# Sends the signal; the program must end by itself and leave its files written.
terminate() {
  local signal=$1
  rm -f "$APP/lexora.ini"
  kill -"$signal" "$APP_PID"
  wait_exit 30
  grep -q -a $'^ClipboardAuto=1\r$' "$APP/lexora.ini" || fail "SIG$signal: no settings written"
  grep -q -a $'^Language=English\r$' "$APP/lexora.ini" || fail "SIG$signal: no language written"
}

# SIGTERM with the end-of-document message open after the word was added.
before=$(entries)
start_app
stop_and_ask_case Zqxvterm
keys Tab Tab Return # Add, in the capitalised form the dialog offers first
wait_dialog         # "End of document."
terminate TERM
grep -q -a -x $'Zqxvterm\r' "$APP/English.dic" || fail "SIGTERM: the added word is not in the dictionary"
[ "$(entries)" -eq $((before + 1)) ] || fail "SIGTERM: the dictionary has $(entries) lines, expected $((before + 1))"
clip=$(clip_get)
[ "$clip" = "Zqxvterm is new." ] || [ "$clip" = "Zqxvterm" ] || fail "SIGTERM: the clipboard holds '$clip'"

# SIGHUP with the case dialog open: nothing is added, nothing is lost.
cp "$APP/English.dic" "$WORK/before.dic"
start_app
stop_and_ask_case Zqxvhup
terminate HUP
cmp -s "$APP/English.dic" "$WORK/before.dic" || fail "SIGHUP: the dictionary changed"
[ -n "$(clip_get)" ] || fail "SIGHUP: the clipboard was emptied"

# SIGINT when idle, after an Add and the end of the document.
start_app
stop_and_ask_case Zqxvint
keys Tab Tab Return
wait_dialog
keys Return
wait_no_dialog
wait_clip "Zqxvint is new."
terminate INT
grep -q -a -x $'Zqxvint\r' "$APP/English.dic" || fail "SIGINT: the added word is not in the dictionary"
grep -q -a -x $'Zqxvterm\r' "$APP/English.dic" || fail "SIGINT: an earlier word was lost"
[ "$(entries)" -eq $((before + 2)) ] || fail "SIGINT: the dictionary has $(entries) lines, expected $((before + 2))"
wait_clip "Zqxvint is new." 10
