# Shared steps of the end-to-end tests: a copy of the staged program folder,
# the real program under the X server the test runs in, xclip as "another
# program" on the clipboard and xdotool as the user's keyboard and mouse.
set -euo pipefail

: "${LEXORA_STAGE:?LEXORA_STAGE must name the staged program folder}"
WORK=$(mktemp -d /tmp/lexora-e2e.XXXXXX)
APP="$WORK/app"
APP_PID=""
WM_PID=""
mkdir -p "$APP"
# The dictionaries are large; only the languages a test uses are copied.
cp "$LEXORA_STAGE/lexora" "$LEXORA_STAGE/Languages.ini" "$LEXORA_STAGE/Translation.ini" \
  "$LEXORA_STAGE/SPELLCHECK.html" "$APP/"
for dic in English Bulgarian; do
  cp "$LEXORA_STAGE/$dic.dic" "$APP/"
done

cleanup() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    kill -KILL "$APP_PID" 2>/dev/null || true
  fi
  if [ -n "$WM_PID" ] && kill -0 "$WM_PID" 2>/dev/null; then
    kill -TERM "$WM_PID" 2>/dev/null || true
    wait "$WM_PID" 2>/dev/null || true
  fi
  # The xclip holders end with this test's X server.
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$WORK/app.log" ]; then
    echo "--- program output" >&2
    cat "$WORK/app.log" >&2
  fi
  if [ -n "${E2E_SHOT_DIR:-}" ]; then
    import -window root "$E2E_SHOT_DIR/fail-$(basename "$0" .sh).png" 2>/dev/null || true
  fi
  exit 1
}

# Puts text on the clipboard from another program; xclip serves it until
# someone else takes the clipboard.
clip_set() {
  printf '%s' "$1" | xclip -selection clipboard -i
}

clip_get() {
  timeout 5 xclip -selection clipboard -o 2>/dev/null || true
}

# Whether the program owns the clipboard: its targets name a TIMESTAMP,
# xclip's do not. Ask before reading a large text that xclip holds: a read
# cut short stalls xclip, and the program's own read of the text with it.
app_owns_clip() {
  timeout 10 xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -qx TIMESTAMP
}

# Waits until the clipboard holds exactly the expected text.
wait_clip() {
  local expected=$1 seconds=${2:-20} got=""
  for _ in $(seq $((seconds * 5))); do
    got=$(clip_get)
    [ "$got" = "$expected" ] && return 0
    sleep 0.2
  done
  fail "clipboard holds '$got', expected '$expected'"
}

# Takes screenshots of the window until the program stops at word, and
# fails unless the progress bar showed in one of them; shot names the
# screenshot kept in E2E_SHOT_DIR. The bar's chunk is drawn in the highlight
# colour, which nothing else in the window's bottom rows shows before the stop.
wait_stop_after_progress() {
  local word=$1 shot=$2 shots=0 shown=0 height bar
  for _ in $(seq 150); do
    app_owns_clip && [ "$(clip_get | head -c 16)" = "$word" ] && break
    import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null || continue
    shots=$((shots + 1))
    height=$(identify -format '%h' "$WORK/shot.png")
    bar=$(convert "$WORK/shot.png" -crop "x20+0+$((height - 20))" +repage -fuzz 20% \
      -fill white -opaque '#308cc6' -fill black +opaque white -format '%[fx:mean]' info:)
    if awk -v m="$bar" 'BEGIN { exit !(m > 0.005) }'; then
      shown=$((shown + 1))
      [ -n "${E2E_SHOT_DIR:-}" ] && cp "$WORK/shot.png" "$E2E_SHOT_DIR/$shot"
    fi
  done
  wait_clip "$word" 60
  [ "$shown" -gt 0 ] || fail "no progress shown in $shots screenshots taken while the text was pasted and checked"
}

# The main window is found once visible; START_MINIMISED=1 also finds it minimised.
start_app() {
  local visible=--onlyvisible
  [ -n "${START_MINIMISED:-}" ] && visible=""
  (cd "$APP" && exec ./lexora "$@") >"$WORK/app.log" 2>&1 &
  APP_PID=$!
  WINDOW=""
  for _ in $(seq 150); do
    WINDOW=$(xdotool search $visible --name ' spelling$' 2>/dev/null | head -n 1 || true)
    [ -n "$WINDOW" ] && break
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended at start"
    sleep 0.2
  done
  [ -n "$WINDOW" ] || fail "the main window did not appear"
}

# The window whose title matches, once it is visible.
wait_window() {
  local pattern=$1 id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  fail "no window named '$pattern'"
}

# Sends keys to whatever has the focus, as a keyboard would.
keys() {
  xdotool key --delay 50 "$@"
}

focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.2
}

