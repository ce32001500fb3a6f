#!/usr/bin/env bash
# The disk is full when the program closes: neither the settings nor the
# dictionary can be written. The user is told, the old files stay exactly as
# they were, and no temporary file is left behind. The program folder is a
# full file system of the test's own: a small tmpfs in a private mount
# namespace where that is permitted, else a file size limit of 0 that the
# program inherits.
if [ -z "${LEXORA_PRIVATE_MOUNTS:-}" ] && unshare -m true 2>/dev/null; then
  LEXORA_PRIVATE_MOUNTS=1 exec unshare -m bash "$0" "$@"
fi
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
full="$WORK/full"
mkdir "$full"
size_kb=$(($(du -sk "$APP" | cut -f1) + 1024))
if [ -n "${LEXORA_PRIVATE_MOUNTS:-}" ] && mount -t tmpfs -o "size=${size_kb}k" tmpfs "$full" 2>/dev/null; then
  trap 'umount -l "$full" 2>/dev/null || true; cleanup' EXIT
  cp -a "$APP/." "$full/"
  dd if=/dev/zero of="$full/filler" bs=4k 2>/dev/null || true
  APP=$full
  start_app
else
  cp -a "$APP/." "$full/"
  APP=$full
  trap '' XFSZ
  ulimit -S -f 0
  start_app
  ulimit -S -f "$(ulimit -H -f)"
  trap - XFSZ
fi
cp -a "$APP" "$WORK/before"
rm -f "$WORK/before/filler"

clip_set "Zqxvfull is new."
wait_clip "Zqxvfull"
focus "$WINDOW"
keys alt+a
wait_dialog
keys Tab Tab Return # Add
wait_dialog         # "End of document."
keys Return
wait_no_dialog
wait_clip "Zqxvfull is new."

kill -TERM "$APP_PID"
told=0
for _ in $(seq 150); do
  kill -0 "$APP_PID" 2>/dev/null || break
  if [ -n "$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '.' 2>/dev/null | grep -v "^$WINDOW\$")" ]; then
    told=$((told + 1))
    keys Return
    sleep 0.5
  fi
  sleep 0.2
done
wait_exit 10
[ "$told" -ge 1 ] || fail "the failed writes were not shown"

rm -f "$APP/filler"
for file in English.dic lexora.ini; do
  cmp -s "$APP/$file" "$WORK/before/$file" || fail "$file changed on the full disk"
done
[ "$(ls -A "$APP")" = "$(ls -A "$WORK/before")" ] || fail "files left behind: $(ls -A "$APP" | tr '\n' ' ')"
