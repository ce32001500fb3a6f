#!/usr/bin/env bash
# Another program copies a long text: the window shows the paste's and the
# check's progress under the editor while it works, and then the first stop.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
# 6 MiB of known words in lines, the one unknown word at the very end.
line='the cat sat on the mat and the dog sat on the log'
{ yes "$line" || true; } | head -c 6291456 >"$WORK/long.txt"
printf '\nZqxvlong.' >>"$WORK/long.txt"

start_app
focus "$WINDOW"
xclip -selection clipboard -i "$WORK/long.txt"
wait_stop_after_progress Zqxvlong long-paste-progress.png
close_app
