#!/usr/bin/env bash
# Installs what is missing, builds and stages the program folder, and starts
# Lexora from it (a relative dictionary path is relative to that folder).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"

if [ ! -x build/lexora/lexora ]; then
  echo "The Lexora window is not built yet; build/lexora/lexora-check is the command-line checker."
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Run it under a virtual display: xvfb-run -a ./run.sh"
  exit 1
fi
cd build/lexora
exec ./lexora "$@"
