#!/usr/bin/env bash
# The start of an installed copy, for every shipped language: lexora-check
# on an empty input against `aspell list` with the same words, before and
# after the user added a word (the personal list), and what an empty run
# keeps resident. Runs are interleaved tool by tool; medians of the rounds.
#
#   bench/personal.sh [BUILD_FOLDER]       default: build
#   RUNS=11 LANGUAGES="English Polish" bench/personal.sh
#
# The build is installed into a prefix of the script's own, with a HOME of
# its own; the compiled caches are made by one untimed run first. The word
# is added through the ispell pipe (`*word`, then `#`), as an editor adds one.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=${1:-build}
[[ $build = /* ]] || build=$root/$build
runs=${RUNS:-11}
# Each timed figure is the mean of this many runs in a row: bash's clock
# counts milliseconds, and a start takes about ten.
batch=${BATCH:-10}
for tool in aspell iconv cmake; do
  command -v "$tool" >/dev/null || { echo "personal: $tool is missing (scripts/deps.sh)" >&2; exit 2; }
done

make_work
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
mkdir -p "$HOME"
check=$prefix/bin/lexora-check
languages=${LANGUAGES:-$(cd "$prefix/share/lexora" && ls *.dic | sed 's/\.dic$//' | tr '\n' ' ')}

echo "Machine: $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg); medians of $runs rounds of $batch runs each."
echo "CPU ms of an empty input; x aspell: aspell's CPU over lexora-check's (above 1: Lexora starts faster)."
echo "Resident KiB of an empty run waiting on its input (lexora-check / aspell), and the list's file size."
echo
printf '| %-10s | %8s | %8s | %8s | %8s | %8s | %9s | %9s | %9s |\n' language before after "after/before" aspell "x aspell" "Lexora RSS" "aspell RSS" "file KiB"
printf '|%s|\n' "---|---:|---:|---:|---:|---:|---:|---:|---:"

for language in $languages; do
  dic=$prefix/share/lexora/$language.dic
  codepage=$(tr -d '\r' <"$prefix/share/lexora/Languages.ini" |
    awk -v s="[$language]" '$0 == s {f = 1; next} /^\[/ {f = 0} f && /^CharSet=/ {sub(/CharSet=/, ""); print}')
  case $codepage in
    204) cp=CP1251 charset=cp1251 ;;
    238) cp=CP1250 charset=cp1250 ;;
    161) cp=CP1253 charset=cp1253 ;;
    162) cp=CP1254 charset=cp1254 ;;
    186) cp=CP1257 charset=cp1257 ;;
    *) cp=CP1252 charset=cp1252 ;;
  esac
  lw=$work/$language
  mkdir -p "$lw/aspell"
  iconv -f "$cp" -t UTF-8 "$dic" | tr -d '\r' >"$lw/words.txt"
  cp /usr/lib/aspell/"$charset".c* /usr/lib/aspell/standard.kbd "$lw/aspell/" 2>/dev/null || continue
  printf 'name xx\ncharset %s\nsoundslike none\n' "$charset" >"$lw/aspell/xx.dat"
  aspell_run="aspell --lang=xx --data-dir=$lw/aspell --encoding=utf-8 --master=$lw/list.rws --home-dir=$lw list"
  aspell --lang=xx --data-dir="$lw/aspell" --encoding=utf-8 create master "$lw/list.rws" <"$lw/words.txt" 2>/dev/null || continue

  rm -f "$HOME/.local/share/lexora/$language.personal"
  "$check" -d "$language" </dev/null >/dev/null 2>&1 || true # makes the cache
  : >"$lw/before" && : >"$lw/after" && : >"$lw/aspell.times"
  each() { timed "for ((k = 0; k < batch; k++)); do $1 </dev/null; done" | awk -v n="$batch" '{print $2 / n}'; }
  for ((i = 0; i < runs; i++)); do
    each "$check -d $language" >>"$lw/before"
    each "$aspell_run" >>"$lw/aspell.times"
  done
  read -r lexora_rss < <(memory_while_waiting "" "$check" -d "$language" | awk '{print $2}')
  read -r aspell_rss < <(memory_while_waiting "" $aspell_run | awk '{print $2}')
  printf '*qwxlexorapersonal\n#\n' | "$check" -d "$language" -a >/dev/null
  for ((i = 0; i < runs; i++)); do
    each "$check -d $language" >>"$lw/after"
  done
  read -r before < <(median <"$lw/before")
  read -r after < <(median <"$lw/after")
  read -r aspell < <(median <"$lw/aspell.times")
  awk -v l="$language" -v b="$before" -v a="$after" -v s="$aspell" -v lr="$lexora_rss" \
    -v ar="$aspell_rss" -v f="$(($(stat -c %s "$dic") / 1024))" 'BEGIN {
      printf "| %-10s | %8.1f | %8.1f | %8.2f | %8.1f | %8.2f | %9s | %9s | %9s |\n",
        l, b, a, (b > 0 ? a / b : 0), s, (b > 0 ? s / b : 0), lr, ar, f }'
done
