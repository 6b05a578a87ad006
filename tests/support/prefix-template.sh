#!/usr/bin/env bash
# Makes the tree's Wine prefix for the suites at VINDREL_DPI, or sees that it is current: the
# CTest fixture of every suite (tests/CMakeLists.txt), so that a run makes it once, before
# them, and each suite copies it (tests/support/run-suite.sh).
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
. "$vindrel_root/scripts/wine-env.sh"
use_tree_home
# wineboot needs no display; it must not open the user's.
unset DISPLAY
ready_prefix_template
echo "prefix-template: $prefix_template ($(cat "$prefix_template/.vindrel-ready"))"
