#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine in a private Xvfb display and Wine prefix.
# Extra arguments go to CTest (for example -R framework or -V).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
cd "$root"

VINDREL_BUILD="$root/build"
. "$root/scripts/wine-env.sh"
trap stop_wine_env EXIT
trap 'exit 130' INT TERM

start_xvfb
prepare_prefix "$VINDREL_BUILD/wineprefix" desktop
ctest --preset default "$@"
