#!/usr/bin/env bash
# Runs one test for CTest, in a folder of its own: run-suite.sh NAME LIMIT [--plain] COMMAND...
#
# A suite (COMMAND is Wine's loader, the suite's program and its arguments) gets an Xvfb and a
# Wine prefix of its own, made for this run and ended with it: never the user's display or
# ~/.wine, and never another run's. --plain runs a command that needs neither (the zip's check)
# the same way otherwise. The folder, named for the test, keeps the run's whole output, Xvfb's
# log, GoogleTest's result of each case (gtest.xml), and, should the suite fail, the files its
# Wine session added or changed in its prefix:
#   ${VINDREL_RUNS_DIR:-BUILD/test-runs}/NAME/YYYYmmdd-HHMMSS.XXXX/
#
# A suite passes only if it ran to its end and ran a test: the test main writes a mark once its
# tests have run, naming its status and how many ran (tests/support/SuiteMark.h), and a program
# whose session was ended from outside can exit with status 0 in the middle of a test. The
# suite is given LIMIT seconds, then ended; CTest's own limit is a minute more than two such
# runs, for a hang of this script, so that the run's own end still tidies up after a suite
# that hung.
#
# The verdict is "not finished" until the suite's program has been waited for and judged: a
# signal at any moment (Ctrl-C, CTest killed, its console gone) fails the run, and the clean-up
# runs once, to its end, with further signals held off.
#
# The suite writes to a file that is copied to CTest as it grows: the Wine processes it starts
# inherit its output, and CTest waits for the last writer before it ends a test.
#
# A run that ends by a fault of the platform, not of the suite, is run once more, in a fresh
# session and a folder of its own (this script again, with VINDREL_RETRY_OF naming the first
# folder): Wine's loader killed by SIGSEGV, SIGBUS or SIGABRT (exit status 139, 135, 134; a
# Windows exception shows as its code's low byte, 5 for an access violation, and as Wine's
# "Unhandled" line, which rules a retry out), Xlib's fatal error, or a Wine session that could
# not start, each only in a run whose tests had not ended as its mark says. Never a failed test, a suite over its limit, a signal to the runner or a
# run of no test; the second run is never retried, so the same fault twice fails. Both folders
# are kept, the second holds "retried", its output says so, and the retry is noted for the
# line that names the run's retried suites as CTest ends (retried-suites.sh).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

runner_args=("$@")
retry_of=${VINDREL_RETRY_OF:-} retry_cause=${VINDREL_RETRY_CAUSE:-}
unset VINDREL_RETRY_OF VINDREL_RETRY_CAUSE
name=$1 limit=$2
shift 2
wine=yes
if [ "$1" = --plain ]; then
  wine=no
  shift
fi

# Whatever prefix the caller names is not the run's: the run makes its own, and ends and
# deletes only that one.
unset WINEPREFIX
run_prefix=""

# The failures of a suite whose folders are kept: the newest few, so that a suite failing
# over and over holds a bounded disk.
kept_failures=${VINDREL_KEPT_FAILURES:-5}

log=/dev/null
# Every message goes to the run's own log first, then to CTest's console, whose reader may
# be gone: a write there that fails changes nothing.
say() {
  printf 'run-suite: %s\n' "$*" >>"$log" 2>/dev/null
  printf 'run-suite: %s\n' "$*" 2>/dev/null
}

suite_pid="" tail_pid="" verdict="" passed=no ended=no copied_at=0 server_lock="" held_signal=""
# Usage: end_run [retry] (retry: a signal meanwhile is held in held_signal, not ignored, so
# that the run is not run again after it)
end_run() {
  if [ "${1:-}" = retry ]; then
    for sig in INT TERM HUP PIPE QUIT; do
      # shellcheck disable=SC2064  # the signal's name, now
      trap "held_signal=\${held_signal:-$sig}" "$sig"
    done
  else
    trap '' INT TERM HUP PIPE QUIT
  fi
  [ "$ended" = no ] || return 0
  ended=yes
  if [ -n "$suite_pid" ]; then
    # timeout leads a process group of its own: all of it goes.
    kill -TERM -- "-$suite_pid" 2>/dev/null
    wait_for_exit "$suite_pid" 10 || kill -KILL -- "-$suite_pid" 2>/dev/null
  fi
  [ -z "$tail_pid" ] || kill "$tail_pid" 2>/dev/null
  [ -z "$run_prefix" ] || kill_wine_session "$run_prefix" "$server_lock"
  if declare -F end_xvfb >/dev/null; then end_xvfb; fi
  [ -z "${dir:-}" ] || rm -f "$dir/xauthority"
  [ -n "${dir:-}" ] || return 0
  if [ "$passed" = yes ]; then
    # A passed run's prefix goes, and so do the earlier passed runs of this test: what is
    # kept is the last pass, the last few failures and every run still going.
    rm -rf "$dir/wineprefix"
    touch "$dir/passed"
    find "$runs/$name" -mindepth 2 -maxdepth 2 -name passed ! -path "$dir/passed" -printf '%h\0' |
      xargs -0 -r rm -rf
  else
    printf '%s\n' "${verdict:-the run ended before its verdict}" >"$dir/failed"
    # What the session changed or added is the evidence; a file still linked to the template,
    # or older than the run (the template made again meanwhile), is the template's, and would
    # hold an old template's disk.
    [ ! -d "$dir/wineprefix" ] ||
      find "$dir/wineprefix" -type f \( -links +1 -o ! -newermt "@$copied_at" \) -delete 2>/dev/null
    # The newest are those that ended last.
    find "$runs/$name" -mindepth 2 -maxdepth 2 -name failed -printf '%T@ %h\n' | sort -rn |
      tail -n "+$((kept_failures + 1))" | cut -d' ' -f2- | tr '\n' '\0' | xargs -0 -r rm -rf
  fi
}

