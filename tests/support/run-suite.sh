#!/usr/bin/env bash
# Runs one suite under Wine for CTest: run-suite.sh LOADER PROGRAM [ARG...].
#
# The suite writes to a file, which is copied to CTest as it grows, instead of to CTest's pipe.
# The first Wine process of a session starts the session's own processes (the wineserver,
# services, explorer's desktop, ...), and they inherit its output; CTest ends a test only when
# its output ends. So one of them that did not end kept a suite that had passed waiting for its
# timeout. The copier follows the file until this process, which becomes the suite's own, has
# ended: CTest still sees the suite's exit status and still kills the suite itself on a timeout.
#
# The copier then waits for the session to end, so that the next suite on this desktop starts
# a session of its own: at once when only Wine's own programs are left. A session mostly ends
# in seconds, but on a stalled machine a wineserver can linger for minutes, and the next
# suite's Wine then fails to reach it. So the wait is long, and a session still running after
# a minute is said in the output with what it still runs; one still running at the end of the
# wait is left to the test command, which ends it when it is done.
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

# When scripts/test.sh runs suites side by side, each suite has a desktop of its own
# (VINDREL_DESKTOP, held through a CTest lock until this test has ended, the copier's wait
# included): test.sh wrote each desktop's display and prefix to a file named for its number.
# Where it opened only the first, it runs one suite at a time.
if [ -n "${VINDREL_DESKTOPS_DIR:-}" ]; then
  desktop=$VINDREL_DESKTOPS_DIR/${VINDREL_DESKTOP:-1}
  [ -f "$desktop" ] || desktop=$VINDREL_DESKTOPS_DIR/1
  { read -r DISPLAY && read -r WINEPREFIX; } <"$desktop"
  export DISPLAY WINEPREFIX
fi
out=$(mktemp "${TMPDIR:-/tmp}/vindrel-suite.XXXXXX")
server=${WINESERVER:-wineserver}

# Waits up to $1 seconds for the session to end; true if it did.
session_ended() {
  local status=0
  timeout "$1" "$server" -w >/dev/null 2>&1 || status=$?
  [ "$status" -ne 124 ]
}

# Whether only Wine's own programs are left, which a session starts and ends by itself: they
# take seconds to go, so the session is ended at once. Anything else the suite left is waited
# for, and named should it not end.
wine_own=" wineserver wineserver64 services.exe explorer.exe winedevice.exe plugplay.exe svchost.exe rpcss.exe "
only_wine_own_left() {
  local pid name
  for pid in $(prefix_pids "${WINEPREFIX:-}"); do
    read -r name 2>/dev/null <"/proc/$pid/comm" || continue
    [[ $wine_own == *" $name "* ]] || return 1
  done
}

# The Wine processes of this prefix that still run, described a line each.
describe_session() {
  local pids
  mapfile -t pids < <(prefix_pids "${WINEPREFIX:-}")
  if [ ${#pids[@]} -gt 0 ]; then
    describe_processes "${pids[@]}" | sed 's/^/run-suite: /'
  else
    # Then the wait itself was what was held (the server ended meanwhile, or the wait's own
    # connection to it stalled).
    echo "run-suite:   no Wine process of this prefix is left"
  fi
}

(
  tail -n +1 -s 0.1 -f --pid=$$ "$out"
  # A suite always prints its own lines: one that printed nothing never got to run, and what
  # of its session was there is the one clue left.
  if [ ! -s "$out" ]; then
    echo "run-suite: the suite ended having printed nothing: $*"
    describe_session
  fi
  rm -f "$out"
  if only_wine_own_left; then "$server" -k >/dev/null 2>&1 || true; fi
  session_ended 60 && exit 0
  echo "run-suite: Wine's session was still running 60 s after the suite ended; still there:"
  describe_session
  if session_ended 120; then
    echo "run-suite: it ended within 180 s"
  else
    echo "run-suite: it was still running 180 s after the suite ended"
  fi
) &
exec "$@" >"$out" 2>&1
