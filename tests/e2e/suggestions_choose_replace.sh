#!/usr/bin/env bash
# At each stop the suggestions are listed under the word browser: Alt+1
# puts the first into the browser and Replace uses it; a double click on a
# suggestion replaces at once and goes on, here to the end of the document.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
start_app
clip_set "the dgo barks at teh cat."
wait_clip "dgo"

focus "$WINDOW"
keys alt+1
keys alt+r
wait_clip "teh"

# The first row of the list, in the default window.
xdotool mousemove --window "$WINDOW" 40 171 click --repeat 2 --delay 80 1
wait_dialog
keys Return
wait_no_dialog
wait_clip "the dog barks at the cat."
close_app
