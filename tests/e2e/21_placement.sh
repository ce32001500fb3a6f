#!/usr/bin/env bash
# Window placement through start and close, with or without a window manager:
# the outer bounds read are the outer bounds of the window and the bounds
# saved, run after run; a maximised or minimised start keeps the normal
# bounds; damaged bounds are fitted to the screen (1280x800) and written back
# as applied.
. "$(dirname "$0")/lib.sh"

ini_value() {
  tr -d '\r' <"$APP/lexora.ini" | sed -n "s/^$1=//p"
}
saved_bounds() {
  echo "$(ini_value Left) $(ini_value Top) $(ini_value Width) $(ini_value Height)"
}
settings() {
  printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
  for line in "$@"; do printf '%s\r\n' "$line" >>"$APP/lexora.ini"; done
}
# Waits until the window stands where it should.
wait_frame() {
  local expected=$1 got=""
  for _ in $(seq 50); do
    got=$(frame_geometry "$WINDOW")
    [ "$got" = "$expected" ] && return 0
    sleep 0.1
  done
  fail "the window's frame is '$got', expected '$expected'"
}

# Start and close, three times: nothing grows or moves.
settings WindowState=0 Top=100 Left=50 Width=640 Height=280
for run in 1 2 3; do
  start_app
  wait_frame "50 100 640 280"
  close_app
  [ "$(saved_bounds)" = "50 100 640 280" ] || fail "run $run saved $(saved_bounds)"
  [ "$(ini_value WindowState)" = 0 ] || fail "run $run saved state $(ini_value WindowState)"
done

# A minimised start: minimised under a window manager, and the close saves
# the bounds it read.
settings WindowState=1 Top=120 Left=70 Width=600 Height=300
START_MINIMISED=1 start_app
if under_wm; then
  for _ in $(seq 50); do [ "$(wm_state "$WINDOW")" = Iconic ] && break; sleep 0.1; done
  [ "$(wm_state "$WINDOW")" = Iconic ] || fail "a minimised start shows state '$(wm_state "$WINDOW")'"
fi
sleep 1
close_app
[ "$(saved_bounds)" = "70 120 600 300" ] || fail "the minimised start saved $(saved_bounds)"
[ "$(ini_value WindowState)" = 1 ] || fail "the minimised start saved state $(ini_value WindowState)"

# A maximised start keeps the bounds of the earlier run; under a window
# manager, the normal window the user gets back has the design bounds exactly.
settings WindowState=2 Top=120 Left=70 Width=600 Height=300
start_app
sleep 1
if under_wm; then
  # A double click on the title bar leaves the maximised state.
  xdotool mousemove 640 8 click --repeat 2 --delay 100 1
  wait_frame "4 214 638 255"
  close_app
  [ "$(saved_bounds)" = "4 214 638 255" ] || fail "after the maximised start: $(saved_bounds)"
  [ "$(ini_value WindowState)" = 0 ] || fail "after the maximised start: state $(ini_value WindowState)"
else
  close_app
  [ "$(saved_bounds)" = "70 120 600 300" ] || fail "the maximised start changed the bounds: $(saved_bounds)"
  [ "$(ini_value WindowState)" = 2 ] || fail "the maximised start saved state $(ini_value WindowState)"
fi

# Damaged bounds: the window fits the screen, its title bar is on it, the
# browser keeps a usable width, and the close writes what was applied. A
# window manager may push a window further onto the screen; the bounds saved
# are then the ones it gave.
damaged() {
  local expected=$1 shown el et ew eh l t w h
  start_app
  if under_wm; then
    sleep 1.5
    shown=$(frame_geometry "$WINDOW")
    read -r el et ew eh <<<"$expected"
    read -r l t w h <<<"$shown"
    [ "$w $h $t" = "$ew $eh $et" ] && [ "$l" -le 1180 ] && [ $((l + w)) -ge 100 ] \
      || fail "damaged bounds shown as $shown, expected $expected"
  else
    wait_frame "$expected"
    shown=$expected
  fi
  close_app
  [ "$(saved_bounds)" = "$shown" ] || fail "damaged bounds shown as $shown, saved as $(saved_bounds)"
}
settings WindowState=0 Top=-5000 Left=99999 Width=2147483647 Height=32767 PWidth=0
damaged "1180 0 1280 800"
[ "$(ini_value PWidth)" = 80 ] || fail "a browser $(ini_value PWidth) pixels wide"
settings WindowState=0 Top=300 Left=-900 Width=0 Height=-5 PWidth=2147483647
damaged "-100 300 200 150"
[ "$(ini_value PWidth)" = 120 ] || fail "a browser $(ini_value PWidth) pixels wide in a window 200 wide"
