#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own folder and runs each for a
# bounded time. Not part of ./test.sh; ./test.sh replays the seeds and the
# regression inputs (test_fuzz).
#
#   scripts/fuzz.sh [seconds-per-target] [target...]
#
# Targets: ini dictionary textcheck history (all by default); 600 s each by
# default. New inputs found are kept in build-fuzz/fuzz-corpus/<target>; an
# input that breaks a target is saved in build-fuzz/fuzz-findings/<target>/
# and the script ends with a failure. Copy it to tests/fuzz/regressions/<target>/
# once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ini dictionary textcheck history)
build=${LEXORA_FUZZ_BUILD:-build-fuzz}

# The whole library code is instrumented for coverage and the sanitizers; the
# targets link libFuzzer itself (tests/fuzz/CMakeLists.txt).
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLEXORA_BENCH=OFF -DCMAKE_CXX_FLAGS="$sanitize -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  mkdir -p "$corpus" "$findings"
  # Qt and fontconfig keep caches for the life of the process; they are not
  # leaks of ours.
  leaks=1
  [ "$target" = history ] && leaks=0
  log="$build/fuzz-$target.log"
  echo "== $target: ${seconds}s"
  if ASAN_OPTIONS=detect_leaks=$leaks "$build/tests/fuzz/fuzz_$target" "$corpus" tests/fuzz/corpus/"$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1; then
    result=clean
  else
    result="FAILED (see $log and $findings/)"
    failed=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "   ${runs:-?} executions, $result"
done
exit $failed
