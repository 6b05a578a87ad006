#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine in a private Xvfb display and Wine prefix.
# Extra arguments go to CTest (for example -R framework or -V). The build tree is build/
# unless VINDREL_BUILD_DIR names another; each tree has its own Wine prefix.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"

VINDREL_BUILD=${VINDREL_BUILD_DIR:-$root/build}
. "$root/scripts/wine-env.sh"
enter_test_desktop
ctest --test-dir "$VINDREL_BUILD" --output-on-failure "$@"
