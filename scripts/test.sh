#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine in a private Xvfb display and Wine prefix.
# Extra arguments go to CTest (for example -R framework or -V). The build is the i686 one
# where this machine runs 32-bit programs, else the x86_64 test build; VINDREL_ARCH (i686 or
# x86_64) picks one outright. The build tree is build/ (build-x64/) unless VINDREL_BUILD_DIR
# names another; each tree has its own Wine prefix.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/arch.sh"
choose_arch "$root"
echo "tests: the $vindrel_arch build: $arch_reason"
export VINDREL_ARCH=$vindrel_arch
"$root/scripts/build.sh"

VINDREL_BUILD=${VINDREL_BUILD_DIR:-$root/$(arch_build_tree "$vindrel_arch")}
. "$root/scripts/wine-env.sh"
enter_test_desktop
ctest --test-dir "$VINDREL_BUILD" --output-on-failure "$@"
