#!/usr/bin/env bash
# Installs the Debian packages that Sokuro needs, and only those that are
# missing. Sourced or run by the other scripts; needs root or sudo only when
# something is missing.
#   scripts/deps.sh [--build] [PACKAGE...]
# With --build: only what building the programs needs (the run command);
# without it, also what the tests need. Further packages may be named.
set -euo pipefail

build_packages=(
  g++ cmake ninja-build pkg-config
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev qt6-svg-dev libx11-dev
  scdoc
)
test_packages=(
  googletest libgtest-dev libgmock-dev
  libbenchmark-dev python3 time
  clang libclang-rt-14-dev
  desktop-file-utils qt6-translations-l10n
  xvfb xauth dbus at-spi2-core python3-pyatspi xdotool imagemagick fonts-noto-cjk
  fuse3 python3-fusepy
  zsh fish
  dpkg-dev file lintian appstream man-db libmagic-dev
  nkf uchardet enca manpages-ja manpages-ja-dev skkdic edict kakasi-dic manpages-fr manpages-de
)

sokuro_packages=("${build_packages[@]}")
if [[ ${1:-} == --build ]]; then
  shift
else
  sokuro_packages+=("${test_packages[@]}")
fi

missing=()
for p in "${sokuro_packages[@]}" "$@"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}" >&2
  if [[ $(id -u) -eq 0 ]]; then
    sudo_cmd=()
  elif command -v sudo >/dev/null; then
    sudo_cmd=(sudo)
  else
    echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  # -q, not -qq: each package shows as it is unpacked and set up.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi
