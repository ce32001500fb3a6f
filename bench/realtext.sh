#!/usr/bin/env bash
# False alarms on real text and typos caught, Lexora against hunspell (and
# aspell where it has the language) in one run, language by language:
#
#   bench/realtext.sh [BUILD_FOLDER]          default: build
#
# The text is what the machine's programs say to their users: the translated
# strings (msgstr) of the gettext catalogs under /usr/share/locale/<locale>/,
# decoded with msgunfmt, without format directives, markup, accelerators,
# addresses and identifiers, each string once, strings left untranslated
# dropped; for American English, the catalogs' own English strings. Catalogs
# of names (iso_*) are left out. About WORDS words a language (default
# 40000) where the catalogs have them, split by a hash of each string into a
# report half, the one the table shows, and a tune half for whoever tunes word
# lists (HALF=tune shows that one instead).
# Flags per 1,000 words: the words each checker prints for the half, over its
# words counted alike for all (runs of letters, apostrophes inside kept).
# Typos: TYPOS words of the half (default 1000) that every checker knows,
# picked with seed SEED (default 1), each given one random edit (a letter
# inserted, deleted, changed, or two swapped, the letters drawn from those
# words); the count of edited words each checker flags. An edit may make
# another real word, for every checker alike.
# The language's locale is the Locale key of Languages.ini; hunspell uses
# Debian's dictionary of that locale, aspell the one of that name if
# installed. LANGUAGES="German Polish" picks languages (default: every one
# with a Locale); KEEP=DIR keeps the texts, every checker's output and, per
# language, <Language>.top with the 20 words each checker flags most.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=${1:-build}
[[ $build = /* ]] || build=$root/$build
stage=$build/lexora
words=${WORDS:-40000}
half=${HALF:-report}
typos=${TYPOS:-1000}
seed=${SEED:-1}
case $half in report | tune) ;; *) echo "realtext: HALF is report or tune, not $half" >&2; exit 2 ;; esac
for tool in msgunfmt hunspell python3; do
  command -v "$tool" >/dev/null || { echo "realtext: $tool is missing (scripts/deps.sh)" >&2; exit 2; }
done
[ -x "$stage/lexora-check" ] && [ -f "$stage/Languages.ini" ] ||
  { echo "realtext: build first ($stage/lexora-check is missing)" >&2; exit 2; }

make_work
export XDG_CACHE_HOME=$work/cache LC_ALL=C.UTF-8
helper=$root/bench/realtext.py

# Language and locale, a pair a line, from the staged Languages.ini (its
# section names and locale tags are ASCII in every code page).
awk -F= '/^\[/ { s = substr($0, 2, index($0, "]") - 2) } $1 == "Locale" { sub(/\r$/, "", $2); print s, $2 }' \
  "$stage/Languages.ini" >"$work/locales"
if [ -n "${LANGUAGES:-}" ]; then
  for l in $LANGUAGES; do
    grep -q "^$l " "$work/locales" || { echo "realtext: $l has no Locale in Languages.ini" >&2; exit 2; }
  done
  awk -v want=" $LANGUAGES " 'index(want, " " $1 " ")' "$work/locales" >"$work/locales.picked"
  mv "$work/locales.picked" "$work/locales"
fi
aspell_dicts=" $(command -v aspell >/dev/null && aspell dicts | tr '\n' ' ') "

# The unknown words of a file, one a line, as one checker prints them.
run_checker() {
  local name=$1 language=$2 locale=$3 input=$4
  case $name in
  Lexora) "$stage/lexora-check" -d "$language" "$input" || [ $? -eq 1 ] ;;
  # A character outside a dictionary's own code page makes hunspell complain.
  hunspell) hunspell -d "$(hunspell_dict "$locale")" -i UTF-8 -l <"$input" 2>>"$work/$language.hunspell.log" ;;
  aspell) aspell --lang="$locale" --encoding=utf-8 list <"$input" ;;
  esac
}
# Debian's hunspell dictionary of a locale tag (sr_RS@latin is sr_Latn_RS).
hunspell_dict() {
  local tag=$1
  [[ $tag = *@latin ]] && tag=${tag%%_*}_Latn_${tag#*_} && tag=${tag%@latin}
  echo "/usr/share/hunspell/$tag"
}

start=$SECONDS
echo "| language | words | Lexora flags/1000 | hunspell flags/1000 | aspell flags/1000 | typos caught, Lexora | hunspell | aspell |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
while read -r language locale; do
  base=$work/$language
  python3 "$helper" corpus "$locale" "$words" "$base" >"$base.corpus.log"
  text=$base.$half
  if [ ! -s "$text" ]; then
    echo "realtext: $language: no catalogs for $locale" >&2
    continue
  fi
  checkers=(Lexora)
  if [ -f "$(hunspell_dict "$locale").dic" ]; then
    checkers+=(hunspell)
  else
    echo "realtext: $language: no hunspell dictionary for $locale" >&2
  fi
  [[ $aspell_dicts = *" $locale "* ]] && checkers+=(aspell)

  python3 "$helper" typos "$text" "$typos" "$seed" "$base"
  known=()
  for name in "${checkers[@]}"; do
    run_checker "$name" "$language" "$locale" "$text" >"$base.$name.flags"
    run_checker "$name" "$language" "$locale" "$base.words" >"$base.$name.unknown"
    known+=("$base.$name.unknown")
  done
  python3 "$helper" keep "$base.words" "$typos" "$seed" "$base.typos" "${known[@]}" >/dev/null
  cells=()
  for name in Lexora hunspell aspell; do
    if [[ " ${checkers[*]} " = *" $name "* ]]; then
      run_checker "$name" "$language" "$locale" "$base.typos" >"$base.$name.typos"
      cells+=("$name=$base.$name.flags,$base.$name.typos")
    else
      cells+=("$name=")
    fi
  done
  python3 "$helper" row "$language" "$text" "$base.typos" "${KEEP:+$work}" "${cells[@]}"
done <"$work/locales"
echo
echo "($half half, up to $words words a language, $typos typos with seed $seed; $((SECONDS - start)) s)"