# The first signal fails the run; end_run then holds off the rest.
on_signal() {
  trap '' INT TERM HUP PIPE QUIT
  verdict="the run was ended by SIG$1 before its suite had finished"
  passed=no
  say "$verdict; its files are in ${dir:-no folder yet}"
  end_run
  exit 130
}
for sig in INT TERM HUP PIPE QUIT; do
  # shellcheck disable=SC2064  # the signal's name, now
  trap "on_signal $sig" "$sig"
done
trap end_run EXIT

fail_now() {
  verdict=$*
  say "$*"
  exit 1
}

if [ -z "${VINDREL_BUILD:-}" ]; then fail_now "VINDREL_BUILD names no build tree"; fi
runs=${VINDREL_RUNS_DIR:-$VINDREL_BUILD/test-runs}
mkdir -p "$runs/$name" || fail_now "cannot make $runs/$name"
dir=$(mktemp -d "$runs/$name/$(date +%Y%m%d-%H%M%S).XXXX") || fail_now "cannot make a folder in $runs/$name"
export VINDREL_SUITE_DIR=$dir
log=$dir/output.log
: >"$log"
if [ -n "$retry_of" ]; then
  printf 'after a fault of the platform in its first run: %s; its files: %s\n' "$retry_cause" "$retry_of" >"$dir/retried"
  say "a second run, in a fresh session, after a fault of the platform in the first: $retry_cause (its files are kept in $retry_of)"
fi

if [ "$wine" = yes ]; then
  loader=$1
  command -v Xvfb >/dev/null || fail_now "there is no Xvfb to run the suite on (package xvfb)"
  command -v xauth >/dev/null || fail_now "there is no xauth for the suite's display (package xauth)"
  command -v "$loader" >/dev/null || fail_now "there is no Wine loader $loader (package wine, or wine64 for the x86_64 build)"
  # Wine's errors, which may say why a session could not make windows; its notes are left out.
  export WINEDEBUG=${WINEDEBUG:--all,err+all}
  . "$vindrel_root/scripts/wine-env.sh" || fail_now "the Wine environment could not be set up"
  use_tree_home
  # The display takes only the clients that hold this run's cookie.
  export XAUTHORITY=$dir/xauthority
  start_xvfb "$dir/xvfb.log" "$XAUTHORITY" || fail_now "could not start the suite's Xvfb (its log: $dir/xvfb.log)"
  run_prefix=$dir/wineprefix
  copied_at=$(date +%s.%N)
  copy_prefix_template "$run_prefix" || fail_now "could not copy the suites' Wine prefix"
  export WINEPREFIX=$run_prefix
  # Read now: the lock folder goes at the end even if the prefix has gone by then.
  server_lock=$(server_lock_name "$run_prefix")
  mark=$dir/finished
  VINDREL_SUITE_MARK=$(windows_path "$mark")
  # GoogleTest's result of each case; a program that is no GoogleTest one leaves it be.
  GTEST_OUTPUT=xml:$(windows_path "$dir/gtest.xml")
  export VINDREL_SUITE_MARK GTEST_OUTPUT
  # A filter of one's own reaches every suite, those that run a part of their program too.
  if [ -n "${GTEST_FILTER:-}" ]; then set -- "$@" "--gtest_filter=$GTEST_FILTER"; fi
fi

# timeout keeps the suite's processes in a group of its own and ends all of them on its limit.
# Its Wine session holds none of the caller's descriptors (a lock the caller holds, say): a
# process of it that outlived the run would hold them too. Its output is appended, so that a
# late write of a Wine process never lands over a line this script has added since.
started=$SECONDS
(close_inherited_fds; exec timeout --kill-after=10 "$limit" "$@") </dev/null >>"$log" 2>&1 &
suite_pid=$!
tail -n +1 -s 0.1 -f --pid="$suite_pid" "$log" 2>/dev/null &
tail_pid=$!
status=0
wait "$suite_pid" || status=$?
suite_pid=""
wait "$tail_pid" 2>/dev/null
tail_pid=""

