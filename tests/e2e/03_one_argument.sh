#!/usr/bin/env bash
# One argument: the clipboard's text is checked at once; with every word
# known, Enter at "End of document." ends the program and the text stays on
# the clipboard after it is gone.
. "$(dirname "$0")/lib.sh"

clip_set "all of these words are known"
start_app English
wait_dialog
keys Return
wait_exit 20
# The program that served the text is gone; the text is still there.
wait_clip "all of these words are known" 10
