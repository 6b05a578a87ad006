#!/usr/bin/env bash
# Makes the tree's Wine prefix for the suites at VINDREL_DPI, or sees that it is current: the
# CTest fixture of every suite (tests/CMakeLists.txt), so that a run makes it once, before
# them, and each suite copies it (tests/support/run-suite.sh). The build makes it too, with
# --at-build: there a prefix that cannot be made (no Wine that runs here) fails no build, and
# the fixture says why before the suites. Both run it under a bound (timeout), and the fixture
# under setpriv --pdeathsig, so a killed CTest ends it; whatever ends it, the template's Wine
# session ends with it.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
at_build=no
[ "${1:-}" != --at-build ] || at_build=yes

set_up_failed() {
  echo "prefix-template: the SET-UP failed, not a suite: $*"
  if [ "$at_build" = yes ]; then
    echo "prefix-template: the suites' Wine prefix was not made now; the suites' fixture tries again"
    exit 0
  fi
  exit 1
}
ending=no
end_set_up() {
  trap '' INT TERM HUP PIPE
  [ "$ending" = no ] || return 0
  ending=yes
  if declare -F kill_wine_session >/dev/null; then kill_wine_session "$prefix_template"; fi
}
trap end_set_up EXIT
for sig in INT TERM HUP PIPE; do
  # shellcheck disable=SC2064  # the signal's name, now
  trap "trap '' INT TERM HUP PIPE; echo 'prefix-template: the SET-UP failed, not a suite: ended by SIG$sig (its bound, or CTest ended)' 2>/dev/null; end_set_up; exit 1" "$sig"
done

. "$vindrel_root/scripts/wine-env.sh" || set_up_failed "the Wine environment could not be set up"
use_tree_home
# wineboot needs no display; it must not open the user's.
unset DISPLAY
make_prefix_template || set_up_failed "the suites' Wine prefix $prefix_template could not be made"
echo "prefix-template: $prefix_template ($(cat "$prefix_template/.vindrel-ready"))"
