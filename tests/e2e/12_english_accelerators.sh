#!/usr/bin/env bash
# With Bulgarian captions (Cyrillic accelerators) and a Latin keyboard layout,
# the README's Alt+A still adds the flagged word instead of typing "a" over it.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=Bulgarian\r\n' >"$APP/lexora.ini"
start_app
clip_set "дума щрфхъзюк дума"
wait_clip "щрфхъзюк"
focus "$WINDOW"
keys alt+a
# The word is added and the check goes on to the end of the text.
wait_dialog
wait_focus "$DIALOG"
keys Return
wait_no_dialog
wait_clip "дума щрфхъзюк дума"
close_app
words=$(decode cp1251 "$APP/Bulgarian.dic" | tr -d '\r')
grep -q -x 'щрфхъзюк' <<<"$words" || fail "the word was not added"
