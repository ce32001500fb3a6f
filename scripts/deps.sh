#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the staged data
# need; only those missing. Idempotent and quiet when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-dejavu-core
  xvfb xauth xclip xdotool imagemagick x11-utils openbox
  wbulgarian wamerican wpolish wukrainian
  wbritish wngerman wfrench wspanish witalian wportuguese wbrazilian wdutch
  wswedish wnorwegian wdanish wcatalan
  librsvg2-bin appstream desktop-file-utils dpkg-dev file xxd
  hunspell aspell aspell-en time python3 curl
  emacs-nox
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
