#!/usr/bin/env bash
# Closing writes lexora.ini with the keys in their order; a second start
# reads them back: browser width, language and the auto check option.
. "$(dirname "$0")/lib.sh"

start_app English second
# Switch the auto check off through the options menu (Alt+O, its last item).
focus "$WINDOW"
keys alt+o
sleep 0.5
keys Up Return
sleep 0.3
close_app

ini=$(tr -d '\r' <"$APP/lexora.ini")
order=$(printf '%s\n' "$ini" | sed -n 's/=.*//p' | tr '\n' ' ')
[ "$order" = "WindowState Top Left Width Height PWidth Language ClipboardAuto " ] \
  || fail "keys in the order: $order"
printf '%s\n' "$ini" | grep -q -x 'Language=English' || fail "language not written: $ini"
printf '%s\n' "$ini" | grep -q -x 'ClipboardAuto=0' || fail "auto check not written: $ini"

sed -i 's/^PWidth=.*/PWidth=220\r/' "$APP/lexora.ini"
start_app
# Auto check is off: another program's copy starts no check.
clip_set "Nothingtocheck here"
sleep 2
[ "$(clip_get)" = "Nothingtocheck here" ] || fail "a check started with auto check off"
close_app
tr -d '\r' <"$APP/lexora.ini" | grep -q -x 'PWidth=220' || fail "the browser width was not kept"
tr -d '\r' <"$APP/lexora.ini" | grep -q -x 'Language=English' || fail "the language was not kept"
