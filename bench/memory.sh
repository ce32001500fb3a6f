#!/usr/bin/env bash
# Peak resident size of lexora-check with each staged dictionary loaded,
# against the dictionary file's size. The dictionary's share is the peak
# minus that of the same program with a one-word dictionary of the same
# language (same code, libraries and buffers), so it counts only the list.
#
#   bench/memory.sh [BUILD_FOLDER]       default: build
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[[ $build = /* ]] || build=$root/$build
stage=$build/lexora
[ -x "$stage/lexora-check" ] || { echo "memory: $stage/lexora-check is missing; build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A program folder whose dictionaries hold one word each.
mkdir "$work/one"
cp "$stage/lexora-check" "$stage/Languages.ini" "$work/one/"
: >"$work/empty.txt"

peak() { /usr/bin/time -f "%M" -o "$work/rss" "$@" "$work/empty.txt" >/dev/null 2>&1 || true; tail -n 1 "$work/rss"; }

printf '%-12s %10s %10s %12s %12s %7s\n' language "words" "file KiB" "peak KiB" "list KiB" "x file"
for dic in "$stage"/*.dic; do
  name=$(basename "$dic" .dic)
  head -n 1 "$dic" >"$work/one/$name.dic"
  full=$(peak "$stage/lexora-check" -d "$name")
  one=$(peak "$work/one/lexora-check" -d "$name")
  awk -v n="$name" -v w="$(wc -l <"$dic")" -v f="$(stat -c %s "$dic")" -v full="$full" -v one="$one" 'BEGIN {
    printf "%-12s %10d %10.0f %12d %12d %7.2f\n", n, w, f / 1024, full, full - one, (full - one) * 1024 / f }'
done
