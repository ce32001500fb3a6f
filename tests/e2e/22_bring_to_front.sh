#!/usr/bin/env bash
# Another program copies while a dialog of the check is open ("End of
# document.", the case dialog): the window and the open dialog come to the
# front with the dialog above the window, the "InCheck" question is asked, and
# after No both are still there, above the other program's window.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"

# The question after another program's copy; answers No (its focus is on No).
answer_no() {
  local open=$1 question=""
  for _ in $(seq 100); do
    question=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '.' 2>/dev/null \
      | grep -v -x -e "$WINDOW" -e "$open" | tail -n 1 || true)
    [ -n "$question" ] && break
    sleep 0.1
  done
  [ -n "$question" ] || fail "no question over the open dialog"
  expect_shown "$WINDOW" "the main window under the question"
  expect_shown "$open" "the open dialog under the question"
  # The window manager restacks in its own time.
  settles_above "$question" "$WINDOW" || { explain; fail "the question is below the main window"; }
  focus "$question"
  keys Escape
  for _ in $(seq 50); do
    xwininfo -id "$question" 2>/dev/null | grep -q 'IsViewable' || break
    sleep 0.1
  done
}

wait_gone() {
  for _ in $(seq 100); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  fail "$2 stayed open"
}

# Succeeds once window $1 stands above window $2. The window manager
# restacks in its own time, and on a busy machine (the suite's other runs) the
# program takes seconds to answer; a window that stays below fails.
settles_above() {
  for _ in $(seq 100); do stands_above "$1" "$2" && return 0; sleep 0.1; done
  return 1
}

# What a failure needs to be understood: the stacking order and each window's state.
explain() {
  {
    echo "main $WINDOW, stacking from the bottom: $(stacking | tr '\n' ' ')"
    for id in $(xdotool search --all --pid "$APP_PID" --name . 2>/dev/null) "$@"; do
      echo "$id: $(xwininfo -id "$id" 2>&1 | sed -n 's/.*Map State: //p; s/.*error: //p')" \
        "$(xprop -id "$id" WM_STATE _NET_WM_STATE WM_TRANSIENT_FOR 2>/dev/null | tr '\n' ' ')"
    done
  } >&2
}

# Another program's window covers ours before each copy.
xmessage -geometry 900x600+0+0 "another program" &
OTHER_PID=$!
other_window() {
  xdotool search --onlyvisible --class '^Xmessage$' 2>/dev/null | head -n 1 || true
}

start_app
clip_set "the dgo barks."
wait_clip "dgo"
replace_with "dog"
message=$DIALOG

for _ in $(seq 50); do [ -n "$(other_window)" ] && break; sleep 0.1; done
other=$(other_window)
[ -n "$other" ] || fail "the other program's window did not appear"
xdotool windowraise "$other"
focus "$other"
sleep 0.5
clip_set "hello wrld"
answer_no "$message"
sleep 0.5
expect_shown "$WINDOW" "the main window after No"
expect_shown "$message" "\"End of document.\" after No"
settles_above "$WINDOW" "$other" || fail "the main window stayed below the other program's"
settles_above "$message" "$WINDOW" || { explain "$message"; fail "\"End of document.\" ($message) is below the main window"; }
focus "$message"
keys Return
wait_gone "$message" "\"End of document.\""
wait_clip "the dog barks."

# The same with the case dialog open.
clip_set "Zyxwort is new."
wait_clip "Zyxwort"
focus "$WINDOW"
keys alt+a
wait_dialog
case_dialog=$DIALOG
xdotool windowraise "$other"
focus "$other"
sleep 0.5
clip_set "other text"
answer_no "$case_dialog"
sleep 0.5
expect_shown "$WINDOW" "the main window after No"
expect_shown "$case_dialog" "the case dialog after No"
settles_above "$WINDOW" "$other" || fail "the main window stayed below the other program's"
settles_above "$case_dialog" "$WINDOW" || { explain "$case_dialog"; fail "the case dialog ($case_dialog) is below the main window"; }
focus "$case_dialog"
keys Escape
wait_gone "$case_dialog" "the case dialog"
kill "$OTHER_PID" 2>/dev/null || true
close_app
