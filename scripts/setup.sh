#!/usr/bin/env bash
# Installs the packages that building, running and testing Vindrel need on Debian.
# Does nothing when every one of them is already there. VINDREL_SETUP=build asks only for
# what building needs (packing the release runs nothing under Wine).
set -euo pipefail

packages=(
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  cmake ninja-build googletest python3 fakeroot
)
if [ "${VINDREL_SETUP:-all}" != build ]; then
  packages+=(wine wine32:i386 fonts-wine xvfb xauth x11-utils x11-apps xdotool netpbm)
fi

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

echo "setup: installing ${missing[*]}" >&2
if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
