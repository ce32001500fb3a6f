#!/usr/bin/env bash
# An installed copy writes only to the user's folders: a word added in the
# window reaches the small personal list in ~/.local/share/lexora/, the
# settings ~/.config/lexora/, the shipped dictionary stays as it was, and
# lexora-check knows the new word; a new shipped list reaches the user at
# once, who keeps their own words.
. "$(dirname "$0")/../e2e/lib.sh"
: "${LEXORA_BUILD:?LEXORA_BUILD must name the build folder}"

PREFIX="$WORK/prefix"
cmake --install "$LEXORA_BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 \
  || { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }
[ -x "$PREFIX/bin/lexora" ] && [ -f "$PREFIX/share/lexora/English.dic" ] \
  || fail "the installed layout lacks bin/lexora or share/lexora/English.dic"
export HOME="$WORK/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
mkdir -p "$HOME/.config/lexora"
printf '[MainWindow]\r\nLanguage=English\r\n' >"$HOME/.config/lexora/lexora.ini"
shipped="$PREFIX/share/lexora/English.dic"
shipped_sum=$(sha256sum <"$shipped")
grep -q -a -x $'zyxwort\r' "$shipped" && fail "the shipped dictionary already holds the test word"
touch "$WORK/before-start"
sleep 1

APP="$PREFIX/bin"
start_app
clip_set "Zyxwort is new."
wait_clip "Zyxwort"
add_in_lower_case
keys Return
wait_no_dialog
close_app

personal="$HOME/.local/share/lexora/English.personal"
[ -f "$personal" ] || fail "no personal word list at $personal"
grep -q -a -x '+zyxwort' "$personal" || fail "zyxwort is not in the personal word list"
[ "$(stat -c %s "$personal")" -lt 4096 ] || fail "the personal word list is not small"
[ -e "$HOME/.local/share/lexora/English.dic" ] && fail "a full copy of the dictionary was made"
[ "$(sha256sum <"$shipped")" = "$shipped_sum" ] || fail "the shipped dictionary changed"
written=$(find "$PREFIX" -newer "$WORK/before-start" ! -type d)
[ -z "$written" ] || fail "files written under the prefix: $written"
tr -d '\r' <"$HOME/.config/lexora/lexora.ini" | grep -q -x 'ClipboardAuto=1' \
  || fail "the settings were not written to ~/.config/lexora/lexora.ini"

# The checker reads the same personal list, from any folder.
(cd / && printf 'zyxwort\n' | "$PREFIX/bin/lexora-check" -d English) \
  || fail "lexora-check does not know the added word"

# The personal list is plain text: a shipped word the user deletes by hand.
printf -- '-abacus\n' >>"$personal"
(cd / && printf 'abacus\n' | "$PREFIX/bin/lexora-check" -d English) \
  && fail "a word the user deleted is still known"

# An upgrade: the new shipped list gains a word and loses one; the user
# keeps their own words and sees the new list at once.
grep -q -a -x $'zebra\r' "$shipped" || fail "the shipped dictionary lacks zebra"
{ grep -a -v -x $'zebra\r' "$shipped"; printf 'qwxlexoraword\r\n'; } >"$WORK/new.dic"
mv "$WORK/new.dic" "$shipped"
out=$(cd / && printf 'qwxlexoraword zebra zyxwort abacus\n' | "$PREFIX/bin/lexora-check" -d English || true)
[ "$out" = "$(printf 'zebra\nabacus')" ] \
  || fail "after the upgrade lexora-check reports '$out' instead of zebra and abacus"
