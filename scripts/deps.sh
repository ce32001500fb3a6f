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
  # Debian's hunspell dictionaries: the source of the languages built from
  # them, and the peer that bench/realtext.sh compares every language with.
  hunspell-bg hunspell-en-us hunspell-en-gb hunspell-pl hunspell-uk hunspell-de-de hunspell-fr
  hunspell-es hunspell-it hunspell-pt-pt hunspell-pt-br hunspell-nl hunspell-sv hunspell-no
  hunspell-da hunspell-ca hunspell-ru hunspell-cs hunspell-sk hunspell-sl hunspell-hr hunspell-sr
  hunspell-hu hunspell-ro hunspell-el hunspell-tr hunspell-lt hunspell-lv hunspell-be hunspell-gl
  hunspell-eu hunspell-is
  # bench/realtext.sh: msgunfmt, and translations enough for about 40,000
  # words of text in every shipped language (Icelandic, Nynorsk, Belarusian
  # and Latvian have too few in the base system's catalogs).
  gettext vlc-l10n pidgin-data evince-common thunar-data aptitude-common libgtk-3-common
  nautilus-data gnome-control-center-data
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
