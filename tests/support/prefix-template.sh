#!/usr/bin/env bash
# Makes the tree's Wine prefix for the suites at VINDREL_DPI, or sees that it is current: the
# CTest fixture of every suite (tests/CMakeLists.txt), so that a run makes it once, before
# them, and each suite copies it (tests/support/run-suite.sh). The build makes it too, with
# --at-build: there a prefix that cannot be made (no Wine that runs here) fails no build, and
# the fixture says why before the suites.
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
at_build=no
[ "${1:-}" != --at-build ] || at_build=yes
status=0
. "$vindrel_root/scripts/wine-env.sh" || status=$?
if [ "$status" -eq 0 ]; then
  use_tree_home
  # wineboot needs no display; it must not open the user's.
  unset DISPLAY
  ready_prefix_template || status=$?
fi
if [ "$status" -ne 0 ]; then
  if [ "$at_build" = yes ]; then
    echo "prefix-template: the suites' Wine prefix was not made now; the suites' fixture tries again"
    exit 0
  fi
  exit "$status"
fi
echo "prefix-template: $prefix_template ($(cat "$prefix_template/.vindrel-ready"))"
