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
# The window's bottom rows while it works; the progress bar's chunk is drawn
# in the highlight colour, which nothing else there shows before the stop.
shots=0 shown=0
for _ in $(seq 150); do
  app_owns_clip && [ "$(clip_get | head -c 16)" = "Zqxvlong" ] && break
  import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null || continue
  shots=$((shots + 1))
  height=$(identify -format '%h' "$WORK/shot.png")
  bar=$(convert "$WORK/shot.png" -crop "x20+0+$((height - 20))" +repage -fuzz 20% \
    -fill white -opaque '#308cc6' -fill black +opaque white -format '%[fx:mean]' info:)
  if awk -v m="$bar" 'BEGIN { exit !(m > 0.005) }'; then
    shown=$((shown + 1))
    [ -n "${E2E_SHOT_DIR:-}" ] && cp "$WORK/shot.png" "$E2E_SHOT_DIR/long-paste-progress.png"
  fi
done
wait_clip "Zqxvlong" 60
[ "$shown" -gt 0 ] || fail "no progress shown in $shots screenshots taken while the text was pasted and checked"
close_app
