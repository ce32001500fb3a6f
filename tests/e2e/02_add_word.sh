#!/usr/bin/env bash
# Add with the case dialog: the chosen form reaches the dictionary file, in
# collation order and with CR LF line ends, when the window closes.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
start_app
clip_set "Zyxwort is new."
wait_clip "Zyxwort"

add_in_lower_case
keys Return
wait_no_dialog
close_app

grep -q -a -x $'zyxwort\r' "$APP/English.dic" || fail "zyxwort is not in the dictionary"
grep -q -a -x $'Zyxwort\r' "$APP/English.dic" && fail "the capitalised form was added"
# Collation order holds around the new word, and every line ends in CR LF.
before=$(grep -a -B1 -x $'zyxwort\r' "$APP/English.dic" | head -n 1 | tr -d '\r')
[[ "$before" < "zyxwort" ]] || fail "'$before' stands before zyxwort"
[ "$(grep -a -c $'\r$' "$APP/English.dic")" = "$(wc -l <"$APP/English.dic")" ] || fail "a line without CR LF"
