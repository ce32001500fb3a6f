#!/usr/bin/env bash
# Times lexora-check against its peers on the same word list and the same
# text, whole processes from start to exit, and prints the medians and the
# ratios. Run it after a build (./test.sh builds build/):
#
#   bench/peers.sh [BUILD_FOLDER]        default: build
#   RUNS=7 HUNSPELL_RUNS=3 bench/peers.sh build-bench
#
# The word list is the staged English dictionary (~104,000 words); the text
# is 10 MB of English prose (bench-text english, the licence texts of
# /usr/share/common-licenses repeated). The peers get the same words:
#   aspell   a master list made with `aspell create master` (language data
#            from aspell-en), run as `aspell list`;
#   hunspell a .dic of the plain words (the count on the first line) and an
#            .aff holding only the encoding, run as `hunspell -l`, so both
#            do exact lookups without affixes;
#   baseline bench/baseline-check: the same reading and output as
#            lexora-check, with the words in a sorted vector (three binary
#            searches a word) or a std::unordered_set.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
build=${1:-build}
[[ $build = /* ]] || build=$root/$build
stage=$build/lexora
runs=${RUNS:-5}
hunspell_runs=${HUNSPELL_RUNS:-3}
text_bytes=${TEXT_BYTES:-10485760}

for tool in "$stage/lexora-check" "$build/bench/baseline-check" "$build/bench/bench-text"; do
  [ -x "$tool" ] || { echo "peers: $tool is missing; build first" >&2; exit 2; }
done
for tool in aspell hunspell iconv /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "peers: $tool is missing (scripts/deps.sh)" >&2; exit 2; }
done

make_work

"$build/bench/bench-text" english "$text_bytes" >"$work/text.txt"
words=$(wc -w <"$work/text.txt")
iconv -f CP1252 -t UTF-8 "$stage/English.dic" | tr -d '\r' >"$work/words.txt"
list_words=$(wc -l <"$work/words.txt")

aspell --lang=en --encoding=utf-8 create master "$work/lexora.rws" <"$work/words.txt"
{ echo "$list_words"; cat "$work/words.txt"; } >"$work/lexora.dic"
echo "SET UTF-8" >"$work/lexora.aff"

# name|runs|command (reads the text on standard input or as a file)
commands=(
  "lexora-check|$runs|$stage/lexora-check -d English $work/text.txt"
  "aspell list|$runs|aspell --lang=en --encoding=utf-8 --master=$work/lexora.rws --home-dir=$work list <$work/text.txt"
  "hunspell -l|$hunspell_runs|hunspell -d $work/lexora -l <$work/text.txt"
  "baseline sorted vector|$runs|$build/bench/baseline-check sorted $stage English $work/text.txt"
  "baseline unordered_set|$runs|$build/bench/baseline-check hash $stage English $work/text.txt"
)

# Runs one command n times; prints "wall cpu rss unknown": the medians of
# the times (bash's time, in milliseconds) and the peak resident size of
# one more run under /usr/bin/time.
measure() {
  local n=$1 cmd=$2 i
  local TIMEFORMAT='%3R %3U %3S'
  : >"$work/times"
  for ((i = 0; i < n; i++)); do
    { time eval "$cmd" >"$work/out" 2>/dev/null || true; } 2>>"$work/times"
  done
  /usr/bin/time -f "%M" -o "$work/rss" bash -c "$cmd" >/dev/null 2>&1 || true
  local wall cpu
  wall=$(awk '{print $1}' "$work/times" | median)
  cpu=$(awk '{print $2 + $3}' "$work/times" | median)
  echo "$wall $cpu $(tail -n 1 "$work/rss") $(wc -l <"$work/out")"
}

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(awk '/MemTotal/ {printf "%.1f GiB", $2/1048576}' /proc/meminfo) RAM, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Text: $(wc -c <"$work/text.txt") bytes, $words words (wc -w); word list: $list_words words"
echo "Medians of $runs runs ($hunspell_runs for hunspell); start-up included."
echo
printf '%-24s %9s %9s %14s %14s %10s %9s %9s\n' tool "wall s" "cpu s" "words/s wall" "words/s cpu" "peak KiB" unknown "lexora x"
lexora_wall=""
lexora_cpu=""
for entry in "${commands[@]}"; do
  IFS='|' read -r name n cmd <<<"$entry"
  read -r wall cpu rss unknown < <(measure "$n" "$cmd")
  if [ -z "$lexora_wall" ]; then
    lexora_wall=$wall
    lexora_cpu=$cpu
  fi
  ratio=$(awk -v w="$wall" -v c="$cpu" -v lw="$lexora_wall" -v lc="$lexora_cpu" \
    'BEGIN {printf "%.2f/%.2f", w / lw, (lc > 0 ? c / lc : 0)}')
  awk -v name="$name" -v wall="$wall" -v cpu="$cpu" -v rss="$rss" -v u="$unknown" \
    -v words="$words" -v r="$ratio" 'BEGIN {
      printf "%-24s %9.3f %9.3f %14.0f %14.0f %10d %9d %9s\n", name, wall, cpu,
        words / wall, (cpu > 0 ? words / cpu : 0), rss, u, r }'
done
echo
echo "lexora x: how many times faster lexora-check is than the tool (wall/cpu)."
echo "unknown: lines printed (the tools split words a little differently)."
