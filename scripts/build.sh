#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything.
# The build tree is build/ unless VINDREL_BUILD_DIR names another; VINDREL_BUILD_TARGETS
# (space-separated) builds only those targets.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VINDREL_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
cmake --preset default -S "$root" -B "$build" >/dev/null
targets=()
for t in ${VINDREL_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" "${targets[@]}"
