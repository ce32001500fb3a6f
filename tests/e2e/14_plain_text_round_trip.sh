#!/usr/bin/env bash
# The checked text comes back exactly as another program gave it: a no-break
# space, a line and a paragraph separator, tabs, CR LF and LF line ends and
# characters outside the language's code page are kept around the word that
# the check replaced.
. "$(dirname "$0")/lib.sh"

given() {
  printf 'the %s\xc2\xa0barks\xe2\x80\xa8and\tthe cat\r\nsleeps\xe2\x80\xa9in \xf0\x9f\x98\x80 \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0\nnow\r\n\tend' "$1"
}

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
start_app
given dgo | xclip -selection clipboard -i
wait_clip "dgo"

replace_with "dog"
keys Return
wait_no_dialog
expected=$WORK/expected.txt
given dog >"$expected"
for _ in $(seq 50); do
  clip_get >"$WORK/got.txt"
  cmp -s "$expected" "$WORK/got.txt" && break
  sleep 0.2
done
cmp "$expected" "$WORK/got.txt" ||
  fail "the text came back changed: $(od -c "$WORK/got.txt" | head -n 8)"
close_app
# Handed over at the exit, the text is still the same.
clip_get >"$WORK/after.txt"
cmp "$expected" "$WORK/after.txt" || fail "the text handed over at the exit differs"