meaning=$(exit_meaning "$status")
ended_with="its program ended with exit status $status${meaning:+ ($meaning)}"
session_left=no
# Whether a fault of the platform may explain the verdict: the run was not over its limit, and
# its tests had not ended as its mark says.
unfinished=no tests_failed=no
if [ "$status" -eq 124 ] || { [ "$status" -eq 137 ] && [ $((SECONDS - started)) -ge "$limit" ]; }; then
  verdict="the suite did not finish: it was still running after its limit of $limit s"
  session_left=yes
elif [ "$wine" = no ]; then
  [ "$status" -eq 0 ] || verdict="$ended_with"
elif [ ! -f "$mark" ]; then
  verdict="the suite did not finish: $ended_with before its tests had all run"
  session_left=yes unfinished=yes
else
  mark_status="" mark_ran=""
  read -r mark_status mark_ran <"$mark"
  if [ "$mark_status" != "$status" ]; then
    verdict="its tests ended with status ${mark_status:-(none)}, but $ended_with"
    unfinished=yes
  elif [ "${mark_ran:-0}" = 0 ]; then
    verdict="no test ran (filter: ${GTEST_FILTER:-none given})"
  elif [ "$status" -ne 0 ]; then
    verdict="its tests failed: $ended_with"
    tests_failed=yes
  fi
fi
# The fault of the platform that ended a run whose tests had not ended as marked, if any. A
# Windows exception that no handler took (Wine's "wine: Unhandled ..." line) is the program's,
# even where Wine's loader then dies by a signal as it ends the process.
platform_fault() {
  local line
  ! grep -aq '^wine: Unhandled ' "$log" || return 0
  case $status in
    134 | 135 | 139)
      echo "Wine's loader was killed by signal $((status - 128)) (SIG$(kill -l "$((status - 128))"))"
      return ;;
  esac
  if line=$(grep -a -m1 -E "^X Error of failed request|^XIO: +fatal IO error" "$log"); then
    echo "Xlib's fatal error: $line"
  else
    process_could_not_start
  fi
}
# Wine's own line that a process of the session could not start: the session itself, or a
# program that a test started in it, whose test then fails for want of it.
process_could_not_start() {
  local line
  ! grep -aq '^wine: Unhandled ' "$log" || return 0
  if line=$(grep -a -m1 -E "failed to start explorer|failed to map the shared user data" "$log"); then
    echo "a process of its Wine session could not start: ${line#*:err:*:}"
  fi
}
fault=""
if [ "$unfinished" = yes ]; then
  fault=$(platform_fault)
elif [ "$tests_failed" = yes ]; then
  fault=$(process_could_not_start)
fi
# What the end of the run names: a suite retried and how its second run ended.
note_retry() {
  mkdir -p "$runs/.retried" 2>/dev/null &&
    printf '%s (%s)\n' "$name" "$*" >>"$runs/.retried/$PPID" 2>/dev/null
  # A run of runs (the lanes) names a file of its own for its end.
  [ -z "${VINDREL_RETRY_LOG:-}" ] || printf '%s (%s)\n' "$name" "$*" >>"$VINDREL_RETRY_LOG" 2>/dev/null
}
if [ -n "$fault" ] && [ -z "$retry_of" ]; then
  verdict="a fault of the platform, not of the suite: $fault ($verdict); run once more in a fresh session"
  say "$verdict"
  say "its files are kept in $dir"
  end_run retry
  if [ -n "$held_signal" ]; then
    trap '' INT TERM HUP PIPE QUIT
    verdict="the run was ended by SIG$held_signal before its suite had finished, after a fault of the platform ($fault); it is not run again"
    say "$verdict"
    printf '%s\n' "$verdict" >"$dir/failed"
    exit 130
  fi
  # Back to the signals' defaults: the next run sets its own traps, and a shell cannot trap a
  # signal it was started with ignored.
  trap - INT TERM HUP PIPE QUIT EXIT
  VINDREL_RETRY_OF=$dir VINDREL_RETRY_CAUSE=$fault exec bash "${BASH_SOURCE[0]}" "${runner_args[@]}"
fi
if [ -n "$retry_of" ]; then
  if [ -n "$verdict" ]; then
    verdict="$verdict (its second run, after a fault of the platform in the first: $retry_cause)"
    note_retry "$retry_cause; its second run failed too"
  else
    say "passed on its second run, after a fault of the platform in the first: $retry_cause; a retried pass, not a plain one (the first run's files are kept in $retry_of)"
    note_retry "$retry_cause; passed on its second run"
  fi
fi
if [ -n "$verdict" ]; then
  say "$verdict"
  if [ "$session_left" = yes ]; then
    pids=$(prefix_pids "$run_prefix")
    if [ -n "$pids" ]; then
      say "what of its Wine session was left:"
      # shellcheck disable=SC2086  # one PID a word
      while IFS= read -r line; do say "$line"; done < <(describe_processes $pids)
    else
      say "no process of its Wine session was left"
    fi
  fi
  [ "$status" -ne 0 ] || status=1
  say "its files (output, and for a suite Xvfb's log, GoogleTest's result and what its session changed in its Wine prefix) are kept in $dir"
else
  passed=yes
fi
exit "$status"
