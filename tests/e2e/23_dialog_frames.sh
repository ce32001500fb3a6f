#!/usr/bin/env bash
# The dialogs as a window manager frames them: the case dialog opens with its
# Add button exactly over the main window's, so a second click in place adds
# the word; "End of document." asks for no minimise or maximise box, and a
# close box that a window manager draws anyway answers like its button.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\nTop=150\r\nLeft=120\r\n' >"$APP/lexora.ini"

# Screen position of a window's client area (x y).
client_position() {
  local info
  info=$(xwininfo -id "$1")
  echo "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
}

start_app
clip_set "Zyxwort is new."
wait_clip "Zyxwort"
focus "$WINDOW"
# The main window's Add button lies at 242,0 in the client (77x27), the case
# dialog's at 27,5 (80x28).
read -r mx my <<<"$(client_position "$WINDOW")"
xdotool mousemove $((mx + 242 + 38)) $((my + 13)) click 1
wait_dialog
case_dialog=$DIALOG
# The window manager frames and places the dialog in its own time.
sleep 1
read -r dx dy <<<"$(client_position "$case_dialog")"
off_x=$((dx + 27 - mx - 242))
off_y=$((dy + 5 - my))
[ "${off_x#-}" -le 2 ] && [ "${off_y#-}" -le 2 ] \
  || fail "the case dialog's Add button is $off_x,$off_y pixels off the main window's"
# The pointer has not moved: the click lands on the dialog's Add button.
xdotool click 1
for _ in $(seq 100); do
  xwininfo -id "$case_dialog" 2>/dev/null | grep -q IsViewable || break
  sleep 0.1
done
xwininfo -id "$case_dialog" 2>/dev/null | grep -q IsViewable \
  && fail "the case dialog stayed open after a click in place"

# "End of document." after the Add.
wait_dialog
message=$DIALOG
sleep 0.5
# _MOTIF_WM_HINTS: flags, functions, decorations. Neither the functions nor
# the decorations asked for hold minimise (8 / 32) or maximise (16 / 64).
read -r flags functions decorations _ <<<"$(xprop -id "$message" _MOTIF_WM_HINTS | sed 's/.*= //; s/,/ /g')"
[ -n "$flags" ] || fail "the message dialog asks nothing of the window manager"
((flags & 1)) || fail "the message dialog leaves the window manager all functions ($flags)"
((functions & (8 | 16))) && fail "the message dialog asks for minimise or maximise ($functions)"
((flags & 2)) && ((decorations & (32 | 64))) && fail "the message dialog asks for their boxes ($decorations)"
if under_wm; then
  actions=$(xprop -id "$message" _NET_WM_ALLOWED_ACTIONS)
  grep -q MAXIMIZE <<<"$actions" && fail "the message dialog can be maximised: $actions"
  # openbox keeps a close box on every dialog (Alt+F4 is its close): it
  # answers like the button, and the check ends.
  focus "$message"
  keys alt+F4
  wait_no_dialog
else
  focus "$message"
  keys Return
  wait_no_dialog
fi
wait_clip "Zyxwort is new."
close_app
grep -q -a -x $'Zyxwort\r' "$APP/English.dic" || fail "the word was not added"
