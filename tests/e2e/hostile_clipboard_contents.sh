#!/usr/bin/env bash
# Clipboard contents another program may offer: text with NUL bytes, text
# without a single character of the language's code page, and no text at all
# (only an image). The program checks what it can, hands the text back
# unchanged, and still answers the next clipboard change.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
start_app

# The end-of-document message is open: close it, the text goes to the clipboard.
end_of_document() {
  wait_dialog
  keys Return
  wait_no_dialog
}

# NUL bytes separate words like any other non-letter, and come back as they went.
printf 'the\0cat\0Zqxvnul is\0here' >"$WORK/nul.txt"
xclip -selection clipboard -i "$WORK/nul.txt"
wait_clip "Zqxvnul"
focus "$WINDOW"
keys alt+c
end_of_document
timeout 5 xclip -selection clipboard -o >"$WORK/nul.out"
cmp -s "$WORK/nul.out" "$WORK/nul.txt" || fail "the text with NUL bytes came back as: $(od -c "$WORK/nul.out")"

# Nothing of code page 1252: no word to check, the text comes back as it was.
foreign="Ελληνικά кириллица 日本語 😀 עברית"
clip_set "$foreign"
end_of_document
wait_clip "$foreign"

# Only an image: the old text stays and is checked again.
convert -size 4x4 xc:red png:"$WORK/red.png"
xclip -selection clipboard -t image/png -i "$WORK/red.png"
end_of_document
wait_clip "$foreign"

# Still listening.
clip_set "the dgo barks"
wait_clip "dgo"
close_app
