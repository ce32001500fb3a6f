#!/usr/bin/env bash
# No added word is lost: dictionary sessions killed at random moments, two
# sessions on one folder, dictionaries the loader does not fully understand,
# and an ordinary user's permissions. Prints the figures it holds.
#   data_safety.sh DICTIONARY_SESSION [KILLS]
set -euo pipefail

SESSION=$(realpath "$1")
KILLS=${2:-100}
WORK=$(mktemp -d /tmp/lexora-safety.XXXXXX)
chmod 755 "$WORK"
export XDG_STATE_HOME=$WORK/state
mkdir -m 777 "$XDG_STATE_HOME"
cleanup() {
  jobs -p | xargs -r kill -KILL 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A program folder with a Latin language "Test" whose dictionary is words.dic.
new_folder() {
  local dir=$WORK/$1
  mkdir -p "$dir"
  printf '[Test]\r\nDicFile=%s/words.dic\r\nUpLetters=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nLoLetters=abcdefghijklmnopqrstuvwxyz\r\n' \
    "$dir" >"$dir/Languages.ini"
  echo "$dir"
}

# Digits to letters: unique words from numbers.
letters() { tr 0-9 a-j; }

# The words of a dictionary file, one a line, without CR.
words_of() { tr -d '\r' <"$1"; }

# Words of the first list that the file lacks.
missing() { LC_ALL=C comm -23 <(LC_ALL=C sort -u "$1") <(words_of "$2" | LC_ALL=C sort -u); }

# --- Kill loop: SIGKILL at random moments while words are added, written back
# every 40 words as a language switch does, over a 20,000-word dictionary.
dir=$(new_folder kill)
seq 100000 119999 | letters | LC_ALL=C sort | sed 's/$/\r/' >"$dir/words.dic"
: >"$WORK/added"
RANDOM=12345
for ((run = 1; run <= KILLS; run++)); do
  awk -v run="$run" 'BEGIN { for (k = 1; k <= 4000; k++) { printf "+q%dx%d\n", run, k; if (k % 40 == 0) print "w" } }' |
    letters | "$SESSION" "$dir" Test >"$WORK/out" 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 400 + 20)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  grep '^added ' "$WORK/out" | cut -c7- >>"$WORK/added" || true
  # The next start applies what the killed one left and must load sorted.
  "$SESSION" "$dir" Test </dev/null >"$WORK/check" || fail "run $run: the dictionary did not load: $(cat "$WORK/check")"
  grep -qx sorted "$WORK/check" || fail "run $run: the dictionary loads out of order"
  lost=$(missing "$WORK/added" "$dir/words.dic" | wc -l)
  [ "$lost" -eq 0 ] || fail "run $run: $lost added words lost: $(missing "$WORK/added" "$dir/words.dic" | head -n 5 | tr '\n' ' ')"
done
LC_ALL=C sort -c <(words_of "$dir/words.dic") || fail "the dictionary file is out of order"
leftovers=$(find "$dir" -name '.*' -type f | wc -l)
[ "$leftovers" -eq 0 ] || fail "files left beside the dictionary: $(ls -A "$dir")"
echo "kill loop: $KILLS SIGKILLs, $(wc -l <"$WORK/added") words added, 0 lost, always loaded sorted"

# --- The same in an installed copy: the shipped list is only read and the
# words go to the small personal list in the user's data folder.
inst=$WORK/installed/usr
mkdir -p "$inst/bin" "$inst/share/lexora" "$WORK/data"
printf '[Test]\r\nDicFile=words.dic\r\nUpLetters=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nLoLetters=abcdefghijklmnopqrstuvwxyz\r\n' \
  >"$inst/share/lexora/Languages.ini"
seq 100000 119999 | letters | LC_ALL=C sort | sed 's/$/\r/' >"$inst/share/lexora/words.dic"
shipped_sum=$(sha256sum <"$inst/share/lexora/words.dic")
personal=$WORK/data/lexora/words.personal
: >"$WORK/added-personal"
layered_kills=$(((KILLS + 3) / 4))
for ((run = 1; run <= layered_kills; run++)); do
  awk -v run="$run" 'BEGIN { for (k = 1; k <= 4000; k++) { printf "+q%dx%d\n", run, k; if (k % 40 == 0) print "w" } }' |
    letters | XDG_DATA_HOME=$WORK/data "$SESSION" "$inst/bin" Test >"$WORK/out" 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 400 + 20)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  grep '^added ' "$WORK/out" | cut -c7- >>"$WORK/added-personal" || true
  XDG_DATA_HOME=$WORK/data "$SESSION" "$inst/bin" Test </dev/null >"$WORK/check" ||
    fail "installed run $run: the list did not load: $(cat "$WORK/check")"
  grep -qx sorted "$WORK/check" || fail "installed run $run: the list loads out of order"
  lost=$(missing "$WORK/added-personal" <(sed -n 's/^+//p' "$personal") | wc -l)
  [ "$lost" -eq 0 ] || fail "installed run $run: $lost added words lost"
