#!/usr/bin/env bash
# Start-up and short texts: lexora-check against aspell and hunspell on the
# same word list, for empty, 100 KiB, 1 MiB and 10 MiB inputs, English and
# Bulgarian, with the page cache warm and (where the files can be evicted)
# cold. Runs are interleaved tool by tool, so the ratios of one round share
# the machine's state; the table gives medians of the rounds.
#
#   bench/startup.sh [BUILD_FOLDER]       default: build
#   RUNS=5 HUNSPELL_RUNS=3 LANGUAGES="English Bulgarian" SIZES="0 102400" bench/startup.sh
#
# lexora-check maps its compiled cache (made by one untimed run first, in a
# cache folder of the script's own). The peers get the same words: aspell a
# master list (`aspell create master`; for Bulgarian with a language file of
# the script's own naming cp1251, since no Bulgarian aspell data is
# installed), hunspell a .dic of the plain words with an .aff holding only
# the encoding. "Cold" evicts the dictionary, cache, master list and text
# from the page cache before each run (posix_fadvise through dd's nocache
# flag; the programs and libraries stay cached).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=${1:-build}
[[ $build = /* ]] || build=$root/$build
stage=$build/lexora
runs=${RUNS:-5}
hunspell_runs=${HUNSPELL_RUNS:-3}
languages=${LANGUAGES:-English Bulgarian}
sizes=${SIZES:-0 102400 1048576 10485760}

for tool in "$stage/lexora-check" "$build/bench/bench-text"; do
  [ -x "$tool" ] || { echo "startup: $tool is missing; build first" >&2; exit 2; }
done
for tool in aspell hunspell iconv dd; do
  command -v "$tool" >/dev/null || { echo "startup: $tool is missing (scripts/deps.sh)" >&2; exit 2; }
done

make_work
export XDG_CACHE_HOME=$work/cache

evict() {
  local f
  for f in "$@"; do dd if="$f" iflag=nocache count=0 status=none 2>/dev/null || true; done
}

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Medians of $runs rounds ($hunspell_runs for hunspell); milliseconds, wall / CPU."
echo "x aspell, x hunspell: the peer's median time over lexora-check's (wall/CPU); above 1 means lexora-check is faster."
echo

for language in $languages; do
  dic=$stage/$language.dic
  [ -f "$dic" ] || { echo "startup: $dic is missing" >&2; continue; }
  case $language in
    Bulgarian) codepage=CP1251 lang=bg charset=cp1251 ;;
    Polish) codepage=CP1250 lang=pl charset=cp1250 ;;
    Ukrainian) codepage=CP1251 lang=uk charset=cp1251 ;;
    *) codepage=CP1252 lang=en charset=cp1252 ;;
  esac
  lw=$work/$language
  mkdir -p "$lw"
  iconv -f "$codepage" -t UTF-8 "$dic" | tr -d '\r' >"$lw/words.txt"
  aspell_data=()
  if [ "$lang" != en ]; then
    mkdir -p "$lw/aspell"
    cp /usr/lib/aspell/"$charset".c* /usr/lib/aspell/standard.kbd "$lw/aspell/"
    printf 'name %s\ncharset %s\nsoundslike none\n' "$lang" "$charset" >"$lw/aspell/$lang.dat"
    aspell_data=(--data-dir="$lw/aspell")
  fi
  aspell --lang="$lang" "${aspell_data[@]}" --encoding=utf-8 create master "$lw/list.rws" <"$lw/words.txt"
  { wc -l <"$lw/words.txt"; cat "$lw/words.txt"; } >"$lw/list.dic"
  echo "SET UTF-8" >"$lw/list.aff"
  "$stage/lexora-check" -d "$language" </dev/null >/dev/null # makes the cache
  cache_files=("$XDG_CACHE_HOME"/lexora/*)
  # Every tool's files as a read from the disk leaves them in the page cache
  # (a copy the build or a peer's tool wrote sits in small pages, which read
  # slower): evicted once, then read by one untimed run of each tool.
  evict "$dic" "${cache_files[@]}" "$lw/list.rws" "$lw/list.dic" "$lw/list.aff"
  "$stage/lexora-check" -d "$language" </dev/null >/dev/null 2>&1 || true
  aspell --lang="$lang" "${aspell_data[@]}" --encoding=utf-8 --master="$lw/list.rws" --home-dir="$lw" list </dev/null >/dev/null 2>&1 || true
  hunspell -d "$lw/list" -l </dev/null >/dev/null 2>&1 || true

  echo "$language: $(wc -l <"$lw/words.txt") words"
  printf '%-9s %-5s %17s %17s %17s %11s %11s\n' input cache lexora-check "aspell list" "hunspell -l" "x aspell" "x hunspell"
  for size in $sizes; do
    text=$lw/text-$size.txt
    if [ "$size" = 0 ]; then
      : >"$text"
    elif [ "$language" = English ]; then
      "$build/bench/bench-text" english "$size" >"$text"
    else
      "$build/bench/bench-text" bulgarian "$dic" "$size" >"$text"
    fi
    for temperature in warm cold; do
      : >"$lw/lexora.times" && : >"$lw/aspell.times" && : >"$lw/hunspell.times"
      for ((i = 0; i < runs; i++)); do
        [ $temperature = cold ] && evict "$dic" "${cache_files[@]}" "$text"
        timed "$stage/lexora-check -d $language <$text" >>"$lw/lexora.times"
        [ $temperature = cold ] && evict "$lw/list.rws" "$text"
        timed "aspell --lang=$lang ${aspell_data[*]} --encoding=utf-8 --master=$lw/list.rws --home-dir=$lw list <$text" >>"$lw/aspell.times"
        if ((i < hunspell_runs)); then
          [ $temperature = cold ] && evict "$lw/list.dic" "$text"
          timed "hunspell -d $lw/list -l <$text" >>"$lw/hunspell.times"
        fi
      done
      for t in lexora aspell hunspell; do
        read -r "${t}_wall" < <(awk '{print $1}' "$lw/$t.times" | median)
        read -r "${t}_cpu" < <(awk '{print $2}' "$lw/$t.times" | median)
      done
      awk -v size="$size" -v temp="$temperature" \
        -v lw="$lexora_wall" -v lc="$lexora_cpu" -v aw="$aspell_wall" -v ac="$aspell_cpu" \
        -v hw="$hunspell_wall" -v hc="$hunspell_cpu" 'BEGIN {
          label = size == 0 ? "empty" : size >= 1048576 ? size / 1048576 " MiB" : size / 1024 " KiB"
          printf "%-9s %-5s %8.1f/%-8.1f %8.1f/%-8.1f %8.1f/%-8.1f %5.2f/%-5.2f %5.1f/%-5.1f\n",
            label, temp, lw, lc, aw, ac, hw, hc, aw / lw, (lc > 0 ? ac / lc : 0), hw / lw, (lc > 0 ? hc / lc : 0) }'
    done
  done
  echo
done
