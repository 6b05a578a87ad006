#!/bin/sh
# Runs one suite under Wine for CTest: run-suite.sh LOADER PROGRAM [ARG...].
#
# The suite writes to a file, which is copied to CTest as it grows, instead of to CTest's pipe.
# The first Wine process of a session starts the session's own processes (the wineserver,
# services, explorer's desktop, ...), and they inherit its output; CTest ends a test only when
# its output ends. So one of them that did not end kept a suite that had passed waiting for its
# timeout. The copier follows the file until this process, which becomes the suite's own, has
# ended: CTest still sees the suite's exit status and still kills the suite itself on a timeout.
#
# The copier then waits for the session to end, so that the next suite starts a session of its
# own as before, but for a minute at most; a session still running then is said, and left to
# the test command, which ends it when the suites are done.
set -eu
out=$(mktemp "${TMPDIR:-/tmp}/vindrel-suite.XXXXXX")
(
  tail -n +1 -s 0.1 -f --pid=$$ "$out"
  rm -f "$out"
  status=0
  timeout 60 "${WINESERVER:-wineserver}" -w >/dev/null 2>&1 || status=$?
  [ "$status" -ne 124 ] || echo "run-suite: Wine's session was still running 60 s after the suite ended"
) &
exec "$@" >"$out" 2>&1
