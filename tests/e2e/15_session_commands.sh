#!/usr/bin/env bash
# The smarter check: a quoted word stops without its quotes and a web address
# is no stop at all; Ignore All holds for the next clipboard checks; Replace
# All changes the later occurrences too; Ctrl+Z takes a Delete back, which the
# dictionary file shows at the close.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
start_app
clip_set "Read 'teh' at http://lists.debian.org/cgi-bin/listinfo now."
wait_clip "teh"

focus "$WINDOW"
keys alt+i
wait_dialog
keys Return
wait_no_dialog
wait_clip "Read 'teh' at http://lists.debian.org/cgi-bin/listinfo now."

# Two more checks pass the ignored word in its capitalised and upper-case forms.
for text in "Teh end." "TEH, teh; the end."; do
  clip_set "$text"
  wait_dialog
  keys Return
  wait_no_dialog
  wait_clip "$text"
done

clip_set "One wrod, two wrod and Wrod."
wait_clip "wrod"
focus "$WINDOW"
browser_type "word"
keys alt+p
wait_dialog
keys Return
wait_no_dialog
wait_clip "One word, two word and Word."

# Delete zebu, then zebra; one undo brings zebra back, outside the editor.
focus "$WINDOW"
browser_type "zebu"
keys alt+d
browser_type "zebra"
keys alt+d
keys ctrl+z
sleep 0.5
close_app

grep -q -a -x $'zebra\r' "$APP/English.dic" || fail "the undone delete left zebra out of the dictionary"
grep -q -a -x $'zebu\r' "$APP/English.dic" && fail "zebu, whose delete was not undone, is in the dictionary"
grep -q -a -x -i $'teh\r' "$APP/English.dic" && fail "Ignore All wrote teh to the dictionary"
exit 0
