#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine in a private Xvfb display and Wine prefix
# (the same set-up as the tests), printing one table. They never fail on time: the exit
# status is non-zero only when a run did not do its work or something crashed.
# Arguments go to the bench: --calls N prints what each Win32 call costs with N windows,
# --startup runs the start-up comparison alone.
# The build tree is build/ unless VINDREL_BUILD_DIR names another.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VINDREL_BUILD_TARGETS=${VINDREL_BUILD_TARGETS:-vindrel_bench} "$root/scripts/build.sh"

VINDREL_BUILD=${VINDREL_BUILD_DIR:-$root/build}
. "$root/scripts/wine-env.sh"
enter_test_desktop
echo "machine: $(nproc) cores, $(uname -m), $(wine --version 2>/dev/null)"
wine "$VINDREL_BUILD/bench/vindrel_bench.exe" "$@"
