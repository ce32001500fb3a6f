#!/usr/bin/env bash
# Copies made in the program's own window never start a check: Ctrl+C,
# Ctrl+Insert, Ctrl+X and the context menu's Copy in the editor, a row of the
# word browser; the browser's edit field copies nothing at all. Keys go to the
# window as a keyboard sends them.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
start_app
clip_set "the dgo barks."
wait_clip "dgo"
focus "$WINDOW"
keys alt+c
wait_dialog
keys Return
wait_no_dialog
wait_clip "the dgo barks."

# A check would open "End of document." (or the "InCheck" question).
no_check() {
  sleep 1
  [ -z "$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '.' 2>/dev/null | grep -v "^$WINDOW\$")" ] ||
    fail "$1 started a check"
}

editor_click() {
  xdotool mousemove --window "$WINDOW" 400 150 click "${1:-1}"
  sleep 0.3
}

# The first word selected from the start of the text.
select_first_word() {
  editor_click
  keys ctrl+Home shift+ctrl+Right
}

select_first_word
keys ctrl+c
wait_clip "the "
no_check "Ctrl+C in the editor"

select_first_word
keys ctrl+shift+Right ctrl+Insert
wait_clip "the dgo "
no_check "Ctrl+Insert in the editor"

select_first_word
editor_click 3
keys c
wait_clip "the "
no_check "the editor's context menu Copy"

select_first_word
keys ctrl+x
wait_clip "the "
no_check "Ctrl+X in the editor"
keys ctrl+v

# The edit field of the word browser: its copy never reaches the clipboard.
browser_type "hello"
keys ctrl+a ctrl+c ctrl+Insert
sleep 0.5
[ "$(clip_get)" = "the " ] || fail "the browser's edit field copied '$(clip_get)'"
no_check "a copy in the browser's edit field"

# A row of the word browser.
xdotool mousemove --window "$WINDOW" 60 80 click 1
sleep 0.3
keys ctrl+c
no_check "Ctrl+C on the browser's rows"

# The editor still holds the text the user was working on.
editor_click
keys ctrl+a ctrl+c
wait_clip "the dgo barks."
no_check "copying the whole text"

# Another program's copy still starts a check.
clip_set "a nwe one"
wait_clip "nwe"
close_app