wait_exit() {
  local seconds=${1:-20}
  for _ in $(seq $((seconds * 5))); do
    kill -0 "$APP_PID" 2>/dev/null || { wait "$APP_PID" 2>/dev/null || true; APP_PID=""; return 0; }
    sleep 0.2
  done
  fail "the program did not end"
}

# Ends the program the way the desktop does at log-out; it closes its window
# normally (settings, clipboard chain, dictionary).
close_app() {
  kill -TERM "$APP_PID"
  wait_exit 30
}

# A file's bytes decoded from a code page, for comparisons in UTF-8.
decode() {
  iconv -f "$1" -t UTF-8 "$2"
}

# Waits for a dialog: a second visible top-level window of the program.
# (xdotool's search joins its conditions with "or" unless told --all.)
wait_dialog() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '.' 2>/dev/null | grep -v "^$WINDOW\$" | tail -n 1 || true)
    [ -n "$id" ] && { DIALOG=$id; return 0; }
    sleep 0.2
  done
  fail "no dialog opened"
}

# Waits until the window has the keyboard focus. A dialog is visible a moment
# before the program gives it the focus; a key sent in between goes to the
# window under it, which the dialog blocks, and is lost.
wait_focus() {
  for _ in $(seq 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "window $1 did not get the keyboard focus"
}

wait_no_dialog() {
  for _ in $(seq 100); do
    [ -z "$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '.' 2>/dev/null | grep -v "^$WINDOW\$")" ] && return 0
    sleep 0.2
  done
  fail "a dialog stayed open"
}

# Types into the word browser's edit field, replacing its text.
browser_type() {
  xdotool mousemove --window "$WINDOW" 60 39 click 1
  sleep 0.2
  keys ctrl+a
  xdotool type --delay 60 "$1"
  sleep 0.3
}

# At a stop: the word typed into the browser replaces the flagged one; waits
# for the dialog that follows (in these short texts, "End of document.").
replace_with() {
  focus "$WINDOW"
  browser_type "$1"
  keys alt+r
  wait_dialog
}

# At a stop: Add in lower case through the case dialog, whose radio group
# starts on its second item (capitalised); Add follows Cancel in the tab
# order. Waits for the dialog that follows.
add_in_lower_case() {
  focus "$WINDOW"
  keys alt+a
  wait_dialog
  keys Up Tab Tab Return
  wait_dialog
}

# The end of the document after an Add: press the message's button.
close_dialog_if_any() {
  local id
  id=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '.' 2>/dev/null | grep -v "^$WINDOW\$" | tail -n 1 || true)
  if [ -n "$id" ]; then
    keys Return
    wait_no_dialog
  fi
}

# With LEXORA_E2E_WM=openbox the scenario runs under a real window manager on
# this test's display: frames, focus and stacking as on a desktop. The window
# manager is this test's own child and is stopped by its process id.
start_wm() {
  mkdir -p "$WORK/wm-config"
  XDG_CONFIG_HOME="$WORK/wm-config" openbox --sm-disable >"$WORK/wm.log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$WM_PID" 2>/dev/null || { cat "$WORK/wm.log" >&2; fail "openbox ended at start"; }
    sleep 0.1
  done
  fail "openbox did not start"
}
case "${LEXORA_E2E_WM:-}" in
  "") ;;
  openbox) start_wm ;;
  *) fail "unknown window manager '$LEXORA_E2E_WM'" ;;
esac
under_wm() { [ -n "$WM_PID" ]; }

# Outer bounds of a top-level window as the window manager frames it
# (x y width height): the client's place on the screen widened by
# _NET_FRAME_EXTENTS. (xdotool counts the frame twice in its positions.)
frame_geometry() {
  local id=$1 info ext l=0 r=0 t=0 b=0
  info=$(xwininfo -id "$id")
  local x y w h
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  ext=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$ext" ] && IFS=, read -r l r t b <<<"$ext"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Map state of a top-level window as the window manager keeps it: Normal, Iconic or Withdrawn.
wm_state() {
  xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'
}

# Top-level windows from the bottom of the stack to the top, as decimal ids.
stacking() {
  if under_wm; then
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n'
  else
    xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | tac
  fi | while read -r id; do printf '%d\n' "$id"; done
}

# Succeeds when window $1 stands above window $2.
stands_above() {
  local order upper lower
  order=$(stacking)
  upper=$(grep -n -x "$1" <<<"$order" | cut -d: -f1)
  lower=$(grep -n -x "$2" <<<"$order" | cut -d: -f1)
  [ -n "$upper" ] && [ -n "$lower" ] && [ "$upper" -gt "$lower" ]
}

# Fails unless the window is shown: mapped, and not minimised by a window manager.
expect_shown() {
  local id=$1 what=$2
  xwininfo -id "$id" | grep -q 'Map State: IsViewable' || fail "$what is not shown"
  if under_wm; then
    [ "$(wm_state "$id")" = Normal ] || fail "$what is in state '$(wm_state "$id")'"
  fi
}
