# What the benchmark scripts share. Sourced by them after `set -euo pipefail`.

# Sets work to the scripts' work folder: KEEP=folder keeps it (and what the
# script leaves there), otherwise a temporary one removed at exit.
make_work() {
  if [ -n "${KEEP:-}" ]; then
    work=$KEEP
    mkdir -p "$work"
  else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
  fi
}

# Milliseconds of wall and CPU (user + system) time of one run of a command
# line.
timed() {
  local TIMEFORMAT='%3R %3U %3S'
  { time eval "$1" >/dev/null 2>&1 || true; } 2>&1 | awk '{printf "%.1f %.1f\n", $1 * 1000, ($2 + $3) * 1000}'
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# "anonymous resident" in KiB of a command once it has read line (none when
# empty) and waits for the next one on standard input; needs $work.
memory_while_waiting() {
  local line=$1 pid w i
  shift
  rm -f "$work/in" && mkfifo "$work/in"
  "$@" <"$work/in" >/dev/null 2>&1 &
  pid=$!
  exec 3>"$work/in"
  [ -n "$line" ] && echo "$line" >&3
  for ((i = 0; i < 1000; i++)); do
    w=$(cat "/proc/$pid/wchan" 2>/dev/null || true)
    [[ $w = *pipe_read* || $w = pipe_wait ]] && break
    sleep 0.02
  done
  awk '/^Anonymous:/ {a = $2} /^Rss:/ {r = $2} END {print a, r}' "/proc/$pid/smaps_rollup"
  exec 3>&-
  wait "$pid" || true
}
