#!/usr/bin/env bash
# Installs the packages that building, running and testing Vindrel need on Debian, and only
# what this machine can use: 32-bit Wine only where it runs 32-bit programs. Does nothing when
# every one of them is already there. VINDREL_SETUP=build asks only for what building the
# program needs (packing the release runs nothing under Wine). With --list it only prints
# their names, one a line (the Debian 13 lane makes its root from that list).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

packages=(
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  cmake ninja-build googletest python3 fakeroot
)
if [ "${VINDREL_SETUP:-all}" != build ]; then
  # The x86_64 test build and Wine's 64-bit loader run on every machine of ours.
  packages+=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
             wine wine64 fonts-wine xvfb xauth x11-utils x11-apps xdotool netpbm)
  probe_32bit
  [ "$probe_runs_32bit" = no ] || packages+=(wine32:i386)
fi

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
install_packages "${packages[@]}"
