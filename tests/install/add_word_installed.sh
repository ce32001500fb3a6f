#!/usr/bin/env bash
# An installed copy writes only to the user's folders: a word added in the
# window reaches ~/.local/share/lexora/, the settings ~/.config/lexora/, the
# shipped dictionary stays as it was, and lexora-check knows the new word.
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

user="$HOME/.local/share/lexora/English.dic"
[ -f "$user" ] || fail "no user dictionary at $user"
grep -q -a -x $'zyxwort\r' "$user" || fail "zyxwort is not in the user's dictionary"
[ "$(wc -l <"$user")" -eq "$(($(wc -l <"$shipped") + 1))" ] \
  || fail "the user's dictionary is not the shipped one plus the word"
[ "$(sha256sum <"$shipped")" = "$shipped_sum" ] || fail "the shipped dictionary changed"
written=$(find "$PREFIX" -newer "$WORK/before-start" ! -type d)
[ -z "$written" ] || fail "files written under the prefix: $written"
tr -d '\r' <"$HOME/.config/lexora/lexora.ini" | grep -q -x 'ClipboardAuto=1' \
  || fail "the settings were not written to ~/.config/lexora/lexora.ini"

# The checker reads the same user's copy, from any folder.
(cd / && printf 'zyxwort\n' | "$PREFIX/bin/lexora-check" -d English) \
  || fail "lexora-check does not know the added word"
