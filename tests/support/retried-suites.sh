#!/usr/bin/env bash
# The one line at the end of a CTest run that names each suite run-suite.sh ran a second time
# after a fault of the platform, and why: CTEST_CUSTOM_POST_TEST in the tree's
# CTestCustom.cmake. Each runner notes its retry under RUNS/.retried/, in a file named by its
# parent's PID, the CTest run's, whose child this is too; --start (CTEST_CUSTOM_PRE_TEST)
# removes what an earlier CTest of that PID, or one that has ended, left there.
# Usage: retried-suites.sh [--start] RUNS
set -u
start=no
if [ "${1:-}" = --start ]; then
  start=yes
  shift
fi
notes=$1/.retried
[ -d "$notes" ] || exit 0
for file in "$notes"/*; do
  [ -e "$file" ] || continue
  pid=${file##*/}
  if [ "$pid" = "$PPID" ]; then
    [ "$start" = yes ] || echo "run-suite: retried once after a fault of the platform, not of the suite: $(awk 'NR > 1 { printf ", " } { printf "%s", $0 }' "$file")"
    rm -f "$file"
  elif [ ! -e "/proc/$pid" ]; then
    rm -f "$file"
  fi
done
# (The folder stays: a runner beside this one may be writing its note into it.)
exit 0
