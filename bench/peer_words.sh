#!/usr/bin/env bash
# Compares the unknown words that lexora-check, `aspell list` and
# `hunspell -l` print for the same text and the same word list as
# bench/peers.sh: how many each prints, and every word that one prints a
# different number of times than lexora-check. Run it after a build with the
# benchmarks (bench-text):
#
#   bench/peer_words.sh [BUILD_FOLDER]        default: build
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[[ $build = /* ]] || build=$root/$build
stage=$build/lexora
for tool in "$stage/lexora-check" "$build/bench/bench-text"; do
  [ -x "$tool" ] || { echo "peer_words: $tool is missing; build first" >&2; exit 2; }
done
for tool in aspell hunspell iconv; do
  command -v "$tool" >/dev/null || { echo "peer_words: $tool is missing (scripts/deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/bench-text" english "${TEXT_BYTES:-10485760}" >"$work/text.txt"
iconv -f CP1252 -t UTF-8 "$stage/English.dic" | tr -d '\r' >"$work/words.txt"
aspell --lang=en --encoding=utf-8 create master "$work/lexora.rws" <"$work/words.txt"
{ wc -l <"$work/words.txt"; cat "$work/words.txt"; } >"$work/lexora.dic"
echo "SET UTF-8" >"$work/lexora.aff"

"$stage/lexora-check" -d English "$work/text.txt" >"$work/lexora-check" || true
aspell --lang=en --encoding=utf-8 --master="$work/lexora.rws" --home-dir="$work" list \
  <"$work/text.txt" >"$work/aspell"
hunspell -d "$work/lexora" -l <"$work/text.txt" >"$work/hunspell"

echo "unknown words printed: lexora-check $(wc -l <"$work/lexora-check"), aspell $(wc -l <"$work/aspell"), hunspell $(wc -l <"$work/hunspell")"
for peer in aspell hunspell; do
  echo
  echo "word, times printed by lexora-check, times printed by $peer (where they differ):"
  awk -F '\n' 'FNR == NR { a[$0]++; next } { b[$0]++ }
    END {
      for (w in a) if (a[w] != b[w]) printf "%s\t%d\t%d\n", w, a[w], b[w]
      for (w in b) if (!(w in a)) printf "%s\t0\t%d\n", w, b[w]
    }' "$work/lexora-check" "$work/$peer" | sort -t $'\t' -k2,2nr -k3,3nr
done