done
[ "$(sha256sum <"$inst/share/lexora/words.dic")" = "$shipped_sum" ] || fail "the shipped list changed"
[ ! -e "$WORK/data/lexora/words.dic" ] || fail "a full copy of the shipped list was made"
echo "installed kill loop: $layered_kills SIGKILLs, $(wc -l <"$WORK/added-personal") words added to a" \
  "personal list of $(stat -c %s "$personal") bytes, 0 lost, the shipped list unchanged"

# --- Two copies on one folder, each adding 50 words, interleaved; a third
# copy opened before and closed last changes nothing. Both closing orders.
# Sends a command to a running session and waits for its answer.
ask() {
  local fd=$1 out=$2 command=$3 lines
  lines=$(wc -l <"$out")
  echo "$command" >&"$fd"
  for _ in $(seq 500); do
    [ "$(wc -l <"$out")" -gt "$lines" ] && return 0
    sleep 0.01
  done
  fail "no answer to '$command' in $out"
}
for order in first-closes-first second-closes-first; do
  dir=$(new_folder "two-$order")
  printf 'apple\r\ncherry\r\n' >"$dir/words.dic"
  # All three start before the shell opens their input, so none inherits
  # another's and each sees its input end when the shell closes it.
  rm -f "$WORK"/[abc].in
  mkfifo "$WORK/a.in" "$WORK/b.in" "$WORK/c.in"
  "$SESSION" "$dir" Test <"$WORK/a.in" >"$WORK/a.out" &
  pa=$!
  "$SESSION" "$dir" Test <"$WORK/b.in" >"$WORK/b.out" &
  pb=$!
  "$SESSION" "$dir" Test <"$WORK/c.in" >"$WORK/c.out" &
  pc=$!
  exec {a}>"$WORK/a.in" {b}>"$WORK/b.in" {c}>"$WORK/c.in"
  for _ in $(seq 100); do [ -s "$WORK/a.out" ] && [ -s "$WORK/b.out" ] && [ -s "$WORK/c.out" ] && break; sleep 0.05; done
  for k in $(seq 1 50); do
    ask "$a" "$WORK/a.out" "+first$(echo "$k" | letters)"
    ask "$b" "$WORK/b.out" "+second$(echo "$k" | letters)"
  done
  if [ "$order" = first-closes-first ]; then
    exec {a}>&-; while kill -0 "$pa" 2>/dev/null; do sleep 0.05; done
    exec {b}>&-; while kill -0 "$pb" 2>/dev/null; do sleep 0.05; done
  else
    exec {b}>&-; while kill -0 "$pb" 2>/dev/null; do sleep 0.05; done
    exec {a}>&-; while kill -0 "$pa" 2>/dev/null; do sleep 0.05; done
  fi
  exec {c}>&-; while kill -0 "$pc" 2>/dev/null; do sleep 0.05; done
  { seq 1 50 | letters | sed 's/^/first/'; seq 1 50 | letters | sed 's/^/second/'; echo apple; echo cherry; } >"$WORK/expected"
  [ "$(missing "$WORK/expected" "$dir/words.dic" | wc -l)" -eq 0 ] ||
    fail "two copies, $order: lost $(missing "$WORK/expected" "$dir/words.dic" | tr '\n' ' ')"
  [ "$(words_of "$dir/words.dic" | wc -l)" -eq 102 ] || fail "two copies, $order: $(wc -l <"$dir/words.dic") lines"
  echo "two copies, $order: all 100 words (and the 2 old ones) in the file"
done

