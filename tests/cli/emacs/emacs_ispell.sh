#!/usr/bin/env bash
# Emacs, in batch mode, checks a buffer through ispell with lexora-check as
# its program: the words it stops at and the suggestions it offers.
set -euo pipefail
check=$1 stage=$2 here=$(dirname "$0")
work=$(mktemp -d /tmp/lexora-emacs.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$check" "$stage/Languages.ini" "$stage/English.dic" "$work/"

got=$(timeout 120 emacs --batch -Q -l "$here/check-buffer.el" "$work/lexora-check" 2>"$work/log") || {
  cat "$work/log" >&2
  exit 1
}
# Café, which the American list lacks, stops after its accented letter's
# one character, not its two bytes.
expected="Teh@1=Teh: The, Eth
Café@25=Café: Cafe, Cave
wierd@41=wierd: weird, wired
recieve@53=recieve: receive, relieve
definately@64=definately: definitely, defiantly
Accomodate@77=Accomodate: Accommodate, Accommodated
goverment@92=goverment: government, Government"
if [ "$got" != "$expected" ]; then
  echo "Emacs saw:" >&2
  echo "$got" >&2
  echo "expected:" >&2
  echo "$expected" >&2
  cat "$work/log" >&2
  exit 1
fi
