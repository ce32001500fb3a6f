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
shots=0 shown=0
for _ in $(seq 150); do
  app_owns_clip && [ "$(clip_get | head -c 16)" = "Zqxvmid" ] && break
  import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null || continue
  shots=$((shots + 1))
  # The progress bar's chunk, in the highlight colour, in the bottom rows.
  height=$(identify -format '%h' "$WORK/shot.png")
  bar=$(convert "$WORK/shot.png" -crop "x20+0+$((height - 20))" +repage -fuzz 20% \
    -fill white -opaque '#308cc6' -fill black +opaque white -format '%[fx:mean]' info:)
  if awk -v m="$bar" 'BEGIN { exit !(m > 0.005) }'; then
    shown=$((shown + 1))
    [ -n "${E2E_SHOT_DIR:-}" ] && cp "$WORK/shot.png" "$E2E_SHOT_DIR/one-line-progress.png"
  fi
done
wait_clip "Zqxvmid" 60
[ "$shown" -gt 0 ] || fail "no progress shown in $shots screenshots taken while the text was pasted and checked"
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
