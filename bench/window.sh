#!/usr/bin/env bash
# The main window on long texts and its start, on a virtual X server: the
# figures of the README's "The window" section. Run after a build:
#
#   bench/window.sh [BUILD_FOLDER]          default: build
#   RUNS=9 bench/window.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[[ $build = /* ]] || build=$root/$build
bench=$build/bench/lexora_bench_window
runs=${RUNS:-7}
[ -x "$bench" ] || { echo "window: $bench is missing; build first" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "window: xvfb-run is missing (scripts/deps.sh)" >&2; exit 2; }

export LEXORA_STAGE=$build/lexora QT_QPA_PLATFORM=xcb
run() { xvfb-run -a -s "-screen 0 1280x800x24" "$bench" "$@" 2>/dev/null; }

for mib in 1 10; do
  echo "== commands on $mib MiB"
  run commands "$mib" 10
done
echo "== Start on a text another program copied (xclip)"
for mib in 1 10 20; do
  for shape in lines line; do
    run paste "$mib" "$shape"
  done
done

# One folder for all starts: the first start of each language builds its cache.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export LEXORA_BENCH_FOLDER=$folder/program
run start Bulgarian >/dev/null
run start OneWord >/dev/null
# The dictionary and the caches as a read from the disk leaves them in the
# page cache (the folder's copy sits in small pages, which read slower).
for f in "$folder"/program/*.dic "$folder"/program/cache/*; do
  dd if="$f" iflag=nocache count=0 status=none 2>/dev/null || true
done
run start Bulgarian >/dev/null
run start OneWord >/dev/null
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
: >"$folder/Bulgarian"
: >"$folder/OneWord"
for _ in $(seq "$runs"); do
  for language in Bulgarian OneWord; do
    run start "$language" >>"$folder/$language"
  done
done
big=$(median <"$folder/Bulgarian")
small=$(median <"$folder/OneWord")
echo "== start to shown, median of $runs (ms)"
echo "Bulgarian $big  one-word $small  ratio $(awk -v a="$big" -v b="$small" 'BEGIN { printf "%.2f", a / b }')"
