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
# own. A session mostly ends in seconds, but on a stalled machine a wineserver can linger for
# minutes, and the next suite's Wine then fails to reach it. So the wait is long, and a session
# still running after a minute is said in the output with what it still runs; one still
# running at the end of the wait is left to the test command, which ends it when it is done.
set -eu

# When scripts/test.sh runs suites side by side, each takes a desktop no other suite holds:
# test.sh wrote each one's display and prefix to a file of its own, and a suite holds its
# file's lock until its session has ended (the copier below keeps it). CTest runs no more
# suites at once than there are desktops, so one is free; should none be, the first is waited for.
if [ -n "${VINDREL_DESKTOPS_DIR:-}" ]; then
  desktop=""
  for candidate in "$VINDREL_DESKTOPS_DIR"/[0-9]*; do
    exec 9<"$candidate"
    flock -n 9 && { desktop=$candidate; break; }
    exec 9<&-
  done
  if [ -z "$desktop" ]; then
    desktop=$VINDREL_DESKTOPS_DIR/1
    exec 9<"$desktop"
    flock 9
  fi
  { read -r DISPLAY && read -r WINEPREFIX; } <"$desktop"
  export DISPLAY WINEPREFIX
fi
out=$(mktemp "${TMPDIR:-/tmp}/vindrel-suite.XXXXXX")
server=${WINESERVER:-wineserver}

# Waits up to $1 seconds for the session to end; true if it did.
session_ended() {
  status=0
  timeout "$1" "$server" -w >/dev/null 2>&1 || status=$?
  [ "$status" -ne 124 ]
}

# One line for each Wine process of this prefix still running: pid, name, state, what it waits
# in (the kernel's own words, where they can be read).
describe_session() {
  found=no
  for dir in /proc/[0-9]*; do
    case $(readlink "$dir/exe" 2>/dev/null) in */wine*) ;; *) continue ;; esac
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=${WINEPREFIX:-}" || continue
    pid=${dir#/proc/}
    state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "$dir/status" 2>/dev/null) || true
    where=$(sed -n '1,3s/^.*\] \([^+]*\).*/\1/p' "$dir/stack" 2>/dev/null | paste -sd' ' -)
    [ -n "$where" ] || where=$(cat "$dir/wchan" 2>/dev/null) || true
    echo "run-suite:   $pid $(cat "$dir/comm" 2>/dev/null) $state in $where"
    found=yes
  done
  # Then the wait itself was what was held (the server ended meanwhile, or the wait's own
  # connection to it stalled).
  [ "$found" = yes ] || echo "run-suite:   no Wine process of this prefix is left"
}

(
  tail -n +1 -s 0.1 -f --pid=$$ "$out"
  rm -f "$out"
  session_ended 60 && exit 0
  echo "run-suite: Wine's session was still running 60 s after the suite ended; still there:"
  describe_session
  if session_ended 120; then
    echo "run-suite: it ended within 180 s"
  else
    echo "run-suite: it was still running 180 s after the suite ended"
  fi
) &
exec "$@" >"$out" 2>&1 9<&-