# --- Files the loader reads only up to a NUL: open and close leaves every
# byte; an added word leaves every byte from the NUL on.
dir=$(new_folder odd)
printf 'pear\r\nfig\r\n\0kept\r\nafter the NUL\r\n' >"$WORK/nul.dic"
printf 'apple\r\nbanana\r\n' | iconv -f UTF-8 -t UTF-16 >"$WORK/utf16.dic"
head -c 65536 /dev/urandom >"$WORK/binary.dic"
for kind in nul utf16 binary; do
  cp "$WORK/$kind.dic" "$dir/words.dic"
  "$SESSION" "$dir" Test </dev/null >/dev/null || fail "$kind: did not load"
  cmp -s "$WORK/$kind.dic" "$dir/words.dic" || fail "$kind: open and close changed the file"
  if grep -qaP '\x00' "$WORK/$kind.dic"; then
    echo "+zebra" | "$SESSION" "$dir" Test >/dev/null
    tail_bytes=$(($(stat -c %s "$WORK/$kind.dic") - $(grep -abo -P '\x00' "$WORK/$kind.dic" | head -n 1 | cut -d: -f1)))
    cmp -s <(tail -c "$tail_bytes" "$WORK/$kind.dic") <(tail -c "$tail_bytes" "$dir/words.dic") ||
      fail "$kind: the bytes from the NUL on were not kept after an Add"
  fi
  echo "$kind dictionary ($(stat -c %s "$WORK/$kind.dic") bytes): 0 bytes lost after open and close, and after an Add"
done

# --- An ordinary user.
if [ "$(id -u)" -ne 0 ]; then
  echo "ordinary user: SKIPPED (needs root to become another user)"
  exit 0
fi
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

# A writable file in a folder the user cannot write: the word is kept, in place.
dir=$(new_folder readonly-folder)
printf 'apple\r\n' >"$dir/words.dic"
chown 65534:65534 "$dir/words.dic"
inode=$(stat -c %i "$dir/words.dic")
echo "+zebra" | as_nobody "$SESSION" "$dir" Test >"$WORK/out"
grep -qx 'added zebra' "$WORK/out" || fail "read-only folder: $(cat "$WORK/out")"
grep -q error "$WORK/out" && fail "read-only folder: $(cat "$WORK/out")"
[ "$(words_of "$dir/words.dic" | tr '\n' ' ')" = "apple zebra " ] || fail "read-only folder: the word is not in the file"
[ "$(stat -c %i:%u:%g "$dir/words.dic")" = "$inode:65534:65534" ] || fail "read-only folder: the file was replaced"
[ "$(ls -A "$dir" | tr '\n' ' ')" = "Languages.ini words.dic " ] || fail "read-only folder: files left: $(ls -A "$dir")"
echo "ordinary user, writable file in a read-only folder: the added word is in the file, same inode"

# A file the user cannot write: not replaced, the user is told, and the word
# waits in the user's journal for a run that can write.
dir=$(new_folder readonly-file)
printf 'apple\r\n' >"$dir/words.dic"
chmod 777 "$dir"
cp "$dir/words.dic" "$WORK/before"
echo "+zebra" | as_nobody "$SESSION" "$dir" Test >"$WORK/out"
grep -qx "error Cannot create file $dir/words.dic" "$WORK/out" || fail "read-only file: not told: $(cat "$WORK/out")"
cmp -s "$WORK/before" "$dir/words.dic" || fail "read-only file: the file changed"
[ "$(stat -c %u "$dir/words.dic")" = 0 ] || fail "read-only file: the file was replaced"
as_nobody "$SESSION" "$dir" Test </dev/null >"$WORK/out" || true
grep -qx 'loaded 2' "$WORK/out" || fail "read-only file: the word was not kept: $(cat "$WORK/out")"
echo "ordinary user, read-only file: not replaced, \"$(grep error "$WORK/out" | cut -c7-)\" shown, the word kept in the journal"

# Owner, group, mode and hard links survive a write by root.
dir=$(new_folder owner)
printf 'apple\r\n' >"$dir/words.dic"
chown 65534:65534 "$dir/words.dic"
chmod 640 "$dir/words.dic"
ln "$dir/words.dic" "$WORK/other-name.dic"
echo "+zebra" | "$SESSION" "$dir" Test >/dev/null
[ "$(stat -c %u:%g:%a:%h "$dir/words.dic")" = "65534:65534:640:2" ] ||
  fail "owner: $(stat -c %u:%g:%a:%h "$dir/words.dic")"
cmp -s "$dir/words.dic" "$WORK/other-name.dic" || fail "owner: the hard link was split"
echo "owner, group, mode and a hard link kept: $(stat -c '%U:%G %a, %h links' "$dir/words.dic")"
