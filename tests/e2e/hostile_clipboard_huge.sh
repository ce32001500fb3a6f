#!/usr/bin/env bash
# 20 MB of text on the clipboard: the whole of it is checked (the one unknown
# word stands at its very end), it comes back whole at the end of the
# document, and the program still answers the next clipboard change.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
# 9,118 paragraphs of 2,300 bytes: 20 MiB, then the unknown word. (As many
# short lines take minutes under AddressSanitizer, which pays for every one of
# the editor's per-paragraph allocations.)
paragraph="$(printf 'the cat sat on the mat %.0s' {1..99})the cat sat on the mat"
{ yes "$paragraph" || true; } | head -n 9118 >"$WORK/huge.txt"
printf 'Zqxvhuge.' >>"$WORK/huge.txt"
# Reads the clipboard once the program owns it, and only the start of it:
# polling 20 MB would load the X server.
wait_clip_start() {
  local got=""
  for _ in $(seq 120); do
    if app_owns_clip; then
      got=$(timeout 10 xclip -selection clipboard -o 2>/dev/null | head -c 64 || true)
      [ "$got" = "$1" ] && return 0
    fi
    sleep 1
  done
  fail "clipboard starts with '$got', expected '$1'"
}

start_app
xclip -selection clipboard -i "$WORK/huge.txt"
wait_clip_start "Zqxvhuge"

focus "$WINDOW"
keys alt+c
wait_dialog
keys Return
wait_no_dialog
# The end of the document puts the whole text back; compare it byte for byte.
for _ in $(seq 60); do
  timeout 30 xclip -selection clipboard -o >"$WORK/back.txt" 2>/dev/null || true
  cmp -s "$WORK/back.txt" "$WORK/huge.txt" && break
  sleep 1
done
cmp "$WORK/back.txt" "$WORK/huge.txt" || fail "the 20 MB text did not come back whole ($(wc -c <"$WORK/back.txt") bytes)"

clip_set "the dgo barks"
wait_clip "dgo" 60
close_app
