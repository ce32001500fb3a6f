#!/usr/bin/env bash
# Another program copies text: the window comes up stopped at the first
# unknown word, which is then on the clipboard; a correction typed into the
# word browser replaces it, and the end of the document puts the corrected
# text back on the clipboard.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
start_app
clip_set "the dgo barks."
wait_clip "dgo"

replace_with "dog"
keys Return
wait_no_dialog
wait_clip "the dog barks."
close_app
