#!/usr/bin/env bash
# Builds and runs every test: once normally, once under ASan + UBSan.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

run_suite build -DLEXORA_WERROR=ON
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DLEXORA_WERROR=ON -DLEXORA_SANITIZE=ON -DLEXORA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
    -DLEXORA_DICTIONARIES_FROM="$PWD/build/data/dictionaries"
echo "All tests passed."
