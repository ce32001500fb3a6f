#!/usr/bin/env bash
# Time to the first answer of `lexora-check -d LANGUAGE -a` (its banner and
# one misspelt word, given at once on standard input, until it exits) with
# the suggester's structures mapped from the cache, with its pass at every
# start (the cache refused), and on the start that makes the pass and writes
# the cache; against `aspell -a` with a master list of the same words, set
# up as bench/suggest.sh does. The dictionary's own cache is mapped in all
# three. Runs are interleaved; medians of the rounds, wall / CPU ms. Then
# the process's own (anonymous) memory and its resident size while it waits
# for its next line, with the structures mapped and made by the pass.
#
#   bench/suggest_start.sh [BUILD_FOLDER]       default: build
#   RUNS=7 LANGUAGES="Bulgarian Polish" KEEP=DIR bench/suggest_start.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=${1:-build}
[[ $build = /* ]] || build=$root/$build
stage=$build/lexora
runs=${RUNS:-7}
languages=${LANGUAGES:-Bulgarian Polish}
for tool in aspell iconv python3; do
  command -v "$tool" >/dev/null || { echo "suggest_start: $tool is missing (scripts/deps.sh)" >&2; exit 2; }
done
[ -x "$stage/lexora-check" ] || { echo "suggest_start: build first" >&2; exit 2; }

make_work
export XDG_CACHE_HOME=$work/cache

# The suggester's cache file, and the same path kept from it: a folder
# there cannot be replaced by a rename, so the cache is neither read nor
# written.
suggest_cache() { ls "$XDG_CACHE_HOME"/lexora/"$1".dic-*.suggest 2>/dev/null | head -n 1; }

echo "Machine: $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg); medians of $runs rounds, ms wall / CPU"
echo
echo "| list | word | structures mapped | pass at every start | pass and writing the cache | aspell -a | aspell over mapped | pass over mapped |"
echo "|---|---|---:|---:|---:|---:|---:|---:|"
for language in $languages; do
  case $language in
    Bulgarian) codepage=CP1251 lang=bg charset=cp1251 word=грашка ;;
    Polish) codepage=CP1250 lang=pl charset=cp1250 word=morzliwość ;;
    *) codepage=CP1252 lang=en charset= word=beaurocracy ;;
  esac
  lw=$work/$language
  mkdir -p "$lw"
  iconv -f "$codepage" -t UTF-8 "$stage/$language.dic" | tr -d '\r' >"$lw/words.txt"
  options=(--lang="$lang" --encoding=utf-8)
  if [ -n "$charset" ]; then
    mkdir -p "$lw/aspell"
    ln -sf /usr/lib/aspell/"$charset".* /usr/lib/aspell/standard.kbd "$lw/aspell/"
    printf 'name %s\ncharset %s\n' "$lang" "$charset" >"$lw/aspell/$lang.dat"
    options+=(--data-dir="$lw/aspell")
  fi
  aspell "${options[@]}" create master "$lw/list.rws" <"$lw/words.txt"
  aspell=(aspell -a "${options[@]}" --master="$lw/list.rws" --home-dir="$lw")
  echo "^$word" >"$lw/input"

  lexora="$stage/lexora-check -d $language -a"
  # The list's cache and the suggester's, made by untimed runs.
  eval "$lexora <$lw/input" >/dev/null
  eval "$lexora <$lw/input" >"$lw/lexora.out"
  cache=$(suggest_cache "$language")
  [ -n "$cache" ] || { echo "suggest_start: no suggester cache was written" >&2; exit 2; }
  # Kept aside by a rename, so that its pages stay as the run that wrote it
  # left them.
  keep=$cache.kept
  "${aspell[@]}" <"$lw/input" >"$lw/aspell.out"
  : >"$lw/mapped.times" && : >"$lw/pass.times" && : >"$lw/writing.times" && : >"$lw/aspell.times"
  for ((i = 0; i < runs; i++)); do
    timed "$lexora <$lw/input" >>"$lw/mapped.times"
    mv "$cache" "$keep" && mkdir "$cache"
    timed "$lexora <$lw/input" >>"$lw/pass.times"
    rmdir "$cache"
    timed "$lexora <$lw/input" >>"$lw/writing.times"
    mv "$keep" "$cache"
    timed "${aspell[*]} <$lw/input" >>"$lw/aspell.times"
  done
  for t in mapped pass writing aspell; do
    read -r "${t}_wall" < <(awk '{print $1}' "$lw/$t.times" | median)
    read -r "${t}_cpu" < <(awk '{print $2}' "$lw/$t.times" | median)
  done
  awk -v l="$language" -v w="$word" -v mw="$mapped_wall" -v mc="$mapped_cpu" -v pw="$pass_wall" \
    -v pc="$pass_cpu" -v ww="$writing_wall" -v wc="$writing_cpu" -v aw="$aspell_wall" \
    -v ac="$aspell_cpu" 'BEGIN {
      printf "| %s | %s | %.0f / %.0f | %.0f / %.0f | %.0f / %.0f | %.0f / %.0f | %.2f / %.2f | %.1f / %.1f |\n",
        l, w, mw, mc, pw, pc, ww, wc, aw, ac, aw / mw, ac / mc, pw / mw, pc / mc }'
  echo "  Lexora: $(sed -n 2p "$lw/lexora.out")"
  echo "  aspell: $(sed -n 2p "$lw/aspell.out")"
  read -r mapped_anon mapped_rss < <(memory_while_waiting "^$word" "$stage/lexora-check" -d "$language" -a)
  mv "$cache" "$keep" && mkdir "$cache"
  read -r pass_anon pass_rss < <(memory_while_waiting "^$word" "$stage/lexora-check" -d "$language" -a)
  rmdir "$cache" && mv "$keep" "$cache"
  echo "  memory, KiB own / resident: structures mapped $mapped_anon / $mapped_rss, made by the pass $pass_anon / $pass_rss; the cache file $(($(stat -c %s "$cache") / 1024))"
done
