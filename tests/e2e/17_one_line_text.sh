#!/usr/bin/env bash
# Another program copies a long text without a single line break: the window
# shows its progress while it works, stops at the unknown word in the middle,
# and after the replacement gives the whole text back byte for byte.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
# 4 MiB of known words in one line, one unknown word in the middle.
half() { { yes 'the cat sat on the mat and the dog sat on the log' || true; } | head -n 41120 | tr '\n' ' '; }
given() { half; printf ' %s ' "$1"; half; }
given Zqxvmid >"$WORK/given.txt"
given middle >"$WORK/expected.txt"

start_app
focus "$WINDOW"
xclip -selection clipboard -i "$WORK/given.txt"
wait_stop_after_progress Zqxvmid one-line-progress.png
[ -n "${E2E_SHOT_DIR:-}" ] && import -window "$WINDOW" "$E2E_SHOT_DIR/one-line-stop.png"

replace_with "middle"
keys Return
wait_no_dialog
for _ in $(seq 100); do
  if app_owns_clip; then
    clip_get >"$WORK/got.txt"
    cmp -s "$WORK/expected.txt" "$WORK/got.txt" && break
  fi
  sleep 0.2
done
cmp "$WORK/expected.txt" "$WORK/got.txt" ||
  fail "the text came back changed ($(wc -c <"$WORK/got.txt") of $(wc -c <"$WORK/expected.txt") bytes)"
close_app
