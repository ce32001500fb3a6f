#!/usr/bin/env bash
# Memory of lexora-check with each staged dictionary loaded, against the
# dictionary file's size. The dictionary's share is the figure minus that of
# the same program with a one-word dictionary of the same language (same
# code, libraries and buffers), so it counts only the list.
#
# First table: peak resident size, the list read from the dictionary (no
# cache). Second table: the program's own (anonymous) memory and its
# resident size once the list is loaded, read from /proc while the program
# waits for its text, without the cache and with the compiled cache mapped
# (whose pages are the file's: clean, shared by every process that maps it,
# and given back by the kernel under memory pressure).
#
#   bench/memory.sh [BUILD_FOLDER]       default: build
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=${1:-build}
[[ $build = /* ]] || build=$root/$build
stage=$build/lexora
[ -x "$stage/lexora-check" ] || { echo "memory: $stage/lexora-check is missing; build first" >&2; exit 2; }

make_work
# A program folder whose dictionaries hold one word each.
mkdir -p "$work/one"
cp "$stage/lexora-check" "$stage/Languages.ini" "$work/one/"
: >"$work/empty.txt"
# A cache folder that cannot be made (its parent is a file): no cache at all.
: >"$work/no-cache"

peak() {
  XDG_CACHE_HOME=$work/no-cache /usr/bin/time -f "%M" -o "$work/rss" "$@" "$work/empty.txt" >/dev/null 2>&1 || true
  tail -n 1 "$work/rss"
}

printf '%-12s %10s %10s %12s %12s %7s\n' language "words" "file KiB" "peak KiB" "list KiB" "x file"
for dic in "$stage"/*.dic; do
  name=$(basename "$dic" .dic)
  head -n 1 "$dic" >"$work/one/$name.dic"
  full=$(peak "$stage/lexora-check" -d "$name")
  one=$(peak "$work/one/lexora-check" -d "$name")
  awk -v n="$name" -v w="$(wc -l <"$dic")" -v f="$(stat -c %s "$dic")" -v full="$full" -v one="$one" 'BEGIN {
    printf "%-12s %10d %10.0f %12d %12d %7.2f\n", n, w, f / 1024, full, full - one, (full - one) * 1024 / f }'
done

echo
echo "The list's share once loaded, KiB: own (anonymous) memory / resident size"
printf '%-12s %10s %19s %19s %13s\n' language "file KiB" "no cache" "cache mapped" "own falls by"
for dic in "$stage"/*.dic; do
  name=$(basename "$dic" .dic)
  XDG_CACHE_HOME=$work/cache "$stage/lexora-check" -d "$name" <"$work/empty.txt" >/dev/null 2>&1
  read -r one_anon one_rss < <(memory_while_waiting "" env XDG_CACHE_HOME="$work/no-cache" "$work/one/lexora-check" -d "$name")
  read -r raw_anon raw_rss < <(memory_while_waiting "" env XDG_CACHE_HOME="$work/no-cache" "$stage/lexora-check" -d "$name")
  read -r map_anon map_rss < <(memory_while_waiting "" env XDG_CACHE_HOME="$work/cache" "$stage/lexora-check" -d "$name")
  awk -v n="$name" -v f="$(stat -c %s "$dic")" -v oa="$one_anon" -v orss="$one_rss" \
    -v ra="$raw_anon" -v rr="$raw_rss" -v ma="$map_anon" -v mr="$map_rss" 'BEGIN {
      printf "%-12s %10.0f %9d / %-7d %9d / %-7d %12.0f%%\n", n, f / 1024, ra - oa, rr - orss,
        ma - oa, mr - orss, (ra > oa ? 100 * (1 - (ma - oa) / (ra - oa)) : 0) }'
done
